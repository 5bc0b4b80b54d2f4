// A score's explanation: each indicator's value, weight and weighted value in list order,
// summing from 0.0 to compositeScore to the last bit, for both horizons, with and without
// the reference series, under weights that single out every indicator kind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "scoring/indicator_list.h"
#include "scoring/indicator_table.h"
#include "scoring/score_explanation.h"
#include "scoring/scoring_model.h"
#include "tests/scoring/test_series.h"

namespace vt {
namespace {

bool sameBits(double a, double b) {
    // Bitwise, so the sign of zero counts: a weight of 0.0 times a negative value is -0.0, and the
    // contribution has to carry that sign too.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Owns one freshly built indicator list. Weights, values and the reference pointer live in the
// indicators, so two holders share none of them.
struct IndicatorListHolder {
    RefPtr<ObjectList> list = AdoptRef(buildIndicatorList(nullptr));
};

struct Case {
    const char* name;
    // The number of daily bars before merging: 240 with merged set becomes 80.
    int32_t bars;
    uint32_t seed;
    bool merged;
    bool withReference;
};

const Case kCases[] = {
    {"daily with reference", 160, 3, false, true},
    {"daily without reference", 160, 5, false, false},
    {"merged with reference", 240, 7, true, true},
    {"merged without reference", 240, 9, true, false},
    {"short daily series", 12, 11, false, true},
};

// All 1.0, mixed signs and sizes, and for each indicator a set where it alone weighs.
std::vector<std::vector<double>> weightSets() {
    std::vector<std::vector<double>> sets;
    sets.push_back(std::vector<double>(kIndicatorCount, 1.0));
    // Needs one weight per indicator, because the test indexes every set up to kIndicatorCount.
    sets.push_back({-0.593, 0.2215, 0.1913, 0.2466, 0.9897, 0.8521, 1.0, 0.8713, 0.2657, -1.25});
    for (int32_t j = 0; j < kIndicatorCount; ++j) {
        std::vector<double> alone(kIndicatorCount, 0.0);
        // The weight differs for each indicator, 0.37 for the first and 1.37 for the second, so a
        // weight applied to the wrong row changes the score and does not cancel out.
        alone[static_cast<size_t>(j)] = 0.37 + j;
        sets.push_back(alone);
    }
    return sets;
}

TEST(ScoreExplanationTest, ContributionsSumToTheCompositeScoreForEveryKind) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Merged series are scored with the long-term weights and daily ones with the short-term
        // weights, so the cases cover both.
        const TimeHorizon horizon = c.merged ? LongTerm : ShortTerm;
        const testing::SeriesPtr series = testing::makeSeries(testing::randomWalk(c.seed, c.bars), c.merged);
        const testing::SeriesPtr market = testing::makeSeries(testing::randomWalk(c.seed + 100, c.bars), c.merged);
        const PriceSeries* reference = c.withReference ? market.get() : nullptr;
        // Two lists with equal weights keep explainScore and compositeScore apart; neither can
        // pass by reading values the other left behind.
        IndicatorListHolder explained, scored;
        for (const std::vector<double>& weights : weightSets()) {
            for (int32_t j = 0; j < kIndicatorCount; ++j) {
                indicatorAt(*explained.list, j)->setWeight(horizon, weights[static_cast<size_t>(j)]);
                indicatorAt(*scored.list, j)->setWeight(horizon, weights[static_cast<size_t>(j)]);
            }
            // Position 30 lies beyond the twelve-bar series, so the sum must also hold where an
            // indicator has no bar to start from.
            for (const int32_t position : {0, 1, 5, 30}) {
                SCOPED_TRACE(position);
                const ScoreExplanation e = explainScore(*explained.list, reference, *series, position, horizon);
                // The final false keeps the volume indicators in, as the explanation has a row for
                // each indicator.
                const double score = compositeScore(*scored.list, reference, *series, position, horizon, false);
                // Stops here on a wrong row count, since the loop indexes rows up to
                // kIndicatorCount.
                ASSERT_EQ(e.rows.size(), static_cast<size_t>(kIndicatorCount));
                double sum = 0.0;
                for (int32_t j = 0; j < kIndicatorCount; ++j) {
                    const ScoreContribution& row = e.rows[static_cast<size_t>(j)];
                    EXPECT_EQ(row.name, kIndicatorTable[j].displayName);
                    EXPECT_TRUE(sameBits(row.weight, weights[static_cast<size_t>(j)]));
                    EXPECT_TRUE(sameBits(row.contribution, row.weight * row.value)) << row.name;
                    // The value is the indicator's own, computed afresh against the same reference.
                    const RefPtr<Indicator> fresh = AdoptRef(createIndicator(kIndicatorTable[j].id));
                    fresh->setReferenceSeries(reference);
                    fresh->compute(*series, position, 10);
                    EXPECT_TRUE(sameBits(row.value, fresh->value())) << row.name;
                    // Added in list order from 0.0, the same sequence as the score. Another order
                    // could differ in the last bit.
                    sum += row.contribution;
                }
                EXPECT_TRUE(sameBits(sum, score)) << sum << " vs " << score;
                EXPECT_TRUE(sameBits(e.total, score));
            }
        }
    }
}

TEST(ScoreExplanationTest, RelativeStrengthContributesNothingWithoutTheReference) {
    const testing::SeriesPtr series = testing::makeSeries(testing::randomWalk(21, 120));
    const testing::SeriesPtr market = testing::makeSeries(testing::randomWalk(22, 120));
    IndicatorListHolder list;
    // The id doubles as the row and list index, which holds while the list follows the order of
    // the ids.
    const int32_t rs = static_cast<int32_t>(IndicatorId::RelativeStrength);
    const ScoreExplanation without = explainScore(*list.list, nullptr, *series, 0, ShortTerm);
    EXPECT_EQ(without.rows[static_cast<size_t>(rs)].value, 0.0);
    // Uses the same list as the call without a reference, so this call has to replace the null
    // pointer left in the indicators.
    const ScoreExplanation with = explainScore(*list.list, market.get(), *series, 0, ShortTerm);
    EXPECT_NE(with.rows[static_cast<size_t>(rs)].value, 0.0);
    // The reference series is what the explanation leaves set, as the scorer does.
    EXPECT_EQ(indicatorAt(*list.list, rs)->referenceSeries(), market.get());
}

TEST(ScoreExplanationTest, TooltipTextHasALinePerIndicatorAndTheTotal) {
    ScoreExplanation e;
    for (int32_t j = 0; j < kIndicatorCount; ++j) {
        // Value 2.0, weight -0.5 and contribution -1.0 are filled in by hand, so only the
        // formatting is tested and no scoring runs.
        e.rows.push_back({kIndicatorTable[j].displayName, 2.0, -0.5, -1.0});
    }
    e.total = -10.0;
    const std::string text = explanationText(e);
    // Starts at 1 because the last line, the total, ends without a line break: ten breaks make
    // eleven lines.
    size_t lines = 1;
    for (const char ch : text) lines += ch == '\n' ? 1 : 0;
    EXPECT_EQ(lines, static_cast<size_t>(kIndicatorCount) + 1);
    // Finding the total at size minus its own length means the text ends with it.
    EXPECT_EQ(text.rfind("Total  -10.00"), text.size() - std::strlen("Total  -10.00"));
    // Position 0 means the text begins with this line. Value and weight have four decimals, the
    // contribution two.
    EXPECT_EQ(text.find("Matrix  2.0000 x -0.5000 = -1.00\n"), 0u);
}

} // namespace
} // namespace vt
