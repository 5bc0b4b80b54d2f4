/*
 * Runs a simulation with a day-end callback that reads its open and closed trades after each day
 * and records one EquityDay. The callback also notes at which step each trade appears and closes,
 * identifying trades by address. Once the run is over, the summary figures are worked out from the
 * recorded days, the holding times and the simulation's own results.
 */
#include "backtest/equity_curve.h"

#include <unordered_map>

#include "backtest/backtest_simulation.h"
#include "backtest/backtest_trade.h"
#include "core/object_list.h"
#include "core/object_map.h"
#include "database/price_series.h"
#include "scoring/score_math.h"
#include "scoring/scoring_model.h"

namespace vt {

// Empty slots of the map are skipped, but the closed list must hold no nulls. Gains of 6 and -3
// with maxPortfolio 3 give 2 - 1 = 1.
double portfolioGain(const ObjectMap& openPositions, const ObjectList& closedTrades, int32_t maxPortfolio) {
    double total = 0.0;
    for (int32_t i = 0; i < openPositions.count(); ++i) {
        if (openPositions.At(i)) total += static_cast<const BacktestTrade*>(openPositions.At(i))->gain() / maxPortfolio;
    }
    for (BaseObject* trade : closedTrades) total += static_cast<const BacktestTrade*>(trade)->gain() / maxPortfolio;
    return total;
}

// For 2, 5, 1, 6, 4 the falls are 4 (from 5) and 2 (from 6), so the result is 4.
double maxDrawdown(const std::vector<double>& equity) {
    double peak = 0.0;
    double largest = 0.0;
    for (const double e : equity) {
        if (e > peak) peak = e;
        if (peak - e > largest) largest = peak - e;
    }
    return largest;
}

EquityCurve runWithEquityCurve(BacktestSimulation& simulation, const BacktestSettings& settings,
                               const StockDatabase& db, const ScoringModel& model) {
    EquityCurve curve;
    const PriceSeries* market = model.referenceSeries(backtestHorizon(settings));
    const int32_t first = backtestSteps(settings) - 1;
    // Without a bar at the first simulated position there is nothing to compare with, and each
    // day's market change stays 0.
    const bool hasBase = market && first >= 0 && first < market->count();
    const double base = hasBase ? market->bar(first).close : 0.0;

    // Step index of each trade's purchase and sale, for the holding time.
    std::unordered_map<const BaseObject*, int32_t> boughtAt;
    std::vector<int32_t> heldSteps;
    int32_t step = 0;
    int32_t closedSeen = 0;
    simulation.setDayEnd([&](int32_t position) {
        const ObjectMap& open = simulation.openPositions();
        const ObjectList& closed = simulation.closedTrades();
        for (int32_t i = 0; i < open.count(); ++i) {
            // emplace leaves an existing entry alone, so a trade keeps the step at which it was
            // first seen open.
            if (open.At(i)) boughtAt.emplace(open.At(i), step);
        }
        // closedSeen lives across days, so each call handles only the trades added to the end of
        // the list since the last one.
        for (; closedSeen < closed.count(); ++closedSeen) {
            const BaseObject* trade = closed.At(closedSeen);
            const auto found = boughtAt.find(trade);
            // Bought and sold on one day cannot happen; a trade first seen closed held 0 days.
            heldSteps.push_back(found == boughtAt.end() ? 0 : step - found->second);
            // What remains in the map after the run is then just the trades still held.
            boughtAt.erase(trade);
        }
        EquityDay day;
        day.position = position;
        day.equity = portfolioGain(open, closed, settings.maxPortfolio);
        if (market && position < market->count()) {
            day.date = market->bar(position).date;
            if (hasBase) day.market = percentChange(market->bar(position).close, base);
        }
        curve.days.push_back(day);
        ++step;
    });
    simulation.run(settings, db, model);
    // The callback refers to locals of this function, so it must not outlive the call.
    simulation.setDayEnd(nullptr);

    const int32_t lastStep = step - 1;
    for (const auto& [trade, bought] : boughtAt) heldSteps.push_back(lastStep - bought);
    std::vector<double> equity;
    equity.reserve(curve.days.size());
    for (const EquityDay& day : curve.days) equity.push_back(day.equity);
    curve.maxDrawdown = maxDrawdown(equity);
    if (!curve.days.empty()) curve.marketChange = curve.days.back().market;
    const BacktestResults& results = simulation.results();
    const int32_t trades = results.winners + results.losers;
    if (trades > 0) curve.winnerShare = static_cast<double>(results.winners) / trades * 100.0;
    if (!heldSteps.empty()) {
        // Long-term series have three bars merged into one, so a trade held for 5 steps counts as
        // 15 days.
        const int32_t daysPerStep = settings.longTermModel ? 3 : 1;
        double sum = 0.0;
        // These are whole numbers, so the map's arbitrary order doesn't affect the sum.
        for (const int32_t held : heldSteps) sum += static_cast<double>(held) * daysPerStep;
        curve.averageHoldingDays = sum / static_cast<double>(heldSteps.size());
    }
    return curve;
}

} // namespace vt
