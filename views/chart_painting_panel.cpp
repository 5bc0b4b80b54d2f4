#include "views/stock_chart_panel.h"

#include <algorithm>
#include <cmath>

#include "core/text_string.h"
#include "database/price_series.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/picture.h"
#include "views/chart_header_panel.h"

// The chart's painting: the picture of the bars, drawn afresh when the frame changes, and the
// crosshair over it, drawn at every paint.
namespace vt {

void StockChart::Paint(Canvas& canvas, double x, double y, double width, double height) const {
    const int32_t originX = canvas.originX(), originY = canvas.originY();
    const RefPtr<Picture> picture = canvas.backgroundPicture();
    const RefPtr<Font> font = canvas.font();
    canvas.setOrigin(originX + static_cast<int32_t>(x), originY + static_cast<int32_t>(y));
    canvas.setBackgroundPicture(nullptr);
    canvas.setFont(font_.get());
    canvas.setPenWidth(1);

    if (!series_) {
        canvas.setBackColour(kChartBackColour);
        canvas.fillRect(0, 0, width, height);
    } else {
        ensureFrame(width, height);
        const int w = std::max(0, static_cast<int>(width)), h = std::max(0, static_cast<int>(height));
        if (picture_.resize(w, h)) pictureValid_ = false;
        if (!pictureValid_) {
            Canvas off;
            picture_.attach(off, font_.get(), kChartBackColour, kChartTextColour);
            paintBars(off);
            off.detach();
            pictureValid_ = true;
        }
        picture_.drawOnto(canvas, 0, 0);
        paintOverlay(canvas);
    }

    canvas.setFont(font.get());
    canvas.setBackgroundPicture(picture.get());
    canvas.setOrigin(originX, originY);
}

void StockChart::paintBars(Canvas& canvas) const {
    const ChartFrame& f = *frame_;
    canvas.setPenWidth(1);
    canvas.setBackColour(kChartBackColour);
    canvas.fillRect(0, 0, f.width, f.height);
    paintHeader(canvas);
    if (f.count > 0) {
        // Date ticks: grid lines over the plot, labels in the strip.
        const double gridTop = f.layout.priceArea.y + 1, gridBottom = f.height - 18;
        for (const DateTick& t : f.dates.ticks) {
            const double column = std::trunc(t.centre);
            canvas.setTextColour(kChartGridColour);
            canvas.drawLine(column, gridTop, column, gridBottom);
            if (!t.labelled) continue;
            canvas.setTextColour(kChartTextColour);
            canvas.drawText(t.label, t.left, f.height - 5);
        }
        // Price grid and labels.
        const ChartBox& price = f.layout.priceArea;
        for (const int64_t n : f.ticks) {
            const double row = f.scale.rowOf(static_cast<double>(n) * f.step);
            if (row < price.y || row >= price.y + price.height) continue;
            canvas.setTextColour(kChartGridColour);
            canvas.drawLine(0, row, f.layout.labelColumn.x - 1, row);
        }
        canvas.setTextColour(kChartTextColour);
        for (const ChartLabel& l : f.priceLabels) canvas.drawText(l.text, l.box.x, l.baseline);
        paintCandles(canvas);
        canvas.setClip(price.x, price.y, price.width, price.height);
        if (showShort_) paintAverage(canvas, shortLine_, kChartShortAverageColour);
        if (showLong_) paintAverage(canvas, longLine_, kChartLongAverageColour);
        canvas.clearClip();
        if (f.volume) paintVolume(canvas);
    }
    canvas.setTextColour(kChartTextColour);
    canvas.drawLine(0, f.layout.volumeArea.y, f.width - 1, f.layout.volumeArea.y);
}

void StockChart::paintHeader(Canvas& canvas) const {
    ChartHeaderState state;
    TextString title;
    appendChartTitle(title, series_->symbol());
    state.title.assign(title.data(), static_cast<size_t>(title.length()));
    state.chosenRange = chosenRange_;
    for (int32_t r = 0; r < kChartRangeCount; ++r) state.rangeEnabled[r] = rangeEnabled(static_cast<ChartRange>(r));
    state.shortShown = showShort_;
    state.longShown = showLong_;
    paintChartHeader(canvas, *frame_, state);
}

void StockChart::paintCandles(Canvas& canvas) const {
    const ChartFrame& f = *frame_;
    const int32_t total = series_->count();
    const SeriesBar* bars = series_->bars();
    const double spacing = f.layout.spacing;
    const double body = std::max(spacing, 5.0) - 2;
    auto candle = [&](double x, double open, double high, double low, double close) {
        const bool up = close >= open;
        const double wick = x + body / 2;
        canvas.setTextColour(up ? kChartUpColour : kChartDownColour);
        canvas.drawLine(wick, f.scale.rowOf(high), wick, f.scale.rowOf(low));
        const int32_t openRow = f.scale.rowOf(open), closeRow = f.scale.rowOf(close);
        if (up) {
            const double h = std::max(2, openRow - closeRow);
            canvas.setBackColour(kChartBackColour);
            canvas.fillRect(x, closeRow, body, h);
            canvas.drawOutline(x, closeRow, body, h);
        } else {
            canvas.setBackColour(kChartDownColour);
            canvas.fillRect(x, openRow, body, std::max(1, closeRow - openRow));
        }
    };
    if (spacing >= 1) {
        for (int32_t j = 0; j < f.count; ++j) {
            const SeriesBar& b = bars[total - 1 - (f.first + j)];
            candle(chartSlotX(f, j) + 1, b.open, b.high, b.low, b.close);
        }
        return;
    }
    // Several bars to a pixel column: one candle per column, as the bars of that column
    // together (the first open, the last close, the extremes between).
    int32_t j = 0;
    while (j < f.count) {
        const double column = std::trunc(chartSlotX(f, j) + 1);
        const SeriesBar& firstBar = bars[total - 1 - (f.first + j)];
        double high = firstBar.high, low = firstBar.low, close = firstBar.close;
        int32_t k = j + 1;
        for (; k < f.count && std::trunc(chartSlotX(f, k) + 1) == column; ++k) {
            const SeriesBar& b = bars[total - 1 - (f.first + k)];
            high = std::max(high, b.high);
            low = std::min(low, b.low);
            close = b.close;
        }
        candle(column, firstBar.open, high, low, close);
        j = k;
    }
}

void StockChart::paintAverage(Canvas& canvas, const std::vector<double>& line, uint32_t colour) const {
    const ChartFrame& f = *frame_;
    canvas.setTextColour(colour);
    bool have = false;
    double lastX = 0, lastY = 0;
    int32_t lastColumn = INT32_MIN;
    for (int32_t j = 0; j < f.count; ++j) {
        const size_t i = static_cast<size_t>(f.first + j);
        if (i >= line.size() || std::isnan(line[i])) {
            have = false;
            continue;
        }
        const double x = wickOf(f.first + j);
        // One point per pixel column is all a line can show.
        const int32_t column = static_cast<int32_t>(x);
        if (column == lastColumn && j + 1 < f.count) continue;
        lastColumn = column;
        const double y = f.scale.rowOf(line[i]);
        if (have) canvas.drawLine(lastX, lastY, x, y);
        have = true;
        lastX = x;
        lastY = y;
    }
}

void StockChart::paintVolume(Canvas& canvas) const {
    const ChartFrame& f = *frame_;
    const ChartBox& v = f.layout.volumeArea;
    const double bottom = v.y + v.height;
    const int32_t total = series_->count();
    const SeriesBar* bars = series_->bars();
    if (f.highestVolume > 0) {
        const double scale = (v.height - 3) / f.highestVolume;
        const double half = std::max(f.layout.spacing, 5.0) / 2;
        int32_t lastColumn = INT32_MIN;
        int32_t columnVolume = -1;
        for (int32_t j = 0; j < f.count; ++j) {
            const SeriesBar& b = bars[total - 1 - (f.first + j)];
            const double x = chartSlotX(f, j) + half;
            const int32_t column = static_cast<int32_t>(x);
            // Bars sharing a column: the tallest is the one that shows.
            if (column == lastColumn && b.volume <= columnVolume) continue;
            if (column != lastColumn) columnVolume = -1;
            lastColumn = column;
            columnVolume = b.volume;
            const double h = std::max(2.0, std::max(b.volume, 0) * scale);
            canvas.setTextColour(b.close >= b.open ? kChartUpColour : kChartDownColour);
            canvas.drawLine(x, bottom - 1, x, bottom - h);
        }
    }
    TextString label;
    appendVolumeLabel(label, f.highestVolume);
    canvas.setTextColour(kChartTextColour);
    canvas.drawText(label.data(), f.width - 6 - canvas.textWidth(label.data()), v.y + 10);
}

void StockChart::paintOverlay(Canvas& canvas) const {
    if (crosshairBar_ < 0 || !frame_) return;
    const ChartFrame& f = *frame_;
    if (crosshairBar_ < f.first || crosshairBar_ >= f.first + f.count) return;
    const ChartBox plot = chartPlot(f);
    const double x = wickOf(crosshairBar_);
    const double row = std::clamp(std::trunc(crosshairRow_), plot.y, plot.y + plot.height - 1);
    canvas.setTextColour(kChartCrosshairColour);
    canvas.drawLine(x, plot.y, x, plot.y + plot.height - 1);
    canvas.drawLine(0, row, f.layout.labelColumn.x - 1, row);
    const ChartBox& price = f.layout.priceArea;
    if (row >= price.y && row < price.y + price.height) {
        // Cents where the column has room for them, fewer decimals where it has not.
        TextString t;
        for (int32_t decimals = 2; decimals >= 0; --decimals) {
            t.Clear();
            const double scale = std::pow(10.0, decimals);
            appendPriceLabel(t, std::llround(f.scale.priceAt(row) * scale), 1 / scale, decimals);
            if (canvas.textWidth(t.data()) + 4 <= f.layout.labelColumn.width) break;
        }
        const double line = f.ascent + f.descent;
        const double tagW = std::min(canvas.textWidth(t.data()) + 4, f.layout.labelColumn.width);
        canvas.setBackColour(kChartReadoutColour);
        canvas.fillRect(f.layout.labelColumn.x, row - line / 2 - 1, tagW, line + 2);
        canvas.setTextColour(kChartTextColour);
        canvas.drawOutline(f.layout.labelColumn.x, row - line / 2 - 1, tagW, line + 2);
        canvas.drawText(t.data(), f.layout.labelColumn.x + 2, std::trunc(row + (f.ascent - f.descent) / 2));
    }
    const ChartBox box = readoutBox();
    canvas.setBackColour(kChartReadoutColour);
    canvas.fillRect(box.x, box.y, box.width, box.height);
    canvas.setTextColour(kChartTextColour);
    canvas.drawOutline(box.x, box.y, box.width, box.height);
    double baseline = box.y + 2 + f.ascent;
    for (const std::string& l : readoutLines(crosshairBar_)) {
        canvas.drawText(l, box.x + 4, baseline);
        baseline += f.ascent + f.descent;
    }
}

} // namespace vt
