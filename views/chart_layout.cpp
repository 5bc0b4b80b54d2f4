/*
 * Splits a chart area into its boxes, maps prices to pixel rows and back, and words the small
 * labels. A caller lays out the area first, then builds a PriceScale from the price box's height
 * and top, so both share one coordinate system with rows growing downwards. Nothing here keeps
 * state between calls.
 */
#include "views/chart_layout.h"

#include <algorithm>
#include <cmath>

namespace vt {

ChartLayout layOutChart(double width, double height, int32_t barCount, const ChartLayoutOptions& options) {
    ChartLayout l;
    auto px = [&options](double v) { return chartPixels(v, options.scale); };
    const double column = options.labelColumn > 0 ? options.labelColumn : px(kChartLabelColumn);
    const double areaWidth = width - column - px(kChartRightMargin - kChartLabelColumn);
    const double top = options.header;
    const double strip = px(kChartDateStrip);
    const double fullPrice = height - strip - top;
    // A quarter for the volume, cut to whole 96-dpi pixels so that the split scales with the rest.
    const double s = options.scale > 0 ? options.scale : 1;
    // With 264 pixels between header and date strip, volume gets 66 and price the other 198; price
    // is the remainder, so the parts add up exactly.
    const double volume = options.volume ? px(std::trunc(fullPrice / s * 0.25)) : 0;
    const double price = fullPrice - volume;
    const double left = px(kChartLeft);
    l.priceArea = {left, top, areaWidth, price};
    l.volumeArea = {left, top + price, areaWidth, volume};
    l.dateStrip = {0, height - strip, width, strip};
    l.labelColumn = {width - column, top, column, price};
    l.spacingLimit = px(kChartSpacingLimit);
    // barLimit must not be negative, as std::clamp needs its bounds in order.
    l.shownBars = std::clamp(barCount, 0, options.barLimit);
    if (l.shownBars > 0) l.spacing = std::min(areaWidth / l.shownBars, l.spacingLimit);
    return l;
}

PriceScale::PriceScale(double lowestPrice, double highestPrice, double priceAreaHeight, double priceAreaTop,
                       double priceInset)
    : lowest(lowestPrice), range(highestPrice - lowestPrice), priceHeight(priceAreaHeight), top(priceAreaTop),
      inset(priceInset) {
    // Written as a negation so that NaN lands here too. A flat price of 20 gets the range 19.5 to
    // 20.5, which must be set before the division below.
    if (!(range > 0)) {
        lowest = lowestPrice - 0.5;
        range = 1.0;
    }
    pixelsPerUnit = (priceHeight - 2 * inset) / range;
}

// With height 212, inset 6, top 20, lowest 10 and 20 pixels per unit, 15.33 gives 20 + 206 - 106 =
// 120. The clamp keeps the conversion to int32_t in range.
int32_t PriceScale::rowOf(double price) const {
    const double offset = std::trunc(pixelsPerUnit * (price - lowest));
    const double row = top + std::trunc(priceHeight - inset) - offset;
    return static_cast<int32_t>(std::clamp(row, -1e9, 1e9));
}

double PriceScale::labelBaseline(double value) const { return top + priceHeight - pixelsPerUnit * (value - lowest); }

double PriceScale::priceAt(double row) const {
    if (!(pixelsPerUnit > 0)) return lowest;
    return lowest + (top + std::trunc(priceHeight - inset) - row) / pixelsPerUnit;
}

// The first match wins, so the tests must run from the widest step down: a range of 30 fails at 10
// (3 steps) and takes 5 (6 steps).
double chartPriceStep(double range) {
    if (range * 0.01 >= 4) return 100;
    if (range * 0.02 >= 4) return 50;
    if (range * 0.1 > 4) return 10;
    if (range * 0.2 > 4) return 5;
    if (range * 0.4 > 4) return 2.5;
    if (range > 4) return 1;
    if (range * 2 > 4) return 0.5;
    if (range * 4 > 4) return 0.25;
    return 0.1;
}

void appendMonthLabel(TextString& out, int32_t packedDate) {
    out.AppendInt((packedDate >> 8) & 0xFF);
    out.AppendChar('/');
    out.AppendInt((packedDate >> 16) - 2000);
}

void appendVolumeLabel(TextString& out, int32_t highestVolume) {
    if (highestVolume > 999999) {
        out.AppendReal(highestVolume * 0.000001, 2);
        out.AppendChar('M');
    } else {
        out.AppendReal(highestVolume * 0.001, 2);
        out.AppendChar('K');
    }
}

void appendChartTitle(TextString& out, const TextString& symbol) {
    if (symbol.length() > 0 && symbol.At(0) == '_') {
        // A lone '_' leaves 0 here and so ends up as NASDAQ, like any other unmatched letter.
        const char second = symbol.length() > 1 ? symbol.At(1) : 0;
        out.Append(second == 'D' ? "Dow" : second == 'S' ? "S&P" : "NASDAQ");
        return;
    }
    out.Append(symbol);
}

bool chartShowsVolume(const TextString& symbol) { return !(symbol.length() > 0 && symbol.At(0) == '_'); }

// The shift drops only the day, so the same month of another year also counts as a change.
bool monthChanges(int32_t previousDate, int32_t date) { return (previousDate >> 8) != (date >> 8); }

} // namespace vt
