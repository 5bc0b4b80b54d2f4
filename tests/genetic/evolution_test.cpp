// Varying, normalising, sorting and the generation loop against the literal twin, on
// tables made directly (larger than the 4095 rows the ranking once held).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "genetic/evolution.h"
#include "genetic/genetic_random.h"
#include "genetic/sample_table.h"
#include "genetic/weight_set.h"
#include "tests/genetic/reference_search.h"

namespace vt {
namespace {

// Stricter than ==, which takes 0.0 and -0.0 as equal; here they differ. A NaN matches a NaN with
// the same bits, which == would deny.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Reports every differing weight, not just the first, since EXPECT lets the loop go on. The label
// tells which comparison of the calling test failed.
void expectSameWeights(const WeightSet& set, const reference::Weights& twin, const char* what) {
    for (int32_t i = 0; i < kWeightCount; ++i) {
        EXPECT_TRUE(sameBits(set.weight[i], twin[i])) << what << " weight " << i << ": " << set.weight[i] << " vs " << twin[i];
    }
}

// Random states from many points of the sequence, so every branch of mutate is taken.
TEST(VaryTest, DrawsAndResultsMatchTheTwin) {
    const double parentValues[][kWeightCount] = {
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0.5, -0.25, 0, 1, -1, 0.001, -0.999, 0, 0.75, -0.5},
    };
    // Index 0 counts child weights left as they were, index 1 those that were replaced.
    int branchesSeen[2] = {0, 0};
    for (const auto& values : parentValues) {
        // Starts run 1, 38, 75 and so on to 3997, which is 109 starting points. With three parents
        // of ten weights that makes 3270 weights to sort into the two counts.
        for (uint32_t start = 1; start < 4000; start += 37) {
            GeneticRandom random;
            reference::Random twin;
            for (uint32_t i = 0; i < start; ++i) {
                random.nextRandom();
                twin.next();
            }
            WeightSet parent, child;
            reference::Weights twinParent, twinChild;
            for (int32_t i = 0; i < kWeightCount; ++i) {
                parent.weight[i] = twinParent[i] = values[i];
                // The child is filled with known values beforehand, because varying may leave some
                // of its weights untouched. Both sides get the same filling, so those weights must
                // agree as well.
                child.weight[i] = twinChild[i] = 0.1 * i - 0.3;
            }
            varyInto(random, parent, child);
            reference::vary(twin, twinParent, twinChild);
            // Equal states mean both sides stand at the same point of the sequence. A draw too
            // many or too few would otherwise show up only in later results.
            ASSERT_EQ(random.state(), twin.state) << start;
            expectSameWeights(child, twinChild, "child");
            for (int32_t i = 0; i < kWeightCount; ++i) {
                // Exact comparison works because the same expression produced the filling; a
                // weight that was not written still holds precisely that value.
                const bool kept = child.weight[i] == 0.1 * i - 0.3;
                ++branchesSeen[kept ? 0 : 1];
            }
        }
    }
    EXPECT_GT(branchesSeen[0], 100);
    EXPECT_GT(branchesSeen[1], 100);
}

TEST(MutateTest, SmallShiftsFreshValuesAndNegativeDraws) {
    GeneticRandom random;
    int shifted = 0, fresh = 0, negative = 0;
    for (int i = 0; i < 20000; ++i) {
        const double m = mutateWeight(random, 0.5);
        // A fresh value that happens to land within 0.05 of 0.5 is counted as a shift too. The
        // expected share therefore has a second term: 0.875 + 0.125 * 0.05 = 0.88125.
        if (std::fabs(m - 0.5) <= 0.05) {
            ++shifted;
        } else {
            ++fresh;
            EXPECT_LE(std::fabs(m), 1.0);
            if (m < 0) ++negative;
        }
        // Zero is tried separately: a weight of 0 must come out nonzero, so mutation can bring a
        // switched-off weight back.
        const double z = mutateWeight(random, 0.0);
        EXPECT_LE(std::fabs(z), 1.0);
        EXPECT_NE(z, 0.0);
    }
    // A shift of at most 0.05 with probability 7/8; a fresh value negative one time in five.
    EXPECT_NEAR(shifted / 20000.0, 0.875 + 0.125 * 0.05, 0.01);
    // The share is taken of the fresh values alone, roughly 2400 of the 20000 draws, so the
    // tolerance is wider than the one above.
    EXPECT_NEAR(negative / static_cast<double>(fresh), 0.2, 0.04);
}

TEST(NormaliseTest, LargestAbsoluteWeightBecomesOne) {
    struct Case {
        std::vector<double> weights;
    };
    // Absolute size decides: in the first row it is -2, not 1, that must end at magnitude 1. The
    // last row has a single tiny weight, which must reach magnitude 1 as well.
    const Case cases[] = {
        {{0.5, -2, 1, 0, 0, 0, 0, 0, 0, 0.25}},
        {{3, 3, -3, 1, 1, 1, 1, 1, 1, 1}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, // redrawn first
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, -1e-300}},
    };
    for (const Case& c : cases) {
        GeneticRandom random;
        reference::Random twin;
        WeightSet set;
        reference::Weights plain;
        for (int32_t i = 0; i < kWeightCount; ++i) set.weight[i] = plain[i] = c.weights[i];
        normaliseWeights(random, set);
        reference::normalise(twin, plain);
        expectSameWeights(set, plain, "normalised");
        // The all-zero row consumes random numbers, so the generators must also end in the same
        // state.
        EXPECT_EQ(random.state(), twin.state);
        double largest = 0;
        for (double w : set.weight) largest = std::fmax(largest, std::fabs(w));
        EXPECT_NEAR(largest, 1.0, 1e-15);
    }
}

TEST(SortPopulationTest, HeapStepsOrderTiedFitnessAsTheTwin) {
    for (int pattern = 0; pattern < 4; ++pattern) {
        Population population;
        std::vector<reference::Candidate> twin(kPopulationSize);
        for (int32_t s = 0; s < kPopulationSize; ++s) {
            // Pattern 0 ties everything, 1 cycles through five values, 2 rises and 3 falls. As
            // 7919 % 5 is 4, pattern 1 starts 0, 0.4, 0.3, 0.2, 0.1 and then repeats.
            const double fitness = pattern == 0 ? 0.5 : pattern == 1 ? (s * 7919) % 5 * 0.1 : pattern == 2 ? s * 0.01 : -s * 0.01;
            population.slots[s].fitness = twin[s].fitness = fitness;
            population.slots[s].genes.weight[0] = twin[s].weights[0] = s; // marks the candidate
        }
        sortPopulation(population);
        reference::sortCandidates(twin);
        for (int32_t s = 0; s < kPopulationSize; ++s) {
            EXPECT_EQ(population.slots[s].genes.weight[0], twin[s].weights[0]) << pattern << " slot " << s;
            if (s > 0) {
                // Best fitness comes first. This holds for any order among ties, so the marker
                // check above is what pins the tied candidates.
                EXPECT_GE(population.slots[s - 1].fitness, population.slots[s].fitness);
            }
        }
    }
}

// The two vectors run in parallel: the same index holds the same rows and gains, once for the
// engine and once for the twin.
struct SyntheticTables {
    std::vector<SampleTable> tables;
    std::vector<reference::Table> twins;
};

// Quantized values; some rows repeat earlier ones, so exact ties occur among the weighted
// rows, and one table is past the 4095 rows of fixed arrays.
SyntheticTables syntheticTables(const std::vector<int32_t>& rowCounts) {
    SyntheticTables out;
    uint64_t state = 99;
    auto next = [&state]() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    };
    auto value = [&](int32_t range) {
        // Gives multiples of 1/8192 from -range to range. For range 60 the remainder runs from 0
        // to 983040, and subtracting 491520 centres it on zero.
        return (static_cast<int32_t>(next() % (2u * range * 8192u + 1u)) - range * 8192) / 8192.0;
    };
    // Offsets fall by 10 per table and end at 10; four tables get 40, 30, 20 and 10.
    int32_t offset = 10 * static_cast<int32_t>(rowCounts.size());
    for (int32_t count : rowCounts) {
        std::vector<reference::Weights> rows(static_cast<size_t>(count));
        std::vector<double> gains(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            for (double& v : rows[i]) v = value(60);
            gains[i] = value(15);
            // Row 97 copies row 32, row 194 copies row 64. Only the inputs are copied, not the
            // gain, so the pair ties in score while its gains can differ.
            if (i > 0 && i % 97 == 0) rows[i] = rows[i / 3];
        }
        SampleTable table;
        table.offset = offset;
        for (int32_t i = 0; i < count; ++i) table.addRow(rows[i].data(), gains[i]);
        // Called once all rows are in, since finishing works on the complete table.
        finishTable(table);
        out.tables.push_back(std::move(table));
        out.twins.push_back(reference::makeTable(offset, rows, gains));
        offset -= 10;
    }
    return out;
}

TEST(EvolveTest, SameWeightsAndFitnessAsTheTwinOnAnyNumberOfThreads) {
    SyntheticTables data = syntheticTables({4200, 700, 1, 250});
    reference::Weights initial;
    initial.fill(1.0);
    for (int32_t generations : {0, 1}) {
        reference::Random twinRandom;
        // Computed once per generation count; the runs on one and on four threads are both held
        // against this result.
        const reference::Evolved twin = reference::evolve(initial, generations, data.twins, twinRandom);
        for (int32_t threads : {1, 4}) {
            // A new generator for each run, so that it starts from the same state as the twin's
            // did.
            GeneticRandom random;
            EvolveOptions options;
            options.threads = threads;
            const EvolveResult result =
                evolveWeights(WeightSet::filled(1.0), generations, data.tables, random, options, nullptr);
            expectSameWeights(result.best, twin.best, "best");
            EXPECT_TRUE(sameBits(result.bestFitness, twin.fitness))
                << generations << " generations, " << threads << " threads: " << result.bestFitness << " vs "
                << twin.fitness;
            EXPECT_EQ(random.state(), twinRandom.state);
            EXPECT_EQ(result.threadsUsed, threads);
            EXPECT_GT(result.heapRankings, 0); // the repeated rows tie under every weight set
        }
    }
}

TEST(EvolveTest, NoGenerationsGiveTheInitialSet) {
    SyntheticTables data = syntheticTables({30});
    GeneticRandom random;
    WeightSet initial;
    // The weights go past 1 from i = 5 on (1.25), so this also shows that the set comes back
    // without being normalised. Multiples of 0.25 are exact in binary, which allows EXPECT_EQ.
    for (int32_t i = 0; i < kWeightCount; ++i) initial.weight[i] = 0.25 * i;
    const EvolveResult result = evolveWeights(initial, 0, data.tables, random, EvolveOptions{}, nullptr);
    for (int32_t i = 0; i < kWeightCount; ++i) EXPECT_EQ(result.best.weight[i], 0.25 * i);
}

} // namespace
} // namespace vt
