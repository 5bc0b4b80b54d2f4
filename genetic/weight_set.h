#pragma once
// The objects the weight search evolves: sets of ten weights in the list order of the
// indicators, candidates carrying their fitness, and the fixed population of 8 parents
// followed by their 8 x 7 children.
#include <cstdint>

#include "scoring/indicator_table.h"

namespace vt {

constexpr int32_t kWeightCount = kIndicatorCount;

struct WeightSet {
    double weight[kWeightCount] = {};

    static WeightSet filled(double value) {
        WeightSet set;
        for (double& w : set.weight) w = value;
        return set;
    }
};

struct Candidate {
    WeightSet genes;
    double fitness = 0.0; // 0 until evaluated; higher is better
};

constexpr int32_t kParentCount = 8;
constexpr int32_t kChildrenPerParent = 7;
constexpr int32_t kPopulationSize = kParentCount + kParentCount * kChildrenPerParent; // 64

// Slots 0 to 7 are the parents, slots 8 + 7j to 14 + 7j the children of parent j. Sorting
// moves candidates between slots.
struct Population {
    Candidate slots[kPopulationSize];
    int32_t generation = 0;
};

// Search parameters.
constexpr double kRedrawProbability = 0.125;
constexpr double kMutationStep = 0.1;
constexpr double kNegativeProbability = 0.2;

} // namespace vt
