#pragma once
// Whether searched weights hold on days they never saw: the search run on tables moved
// some bars into the past, then its best weights measured on the usual tables, beside the
// current weights measured there too.
#include <cstdint>
#include <string>

#include "genetic/weight_set.h"
#include "scoring/time_horizon.h"

namespace vt {

class GeneticOptimizer;
class ObjectList;
class PriceSeries;
class StockDatabase;

// The shift the Analysis page uses: the four short-term tables reach 50 daily bars back,
// the long-term table 16 merged bars.
inline constexpr int32_t unseenDaysShift(TimeHorizon horizon) { return horizon == LongTerm ? 16 : 50; }

struct UnseenDaysResult {
    bool computed = false; // false: no shifted table had a row, or the search was stopped
    bool stopped = false;  // the optimizer's stop check ended the search
    TimeHorizon horizon = ShortTerm;
    int32_t shift = 0;
    WeightSet best;        // found on the shifted tables
    WeightSet current;     // the weights measured beside them
    double inSample = 0.0;    // best on the shifted tables
    double outOfSample = 0.0; // best on the usual tables
    double currentFitness = 0.0; // current on the usual tables
};

// The current weights of horizon in list order.
WeightSet weightsOf(const ObjectList& list, TimeHorizon horizon);

// Runs optimizer's search (random state reset, progress and stopping as in a plain search)
// on the tables shifted by shift bars, on a list of its own, so no caller's weights change.
// With shift 0 its best set is the plain search's. A stopped search measures nothing.
UnseenDaysResult tryOnUnseenDays(GeneticOptimizer& optimizer, const StockDatabase& db, const PriceSeries* reference,
                                 const WeightSet& current, TimeHorizon horizon, int32_t generations, int32_t shift);

// The result in one sentence for the Analysis page.
std::string unseenDaysSentence(const UnseenDaysResult& result);

} // namespace vt
