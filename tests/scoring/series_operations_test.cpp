// The series operations the indicators own, where their cases are sharper than through an
// indicator: the oscillator bounds, the curve position, the matrix tree and its text, and
// the split steps that a precomputing caller may feed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <cstdint>

#include "core/ref_ptr.h"
#include "core/text_string.h"
#include "scoring/indicator_list.h"
#include "scoring/matrix.h"
#include "scoring/oscillators_volume.h"
#include "scoring/shape.h"
#include "scoring/trend_momentum.h"
#include "tests/scoring/test_series.h"

namespace vt {
namespace {

using testing::Bar;
using testing::closes;
using testing::flat;
using testing::makeSeries;

// Checks the series operations by calling them directly on small hand-made price series and on
// seeded random walks. Bars are listed newest first, so position 0 is the newest bar and a
// position equal to the count lies just past the oldest. Expected values are worked out by hand or
// come from a second way of computing the same thing. Where doubles are compared with EXPECT_EQ or
// ASSERT_EQ no rounding difference is allowed, so the order of additions matters as well as the
// formula.
TEST(RelativeStrengthIndex, ExtremesAndMiddle) {
    struct Case {
        const char* what;
        std::vector<Bar> bars;
        double expected;
    };
    // One flat bar at each end and 14 alternating bars between them make 16, so a window of 15
    // that starts at either end holds seven gains of 2, seven losses of 2 and one zero.
    std::vector<Bar> balanced = {{10.0, 10.0}};
    for (int i = 0; i < 14; ++i) balanced.push_back(i % 2 ? Bar{10.0, 12.0} : Bar{12.0, 10.0});
    balanced.push_back({10.0, 10.0});
    const Case cases[] = {
        {"every bar closed above its open", std::vector<Bar>(16, Bar{10.0, 11.0}), 0.0},
        {"every bar closed below its open", std::vector<Bar>(16, Bar{11.0, 10.0}), 0.0},
        {"bars closing at their open are gains of 0", flat(16, 10.0), 0.0},
        {"equal average gain and loss", balanced, 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::SeriesPtr series = makeSeries(c.bars);
        EXPECT_EQ(relativeStrengthIndex(*series, 15, 0), c.expected);
    }
}

TEST(RelativeStrengthIndex, GainsAndLossesAreIntraday) {
    // Closes rise from bar to bar, but every bar closes below its own open.
    testing::SeriesPtr series = makeSeries({{12.0, 11.0}, {11.0, 10.0}, {10.0, 9.0}});
    // Each bar falls by 1 from open to close, so the loss of 1 is the mean over three bars, not
    // their sum of 3. Measured from close to close, the same series would show gains instead.
    const GainsAndLosses moves = gainsAndLosses(*series, 3, 0);
    EXPECT_EQ(moves.gain, 0.0);
    EXPECT_EQ(moves.loss, 1.0);
    const GainsAndLosses beyond = gainsAndLosses(*series, 3, 3);
    EXPECT_EQ(beyond.gain, 0.0);
    EXPECT_EQ(beyond.loss, 0.0);
}

TEST(Stochastic, PercentKBounds) {
    struct Case {
        const char* what;
        std::vector<Bar> bars;
        double expected;
    };
    // The sixth close lies outside the window of five. With equal closes a longer window would
    // show: including the 1 gives (7 - 1) / (7 - 1) = 1, while five equal closes have no range and
    // must give 0 instead of dividing by it.
    const Case cases[] = {
        {"newest close highest of five", closes({15, 11, 12, 10, 13, 1}), 1.0},
        {"newest close lowest of five", closes({9, 11, 12, 10, 13, 100}), 0.0},
        {"five equal closes", closes({7, 7, 7, 7, 7, 1}), 0.0},
        {"in between", closes({12, 10, 14, 11, 13}), (12.0 - 10.0) / (14.0 - 10.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::SeriesPtr series = makeSeries(c.bars);
        EXPECT_EQ(percentK(*series, 5, 0), c.expected);
    }
}

TEST(Stochastic, FastAndSlowMeansFollowTheirDefinition) {
    testing::SeriesPtr series = makeSeries(testing::randomWalk(7, 40));
    const double fast = fastStochastic(*series, 5, 3, 2);
    EXPECT_EQ(fast, (percentK(*series, 5, 2) + percentK(*series, 5, 3) + percentK(*series, 5, 4)) / 3);
    const double slow = slowStochastic(*series, 5, 3, 2);
    // Slow is a mean of fast means, so it reaches back to percentK at position 6 and, through its
    // window of five, to the close at position 10.
    EXPECT_EQ(slow, (fastStochastic(*series, 5, 3, 2) + fastStochastic(*series, 5, 3, 3) +
                     fastStochastic(*series, 5, 3, 4)) /
                        3);
    // Near the oldest bar fewer positions are taken.
    EXPECT_EQ(fastStochastic(*series, 5, 3, 38), (percentK(*series, 5, 38) + percentK(*series, 5, 39)) / 2);
    EXPECT_EQ(fastStochastic(*series, 5, 3, 40), 0.0);
    EXPECT_EQ(slowStochastic(*series, 5, 3, 40), 0.0);
}

TEST(Stochastic, PrecomputedPercentKGivesTheSameBits) {
    testing::SeriesPtr series = makeSeries(testing::randomWalk(11, 120));
    std::vector<double> k(series->count());
    std::vector<double> fast(series->count());
    for (int32_t q = 0; q < series->count(); ++q) k[q] = percentK(*series, 5, q);
    // Each mean reads from entry q towards older positions, so k has to be complete before this
    // loop. At q = 115 of 120 only five entries remain, and stochasticTaken has to cut the ten
    // down to that or the read would pass the vector's end.
    for (int32_t q = 0; q < series->count(); ++q) {
        fast[q] = stochasticMean(&k[q], stochasticTaken(series->count(), 10, q));
        ASSERT_EQ(fast[q], fastStochastic(*series, 5, 10, q)) << q;
    }
    // A separate loop, because the mean at q needs the fast values at q + 1 and beyond, which the
    // loop above fills only later.
    for (int32_t q = 0; q < series->count(); ++q) {
        ASSERT_EQ(stochasticMean(&fast[q], stochasticTaken(series->count(), 10, q)),
                  slowStochastic(*series, 5, 10, q))
            << q;
    }
}

TEST(MacdX, OneWalkYieldsTheValueAtEveryPosition) {
    testing::SeriesPtr series = makeSeries(testing::randomWalk(5, 90));
    MacdXState state;
    // The state carries over from older bars to newer ones, so the steps must run from the oldest
    // position down to 0 without a gap. After each step the value must match a histogram computed
    // for that position alone.
    for (int32_t q = series->count() - 1; q >= 0; --q) {
        macdXStep(*series, q, state);
        ASSERT_EQ(macdXValue(state), macdXHistogram(*series, q)) << q;
    }
}

TEST(WindowThirds, PartsOfTheWindow) {
    struct Case {
        int32_t count;
        int32_t n;
        int32_t p;
        // Sums of closes, not means. The cases fit cuts at L / 3 and 2L / 3 rounded down, where L
        // is the number of bars in the window: 10 splits into 3, 3 and 4, 7 into 2, 2 and 3, and 2
        // into 0, 1 and 1.
        double newest, middle, oldest;
    };
    // Closes 1, 2, 3, ... from the newest bar.
    const Case cases[] = {
        {20, 10, 0, 1 + 2 + 3, 4 + 5 + 6, 7 + 8 + 9 + 10},
        {20, 10, 5, 6 + 7 + 8, 9 + 10 + 11, 12 + 13 + 14 + 15},
        {12, 10, 5, 6 + 7, 8 + 9, 10 + 11 + 12}, // cut at the oldest bar: L = 7
        {2, 10, 0, 0, 1, 2},
        {12, 10, 12, 0, 0, 0},
        {12, 0, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " bars, n " << c.n << ", p " << c.p);
        std::vector<Bar> bars;
        for (int i = 1; i <= c.count; ++i) bars.push_back({double(i), double(i)});
        testing::SeriesPtr series = makeSeries(bars);
        const WindowThirds t = windowThirds(*series, c.n, c.p);
        EXPECT_EQ(t.newest, c.newest);
        EXPECT_EQ(t.middle, c.middle);
        EXPECT_EQ(t.oldest, c.oldest);
    }
}

TEST(CurvePosition, KnownCells) {
    const double eighth16 = std::ldexp(1.0, -48);
    EXPECT_EQ(curvePosition(0, 0, 0), 0.0);
    EXPECT_EQ(curvePosition(0, 0, 1), eighth16);
    EXPECT_LT(curvePosition(65535, 0, 0), 1.0);
    EXPECT_GT(curvePosition(65535, 0, 0), 1.0 - 8 * eighth16);
    // Only the low 16 bits take part.
    EXPECT_EQ(curvePosition(65536 + 5, 3, 9), curvePosition(5, 3, 9));
}

TEST(CurvePosition, FirstLevelVisitsTheOctantsInGrayOrder) {
    const unsigned order[8][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0},
                                  {1, 1, 0}, {1, 1, 1}, {1, 0, 1}, {1, 0, 0}};
    for (int i = 0; i < 8; ++i) {
        // Shifting by 15 puts each bit at the top of its 16-bit coordinate, so the first octal
        // digit of h, read by floor(h * 8), names the octant.
        const double h = curvePosition(order[i][0] << 15, order[i][1] << 15, order[i][2] << 15);
        EXPECT_EQ(std::floor(h * 8), i) << i;
    }
}

// The 64 cells of a 4 x 4 x 4 grid, placed either on the two coarsest levels or on the two
// finest: distinct positions, and neighbouring cells follow each other along the curve.
TEST(CurvePosition, GridOfFourIsOneUnbrokenPath) {
    for (const unsigned shift : {14u, 0u}) {
        SCOPED_TRACE(::testing::Message() << "shift " << shift);
        struct Cell {
            double h;
            int x0, x1, x2;
        };
        std::vector<Cell> cells;
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
                for (int c = 0; c < 4; ++c) cells.push_back({curvePosition(a << shift, b << shift, c << shift), a, b, c});
        std::sort(cells.begin(), cells.end(), [](const Cell& l, const Cell& r) { return l.h < r.h; });
        for (size_t i = 1; i < cells.size(); ++i) {
            ASSERT_LT(cells[i - 1].h, cells[i].h) << i;
            const int distance = std::abs(cells[i].x0 - cells[i - 1].x0) + std::abs(cells[i].x1 - cells[i - 1].x1) +
                                 std::abs(cells[i].x2 - cells[i - 1].x2);
            EXPECT_EQ(distance, 1) << "step " << i;
        }
        if (shift == 14) {
            // On the two coarsest levels cell i takes the i-th of the 64 first-two-digit slots.
            for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(std::floor(cells[i].h * 64), double(i));
        }
    }
}

TEST(Fractal, StaysWithinItsBounds) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        testing::SeriesPtr series = makeSeries(testing::randomWalk(seed, 30));
        for (int32_t p = 0; p < 30; ++p) {
            const double v = fractalDimension(*series, p);
            // Both comparisons are false for NaN, so an undefined result fails here too.
            ASSERT_GE(v, 0.0);
            ASSERT_LE(v, 3.6 + 1e-12);
        }
    }
}

TEST(Matrix, TreeOfTenBars) {
    testing::SeriesPtr series = makeSeries(flat(12, 20.0, 0));
    double node[kMatrixMaxNodes];
    ASSERT_EQ(matrixTree(*series, 0, false, node), 15);
    const double leaf = std::log(4.0);
    for (int j = 7; j < 15; ++j) EXPECT_EQ(node[j], leaf) << j;
    // Nodes lie as in a binary heap, with the children of j at 2j + 1 and 2j + 2. An inner node
    // adds the logarithms of both children to its own term, here ln 4 + 2 ln(ln 4), about 2.040.
    for (int j = 3; j <= 6; ++j) EXPECT_EQ(node[j], leaf + std::log(leaf) + std::log(leaf)) << j;
    EXPECT_EQ(node[1], node[2]);
    EXPECT_EQ(node[1], leaf + std::log(node[3]) + std::log(node[4]));
}

TEST(Matrix, ShortSeriesShortenTheWindow) {
    struct Case {
        int32_t count;
        int32_t p;
        int32_t nodes;
    };
    // What decides is count - p, the bars from p to the oldest: 10 or 11 give the full 15 nodes, 6
    // give 7, 3 give 3, 2 give 1, and fewer leave no tree.
    const Case cases[] = {{6, 0, 7}, {10, 0, 15}, {5, 2, 3}, {2, 0, 1}, {1, 0, 0}, {3, 5, 0}, {11, 0, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " bars at " << c.p);
        testing::SeriesPtr series = makeSeries(testing::randomWalk(c.count, c.count));
        double node[kMatrixMaxNodes];
        EXPECT_EQ(matrixTree(*series, c.p, false, node), c.nodes);
        if (c.nodes == 0) {
            EXPECT_EQ(matrixValue(*series, c.p), 0.0);
        }
    }
}

TEST(MatrixText, NineNumbersInFourRows) {
    testing::SeriesPtr series = makeSeries(flat(12, 20.0, 0));
    const RefPtr<TextString> text = AdoptRef(matrixText(*series, 0));
    // Zero volumes count as 500 in the text: every leaf is ln 5.
    const double leaf = std::log(5.0);
    const double n3 = leaf + std::log(leaf) + std::log(leaf);
    const double n1 = leaf + std::log(n3) + std::log(n3);
    const double n0 = leaf + std::log(n1) + std::log(n1);
    auto real = [](double v) {
        TextString t;
        t.AppendReal(v, 3);
        return std::string(t.data());
    };
    // Rows of one, two, four and two numbers: only the first two of the eight leaves are printed,
    // and the last number has two blanks after it as well.
    const std::string expected = real(n0) + "\r\n\r\n" + real(n1) + "  " + real(n1) + "\r\n\r\n" + real(n3) + "  " +
                                 real(n3) + "  " + real(n3) + "  " + real(n3) + "\r\n\r\n" + real(leaf) + "  " +
                                 real(leaf) + "  ";
    EXPECT_EQ(std::string(text->data()), expected);
}

TEST(MatrixText, ZeroVolumeDiffersFromTheScore) {
    std::vector<Bar> bars = testing::randomWalk(9, 30);
    // The walk can produce zero volumes, so all are overwritten first; bar 0 is then the only one
    // that can make the two trees differ.
    for (Bar& b : bars) b.volume = 100000;
    bars[0].volume = 0;
    testing::SeriesPtr series = makeSeries(bars);
    double scored[kMatrixMaxNodes];
    double printed[kMatrixMaxNodes];
    matrixTree(*series, 0, false, scored);
    matrixTree(*series, 0, true, printed);
    EXPECT_NE(scored[0], printed[0]);
    for (int j = 1; j < 15; ++j) EXPECT_EQ(scored[j], printed[j]) << j;
}

TEST(MatrixText, AlwaysTenBarsAndEmptyForNoBars) {
    testing::SeriesPtr six = makeSeries(testing::randomWalk(2, 6));
    RefPtr<TextString> text = AdoptRef(matrixText(*six, 0));
    int numbers = 0;
    for (const char* c = text->data(); *c; ++c) {
        // Each number has one decimal point, so the points count the numbers. Six bars build only
        // 7 nodes for the score, yet the text keeps its nine.
        if (*c == '.') ++numbers;
    }
    EXPECT_EQ(numbers, 9);

    testing::SeriesPtr none = makeSeries({});
    text = AdoptRef(matrixText(*none, 0));
    EXPECT_TRUE(text->isEmpty());
}

TEST(FarPositions, EveryIndicatorRepeatsTheOldestBarWithoutOverflow) {
    testing::SeriesPtr series = makeSeries(testing::randomWalk(31, 40));
    testing::SeriesPtr spx = makeSeries(testing::randomWalk(32, 40));
    for (const IndicatorInfo& info : kIndicatorTable) {
        const RefPtr<Indicator> indicator = AdoptRef(createIndicator(info.id));
        indicator->setReferenceSeries(spx.get());
        indicator->compute(*series, 60, 10);
        const double near = indicator->value();
        // Adding a window length to INT32_MAX would overflow. The oldest bar is at 39, so position
        // 60 and this one must yield the same value.
        indicator->compute(*series, INT32_MAX, 10);
        EXPECT_EQ(indicator->value(), near) << info.displayName;
    }
}

} // namespace
} // namespace vt
