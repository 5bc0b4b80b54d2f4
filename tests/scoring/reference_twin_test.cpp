// The indicators against the plain reference implementation on generated series: every
// position of many series, daily and merged, must agree to the last bit.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "core/ref_ptr.h"
#include "scoring/indicator_list.h"
#include "scoring/indicator_table.h"
#include "scoring/scoring_model.h"
#include "scoring/shape.h"
#include "tests/scoring/reference_indicators.h"
#include "tests/scoring/test_series.h"

namespace vt {
namespace {

using ReferenceFn = std::function<double(const reference::Bars&, const reference::Bars*, int)>;

// Brings the reference functions, whose parameters differ, to one signature so that compareAll can
// loop over the indicator table. Only relative strength uses the second argument.
ReferenceFn referenceOf(IndicatorId id) {
    switch (id) {
    case IndicatorId::Matrix: return [](const auto& b, const auto*, int p) { return reference::matrix(b, p); };
    case IndicatorId::MacdX: return [](const auto& b, const auto*, int p) { return reference::macdX(b, p); };
    case IndicatorId::Curvature:
        // The window of 10 is fixed here and must match the 10 that compareAll passes to compute.
        return [](const auto& b, const auto*, int p) { return reference::curvature(b, 10, p); };
    case IndicatorId::RelativeStrength:
        return [](const auto& b, const auto* r, int p) { return reference::relativeStrength(b, r, p); };
    case IndicatorId::Fractal: return [](const auto& b, const auto*, int p) { return reference::fractal(b, p); };
    case IndicatorId::Rsi: return [](const auto& b, const auto*, int p) { return reference::rsi(b, p); };
    case IndicatorId::OnBalanceVolume:
        return [](const auto& b, const auto*, int p) { return reference::onBalanceVolume(b, p); };
    case IndicatorId::Stochastic:
        return [](const auto& b, const auto*, int p) { return reference::stochastic(b, p); };
    case IndicatorId::Slope: return [](const auto& b, const auto*, int p) { return reference::slope(b, p); };
    case IndicatorId::Trend: return [](const auto& b, const auto*, int p) { return reference::trend(b, p); };
    }
    // Reached only for an id without a case above. The empty function it returns throws
    // std::bad_function_call when called, so a new indicator without a twin cannot pass quietly.
    return nullptr;
}

bool sameBits(double a, double b) {
    // Stricter than ==, since 0.0 and -0.0 differ here; on the other hand, two NaNs with the same
    // bits count as equal.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The matrix window shortens only for count + p <= 10; the reference has no answer for a
// window without a pair, where the library gives 0.
bool referenceDefined(IndicatorId id, int32_t count, int32_t p) {
    if (id != IndicatorId::Matrix) return true;
    // With 6 bars, position 2 gives 8 <= 10 and a window of 4, while position 5 gives 11 and the
    // full 10. With 5 bars, position 4 gives a window of 1, which holds no pair and is skipped.
    const int32_t n = count + p <= 10 ? count - p : 10;
    return n >= 2;
}

void compareAll(const PriceSeries& series, const PriceSeries* referenceSeries) {
    const reference::Bars bars = testing::referenceBars(series);
    const reference::Bars refBars = referenceSeries ? testing::referenceBars(*referenceSeries) : reference::Bars();
    for (const IndicatorInfo& info : kIndicatorTable) {
        // One indicator object serves all positions of the series, so anything left over from an
        // earlier compute that leaks into the next shows up as a difference.
        const RefPtr<Indicator> indicator = AdoptRef(createIndicator(info.id));
        indicator->setReferenceSeries(referenceSeries);
        const ReferenceFn twin = referenceOf(info.id);
        // Goes three positions beyond the last bar, so the answers past the end of the series are
        // compared as well.
        for (int32_t p = 0; p < series.count() + 3; ++p) {
            if (!referenceDefined(info.id, series.count(), p)) continue;
            indicator->compute(series, p, 10);
            // The twin gets a null pointer, not the empty refBars, when there is no reference
            // series; both sides then see the same absence.
            const double expected = twin(bars, referenceSeries ? &refBars : nullptr, p);
            // A failed ASSERT leaves only this helper, at the first difference. The calling test
            // goes on with its next comparison.
            ASSERT_TRUE(sameBits(indicator->value(), expected))
                << info.displayName << " at " << p << " of " << series.count() << ": " << indicator->value()
                << " against " << expected;
        }
    }
}

TEST(ReferenceTwin, DailySeriesOfEveryLength) {
    // At 80 bars this series is longer than any stock series below, so here the stock's length is
    // what limits the pairs.
    testing::SeriesPtr spx = testing::makeSeries(testing::randomWalk(999, 80, 120000 / 100));
    for (int32_t length = 1; length <= 64; ++length) {
        SCOPED_TRACE(::testing::Message() << "length " << length);
        // The length is also the seed, so each length gets its own walk and not a prefix of a
        // common one.
        testing::SeriesPtr series = testing::makeSeries(testing::randomWalk(length, length));
        compareAll(*series, spx.get());
        compareAll(*series, nullptr);
    }
}

TEST(ReferenceTwin, LongAndMergedSeries) {
    for (uint32_t seed = 100; seed < 104; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        // 300 bars merge by threes into exactly 100, without a remainder.
        const std::vector<testing::Bar> walk = testing::randomWalk(seed, 300, 1000 + seed * 97);
        testing::SeriesPtr daily = testing::makeSeries(walk);
        testing::SeriesPtr spx = testing::makeSeries(testing::randomWalk(seed + 50, 320));
        compareAll(*daily, spx.get());

        testing::SeriesPtr merged = testing::makeSeries(walk, true);
        // Merged from the same walk as spx above, so the daily and merged comparisons rest on the
        // same market data.
        testing::SeriesPtr spxMerged = testing::makeSeries(testing::randomWalk(seed + 50, 320), true);
        ASSERT_EQ(merged->count(), 100);
        // The merge itself, against the reference's.
        const reference::Bars twinMerged = reference::mergeThree(testing::referenceBars(*daily));
        const reference::Bars ours = testing::referenceBars(*merged);
        // Has to stop the test on a mismatch, because the loop below indexes both vectors with one
        // counter.
        ASSERT_EQ(ours.size(), twinMerged.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            ASSERT_EQ(ours[i].open, twinMerged[i].open);
            ASSERT_EQ(ours[i].close, twinMerged[i].close);
            ASSERT_EQ(ours[i].volume, twinMerged[i].volume);
        }
        compareAll(*merged, spxMerged.get());
    }
}

TEST(ReferenceTwin, CurvePositionOverTheWholeRange) {
    // A fixed start makes each run test the same 20000 triples. The unsigned multiplication wraps
    // modulo 2^32, which is well defined.
    uint32_t state = 77;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1664525u + 1013904223u;
        // Takes the upper half of the state, giving coordinates from 0 to 65535; the low bits of
        // such a generator repeat after short periods.
        const uint32_t x0 = state >> 16;
        state = state * 1664525u + 1013904223u;
        const uint32_t x1 = state >> 16;
        state = state * 1664525u + 1013904223u;
        const uint32_t x2 = state >> 16;
        ASSERT_TRUE(sameBits(curvePosition(x0, x1, x2), reference::hilbert(x0, x1, x2))) << x0 << " " << x1 << " " << x2;
    }
}

TEST(ReferenceTwin, CompositeScoreIsTheWeightedSumInListOrder) {
    testing::SeriesPtr series = testing::makeSeries(testing::randomWalk(42, 200));
    testing::SeriesPtr spx = testing::makeSeries(testing::randomWalk(43, 200));
    const reference::Bars bars = testing::referenceBars(*series);
    const reference::Bars refBars = testing::referenceBars(*spx);
    const RefPtr<ObjectList> list = AdoptRef(buildIndicatorList(nullptr));
    const double weights[10] = {0.2215, 0.1913, -0.2466, 0.9897, 0.8521, -0.593, 0.8713, 1.0, 0.2657, 0.9786};
    // Only the long-term weights are set, although the series is daily: the horizon passed to
    // compositeScore selects the weights, and the caller chooses the series. Reading the
    // short-term weights by mistake would change the sum.
    for (int32_t i = 0; i < 10; ++i) indicatorAt(*list, i)->setWeight(LongTerm, weights[i]);
    for (int32_t p : {0, 5, 60}) {
        for (bool skipVolume : {false, true}) {
            double expected = 0.0;
            for (const IndicatorInfo& info : kIndicatorTable) {
                if (skipVolume && info.usesVolume) continue;
                // Floating-point addition depends on order, so the terms must be added in table
                // order from 0.0 to match bit for bit. Weights are looked up by id but were set by
                // list position, so the two must agree.
                expected += weights[static_cast<int32_t>(info.id)] * referenceOf(info.id)(bars, &refBars, p);
            }
            const double score = compositeScore(*list, spx.get(), *series, p, LongTerm, skipVolume);
            EXPECT_TRUE(sameBits(score, expected)) << p << " " << skipVolume << ": " << score << " " << expected;
        }
    }
}

} // namespace
} // namespace vt
