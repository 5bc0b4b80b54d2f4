#pragma once
// Evolving weight sets against the sample tables: varying parents into child slots,
// normalising, sorting the population by fitness, and the generation loop. The random
// draws are made in a fixed order on the calling thread; only the evaluations, each one
// independent of the others, are shared out among threads.
#include <cstdint>
#include <functional>
#include <vector>

#include "genetic/genetic_random.h"
#include "genetic/sample_table.h"
#include "genetic/weight_set.h"

namespace vt {

class ProgressSink;

// A mutated copy of one weight: usually shifted by at most +-0.05, with probability 1/8
// (always, for 0) a fresh uniform value, negative with probability 0.2.
double mutateWeight(GeneticRandom& random, double x);
// Gene by gene: an odd draw puts mutate(parent gene) into the child, an even one keeps the
// child slot's own value.
void varyInto(GeneticRandom& random, const WeightSet& parent, WeightSet& child);
// Divides by the largest absolute weight (multiplying by its inverse); an all-zero set is
// redrawn uniformly first.
void normaliseWeights(GeneticRandom& random, WeightSet& set);
// Descending fitness, with the heap steps of heapRank moving the candidates.
void sortPopulation(Population& population);

struct EvolveOptions {
    int32_t threads = 1; // 0: one per hardware thread
    // Asked before each generation when set; false stops the evolution there.
    std::function<bool()> keepGoing;
};

struct EvolveResult {
    WeightSet best;
    double bestFitness = 0.0;
    int32_t threadsUsed = 1;
    int64_t heapRankings = 0; // table evaluations that fell back to the heap steps
    bool stopped = false;     // keepGoing ended it before the last generation
};

// Fills the population with initial, evolves it for generations and answers slot 0.
// Progress position = generation after each one (progress may be null).
EvolveResult evolveWeights(const WeightSet& initial, int32_t generations, const std::vector<SampleTable>& tables,
                           GeneticRandom& random, const EvolveOptions& options, ProgressSink* progress);

} // namespace vt
