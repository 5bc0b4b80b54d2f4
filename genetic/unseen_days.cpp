/*
 * Runs the weight search on tables moved into the past, then scores its best weights on both the
 * shifted and the usual tables, with the current weights on the usual ones for comparison. The
 * shift is state held by the optimizer, set just for the search, and the outcome is read back from
 * its last result. The sentence function only words the finished result.
 */
#include "genetic/unseen_days.h"

#include <cstdio>
#include <vector>

#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "genetic/genetic_optimizer.h"
#include "genetic/leading_ranks.h"
#include "genetic/sample_table.h"
#include "genetic/table_evaluator.h"
#include "scoring/indicator.h"
#include "scoring/indicator_list.h"

namespace vt {

// Slots beyond a shorter list keep 1.0, and entries beyond kWeightCount are ignored.
WeightSet weightsOf(const ObjectList& list, TimeHorizon horizon) {
    WeightSet set = WeightSet::filled(1.0);
    for (int32_t i = 0; i < list.count() && i < kWeightCount; ++i) set.weight[i] = indicatorAt(list, i)->weight(horizon);
    return set;
}

UnseenDaysResult tryOnUnseenDays(GeneticOptimizer& optimizer, const StockDatabase& db, const PriceSeries* reference,
                                 const WeightSet& current, TimeHorizon horizon, int32_t generations, int32_t shift) {
    UnseenDaysResult result;
    result.horizon = horizon;
    result.shift = shift;
    result.current = current;
    const RefPtr<ObjectList> list = AdoptRef(buildIndicatorList(nullptr));
    optimizer.setOffsetShift(shift);
    result.computed = optimizer.runSearch(db, reference, *list, horizon, generations);
    // Reset before the result is looked at, so a stopped or empty search also leaves the optimizer
    // unshifted for its next plain search.
    optimizer.setOffsetShift(0);
    result.stopped = optimizer.lastResult().stopped;
    if (result.computed) {
        result.best = optimizer.lastResult().best;
        // The search keeps no tables; both sets are measured on tables built afresh.
        const int32_t threads = optimizer.threadCount();
        const std::vector<SampleTable> seen = buildSampleTables(db, reference, *list, horizon, nullptr, threads, shift);
        // A short-term shift of 50 turns offsets 40 to 10 into 90 to 60. The shifted gains end 50
        // bars back, before the first usual gain starts at 40.
        const std::vector<SampleTable> unseen = buildSampleTables(db, reference, *list, horizon, nullptr, threads, 0);
        RankScratch scratch;
        result.inSample = evaluateFitness(seen, result.best, scratch);
        result.outOfSample = evaluateFitness(unseen, result.best, scratch);
        result.currentFitness = evaluateFitness(unseen, current, scratch);
    }
    return result;
}

std::string unseenDaysSentence(const UnseenDaysResult& result) {
    char text[320];
    const char* unit = result.horizon == LongTerm ? "three-day bars" : "days";
    // Tested before computed, which is false after a stopped search too and would wrongly blame
    // too little history.
    if (result.stopped) return "Search stopped.";
    if (!result.computed) {
        std::snprintf(text, sizeof text, "Too little history to search without the last %d %s.", result.shift, unit);
        return text;
    }
    std::snprintf(text, sizeof text,
                  "Weights searched without the last %d %s score %.4f there; on those %d %s they never saw they "
                  "score %.4f, and the current weights %.4f.",
                  result.shift, unit, result.inSample, result.shift, unit, result.outOfSample, result.currentFitness);
    return text;
}

} // namespace vt
