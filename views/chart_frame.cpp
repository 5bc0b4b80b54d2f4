#include "views/chart_frame.h"

#include <algorithm>
#include <cmath>

#include "database/price_series.h"

namespace vt {

namespace {

// The header's sizes at 96 dpi.
constexpr double kHeaderTop = 3;
constexpr double kHeaderRowHeight = 14;
constexpr double kHeaderRightMargin = 2;
constexpr double kTitleWidth = 60;
constexpr double kButtonPad = 8;
constexpr double kFirstButtonGap = 7;
constexpr double kButtonGap = 2;
constexpr double kLegendGap = 12;
constexpr double kLegendTextPad = 4;

// The plot's marks at 96 dpi.
constexpr double kDateBaseline = 5;     // above the chart's bottom
constexpr double kDateGridBottom = 18;  // date grid lines end this far above the chart's bottom
constexpr double kDateGridTop = 1;      // and start this far below the price area's top
constexpr double kPriceLabelX = 2;      // price labels and the crosshair's tag, into the label column
constexpr double kVolumeLabelRight = 6;     // from the chart's right edge
constexpr double kVolumeLabelBaseline = 10;  // below the volume area's top
constexpr double kPackedPriceLabelGap = 2;  // for a price area too low for kChartPriceLabelGap
constexpr double kTagPad = 4;        // the tag is as much wider than its text, and half that higher
constexpr double kReadoutMargin = 2;  // the read-out from the price area's edges
constexpr double kReadoutPad = 4;     // its text from the box's left; half that from its top
constexpr double kReadoutSpace = 6;   // kept free beyond a read-out beside the wick

// Lays the header out in rows: the title box, the range buttons and the legend flow left to
// right and wrap where the area ends, so that a narrow chart keeps every button whole.
// Sizes are whole pixels at the display's scale, so that edges and texts stay crisp.
// Answers the header's height.
double placeHeader(ChartFrame& f, const ChartMeasure& m) {
    const double s = m.scale > 0 ? m.scale : 1;
    auto px = [s](double v) { return std::round(v * s); };
    const ChartHeaderMarks base;
    f.marks = {px(base.titleTextX), px(base.textBaseline), px(base.swatchLeft),
               px(base.swatchRight), px(base.swatchRow),  px(base.legendTextX)};
    const double top = px(kHeaderTop), rowHeight = px(kHeaderRowHeight);
    const double rowStep = rowHeight + top;
    const double right = f.width - px(kHeaderRightMargin);
    double x = top, y = top;
    auto place = [&](double w, double gapBefore) {
        if (x > top && x + gapBefore + w > right) {
            x = top;
            y += rowStep;
        } else if (x > top) {
            x += gapBefore;
        }
        const ChartBox box{x, y, w, rowHeight};
        x += w;
        return box;
    };
    f.title = place(px(kTitleWidth), 0);
    for (int32_t r = 0; r < kChartRangeCount; ++r) {
        const double w = std::ceil(m.width(chartRangeLabel(static_cast<ChartRange>(r)))) + px(kButtonPad);
        f.ranges[r] = place(w, r == 0 ? px(kFirstButtonGap) : px(kButtonGap));
    }
    const char* labels[2] = {kChartShortAverageLabel, kChartLongAverageLabel};
    for (int32_t i = 0; i < 2; ++i) {
        const double w = f.marks.legendTextX + std::ceil(m.width(labels[i])) + px(kLegendTextPad);
        f.legend[i] = place(w, i == 0 ? px(kLegendGap) : px(kLegendGap / 2));
    }
    return std::max(px(kChartHeader), y + rowStep);
}

} // namespace

void buildChartFrame(ChartFrame& f, const PriceSeries* series, const ChartView& view, double width, double height,
                     const ChartMeasure& m) {
    f = ChartFrame{};
    f.width = width;
    f.height = height;
    f.ascent = m.ascent;
    f.descent = m.descent;
    f.unit = m.scale > 0 ? m.scale : 1;
    auto px = [&f](double v) { return chartPx(f, v); };
    f.dateBaseline = height - px(kDateBaseline);
    f.dateGridBottom = height - px(kDateGridBottom);
    ChartLayoutOptions options;
    options.barLimit = INT32_MAX;
    options.scale = f.unit;
    const int32_t total = series ? series->count() : 0;
    f.first = std::clamp(view.first(), 0, std::max(total - 1, 0));
    f.count = std::clamp(view.count(), 0, total - f.first);
    f.volume = series && chartShowsVolume(series->symbol()) && series->highestVolume() > 0;
    options.volume = f.volume;
    options.header = placeHeader(f, m);
    // The heights do not depend on the label column, so the scale and its labels come first.
    f.layout = layOutChart(width, height, f.count, options);
    f.dateGridTop = f.layout.priceArea.y + px(kDateGridTop);
    if (!series || f.count <= 0) return;

    const SeriesBar* bars = series->bars();
    f.low = 1e300;
    f.high = -1e300;
    for (int32_t i = f.first; i < f.first + f.count; ++i) {
        const SeriesBar& b = bars[total - 1 - i];
        f.low = std::min(f.low, b.low);
        f.high = std::max(f.high, b.high);
        f.highestVolume = std::max(f.highestVolume, b.volume);
    }
    const ChartBox& price = f.layout.priceArea;
    f.scale = PriceScale(f.low, f.high, price.height, price.y, px(kChartPriceInset));
    const double line = m.ascent + m.descent;
    double widest = 0;
    // Labels a line and a gap apart; a price area too low for two of them at that distance
    // packs them closer.
    for (const double gap : {px(kChartPriceLabelGap), px(kPackedPriceLabelGap)}) {
        f.step = roundPriceStep(f.scale.pixelsPerUnit, line + gap);
        f.decimals = priceStepDecimals(f.step);
        // Ticks over the whole price area, the inset margins included.
        f.ticks = priceTicks(f.scale.priceAt(price.y + price.height), f.scale.priceAt(price.y), f.step);
        f.priceLabels.clear();
        widest = 0;
        for (const int64_t n : f.ticks) {
            ChartLabel label;
            TextString text;
            appendPriceLabel(text, n, f.step, f.decimals);
            label.text.assign(text.data(), static_cast<size_t>(text.length()));
            label.row = f.scale.rowOf(static_cast<double>(n) * f.step);
            label.baseline = std::trunc(label.row + (m.ascent - m.descent) / 2);
            const double w = m.width(label.text);
            label.box = {0, label.baseline - m.ascent, w, line};
            // A label that would stick out of the price area is left out, its grid line kept.
            if (label.box.y < price.y || label.box.y + label.box.height > price.y + price.height) continue;
            widest = std::max(widest, w);
            f.priceLabels.push_back(std::move(label));
        }
        if (f.priceLabels.size() >= 2) break;
    }
    const double column = std::max(px(kChartLabelColumn), std::ceil(widest) + px(kChartLabelPad));
    if (column != px(kChartLabelColumn)) {
        options.labelColumn = column;
        f.layout = layOutChart(width, height, f.count, options);
    }
    for (ChartLabel& label : f.priceLabels) label.box.x = f.layout.labelColumn.x + px(kPriceLabelX);

    const double x0 = chartSlotX(f, 0);
    f.dates = chooseDateAxis(*series, f.first, f.count, x0, f.layout.spacing, 0, f.layout.labelColumn.x,
                             px(kChartDateLabelGap), m.width);

    if (f.volume) {
        TextString text;
        appendVolumeLabel(text, f.highestVolume);
        ChartLabel& v = f.volumeLabel;
        v.text.assign(text.data(), static_cast<size_t>(text.length()));
        const double w = m.width(v.text);
        v.baseline = f.layout.volumeArea.y + px(kVolumeLabelBaseline);
        v.row = f.layout.volumeArea.y;
        v.box = {width - px(kVolumeLabelRight) - w, v.baseline - m.ascent, w, line};
    }
}

bool chartReadoutFits(const ChartFrame& f, double wick, double widest) {
    const ChartBox& price = f.layout.priceArea;
    const double room = std::max(wick - price.x, price.x + price.width - wick) - chartPx(f, kReadoutSpace);
    return widest + 2 * chartPx(f, kReadoutPad) <= room;
}

ChartBox chartReadoutBox(const ChartFrame& f, double wick, double widest, int32_t lines) {
    const ChartBox& price = f.layout.priceArea;
    const double margin = chartPx(f, kReadoutMargin);
    const double width = std::ceil(widest) + 2 * chartPx(f, kReadoutPad);
    const double height = (f.ascent + f.descent) * static_cast<double>(lines) + 2 * chartPx(f, kReadoutPad / 2);
    const bool right = price.x + price.width - wick >= wick - price.x;
    const double x = right ? price.x + price.width - width - margin : price.x + margin;
    return {std::max(x, 0.0), price.y + margin, width, height};
}

ChartOffset chartReadoutText(const ChartFrame& f) {
    return {chartPx(f, kReadoutPad), chartPx(f, kReadoutPad / 2) + f.ascent};
}

bool chartPriceTagFits(const ChartFrame& f, double textWidth) {
    return textWidth + chartPx(f, kTagPad) <= f.layout.labelColumn.width;
}

double chartPriceTagTextX(const ChartFrame& f) { return f.layout.labelColumn.x + chartPx(f, kPriceLabelX); }

ChartBox chartPriceTag(const ChartFrame& f, double row, double textWidth) {
    const double line = f.ascent + f.descent;
    const double half = chartPx(f, kTagPad / 4);
    const double w = std::min(textWidth + chartPx(f, kTagPad), f.layout.labelColumn.width);
    return {f.layout.labelColumn.x, row - line / 2 - half, w, line + 2 * half};
}

} // namespace vt
