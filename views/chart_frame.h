#pragma once
// Everything the chart draws, placed but not drawn: the layout for the bars in view, the
// fitted price scale with its labels, the date ticks, the header's title box, range buttons
// and legend. Built afresh whenever the view, the series or the size changes; the chart's
// painting and its hit tests both read it.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "views/chart_axis.h"
#include "views/chart_layout.h"
#include "views/chart_view.h"

namespace vt {

class PriceSeries;

// Text extents in the chart's font, and the display's scale: the header's sizes are given
// for 96 dpi and multiplied by it.
struct ChartMeasure {
    std::function<double(std::string_view)> width;
    double ascent = 0;
    double descent = 0;
    double scale = 1;
};

// Where the header's texts and the legend's lines stand inside their boxes, in pixels from a
// box's left and top; at 96 dpi these, at another scale multiplied by it.
struct ChartHeaderMarks {
    double titleTextX = 6;    // the title's left, in the title box
    double textBaseline = 11;  // the baseline of every header text
    double swatchLeft = 1;    // a legend entry's line: from, to, and its row
    double swatchRight = 12;
    double swatchRow = 7;
    double legendTextX = 15;  // a legend entry's label
};

struct ChartLabel {
    std::string text;
    ChartBox box;  // the text's extent: left, top (baseline - ascent), width, ascent + descent
    double baseline = 0;
    double row = 0;  // the grid row it names
};

struct ChartFrame {
    double width = 0;
    double height = 0;
    ChartLayout layout;
    bool volume = false;
    int32_t first = 0;  // the view, oldest first
    int32_t count = 0;
    double low = 0;  // of the bars in view
    double high = 0;
    PriceScale scale{0, 1, 1};
    double step = 1;
    int32_t decimals = 2;
    std::vector<int64_t> ticks;
    std::vector<ChartLabel> priceLabels;
    DateAxis dates;
    int32_t highestVolume = 0;  // in view
    ChartBox title;
    ChartBox ranges[kChartRangeCount];
    ChartBox legend[2];  // short, long; width 0 when it does not fit
    ChartHeaderMarks marks;
    double ascent = 0;
    double descent = 0;
    double unit = 1;           // the display's scale: the chart's 96-dpi pixel sizes times it (chartPx)
    double dateBaseline = 0;   // of the date labels, in the strip under the plot
    double dateGridTop = 0;    // the date ticks' grid lines run from here to dateGridBottom
    double dateGridBottom = 0;
    ChartLabel volumeLabel;    // the highest volume in view, under the volume area's top at the right
};

// Labels of the price scale stand at least this many pixels beyond a line of text apart.
inline constexpr double kChartPriceLabelGap = 10.0;
// Date labels keep this many pixels between them.
inline constexpr double kChartDateLabelGap = 6.0;
// Pixel sizes of the chart at 96 dpi, multiplied by the display's scale where they are used.
inline constexpr double kChartCandleInset = 1.0;    // a body from its slot's left and right edges
inline constexpr double kChartCandleSlotMin = 5.0;  // narrower slots still get bodies this wide, less the insets
inline constexpr const char* kChartShortAverageLabel = "MA50";
inline constexpr const char* kChartLongAverageLabel = "MA200";

// The frame of a W x H chart area for the view of the series (null: an empty chart).
void buildChartFrame(ChartFrame& out, const PriceSeries* series, const ChartView& view, double width, double height,
                     const ChartMeasure& measure);

// The plot: the price and volume areas together.
inline ChartBox chartPlot(const ChartFrame& f) {
    const ChartBox& p = f.layout.priceArea;
    return {p.x, p.y, p.width, p.height + f.layout.volumeArea.height};
}

// A 96-dpi size in whole pixels at the frame's scale.
inline double chartPx(const ChartFrame& f, double pixels) { return chartPixels(pixels, f.unit); }

// The x of the left edge of view slot j (the date tick and the candle's slot start there).
inline double chartSlotX(const ChartFrame& f, double j) { return f.layout.priceArea.x + j * f.layout.spacing; }
// A candle's body: its width, and the left edge of view slot j's.
inline double chartBodyWidth(const ChartFrame& f) {
    return std::max(f.layout.spacing, chartPx(f, kChartCandleSlotMin)) - 2 * chartPx(f, kChartCandleInset);
}
inline double chartBodyX(const ChartFrame& f, double j) { return chartSlotX(f, j) + chartPx(f, kChartCandleInset); }

// The crosshair's read-out of the bar whose wick stands at x: whether lines as wide as
// widest fit beside it, and its box for that many lines, inside the price area on the side
// of the wick with more room (so that it hides the bar it describes only when the plot is
// too narrow for anything else); its text starts at readoutText from the box's corner.
bool chartReadoutFits(const ChartFrame& f, double wick, double widest);
ChartBox chartReadoutBox(const ChartFrame& f, double wick, double widest, int32_t lines);
struct ChartOffset {
    double x = 0;
    double y = 0;
};
ChartOffset chartReadoutText(const ChartFrame& f);
// The crosshair's price tag at row, in the label column, for a text that wide, and whether a
// text that wide fits the column.
ChartBox chartPriceTag(const ChartFrame& f, double row, double textWidth);
bool chartPriceTagFits(const ChartFrame& f, double textWidth);
// Where the tag's text starts, as the price labels do.
double chartPriceTagTextX(const ChartFrame& f);

} // namespace vt
