// Every indicator against hand-made series whose values can be worked out on paper. The
// expected values are written as the arithmetic each indicator does, in the order it does it,
// so the comparisons are exact.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/ref_ptr.h"
#include "scoring/indicator_list.h"
#include "scoring/indicator_table.h"
#include "tests/scoring/test_series.h"

namespace vt {
namespace {

using testing::Bar;
using testing::closes;
using testing::flat;
using testing::makeSeries;

// One row of the table: an indicator, the bars to feed it and the exact double it must return.
// Rows are built by position, so reordering the members breaks them. The last two members have
// defaults, so a row without a reference series stops after expected.
struct Vector {
    IndicatorId id;
    const char* what;
    std::vector<Bar> bars;
    // Counted from the newest bar, which is 0. Rows may place it past the oldest bar, such as 7 in
    // a three-bar series.
    int32_t position;
    double expected;
    // Decides between a null reference and a real one; when false, reference is ignored, even if
    // filled.
    bool withReference = false;
    std::vector<Bar> reference = {};
};

// Closes 19, 18, ..., 10: rising towards the newest bar.
std::vector<Bar> rising10() {
    // Newest first, the window of ten splits into 3, 3 and 4 bars: 19+18+17 = 54, 16+15+14 = 45
    // and 13+12+11+10 = 46. Slope expects (54 - 46) / 45 and Curvature (54 + 46) / 45 - 2. The
    // same split turns a flat 10.0 into 30, 30 and 40.
    std::vector<Bar> bars;
    for (int i = 19; i >= 10; --i) bars.push_back({double(i), double(i)});
    return bars;
}

std::vector<Bar> upBars(int32_t count, int32_t volume) {
    // Each bar opens at 10 and closes at 11, so it gains 1 within itself although the closes never
    // change from bar to bar.
    return std::vector<Bar>(static_cast<size_t>(count), Bar{10.0, 11.0, volume});
}

std::vector<Bar> downBars(int32_t count) {
    return std::vector<Bar>(static_cast<size_t>(count), Bar{11.0, 10.0});
}

// Bar 0 gains 1; of bars 1 to 14, ten gain 0.5 and four lose 1.
std::vector<Bar> mixedRsiBars() {
    std::vector<Bar> bars = {{10.0, 11.0}};
    // Bars 1 to 4 lose 1 and bars 5 to 14 gain 0.5, which gives the sums 4.0 and 5.0 that
    // mixedRsiValue starts from.
    for (int i = 0; i < 14; ++i) bars.push_back(i < 4 ? Bar{10.0, 9.0} : Bar{10.0, 10.5});
    return bars;
}

double mixedRsiValue() {
    // The fourteen older bars seed both averages; the newest bar is then smoothed in with weight
    // 1/14, as a gain of 1 and a loss of 0.
    const double olderGain = 5.0 / 14;
    const double olderLoss = 4.0 / 14;
    const double gain = (13 * olderGain + 1.0) / 14;
    const double loss = (13 * olderLoss + 0.0) / 14;
    // Gain is about 0.4031 and loss about 0.2653, so the index is about 60.31. Subtracting 50 and
    // scaling by 0.02 maps 0..100 onto -1..1, here about 0.206.
    return (100.0 - 100.0 / (gain / loss + 1.0) - 50.0) * 0.02;
}

// Up 100, unchanged 200, down 300, up 400, then six unchanged bars of 1000.
std::vector<Bar> obvMixedBars() {
    // The balance runs from the newest bar to the oldest: 100, 100, -200, 200, then 200 six more
    // times, which sums to 1400. The mean volume is 7000 / 10 = 700, so the expected value is 1400
    // / 700 = 2.
    std::vector<Bar> bars = {{10.0, 11.0, 100}, {10.0, 10.0, 200}, {11.0, 10.0, 300}, {10.0, 11.0, 400}};
    for (int i = 0; i < 6; ++i) bars.push_back({10.0, 10.0, 1000});
    return bars;
}

// Newest first 11, 12, 10: two steps of both averages after the seed at the oldest bar.
double macdXThreeBars() {
    // c2 is the oldest close and seeds both averages, so the line starts at 0. The slow average
    // moves by 2/27 of the distance to each new close and the fast one by 2/13, which gives d1 of
    // about 0.1595 and d0 of about 0.2030.
    const double c2 = 10.0, c1 = 12.0, c0 = 11.0;
    const double slow1 = c2 + (c1 - c2) * 2.0 / 27;
    const double fast1 = c2 + (c1 - c2) * 2.0 / 13;
    const double d1 = fast1 - slow1;
    const double slow0 = slow1 + (c0 - slow1) * 2.0 / 27;
    const double fast0 = fast1 + (c0 - fast1) * 2.0 / 13;
    const double d0 = fast0 - slow0;
    // The oldest step gives a line of 0 and leaves the signal at 0, so d1 seeds it.
    const double signal = d1 + (d0 - d1) * 0.2;
    // The 0 is the line at the oldest bar; it belongs to the range as much as d1 and d0 do. Here
    // the range runs from 0 to about 0.2030.
    const double lowest = std::min(0.0, std::min(d1, d0));
    const double highest = std::max(0.0, std::max(d1, d0));
    const double range = highest - lowest;
    // Line and signal are scaled separately and then subtracted, giving about 1 - 0.829 = 0.171.
    // Folding this into one division could change the last bit and fail the exact comparison.
    return (d0 - lowest) / range - (signal - lowest) / range;
}

// Leaves of the six-bar window; closes 11, 10, 12, 12, 9, 10 and volumes 1000, 2000, 0,
// 3000, 500, 4000 (largest 4000, so 2M = 8000).
std::vector<Bar> matrixSixBars() {
    return {{11, 11, 1000}, {10, 10, 2000}, {12, 12, 0}, {12, 12, 3000}, {9, 9, 500}, {10, 10, 4000}};
}

double matrixSixValue() {
    // A leaf is the log of 3 plus the close ratio to the next older bar, times 1 plus or minus the
    // two bars' summed volume over 2M. The sign is plus when the close rose or stayed equal and
    // minus when it fell: 11 after 10 with volumes 1000 + 2000 gives 1 + 3000/8000.
    const double l0 = std::log(3.0 + (11.0 / 10.0) * (1.0 + 3000.0 / 8000.0));
    const double l1 = std::log(3.0 + (10.0 / 12.0) * (1.0 - 2000.0 / 8000.0));
    const double l2 = std::log(3.0 + (12.0 / 12.0) * (1.0 + 3000.0 / 8000.0));
    const double l3 = std::log(3.0 + (12.0 / 9.0) * (1.0 + 3500.0 / 8000.0));
    const double l4 = std::log(3.0 + (9.0 / 10.0) * (1.0 - 4500.0 / 8000.0));
    // Seven nodes; nodes 5 and 6 repeat leaf 4.
    const double n2 = l2 + std::log(l4) + std::log(l4);
    // Node i adds the logs of its children 2i+1 and 2i+2 to its own leaf, so node 1 uses leaves 3
    // and 4, and the root uses nodes 1 and 2.
    const double n1 = l1 + std::log(l3) + std::log(l4);
    return l0 + std::log(n1) + std::log(n2);
}

double matrixFlatZeroVolume() {
    // Equal closes give a ratio of 1 and no volume leaves the factor at 1, so each leaf is log(3 +
    // 1). Ten bars give nine ratios, which are filled up to a tree of fifteen nodes; as all leaves
    // are equal, one value per level is enough.
    const double leaf = std::log(4.0);
    const double n3 = leaf + std::log(leaf) + std::log(leaf);
    const double n1 = leaf + std::log(n3) + std::log(n3);
    return leaf + std::log(n1) + std::log(n1);
}

const std::vector<Vector>& vectors() {
    // Built once and shared by both table tests. Trend compares the mean of closes 0 to 8 with
    // that of closes 10 to 18, so the 999 at index 9 must not count. With twelve bars the older
    // window is 10, 8 and seven repeats of 8, which sums to 74. Relative strength averages over
    // the pairs both series can supply: closes 60 and 50 allow one pair, giving 0 - 20.
    static const std::vector<Vector> table = {
        {IndicatorId::Matrix, "equal closes, no volume", flat(10, 20.0, 0), 0, matrixFlatZeroVolume()},
        {IndicatorId::Matrix, "volumes below 500 count as 500", flat(10, 20.0, 300), 0,
         [] {
             // The floor of 500 applies to the largest volume, not to the volumes added up: 300 +
             // 300 = 600 over 2 * 500 = 1000, so the leaf is log(4.6).
             const double leaf = std::log(3.0 + 1.0 * (1.0 + 600.0 / 1000.0));
             const double n3 = leaf + std::log(leaf) + std::log(leaf);
             const double n1 = leaf + std::log(n3) + std::log(n3);
             return leaf + std::log(n1) + std::log(n1);
         }()},
        {IndicatorId::Matrix, "six bars make a tree of seven nodes", matrixSixBars(), 0, matrixSixValue()},

        {IndicatorId::MacdX, "one bar", flat(1, 20.0), 0, 0.0},
        {IndicatorId::MacdX, "constant price", flat(60, 20.0), 0, 0.0},
        {IndicatorId::MacdX, "position beyond the oldest bar", closes({11, 12, 10}), 7, 0.0},
        {IndicatorId::MacdX, "three bars", closes({11, 12, 10}), 0, macdXThreeBars()},

        {IndicatorId::Curvature, "flat price", flat(20, 10.0), 0, 70.0 / 30.0 - 2.0},
        {IndicatorId::Curvature, "rising price", rising10(), 0, (54.0 + 46.0) / 45.0 - 2.0},
        {IndicatorId::Curvature, "position beyond the oldest bar", flat(20, 10.0), 20, -2.0},
        {IndicatorId::Curvature, "one bar: empty middle third", flat(1, 5.0), 0, 5.0 * 100.0 - 2.0},

        {IndicatorId::RelativeStrength, "no reference series", closes({12, 11, 10, 9}), 0, 0.0},
        {IndicatorId::RelativeStrength, "against itself", testing::randomWalk(3, 30), 0, 0.0, true,
         testing::randomWalk(3, 30)},
        {IndicatorId::RelativeStrength, "five bars give four pairs", closes({110, 100, 100, 100, 100}), 0,
         (110.0 / 100.0 * 100.0 - 100.0) / 4, true, flat(20, 50.0)},
        {IndicatorId::RelativeStrength, "reference shorter than the stock", flat(20, 30.0), 0,
         (0.0 - (60.0 / 50.0 * 100.0 - 100.0)) / 1, true, closes({60, 50})},

        {IndicatorId::Fractal, "two bars", closes({10, 12}), 0, 0.0},
        {IndicatorId::Fractal, "second-oldest bar", closes({10, 12, 14, 11, 13}), 3, 0.0},
        {IndicatorId::Fractal, "ten equal closes", flat(10, 31.0), 0, 0.0},
        {IndicatorId::Fractal, "closes within one whole unit",
         closes({20.00, 20.99, 20.5, 20.25, 20.75, 20.1, 20.9, 20.3, 20.6, 20.45}), 0, 0.0},

        {IndicatorId::Rsi, "fifteen bars up", upBars(15, 1000), 0, -1.0},
        {IndicatorId::Rsi, "fifteen bars down", downBars(15), 0, -1.0},
        {IndicatorId::Rsi, "equal average gain and loss",
         [] {
             std::vector<Bar> bars = {{10.0, 10.0}};
             // Seven bars lose 1 and seven gain 1, and the newest bar is unchanged. Both averages
             // stay equal, the ratio is 1 and the index 50, which maps to 0.
             for (int i = 0; i < 14; ++i) bars.push_back(i % 2 ? Bar{10.0, 11.0} : Bar{11.0, 10.0});
             return bars;
         }(),
         0, 0.0},
        {IndicatorId::Rsi, "mixed gains and losses", mixedRsiBars(), 0, mixedRsiValue()},

        {IndicatorId::OnBalanceVolume, "ten up bars of equal volume", upBars(12, 5000), 0, 55.0},
        {IndicatorId::OnBalanceVolume, "volumes that overflow 32 bits over ten bars", upBars(10, 2000000000), 0,
         55.0},
        {IndicatorId::OnBalanceVolume, "unchanged bars keep the balance", obvMixedBars(), 0, 1400.0 / 700},
        {IndicatorId::OnBalanceVolume, "position beyond the oldest bar", upBars(12, 5000), 12, 0.0},

        {IndicatorId::Stochastic, "constant price", flat(40, 20.0), 0, 0.0},
        {IndicatorId::Stochastic, "position beyond the oldest bar", rising10(), 10, 0.0},

        {IndicatorId::Slope, "flat price", flat(20, 10.0), 0, -1.0 / 3.0},
        {IndicatorId::Slope, "rising price", rising10(), 0, (54.0 - 46.0) / 45.0},
        {IndicatorId::Slope, "position beyond the oldest bar", flat(20, 10.0), 25, 0.0},
        {IndicatorId::Slope, "one bar: empty middle third", flat(1, 5.0), 0, (0.0 - 5.0) * 100.0},

        {IndicatorId::Trend, "flat price", flat(30, 20.0), 0, 0.0},
        {IndicatorId::Trend, "recent mean 110 against 100",
         closes({110, 110, 110, 110, 110, 110, 110, 110, 110, 999, 100, 100, 100, 100, 100, 100, 100, 100, 100}), 0,
         110.0 / 100.0 * 100.0 - 100.0},
        {IndicatorId::Trend, "twelve bars repeat the oldest close",
         closes({12, 12, 12, 12, 12, 12, 12, 12, 12, 50, 10, 8}), 0, 12.0 / (74.0 / 9.0) * 100.0 - 100.0},
    };
    return table;
}

TEST(IndicatorVectors, EachVectorGivesItsValue) {
    for (const Vector& v : vectors()) {
        const IndicatorInfo& info = indicatorInfo(v.id);
        SCOPED_TRACE(std::string(info.displayName) + ": " + v.what);
        testing::SeriesPtr series = makeSeries(v.bars);
        // The indicator is handed a raw pointer, so this owner has to stay alive until compute has
        // run.
        testing::SeriesPtr reference = v.withReference ? makeSeries(v.reference) : nullptr;
        const RefPtr<Indicator> indicator = AdoptRef(createIndicator(v.id));
        indicator->setReferenceSeries(reference.get());
        indicator->compute(*series, v.position, 10);
        // An exact comparison of doubles on purpose. It does treat 0.0 and -0.0 as equal, which
        // the bitwise comparison in the reference twin test does not.
        EXPECT_EQ(indicator->value(), v.expected);
    }
}

TEST(IndicatorVectors, EveryIndicatorHasVectors) {
    std::map<IndicatorId, int> perIndicator;
    // The map starts a missing indicator at 0, so an indicator without rows fails the count below
    // instead of going unnoticed.
    for (const Vector& v : vectors()) ++perIndicator[v.id];
    for (const IndicatorInfo& info : kIndicatorTable) {
        EXPECT_GE(perIndicator[info.id], 2) << info.displayName;
    }
}

TEST(IndicatorVectors, TrendOfTenPercentIsTen) {
    // The exact form above is the definition's arithmetic; this is what it means.
    testing::SeriesPtr series = makeSeries(
        closes({110, 110, 110, 110, 110, 110, 110, 110, 110, 1, 100, 100, 100, 100, 100, 100, 100, 100, 100}));
    const RefPtr<Indicator> trend = AdoptRef(createIndicator(IndicatorId::Trend));
    trend->compute(*series, 0, 10);
    // 110.0 / 100.0 * 100.0 - 100.0 is not exactly 10 in binary floating point, hence the
    // tolerance. The 1 at index 9 lies between the two windows and must have no effect.
    EXPECT_NEAR(trend->value(), 10.0, 1e-12);
}

} // namespace
} // namespace vt
