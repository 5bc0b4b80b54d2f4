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
    ChartLayoutOptions options;
    options.barLimit = INT32_MAX;
    const int32_t total = series ? series->count() : 0;
    f.first = std::clamp(view.first(), 0, std::max(total - 1, 0));
    f.count = std::clamp(view.count(), 0, total - f.first);
    f.volume = series && chartShowsVolume(series->symbol()) && series->highestVolume() > 0;
    options.volume = f.volume;
    options.header = placeHeader(f, m);
    // The heights do not depend on the label column, so the scale and its labels come first.
    f.layout = layOutChart(width, height, f.count, options);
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
    f.scale = PriceScale(f.low, f.high, price.height, price.y);
    const double line = m.ascent + m.descent;
    double widest = 0;
    // Labels a line and a gap apart; a price area too low for two of them at that distance
    // packs them closer.
    for (const double gap : {kChartPriceLabelGap, 2.0}) {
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
    const double column = std::max(kChartLabelColumn, std::ceil(widest) + kChartLabelPad);
    if (column != kChartLabelColumn) {
        options.labelColumn = column;
        f.layout = layOutChart(width, height, f.count, options);
    }
    for (ChartLabel& label : f.priceLabels) label.box.x = f.layout.labelColumn.x + 2;

    const double x0 = chartSlotX(f, 0);
    f.dates = chooseDateAxis(*series, f.first, f.count, x0, f.layout.spacing, 0, f.layout.labelColumn.x,
                             kChartDateLabelGap, m.width);
}

} // namespace vt
