#pragma once
// A back-test day by day: the total portfolio gain after each simulated day (the equity
// curve), the market's change since the first simulated day beside it, and what the
// Back-testing page adds to the four figures (drawdown, market change, share of winners,
// holding time).
#include <cstdint>
#include <vector>

#include "backtest/backtest_settings.h"

namespace vt {

class BacktestSimulation;
class ObjectList;
class ObjectMap;
class ScoringModel;
class StockDatabase;

struct EquityDay {
    int32_t position = 0; // the simulated position (0 = newest bar)
    int32_t date = 0;     // the _SPX date at the position; 0 without one
    double equity = 0.0;  // total portfolio gain after the day, percent
    double market = 0.0;  // percentChange(_SPX close here, _SPX close on the first day)
};

struct EquityCurve {
    std::vector<EquityDay> days; // oldest first
    double maxDrawdown = 0.0;    // largest (running maximum of equity from 0) - equity
    double marketChange = 0.0;   // market of the last day
    double winnerShare = 0.0;    // winners / (winners + losers) x 100; 0 without trades
    // Trading days from purchase to sale, averaged over every trade; a trade still held
    // counts to the last simulated day. 0 without trades.
    double averageHoldingDays = 0.0;
};

// The statistics' total portfolio gain: gain / maxPortfolio of the open trades, then the
// closed ones, summed in that order from 0.
double portfolioGain(const ObjectMap& openPositions, const ObjectList& closedTrades, int32_t maxPortfolio);

// Largest fall of equity below its running maximum, which starts at 0.
double maxDrawdown(const std::vector<double>& equity);

// Runs simulation with settings (as BacktestSimulation::run) and records each day. The
// simulation's own results and trades are exactly those of a plain run.
EquityCurve runWithEquityCurve(BacktestSimulation& simulation, const BacktestSettings& settings,
                               const StockDatabase& db, const ScoringModel& model);

} // namespace vt
