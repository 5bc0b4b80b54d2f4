#pragma once
// The geometry of the candlestick chart, apart from any drawing: where the price area, the
// volume area, the date strip and the price labels go in a chart area of a given size, how a
// price maps to a row, the step of the price labels, and the chart's small texts. The chart's
// frame (chart_frame.h) is built from these whenever the view or the size changes.
#include <cmath>
#include <cstdint>

#include "core/text_string.h"

namespace vt {

class PriceSeries;

// At most this many bars are drawn, at most this far apart.
inline constexpr int32_t kChartBarLimit = 800;
inline constexpr double kChartSpacingLimit = 72.0;
// Fixed parts of the layout, in pixels at 96 dpi (at another scale multiplied by it and
// rounded to whole pixels, chartPixels).
inline constexpr double kChartLeft = 6.0;          // left edge of the price and volume areas
inline constexpr double kChartRightMargin = 54.0;  // W - 54 is the width of those areas
inline constexpr double kChartLabelColumn = 42.0;  // the price labels' column on the right
inline constexpr double kChartDateStrip = 16.0;    // the month labels' strip at the bottom
inline constexpr double kChartPriceInset = 6.0;    // lowest and highest price stand off the edges
inline constexpr double kChartHeader = 20.0;       // the strip above the plot: symbol, ranges, legend
inline constexpr double kChartLabelPad = 6.0;      // free pixels beside the widest price label

// Colours, 0x00RRGGBB.
inline constexpr uint32_t kChartBackColour = 0xD9D9D9;
inline constexpr uint32_t kChartTitleColour = 0xF0F0F0;
inline constexpr uint32_t kChartUpColour = 0x0000FF;
inline constexpr uint32_t kChartDownColour = 0xDF0000;
inline constexpr uint32_t kChartGridColour = 0xA0A0A0;
inline constexpr uint32_t kChartTextColour = 0x000000;
inline constexpr uint32_t kChartShortAverageColour = 0xFF8C00;
inline constexpr uint32_t kChartLongAverageColour = 0x8000A0;
inline constexpr uint32_t kChartCrosshairColour = 0x404040;
inline constexpr uint32_t kChartReadoutColour = 0xFFFFF0;
inline constexpr uint32_t kChartDisabledTextColour = 0x909090;  // range buttons the series is too short for

struct ChartBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct ChartLayout {
    ChartBox priceArea;
    ChartBox volumeArea;
    ChartBox dateStrip;
    ChartBox labelColumn;
    double spacing = 0;  // pixels from one bar to the next
    double spacingLimit = kChartSpacingLimit;  // at the layout's scale
    int32_t shownBars = 0;
};

struct ChartLayoutOptions {
    double header = 0;                       // pixels above the plot
    double labelColumn = 0;                  // the price labels' column; 0: kChartLabelColumn at the scale
    bool volume = true;                      // false: the price area takes the volume strip's place
    int32_t barLimit = kChartBarLimit;
    double scale = 1;                        // the display's
};

// A size given in pixels at 96 dpi, at a display scale: whole pixels, so that edges stay crisp.
inline double chartPixels(double pixels, double scale) { return std::round(pixels * (scale > 0 ? scale : 1)); }

// The layout of a W x H area for a series of barCount bars (the newest kChartBarLimit of them
// are shown). With no bars the spacing is 0. The plot (price and volume areas) ends 12
// pixels before the label column. The fixed sizes follow options.scale.
ChartLayout layOutChart(double width, double height, int32_t barCount, const ChartLayoutOptions& options = {});

// Maps prices to rows of the price area: the lowest price inset (kChartPriceInset at the
// display's scale) above its bottom, the highest the same below its top. A flat series
// (highest = lowest) is drawn as if its range were one currency unit centred on its price,
// so that the scale stays finite.
struct PriceScale {
    double lowest = 0;
    double range = 0;
    double pixelsPerUnit = 0;
    double priceHeight = 0;
    double top = 0;  // the price area's top row
    double inset = kChartPriceInset;

    PriceScale(double lowestPrice, double highestPrice, double priceAreaHeight, double priceAreaTop = 0,
               double priceInset = kChartPriceInset);
    // The price at a row (the inverse of rowOf, before cutting).
    double priceAt(double row) const;
    // The row of a price: top + cut(P - inset) - cut(k * (p - lowest)).
    int32_t rowOf(double price) const;
    // The baseline of a price label, before cutting: P - k * (value - lowest).
    double labelBaseline(double value) const;
};

// The distance between price labels for a price range, from 100 down to 0.1.
double chartPriceStep(double range);

// "10/8" for October 2008: month, "/", year - 2000, without leading zeros.
void appendMonthLabel(TextString& out, int32_t packedDate);
// "1.00M" above 999999 shares, else thousands with two decimals and "K" ("999.99K").
void appendVolumeLabel(TextString& out, int32_t highestVolume);
// Index symbols (starting with '_') show "Dow", "S&P" or "NASDAQ"; stocks their symbol.
void appendChartTitle(TextString& out, const TextString& symbol);
// Indices carry no volume histogram.
bool chartShowsVolume(const TextString& symbol);

// Years and months of two packed dates differ.
bool monthChanges(int32_t previousDate, int32_t date);

} // namespace vt
