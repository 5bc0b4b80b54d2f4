// The chart's header strip at the display's scale: its boxes, gaps and marks are the 96-dpi
// ones multiplied, in whole pixels, and it still wraps to keep every button whole.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

} // namespace
} // namespace vt
