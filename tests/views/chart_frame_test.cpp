// The chart's frame at the display's scale: the header's boxes, gaps and marks, the plot, the
// date strip, the labels and the read-out are the 96-dpi ones multiplied, in whole pixels; the
// header still wraps to keep every button whole.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/ref_ptr.h"
#include "database/history_format.h"
#include "database/price_series.h"
#include "views/chart_frame.h"

namespace vt {
namespace {

// A font whose letters are 6 pixels wide at 96 dpi, and as much wider as the scale.
ChartMeasure measureAt(double scale) {
    ChartMeasure m;
    m.width = [scale](std::string_view t) { return 6.0 * scale * static_cast<double>(t.size()); };
    m.ascent = 10 * scale;
    m.descent = 3 * scale;
    m.scale = scale;
    return m;
}

ChartFrame frameAt(double scale, double width, double height) {
    ChartFrame f;
    buildChartFrame(f, nullptr, ChartView{}, width, height, measureAt(scale));
    return f;
}

// Every box of the header: title, range buttons, legend.
std::vector<ChartBox> headerBoxes(const ChartFrame& f) {
    std::vector<ChartBox> boxes = {f.title};
    for (const ChartBox& b : f.ranges) boxes.push_back(b);
    for (const ChartBox& b : f.legend) boxes.push_back(b);
    return boxes;
}

void expectBox(const ChartBox& b, double x, double y, double w, double h, const char* what) {
    EXPECT_DOUBLE_EQ(b.x, x) << what;
    EXPECT_DOUBLE_EQ(b.y, y) << what;
    EXPECT_DOUBLE_EQ(b.width, w) << what;
    EXPECT_DOUBLE_EQ(b.height, h) << what;
}

TEST(ChartHeader, AtNinetySixDpiTheBoxesStandWhereTheyAlwaysHave) {
    const ChartFrame f = frameAt(1, 640, 400);
    expectBox(f.title, 3, 3, 60, 14, "title");
    // Label width plus 8, the first 7 after the title, the others 2 apart.
    expectBox(f.ranges[0], 70, 3, 20, 14, "1M");
    expectBox(f.ranges[1], 92, 3, 20, 14, "3M");
    expectBox(f.ranges[6], 202, 3, 26, 14, "All");
    // Swatch, 3, the label, 4; 12 after the last button and 6 between the two.
    expectBox(f.legend[0], 240, 3, 43, 14, "MA50");
    expectBox(f.legend[1], 289, 3, 49, 14, "MA200");
    EXPECT_DOUBLE_EQ(f.layout.priceArea.y, kChartHeader);
    const ChartHeaderMarks marks;
    EXPECT_DOUBLE_EQ(f.marks.textBaseline, marks.textBaseline);
    EXPECT_DOUBLE_EQ(f.marks.legendTextX, marks.legendTextX);
}

TEST(ChartHeader, AtTwiceTheScaleEveryBoxAndMarkIsTwiceAsLarge) {
    // Wide, and so narrow that the header wraps into rows.
    for (const double width : {640.0, 150.0}) {
        SCOPED_TRACE(width);
        const ChartFrame one = frameAt(1, width, 400);
        const ChartFrame two = frameAt(2, 2 * width, 800);
        const std::vector<ChartBox> a = headerBoxes(one), b = headerBoxes(two);
        for (size_t i = 0; i < a.size(); ++i)
            expectBox(b[i], 2 * a[i].x, 2 * a[i].y, 2 * a[i].width, 2 * a[i].height, "box");
        EXPECT_DOUBLE_EQ(two.layout.priceArea.y, 2 * one.layout.priceArea.y);
        const ChartHeaderMarks& m1 = one.marks;
        const ChartHeaderMarks& m2 = two.marks;
        EXPECT_DOUBLE_EQ(m2.titleTextX, 2 * m1.titleTextX);
        EXPECT_DOUBLE_EQ(m2.textBaseline, 2 * m1.textBaseline);
        EXPECT_DOUBLE_EQ(m2.swatchLeft, 2 * m1.swatchLeft);
        EXPECT_DOUBLE_EQ(m2.swatchRight, 2 * m1.swatchRight);
        EXPECT_DOUBLE_EQ(m2.swatchRow, 2 * m1.swatchRow);
        EXPECT_DOUBLE_EQ(m2.legendTextX, 2 * m1.legendTextX);
    }
}

TEST(ChartHeader, AtEveryScaleTheBoxesAreWholePixelsAndStayInsideTheWidth) {
    for (const double scale : {1.25, 1.5, 1.75, 2.0, 3.0}) {
        for (const double width : {700.0, 260.0, 120.0}) {
            SCOPED_TRACE(::testing::Message() << scale << " x " << width);
            const ChartFrame f = frameAt(scale, width * scale, 400 * scale);
            const double rowHeight = std::round(14 * scale);
            const double bottom = f.layout.priceArea.y;
            for (const ChartBox& b : headerBoxes(f)) {
                EXPECT_EQ(b.x, std::round(b.x));
                EXPECT_EQ(b.y, std::round(b.y));
                EXPECT_EQ(b.width, std::round(b.width));
                EXPECT_DOUBLE_EQ(b.height, rowHeight);
                // A button is never cut: a row wraps before it would pass the right edge.
                EXPECT_LE(b.x + b.width, f.width - std::round(2 * scale));
                EXPECT_LE(b.y + b.height, bottom);
            }
            // The texts stand on a baseline inside their boxes.
            EXPECT_GT(f.marks.textBaseline, 0);
            EXPECT_LT(f.marks.textBaseline, rowHeight);
        }
    }
}

// --- the plot at the display's scale ---

// A stock of count days over some months, its prices swinging so that the scale has labels.
NonnullRefPtr<PriceSeries> stock(int32_t count) {
    std::vector<SeriesBar> bars;  // newest first
    for (int32_t i = count - 1; i >= 0; --i) {
        const double open = 50 + 10 * std::sin(i * 0.2), close = open + ((i % 3) - 1) * 1.5;
        bars.push_back(SeriesBar{history::packDate(2008, 1 + (i / 20) % 12, 1 + i % 20), open,
                                 std::max(open, close) + 1, std::min(open, close) - 1, close, 25640000 - 1000 * i});
    }
    return MakeRef<PriceSeries>("IBM", bars.data(), count);
}

ChartFrame plotAt(double scale, const PriceSeries& series, int32_t first, int32_t count, double width,
                  double height) {
    ChartView view;
    view.reset(series.count());
    view.show(first, count);
    ChartFrame f;
    buildChartFrame(f, &series, view, width * scale, height * scale, measureAt(scale));
    return f;
}

void expectDouble(const ChartBox& two, const ChartBox& one, const char* what) {
    expectBox(two, 2 * one.x, 2 * one.y, 2 * one.width, 2 * one.height, what);
}

TEST(ChartPlot, AtTwiceTheScaleTheAreasLabelsAndReadoutAreTwiceAsLarge) {
    const NonnullRefPtr<PriceSeries> series = stock(240);
    struct Case {
        int32_t first, count;
        double width, height;
    };
    // Thin bars, bars at the widest spacing, and a chart too low for labels a gap apart.
    const Case cases[] = {{0, 240, 640, 400}, {230, 5, 640, 400}, {100, 60, 300, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " bars in " << c.width << " x " << c.height);
        const ChartFrame one = plotAt(1, *series, c.first, c.count, c.width, c.height);
        const ChartFrame two = plotAt(2, *series, c.first, c.count, c.width, c.height);
        expectDouble(two.layout.priceArea, one.layout.priceArea, "price area");
        expectDouble(two.layout.volumeArea, one.layout.volumeArea, "volume area");
        expectDouble(two.layout.dateStrip, one.layout.dateStrip, "date strip");
        expectDouble(two.layout.labelColumn, one.layout.labelColumn, "label column");
        EXPECT_DOUBLE_EQ(two.layout.spacing, 2 * one.layout.spacing);
        EXPECT_DOUBLE_EQ(chartBodyWidth(two), 2 * chartBodyWidth(one));
        EXPECT_DOUBLE_EQ(chartBodyX(two, 3), 2 * chartBodyX(one, 3));
        // The same price step and ticks. Rows are whole pixels at either scale, so a label
        // that just fits the price area at one may not at the other: only the outermost
        // label at either end may come or go; the others stand twice as far in and down, as
        // far as the rounding of their rows allows.
        EXPECT_EQ(two.step, one.step);
        EXPECT_EQ(two.ticks, one.ticks);
        auto find = [](const ChartFrame& f, const std::string& text) -> const ChartLabel* {
            for (const ChartLabel& l : f.priceLabels)
                if (l.text == text) return &l;
            return nullptr;
        };
        for (const auto& [from, to] : {std::pair{&one, &two}, std::pair{&two, &one}}) {
            ASSERT_GE(from->priceLabels.size(), 2u);
            for (size_t i = 1; i + 1 < from->priceLabels.size(); ++i)
                EXPECT_NE(find(*to, from->priceLabels[i].text), nullptr) << from->priceLabels[i].text;
        }
        for (const ChartLabel& a : one.priceLabels) {
            const ChartLabel* b = find(two, a.text);
            if (!b) continue;
            EXPECT_DOUBLE_EQ(b->box.x, 2 * a.box.x) << a.text;
            EXPECT_NEAR(b->baseline, 2 * a.baseline, 2) << a.text;
        }
        // The date labels: the same ticks twice as far in, each label twice as wide and
        // starting on the whole pixel of its tick, on a baseline twice as high above the bottom.
        ASSERT_EQ(two.dates.ticks.size(), one.dates.ticks.size());
        EXPECT_EQ(two.dates.unit, one.dates.unit);
        for (size_t i = 0; i < one.dates.ticks.size(); ++i) {
            const DateTick &a = one.dates.ticks[i], &b = two.dates.ticks[i];
            SCOPED_TRACE(a.label);
            EXPECT_EQ(b.labelled, a.labelled);
            EXPECT_DOUBLE_EQ(b.centre, 2 * a.centre);
            EXPECT_NEAR(b.left, 2 * a.left, 1);
            EXPECT_DOUBLE_EQ(b.right - b.left, 2 * (a.right - a.left));
        }
        EXPECT_DOUBLE_EQ(two.height - two.dateBaseline, 2 * (one.height - one.dateBaseline));
        EXPECT_DOUBLE_EQ(two.dateGridTop, 2 * one.dateGridTop);
        EXPECT_DOUBLE_EQ(two.height - two.dateGridBottom, 2 * (one.height - one.dateGridBottom));
        EXPECT_EQ(two.volumeLabel.text, one.volumeLabel.text);
        expectDouble(two.volumeLabel.box, one.volumeLabel.box, "volume label");
        EXPECT_DOUBLE_EQ(two.volumeLabel.baseline, 2 * one.volumeLabel.baseline);
        // The read-out and the price tag, for texts twice as wide.
        for (const double wick : {20.0, 150.0, 400.0}) {
            SCOPED_TRACE(wick);
            for (const double widest : {80.0, 200.0, 500.0})
                EXPECT_EQ(chartReadoutFits(two, 2 * wick, 2 * widest), chartReadoutFits(one, wick, widest));
            expectDouble(chartReadoutBox(two, 2 * wick, 160, 2), chartReadoutBox(one, wick, 80, 2), "read-out");
        }
        EXPECT_DOUBLE_EQ(chartReadoutText(two).x, 2 * chartReadoutText(one).x);
        EXPECT_DOUBLE_EQ(chartReadoutText(two).y, 2 * chartReadoutText(one).y);
        expectDouble(chartPriceTag(two, 2 * 50, 2 * 30), chartPriceTag(one, 50, 30), "price tag");
        EXPECT_DOUBLE_EQ(chartPriceTagTextX(two), 2 * chartPriceTagTextX(one));
    }
}

TEST(ChartPlot, AtEveryScaleTheDateAndVolumeLabelsKeepToTheirStrips) {
    const NonnullRefPtr<PriceSeries> series = stock(240);
    for (const double scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        const ChartFrame f = plotAt(scale, *series, 0, 240, 640, 400);
        const ChartLayout& l = f.layout;
        const double stripTop = l.volumeArea.y + l.volumeArea.height;
        EXPECT_DOUBLE_EQ(l.dateStrip.y, stripTop);
        EXPECT_DOUBLE_EQ(l.dateStrip.height, std::round(16 * scale));
        // Month labels under the volume bars, inside the chart.
        size_t labelled = 0;
        for (const DateTick& t : f.dates.ticks) {
            if (!t.labelled) continue;
            ++labelled;
            EXPECT_GE(f.dateBaseline - f.ascent, stripTop) << t.label;
            EXPECT_LE(f.dateBaseline + f.descent, f.height) << t.label;
        }
        EXPECT_GE(labelled, 6u);
        // The grid lines stop above the labels.
        EXPECT_LT(f.dateGridBottom, f.dateBaseline - f.ascent);
        // The volume label under the line at the volume area's top, below the price labels'
        // column and inside the chart's right edge.
        const ChartBox& v = f.volumeLabel.box;
        EXPECT_GE(v.y, l.volumeArea.y);
        EXPECT_LT(v.y + v.height, stripTop);
        EXPECT_GE(v.y, l.labelColumn.y + l.labelColumn.height);
        EXPECT_LT(v.x + v.width, f.width);
        for (const ChartLabel& p : f.priceLabels) EXPECT_LE(p.box.y + p.box.height, v.y) << p.text;
        // Every fixed size and place a whole pixel, so that edges and texts stay crisp.
        for (const double x : {l.priceArea.x, l.dateStrip.height, l.labelColumn.width, f.dateBaseline, f.dateGridTop,
                               f.dateGridBottom, f.volumeLabel.baseline, chartBodyX(f, 0) - chartSlotX(f, 0)})
            EXPECT_EQ(x, std::round(x));
    }
}

} // namespace
} // namespace vt
