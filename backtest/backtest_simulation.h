#pragma once
// The back-test: replays the last days of the database one position at a time, from the
// oldest simulated position to position 0, buying stocks whose score and the market's pass
// the entry conditions while the portfolio has room and selling held ones when an exit
// condition fires. It keeps the trades (open and closed) and the six figures until the next
// run; the Back-testing panel owns one and shows them.
//
// The run reports through a ProgressSink ("Testing day 1 of 27" ... "Backtest complete.")
// and, after every change of the figures, calls the repaint callback, which the panel uses
// to repaint them and let pending paint messages through. The simulation itself runs on the
// caller's thread; only the scores are computed ahead, on worker threads.
#include <cstdint>
#include <functional>
#include <utility>

#include "backtest/backtest_settings.h"
#include "core/ref_ptr.h"

namespace vt {

class ObjectList;
class ObjectMap;
class ProgressSink;
class ScoringModel;
class StockDatabase;

class BacktestSimulation {
public:
    using Repaint = std::function<void(const BacktestResults&)>;
    // Called once the candidates of a simulated position are processed, with the position.
    using DayEnd = std::function<void(int32_t position)>;

    BacktestSimulation();
    ~BacktestSimulation();
    BacktestSimulation(const BacktestSimulation&) = delete;
    BacktestSimulation& operator=(const BacktestSimulation&) = delete;

    // Not owned; may be null.
    void setProgressSink(ProgressSink* sink) { progress_ = sink; }
    // Called with the figures after every change and at the end; may be empty. Without one
    // the figures are only computed at the end, with the same result.
    void setRepaint(Repaint repaint) { repaint_ = std::move(repaint); }
    // Threads that score ahead; 0 (the default) means one per hardware thread. The result
    // never depends on it.
    void setThreadCount(int32_t threads) { threads_ = threads; }
    // May be empty; watching the days changes nothing of the run.
    void setDayEnd(DayEnd dayEnd) { dayEnd_ = std::move(dayEnd); }
    // Asked before each simulated day; false stops the run there, keeping the trades so far,
    // with "Backtest stopped at day N of D." (N the last day simulated). May be empty.
    void setStopCheck(std::function<bool()> keepGoing) { keepGoing_ = std::move(keepGoing); }
    // The last run was stopped.
    bool stopped() const { return stopped_; }

    // The whole simulation with these settings over every stock of db, scored with model's
    // list and _SPX series (without _SPX the market score is 0). Empties the trades first.
    void run(const BacktestSettings& settings, const StockDatabase& db, const ScoringModel& model);

    // The open trades keyed by symbol, in the order they were opened.
    const ObjectMap& openPositions() const { return *openPositions_; }
    // The closed trades in the order they were closed.
    const ObjectList& closedTrades() const { return *closedTrades_; }
    const BacktestResults& results() const { return results_; }
    // maxPortfolio of the last run: each trade's share of the capital is 1 / this.
    int32_t maxPortfolio() const { return maxPortfolio_; }

    // Recounts winners, losers, the sum of gains and the total portfolio gain over the open
    // trades, then the closed ones; the average gain when tradesOpened is not 0.
    void recomputeStatistics();

private:
    struct Pass; // one run's working state

    // Statistics and the repaint after a change, when someone watches.
    void changed();

    NonnullRefPtr<ObjectMap> openPositions_;
    NonnullRefPtr<ObjectList> closedTrades_;
    BacktestResults results_;
    int32_t maxPortfolio_ = 10;
    ProgressSink* progress_ = nullptr;
    Repaint repaint_;
    DayEnd dayEnd_;
    std::function<bool()> keepGoing_;
    bool stopped_ = false;
    int32_t threads_ = 0;
};

} // namespace vt
