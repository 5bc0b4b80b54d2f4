#pragma once
// Everything the chart draws, placed but not drawn: the layout for the bars in view, the
// fitted price scale with its labels, the date ticks, the header's title box, range buttons
// and legend. Built afresh whenever the view, the series or the size changes; the chart's
// painting and its hit tests both read it.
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
};

// Labels of the price scale stand at least this many pixels beyond a line of text apart.
inline constexpr double kChartPriceLabelGap = 10.0;
// Date labels keep this many pixels between them.
inline constexpr double kChartDateLabelGap = 6.0;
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

// The x of the left edge of view slot j (the date tick and the candle's slot start there).
inline double chartSlotX(const ChartFrame& f, double j) { return kChartLeft + j * f.layout.spacing; }

} // namespace vt
