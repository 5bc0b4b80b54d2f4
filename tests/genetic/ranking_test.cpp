// heapRank and its ties, rankMatch, and the fast ranking of the leading rows against the
// heap steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "genetic/heap_rank.h"
#include "genetic/rank_tables.h"
#include "genetic/sample_table.h"
#include "genetic/table_evaluator.h"
#include "tests/genetic/reference_search.h"

namespace vt {
namespace {

// Returns ranks by row: rank[i] belongs to values[i], and rank 1 is the largest value. The order
// array is working space for heapRank and is dropped.
std::vector<int32_t> engineHeapRank(const std::vector<double>& values) {
    std::vector<int32_t> order(values.size()), rank(values.size());
    heapRank(values.data(), static_cast<int32_t>(values.size()), order.data(), rank.data());
    return rank;
}

// Compares representations, so a result that differs in the last bit, or only in the sign of zero,
// counts as different.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A small deterministic generator for test data.
struct Lcg {
    uint64_t state;
    // The seed goes through one step of the generator first, so the small seeds used here do not
    // become small states.
    explicit Lcg(uint64_t seed) : state(seed * 6364136223846793005ull + 1442695040888963407ull) {}
    uint32_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Keeps the upper 31 bits of the state, because the low bits of such a generator repeat
        // with short periods. The result also fits a signed 32-bit integer.
        return static_cast<uint32_t>(state >> 33);
    }
    // A quantized value in [-range, range].
    double value(int32_t range) {
        // For range 1 the remainder runs from 0 to 16384: 0 gives -1, 8192 gives 0 and 16384 gives
        // 1. The extra 1 in the modulus is what lets the upper end occur.
        return (static_cast<int32_t>(next() % (2u * range * 8192u + 1u)) - range * 8192) / 8192.0;
    }
};

TEST(HeapRankTest, TiesRankAsTheHeapStepsLeaveThem) {
    struct Case {
        std::vector<double> values;
        std::vector<int32_t> ranks;
    };
    // Ties follow neither row order nor its reverse: {1, 1} ranks {2, 1}, but the two sevens of
    // {7, 7, 3} rank 1 and 2. A stable sort would fail on several of these rows, so the expected
    // ranks are written out.
    const Case cases[] = {
        {{5, 9, 7}, {3, 1, 2}},
        {{4, 4, 4, 4}, {4, 1, 2, 3}},
        {{2, 1, 2, 1, 2}, {3, 5, 2, 4, 1}},
        {{3.5}, {1}},
        {{}, {}},
        {{1, 1}, {2, 1}},
        {{1, 2}, {2, 1}},
        {{2, 1}, {1, 2}},
        {{7, 7, 3}, {1, 2, 3}},
        {{3, 7, 7}, {3, 1, 2}},
        {{0.0, -0.0, 0.0}, {3, 1, 2}}, // both zeros compare equal
        {{1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}},
    };
    // Engine and twin are both held to the written ranks, so the two can't agree on a shared
    // mistake here.
    for (const Case& c : cases) {
        EXPECT_EQ(engineHeapRank(c.values), c.ranks) << ::testing::PrintToString(c.values);
        EXPECT_EQ(reference::heapRank(c.values), c.ranks) << ::testing::PrintToString(c.values);
    }
}

TEST(HeapRankTest, MatchesTheTwinOnTiedValuesOfManySizes) {
    Lcg random(3);
    // The sizes include 621, the number of ranks with a nonzero weight, and both sides of 4095.
    for (int32_t count : {2, 3, 7, 64, 621, 1000, 4095, 4096, 5000}) {
        std::vector<double> values(static_cast<size_t>(count));
        // Only nine different values occur, so larger tables consist almost entirely of ties and
        // the order of the heap steps decides nearly every rank.
        for (double& v : values) v = static_cast<double>(random.next() % 9); // many ties
        EXPECT_EQ(engineHeapRank(values), reference::heapRank(values)) << count;
    }
}

// Stopped once the ranks from fromRank down are placed, the heap steps give exactly those
// ranks, to the rows heapRank gives them, and leave every other row's rank alone.
TEST(HeapRankTest, StoppedEarlyPlacesTheLowRanksAsTheWholeRun) {
    struct Case {
        int32_t count;
        uint32_t distinct; // values drawn from so many, for ties of every size
    };
    const Case cases[] = {{1, 1}, {2, 1}, {5, 2}, {64, 3}, {621, 40}, {1000, 1000}, {4097, 9}, {19393, 4848}};
    Lcg random(17);
    for (const Case& c : cases) {
        std::vector<double> values(static_cast<size_t>(c.count));
        for (double& v : values) v = static_cast<double>(random.next() % c.distinct) - 0.5 * c.distinct;
        const std::vector<int32_t> whole = reference::heapRank(values);
        for (const int32_t fromRank : {1, 2, c.count / 3 + 1, c.count / 2, c.count - 1, c.count, c.count + 1}) {
            if (fromRank < 1) continue;
            std::vector<int32_t> order(values.size());
            std::vector<int32_t> rank(values.size(), -7);
            heapRankFrom(values.data(), c.count, fromRank, order.data(), rank.data());
            for (int32_t i = 0; i < c.count; ++i) {
                const int32_t expected = whole[static_cast<size_t>(i)] >= fromRank ? whole[static_cast<size_t>(i)] : -7;
                ASSERT_EQ(rank[static_cast<size_t>(i)], expected)
                    << c.count << " values from rank " << fromRank << ", row " << i;
            }
        }
    }
}

TEST(RankMatchTest, OneRowContributesNothingAndAgreementGivesAboutZero) {
    // One entry more than there are rows, which leaves room for ranks counted from 1 as indices.
    // The other calls size this array the same way.
    std::vector<int32_t> where(2);
    const int32_t one[] = {1};
    EXPECT_EQ(rankMatch(one, one, 1, where.data()), 0.0);

    for (int32_t count : {144, 700}) {
        std::vector<int32_t> ranks(static_cast<size_t>(count)), place(static_cast<size_t>(count) + 1);
        for (int32_t i = 0; i < count; ++i) ranks[i] = i + 1;
        EXPECT_NEAR(rankMatch(ranks.data(), ranks.data(), count, place.data()), 0.0, 1e-6) << count;
        // Complete disagreement: with 144 rows the first gets rank 144 and the last gets rank 1.
        // The result must be clearly above zero, so larger values mean a worse match.
        std::vector<int32_t> reversed(ranks.rbegin(), ranks.rend());
        EXPECT_GT(rankMatch(reversed.data(), ranks.data(), count, place.data()), 0.5) << count;
    }
}

TEST(RankMatchTest, MatchesTheTwinOnShuffledRanks) {
    Lcg random(11);
    // The sizes sit on both sides of two limits: the norm no longer grows after index 143, and the
    // rank weight is zero from index 621 on.
    for (int32_t count : {1, 2, 50, 143, 144, 620, 621, 622, 5000}) {
        std::vector<double> a(static_cast<size_t>(count)), b(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            a[i] = random.value(50);
            b[i] = random.value(50);
        }
        // Both rank lists come from the twin, so a difference below can only come from rankMatch.
        // Values that happen to tie still receive distinct ranks.
        const std::vector<int32_t> scoreRanks = reference::heapRank(a), gainRanks = reference::heapRank(b);
        std::vector<int32_t> where(static_cast<size_t>(count) + 1);
        const double d = rankMatch(scoreRanks.data(), gainRanks.data(), count, where.data());
        EXPECT_TRUE(sameBits(d, reference::rankMatch(scoreRanks, gainRanks))) << count;
    }
}

using RankMethod = RankOutcome (*)(const double*, int32_t, int32_t, int32_t*, RankScratch&);

// After a refusal without weights: with a score that is not a number nothing is held (the
// heap steps rank every row), nor where the buckets find every score equal; otherwise exactly
// the leading rows that tie with another row are held, from the first rank of the highest of
// their ties, and every other leading row has its heap rank.
void expectTiesHeldAndTheRestRanked(const std::vector<double>& scores, int32_t leading,
                                    const std::vector<int32_t>& ranks, const RankScratch& scratch, const char* how) {
    const std::string what = ::testing::PrintToString(scores) + " by " + how;
    if (std::any_of(scores.begin(), scores.end(), [](double s) { return s != s; })) {
        EXPECT_TRUE(scratch.tiedRows.empty()) << what;
        return;
    }
    if (scratch.tiedRows.empty()) {
        EXPECT_TRUE(std::all_of(scores.begin(), scores.end(), [&](double s) { return s == scores[0]; })) << what;
        return;
    }
    const std::vector<int32_t> heap = reference::heapRank(scores);
    std::vector<int32_t> expectedHeld;
    int32_t fromRank = static_cast<int32_t>(scores.size()) + 1;
    for (int32_t k = 0; k < leading; ++k) {
        const auto equal = std::count(scores.begin(), scores.end(), scores[static_cast<size_t>(k)]);
        if (equal > 1) {
            expectedHeld.push_back(k);
            fromRank = std::min(fromRank, heap[static_cast<size_t>(k)]);
        } else {
            EXPECT_EQ(ranks[static_cast<size_t>(k)], heap[static_cast<size_t>(k)]) << what << " row " << k;
        }
    }
    std::vector<int32_t> held = scratch.tiedRows;
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, expectedHeld) << what;
    // The highest tie's first rank: the lowest of its rows' heap ranks is no higher.
    EXPECT_LE(scratch.tiedFromRank, fromRank) << what;
    for (const int32_t k : held) EXPECT_GE(heap[static_cast<size_t>(k)], scratch.tiedFromRank) << what;
}

// Both ways of ranking the leading rows answer the heap ranks, or say that only the heap
// steps can (a leading row ties exactly with another row, or a score is not a number).
TEST(LeadingScoreRanksTest, BucketsAndRadixAgreeWithTheHeapStepsOrRefuse) {
    struct Case {
        const char* name;
        std::vector<double> scores;
        int32_t leading;
        bool answers;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double base = 1.0 + 1e-12;
    std::vector<Case> cases = {
        {"distinct", {3, 1, 4, 1.5, 9, 2.6, 5}, 7, true},
        {"tie among the leading rows", {3, 1, 3, 7}, 4, false},
        {"tie of a leading row with a later row", {3, 1, 2, 5, 3}, 2, false},
        {"tie only among later rows", {3, 1, 2, 5, 5, 5}, 3, true},
        {"all equal", {2, 2, 2}, 1, false},
        {"both zeros tie", {0.0, 1.0, -0.0}, 3, false},
        {"both zeros after the leading rows", {2.0, 0.0, -0.0}, 1, true},
        {"one row", {42}, 1, true},
        {"two rows", {-1, 1}, 2, true},
        {"not a number", {1, nan, 2}, 3, false},
        {"infinities", {1, inf, -inf, 0.5}, 4, true},
        {"one float, distinct doubles", {base, base + 2e-15, base - 4e-15, 1.0, base + 1e-15}, 5, true},
        {"tiny and huge", {-1e-300, 1e-300, -5.0, 5.0, -1e300, 1e300}, 6, true},
        {"nearest neighbours", {1.0, std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0), 0.0, 2.0}, 5, true},
    };
    const struct {
        const char* name;
        RankMethod method;
    } methods[] = {{"buckets", bucketLeadingRanks}, {"radix", radixLeadingRanks}};
    for (const Case& c : cases) {
        const int32_t count = static_cast<int32_t>(c.scores.size());
        const std::vector<int32_t> heap = reference::heapRank(c.scores);
        for (const auto& m : methods) {
            RankScratch scratch;
            std::vector<int32_t> ranks(static_cast<size_t>(c.leading), 0);
            const RankOutcome outcome = m.method(c.scores.data(), count, c.leading, ranks.data(), scratch);
            if (outcome == RankOutcome::Skewed) {
                EXPECT_STREQ(m.name, "buckets") << c.name;
                continue;
            }
            EXPECT_EQ(outcome == RankOutcome::Ranked, c.answers) << c.name << " by " << m.name;
            if (outcome != RankOutcome::Ranked) {
                expectTiesHeldAndTheRestRanked(c.scores, c.leading, ranks, scratch, m.name);
                continue;
            }
            for (int32_t k = 0; k < c.leading; ++k) EXPECT_EQ(ranks[k], heap[k]) << c.name << " by " << m.name << " row " << k;
        }
        RankScratch scratch;
        std::vector<int32_t> ranks(static_cast<size_t>(c.leading), 0);
        EXPECT_EQ(leadingScoreRanks(c.scores.data(), count, c.leading, ranks.data(), scratch), c.answers) << c.name;
    }
}

// A leading row that ties exactly is ranked without the heap steps where every rank its tie
// spans weighs the same bits for the caller; it takes the tie's first rank.
TEST(LeadingScoreRanksTest, TiesOverRanksOfOneWeightNeedNoHeapSteps) {
    struct Case {
        const char* name;
        std::vector<double> scores;
        int32_t leading;
        std::vector<double> weightByRank; // index 0 unused
        std::vector<int32_t> ranks;       // empty: only the heap steps can rank them
    };
    const std::vector<Case> cases = {
        {"pair over equal weights", {5, 3, 3, 1}, 2, {9, 0.7, 0.5, 0.5, 0.1}, {1, 2}},
        {"pair over different weights", {5, 3, 3, 1}, 2, {9, 0.7, 0.5, 0.25, 0.1}, {}},
        {"pair of leading rows over zeros", {3, 1, 3, 7}, 4, {9, 0.5, 0, 0, 0.2}, {2, 4, 2, 1}},
        {"triple, one rank of another weight", {2, 2, 8, 2}, 2, {9, 0.9, 0.3, 0.3, 0.2}, {}},
        {"both zeros weigh differently", {1, 0, 0, 2}, 2, {9, 0.3, 0.1, 0.0, -0.0}, {}},
        {"all equal over different weights", {4, 4, 4}, 1, {9, 0.5, 0, 0}, {}},
    };
    const struct {
        const char* name;
        RankOutcome (*method)(const double*, int32_t, int32_t, int32_t*, RankScratch&, const double*);
    } methods[] = {{"buckets", bucketLeadingRanks}, {"radix", radixLeadingRanks}};
    for (const Case& c : cases) {
        const int32_t count = static_cast<int32_t>(c.scores.size());
        for (const auto& m : methods) {
            RankScratch scratch;
            std::vector<int32_t> ranks(static_cast<size_t>(c.leading), 0);
            const RankOutcome outcome =
                m.method(c.scores.data(), count, c.leading, ranks.data(), scratch, c.weightByRank.data());
            if (outcome == RankOutcome::Skewed) continue;
            EXPECT_EQ(outcome == RankOutcome::Ranked, !c.ranks.empty()) << c.name << " by " << m.name;
            if (outcome == RankOutcome::Ranked) {
                EXPECT_EQ(ranks, c.ranks) << c.name << " by " << m.name;
            }
        }
        // Without weights every leading tie refuses, as before.
        RankScratch scratch;
        std::vector<int32_t> ranks(static_cast<size_t>(c.leading), 0);
        EXPECT_FALSE(leadingScoreRanks(c.scores.data(), count, c.leading, ranks.data(), scratch)) << c.name;
    }
}

// Scores spread evenly go by buckets; a few far outliers crowd the rest into one bucket,
// and the radix sort takes over. Both agree with the heap steps on large tables.
TEST(LeadingScoreRanksTest, LargeTablesEvenAndLopsided) {
    Lcg random(5);
    for (bool lopsided : {false, true}) {
        for (int32_t count : {100, 621, 4095, 4096, 6000}) {
            std::vector<double> scores(static_cast<size_t>(count));
            // The two scaled parts take the scores off the 1/8192 grid, which makes chance ties
            // unlikely; one that touched a leading row would make the call refuse.
            for (double& s : scores) s = random.value(300) * 0.7318 + random.value(3) * 1e-3;
            if (lopsided) {
                // The other scores lie within about 220 of zero, a tiny part of the range of 2e9
                // that these two rows create.
                scores[count / 2] = 1e9;
                scores[count / 3] = -1e9;
            }
            const int32_t leading = count < kWeightedRows ? count : kWeightedRows;
            // Later rows that tie among themselves do not matter.
            if (count > leading + 1) scores[count - 1] = scores[count - 2];
            // New for each table, so the counters below can only be 0 or 1 and tell which of the
            // two methods did the ranking.
            RankScratch scratch;
            std::vector<int32_t> ranks(static_cast<size_t>(leading));
            ASSERT_TRUE(leadingScoreRanks(scores.data(), count, leading, ranks.data(), scratch)) << count;
            EXPECT_EQ(scratch.bucketRankings, lopsided ? 0 : 1) << count;
            EXPECT_EQ(scratch.radixRankings, lopsided ? 1 : 0) << count;
            const std::vector<int32_t> heap = reference::heapRank(scores);
            for (int32_t k = 0; k < leading; ++k) ASSERT_EQ(ranks[k], heap[k]) << count << " row " << k;
        }
    }
}

// Tables with and without exact ties among the leading rows: the evaluation is the twin's
// to the bit, and the tied ones go through the heap steps.
TEST(EvaluateTableTest, MatchesTheTwinWithAndWithoutTies) {
    struct Case {
        int32_t rows;
        int32_t duplicates; // leading rows copied further down
        bool expectHeap;
    };
    const Case cases[] = {{1, 0, false}, {3, 0, false}, {300, 0, false}, {300, 5, true},
                          {700, 0, false}, {4500, 0, false}, {4500, 3, true}};
    for (const Case& c : cases) {
        // The seed depends on both numbers, so the 300-row tables with and without copies hold
        // different data.
        Lcg random(static_cast<uint64_t>(c.rows * 31 + c.duplicates));
        std::vector<reference::Weights> rows(static_cast<size_t>(c.rows));
        std::vector<double> gains(static_cast<size_t>(c.rows));
        for (int32_t i = 0; i < c.rows; ++i) {
            for (double& v : rows[i]) v = random.value(100);
            gains[i] = random.value(20);
        }
        // Copies go to the end of the table: with 300 rows and 5 duplicates, rows 299 down to 295
        // repeat rows 0 to 4. Equal rows score the same under any weights, so a leading row is
        // tied in every trial.
        for (int32_t d = 0; d < c.duplicates; ++d) rows[c.rows - 1 - d] = rows[d];
        reference::Table twin = reference::makeTable(10, rows, gains);
        SampleTable table;
        table.offset = 10;
        for (int32_t i = 0; i < c.rows; ++i) table.addRow(rows[i].data(), gains[i]);
        finishTable(table);
        // Gain ranks do not depend on the weights. Checking them first keeps a wrong rank from
        // appearing later as an unexplained fitness difference.
        ASSERT_EQ(table.gainRank, twin.gainRank);

        std::vector<reference::Table> twins = {twin};
        const std::vector<SampleTable> tables = {table};
        // Shared by the four trials, so its counters add up over them.
        RankScratch scratch;
        for (int trial = 0; trial < 4; ++trial) {
            WeightSet weights;
            reference::Weights plain;
            for (int32_t j = 0; j < kWeightCount; ++j) {
                // The first trial uses weights of 1. Later ones add a tiny amount that grows with
                // j, which takes the weights off the 1/8192 grid.
                weights.weight[j] = plain[j] = trial == 0 ? 1.0 : random.value(1) + 1e-9 * j;
            }
            const double fast = evaluateFitness(tables, weights, scratch);
            const double literal = reference::evaluate(twins, plain);
            EXPECT_TRUE(sameBits(fast, literal)) << c.rows << " rows, trial " << trial << ": " << fast << " vs " << literal;
        }
        if (c.expectHeap) {
            EXPECT_GT(scratch.heapRankings, 0) << c.rows;
        } else if (c.rows > 1 && c.duplicates == 0) {
            // Not zero, because rows can tie by chance in a trial even without copies. Fewer than
            // 4 still shows that the heap steps were not the way taken every time.
            EXPECT_LT(scratch.heapRankings, 4) << c.rows;
        }
    }
}

// Tables where leading rows are copied to other rows, so that they tie for every weight set:
// whether the tie spans ranks of one gain weight (no heap steps) or not (the heap steps), the
// evaluation is the twin's to the bit, and both ways are taken.
TEST(EvaluateTableTest, TiedLeadingRowsMatchTheTwinWithOrWithoutTheHeapSteps) {
    struct Case {
        int32_t rows;
        int32_t copies; // of leading rows, each to a random other row
    };
    const Case cases[] = {{700, 1}, {2000, 1}, {2000, 2}, {5000, 1}, {5000, 3}, {20000, 1}};
    int64_t tiedWithoutSteps = 0, tiedWithSteps = 0;
    for (const Case& c : cases) {
        Lcg random(static_cast<uint64_t>(c.rows * 7 + c.copies));
        std::vector<reference::Weights> rows(static_cast<size_t>(c.rows));
        std::vector<double> gains(static_cast<size_t>(c.rows));
        for (int32_t i = 0; i < c.rows; ++i) {
            for (double& v : rows[i]) v = random.value(100);
            gains[i] = random.value(20);
        }
        for (int32_t d = 0; d < c.copies; ++d) {
            const int32_t from = static_cast<int32_t>(random.next() % kWeightedRows);
            const int32_t to = static_cast<int32_t>(random.next() % static_cast<uint32_t>(c.rows));
            if (to != from) rows[to] = rows[from];
        }
        reference::Table twin = reference::makeTable(10, rows, gains);
        SampleTable table;
        table.offset = 10;
        for (int32_t i = 0; i < c.rows; ++i) table.addRow(rows[i].data(), gains[i]);
        finishTable(table);
        std::vector<reference::Table> twins = {twin};
        const std::vector<SampleTable> tables = {table};
        RankScratch scratch;
        for (int trial = 0; trial < 24; ++trial) {
            WeightSet weights;
            reference::Weights plain;
            for (int32_t j = 0; j < kWeightCount; ++j) weights.weight[j] = plain[j] = random.value(1) + 1e-9 * j;
            const double fast = evaluateFitness(tables, weights, scratch);
            const double literal = reference::evaluate(twins, plain);
            EXPECT_TRUE(sameBits(fast, literal)) << c.rows << " rows, trial " << trial << ": " << fast << " vs " << literal;
        }
        tiedWithSteps += scratch.heapRankings;
        tiedWithoutSteps += scratch.bucketRankings + scratch.radixRankings;
    }
    EXPECT_GT(tiedWithSteps, 0);
    EXPECT_GT(tiedWithoutSteps, 0);
}

// Leading rows tied at the top of the ranking, at its foot, in the middle, or several of
// these at once: the heap steps stop once the highest tie is placed, and the evaluation is
// still the twin's to the bit.
TEST(EvaluateTableTest, TiesAtTheTopFootAndMiddleMatchTheTwin) {
    struct Case {
        const char* name;
        bool top, foot, middle;
    };
    const Case cases[] = {{"top", true, false, false},
                          {"foot", false, true, false},
                          {"middle", false, false, true},
                          {"foot and middle", false, true, true},
                          {"all three", true, true, true}};
    const int32_t count = kWeightedRows - 21;
    for (const Case& c : cases) {
        Lcg random(29);
        std::vector<reference::Weights> rows(static_cast<size_t>(count));
        std::vector<double> gains(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            for (double& v : rows[i]) v = random.value(99);
            gains[i] = random.value(20);
        }
        // With weights above zero, a row of the highest values scores highest and one of the
        // lowest lowest; two copies make a tie of three. Every row is a leading row, so the
        // ranks of a tie weigh differently.
        auto tie = [&](int32_t leadingRow, double value, int32_t at) {
            if (value != 0.0) rows[leadingRow].fill(value);
            rows[at] = rows[leadingRow];
            rows[at + 1] = rows[leadingRow];
        };
        if (c.top) tie(3, 100.0, 200);
        if (c.foot) tie(5, -100.0, 300);
        if (c.middle) tie(7, 0.0, 500);
        reference::Table twin = reference::makeTable(10, rows, gains);
        SampleTable table;
        table.offset = 10;
        for (int32_t i = 0; i < count; ++i) table.addRow(rows[i].data(), gains[i]);
        finishTable(table);
        std::vector<reference::Table> twins = {twin};
        const std::vector<SampleTable> tables = {table};
        RankScratch scratch;
        for (int trial = 0; trial < 6; ++trial) {
            WeightSet weights;
            reference::Weights plain;
            for (int32_t j = 0; j < kWeightCount; ++j) {
                weights.weight[j] = plain[j] = std::fabs(random.value(1)) + 0.01 + 1e-9 * j;
            }
            const double fast = evaluateFitness(tables, weights, scratch);
            const double literal = reference::evaluate(twins, plain);
            EXPECT_TRUE(sameBits(fast, literal)) << c.name << ", trial " << trial << ": " << fast << " vs " << literal;
        }
        EXPECT_EQ(scratch.heapRankings, 6) << c.name;
    }
}

} // namespace
} // namespace vt
