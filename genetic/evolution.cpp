/*
 * Searches for the weight set that scores best on the sample tables by repeatedly varying,
 * evaluating, sorting and normalising a population. The first kParentCount slots are parents, the
 * others their children. A generation rewrites and scores only the child slots, then sorts all
 * slots together, so a parent competes with the fitness it already has and is displaced only by
 * fitter candidates. Random numbers are drawn on the calling thread and results are summed in
 * table order, so the thread count does not affect the outcome.
 */
#include "genetic/evolution.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/progress_sink.h"
#include "genetic/evaluation_pool.h"
#include "genetic/heap_rank.h"
#include "genetic/table_evaluator.h"

namespace vt {

namespace {

// Evaluates runs of population slots over the tables, one scratch per thread. The work is
// shared out table by table, so that a thread ranks several candidates on a table while it
// is in its cache; each candidate's fitness then adds its tables' results in table order.
class SlotEvaluator {
public:
    SlotEvaluator(const std::vector<SampleTable>& tables, int32_t threads)
        : tables_(tables), pool_(usefulThreads(threads)), scratch_(static_cast<size_t>(pool_.threadCount())) {}

    void evaluate(Population& population, int32_t first, int32_t count) {
        const int32_t tableCount = static_cast<int32_t>(tables_.size());
        const int32_t items = count * tableCount;
        // Items run through all candidates of table 0, then table 1, and so on. With 10 candidates
        // and 4 threads grain is 2, so chunk 5 takes items 10 and 11: table 1, candidates 0 and 1.
        const int32_t grain = std::max(1, count / pool_.threadCount());
        matches_.assign(static_cast<size_t>(items), 0.0);
        pool_.run((items + grain - 1) / grain, [&](int32_t chunk, int32_t thread) {
            const int32_t end = std::min(items, (chunk + 1) * grain);
            for (int32_t item = chunk * grain; item < end; ++item) {
                const int32_t t = item / count, c = item % count;
                // Every item has a cell of its own, so the threads write here without a lock.
                matches_[static_cast<size_t>(c) * tableCount + t] = evaluateTable(
                    tables_[static_cast<size_t>(t)], population.slots[first + c].genes, scratch_[static_cast<size_t>(thread)]);
            }
        });
        for (int32_t c = 0; c < count; ++c) {
            double sum = 0.0;
            for (int32_t t = 0; t < tableCount; ++t) sum += matches_[static_cast<size_t>(c) * tableCount + t];
            // A smaller mean match is the better one: a mean of 0.2 gives fitness 0.8. Without
            // tables the fitness is 0, which avoids dividing by zero.
            population.slots[first + c].fitness = tableCount > 0 ? 1.0 - sum / static_cast<double>(tableCount) : 0.0;
        }
    }

    int32_t threads() const { return pool_.threadCount(); }
    int64_t heapRankings() const {
        int64_t sum = 0;
        for (const RankScratch& s : scratch_) sum += s.heapRankings;
        return sum;
    }

private:
    // No more threads than children in a generation.
    static int32_t usefulThreads(int32_t threads) {
        if (threads <= 0) threads = EvaluationPool::hardwareThreads();
        constexpr int32_t children = kPopulationSize - kParentCount;
        return threads < children ? threads : children;
    }

    const std::vector<SampleTable>& tables_;
    // Must stay declared before scratch_, whose size is taken from this pool's thread count during
    // construction.
    EvaluationPool pool_;
    std::vector<RankScratch> scratch_;
    std::vector<double> matches_; // candidate-major: rankMatch of each candidate on each table
};

} // namespace

// Uses two draws for a shift or for a zero weight, three when a non-zero weight is redrawn;
// changing that count shifts every later draw of the run. A second draw at three quarters of the
// modulus shifts x by +0.25 * kMutationStep.
double mutateWeight(GeneticRandom& random, double x) {
    if (x != 0.0) {
        const uint32_t r1 = random.nextRandom();
        if (static_cast<double>(r1) >= kRedrawProbability * kRandomModulus) {
            const uint32_t r2 = random.nextRandom();
            return x + (static_cast<double>(r2) * (1.0 / kRandomModulus) - 0.5) * kMutationStep;
        }
    }
    const uint32_t r3 = random.nextRandom();
    const double g = static_cast<double>(r3) * (1.0 / kRandomModulus);
    const uint32_t r4 = random.nextRandom();
    return static_cast<double>(r4) < kNegativeProbability * kRandomModulus ? -g : g;
}

// The child slot is not cleared first: on even draws it keeps the gene of whichever candidate the
// last sort left there, so children mix a parent with earlier candidates.
void varyInto(GeneticRandom& random, const WeightSet& parent, WeightSet& child) {
    for (int32_t i = 0; i < kWeightCount; ++i) {
        const uint32_t r = random.nextRandom();
        if (r & 1u) child.weight[i] = mutateWeight(random, parent.weight[i]);
    }
}

// Weights 0.5 and -2 become 0.25 and -1: signs and proportions stay. The loop measures again after
// a redraw, since that too could come out all zero.
void normaliseWeights(GeneticRandom& random, WeightSet& set) {
    for (;;) {
        double largest = 0.0;
        for (double w : set.weight) {
            if (std::fabs(w) > largest) largest = std::fabs(w);
        }
        if (largest > 0.0) {
            const double factor = 1.0 / largest;
            for (double& w : set.weight) w *= factor;
            return;
        }
        for (double& w : set.weight) w = random.nextUniform();
    }
}

void sortPopulation(Population& population) {
    Candidate* slots = population.slots;
    heapSortDescending(
        kPopulationSize, [&](int32_t a, int32_t b) { return slots[a].fitness > slots[b].fitness; },
        [&](int32_t a, int32_t b) { std::swap(slots[a], slots[b]); });
}

EvolveResult evolveWeights(const WeightSet& initial, int32_t generations, const std::vector<SampleTable>& tables,
                           GeneticRandom& random, const EvolveOptions& options, ProgressSink* progress) {
    Population population;
    for (Candidate& c : population.slots) c = Candidate{initial, 0.0};
    population.generation = 0;

    SlotEvaluator evaluator(tables, options.threads);
    // Slot 0 keeps initial unchanged, so with no generation run the result is initial itself, not
    // normalised, with its own fitness.
    for (int32_t s = 1; s < kParentCount; ++s) varyInto(random, population.slots[0].genes, population.slots[s].genes);
    evaluator.evaluate(population, 0, kParentCount);

    bool stopped = false;
    while (population.generation < generations) {
        // Asked before any child is touched, so a stop leaves the last finished generation sorted
        // and its parents normalised.
        if (options.keepGoing && !options.keepGoing()) {
            stopped = true;
            break;
        }
        for (int32_t j = 0; j < kParentCount; ++j) {
            for (int32_t k = 0; k < kChildrenPerParent; ++k) {
                varyInto(random, population.slots[j].genes,
                         population.slots[kParentCount + kChildrenPerParent * j + k].genes);
            }
        }
        evaluator.evaluate(population, kParentCount, kPopulationSize - kParentCount);
        sortPopulation(population);
        for (int32_t s = 0; s < kParentCount; ++s) normaliseWeights(random, population.slots[s].genes);
        ++population.generation;
        if (progress) progress->SetProgress(population.generation, false);
    }

    EvolveResult result;
    result.best = population.slots[0].genes;
    result.bestFitness = population.slots[0].fitness;
    result.threadsUsed = evaluator.threads();
    result.heapRankings = evaluator.heapRankings();
    result.stopped = stopped;
    return result;
}

} // namespace vt
