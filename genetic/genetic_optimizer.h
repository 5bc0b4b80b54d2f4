#pragma once
// The genetic weight search of one time horizon: sample tables from the history in the
// database, a small population of weight sets evolved against them, and the best set
// written into the weights of the search list. Deterministic: every search restarts the
// random state, so the same database, horizon and generations give the same weights, on
// any number of threads.
//
// The Analysis panel owns one optimizer and runs it with its own search list and the
// Application's reference series of the horizon:
//   optimizer->setProgressSink(statusBar);
//   optimizer->setSettingsStore(settings);
//   optimizer->setWeightsComputedHandler([this](TimeHorizon h) { /* repaint 108, enable 107, flag h */ });
//   optimizer->runSearch(db, model.referenceSeries(h), *searchList, h, generations);
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/base_object.h"
#include "genetic/genetic_random.h"
#include "genetic/weight_set.h"
#include "scoring/time_horizon.h"

namespace vt {

class ObjectList;
class PriceSeries;
class ProgressSink;
class SettingsStore;
class StockDatabase;

// The seed file names, formed in the data folder but neither read nor written.
inline constexpr const char* kShortTermSeedFile = "GeneticSeedST.txt";
inline constexpr const char* kLongTermSeedFile = "GeneticSeedLT.txt";

// What the last search did.
struct SearchResult {
    bool computed = false; // false: no stock qualified, the search stopped after the tables
    TimeHorizon horizon = ShortTerm;
    int32_t generations = 0;
    WeightSet best;        // in list order; all 1.0 when nothing was computed
    double bestFitness = 0.0;
    std::vector<int32_t> tableRows; // rows of each table kept, in offset order
    std::string seedPath;  // empty without a settings store
    int32_t threadsUsed = 0;
    int64_t heapRankings = 0; // table evaluations ranked with the heap steps (exact ties)
    bool stopped = false;     // the stop check ended it; the search list's weights untouched
};

class GeneticOptimizer : public BaseObject {
public:
    // Called when a search has finished, before the progress display is hidden: the panel
    // repaints its weights list, enables "Accept these weights" and remembers that the
    // horizon has fresh weights.
    using WeightsComputed = std::function<void(TimeHorizon horizon)>;

    GeneticOptimizer() = default;

    // None is owned; each may be null.
    void setProgressSink(ProgressSink* progress) { progress_ = progress; }
    void setSettingsStore(const SettingsStore* settings) { settings_ = settings; }
    void setWeightsComputedHandler(WeightsComputed handler) { weightsComputed_ = std::move(handler); }
    // Evaluating threads; 0 (the default) uses one per hardware thread. The result is the
    // same for every count.
    void setThreadCount(int32_t threads) { threads_ = threads; }
    int32_t threadCount() const { return threads_; }
    // Moves every table that many bars into the past; 0 (the default) is the plain search.
    void setOffsetShift(int32_t shift) { offsetShift_ = shift; }
    // Asked between generations; false stops the search, which then leaves the search list's
    // weights as they were, says "Search stopped." and answers false.
    void setStopCheck(std::function<bool()> keepGoing) { keepGoing_ = std::move(keepGoing); }

    // Runs the search for horizon over generations (below 0 counts as 0). True when the
    // best weights were written into weight[horizon] of the search list's indicators;
    // false when no stock qualified, which leaves those weights at the 1.0 that building
    // the tables gave them and the status line at "Building initial tables..." with the
    // progress display shown.
    bool runSearch(const StockDatabase& db, const PriceSeries* reference, ObjectList& searchList, TimeHorizon horizon,
                   int32_t generations);

    const SearchResult& lastResult() const { return result_; }
    // The state survives between searches; each search resets it first.
    GeneticRandom& random() { return random_; }

private:
    std::string seedPath(TimeHorizon horizon) const;

    ProgressSink* progress_ = nullptr;
    const SettingsStore* settings_ = nullptr;
    WeightsComputed weightsComputed_;
    std::function<bool()> keepGoing_;
    int32_t threads_ = 0;
    int32_t offsetShift_ = 0;
    GeneticRandom random_;
    SearchResult result_;
};

} // namespace vt
