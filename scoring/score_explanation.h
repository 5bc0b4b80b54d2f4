#pragma once
// Why a stock scores what it does: each indicator's value, weight and weighted value, in
// list order. The contributions summed in that order from 0.0 are compositeScore, to the bit.
#include <cstdint>
#include <string>
#include <vector>

#include "scoring/time_horizon.h"

namespace vt {

class ObjectList;
class PriceSeries;

struct ScoreContribution {
    std::string name;       // the indicator's display name
    double value = 0.0;
    double weight = 0.0;
    double contribution = 0.0; // weight x value
};

struct ScoreExplanation {
    std::vector<ScoreContribution> rows; // list order, none skipped
    double total = 0.0;
};

// Every indicator of list computed on series at position with window 10 against reference
// (may be null), as compositeScore computes them with skipVolume clear.
ScoreExplanation explainScore(const ObjectList& list, const PriceSeries* reference, const PriceSeries& series,
                              int32_t position, TimeHorizon horizon);

// The ten lines "NAME  VALUE x WEIGHT = CONTRIBUTION" and the total, for a tooltip.
std::string explanationText(const ScoreExplanation& explanation);

} // namespace vt
