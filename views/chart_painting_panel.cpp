/*
 * Paints the chart in two layers. The slow one, with header, grid, candles, averages and volume,
 * goes into a picture that is kept between paints; the quick one, with crosshair, price tag and
 * readout, goes over the copied picture each time. Both take their geometry from the current
 * frame, which has to exist before either is drawn. Bars are stored newest first while view
 * positions count from the oldest, so the bar loops turn the index round.
 */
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

// A pen wider than a pixel stands out of its line, more to the right and down than to the
// left and up; lines that must stay inside an edge start or end as much further in, and a wick
// moves left by half a pixel to stay centred.
double StockChart::penLead() { return static_cast<double>((DevicePenWidth(1) - 1) / 2); }
// Lead, reach and the line's own pixel add up to the pen's width: a 2 pixel pen has lead 0 and
// reach 1, a 3 pixel pen 1 and 1, a 4 pixel pen 1 and 2.
double StockChart::penReach() { return static_cast<double>(DevicePenWidth(1) / 2); }
double StockChart::penShift() { return DevicePenWidth(1) % 2 == 0 ? 1.0 : 0.0; }

// Draws in the chart's own coordinates by moving the canvas's origin. Origin, font and background
// picture are put back at the end, the RefPtrs holding the latter two meanwhile; colours and pen
// width stay as the painting left them.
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
        // Has to come before paintBars, which dereferences frame_ without a check.
        ensureFrame(width, height);
        const int w = std::max(0, static_cast<int>(width)), h = std::max(0, static_cast<int>(height));
        if (picture_.resize(w, h)) pictureValid_ = false;
        // A moving crosshair costs only a copy and the overlay. In return, whatever changes
        // something paintBars reads (series, averages shown, chosen range) must see to it that
        // pictureValid_ is cleared, or the old picture stays on show.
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

// Later steps cover earlier ones, so the order is the stacking: grid under candles, candles under
// averages. An empty view still gets its background, header and dividing line.
void StockChart::paintBars(Canvas& canvas) const {
    const ChartFrame& f = *frame_;
    canvas.setPenWidth(1);
    canvas.setBackColour(kChartBackColour);
    canvas.fillRect(0, 0, f.width, f.height);
    paintHeader(canvas);
    if (f.count > 0) {
        // Date ticks: grid lines over the plot, labels in the strip.
        for (const DateTick& t : f.dates.ticks) {
            const double column = std::trunc(t.centre);
            canvas.setTextColour(kChartGridColour);
            canvas.drawLine(column, f.dateGridTop, column, f.dateGridBottom);
            // A tick without room for its text keeps its grid line.
            if (!t.labelled) continue;
            canvas.setTextColour(kChartTextColour);
            canvas.drawText(t.label, t.left, f.dateBaseline);
        }
        // Price grid and labels.
        const ChartBox& price = f.layout.priceArea;
        for (const int64_t n : f.ticks) {
            // Ticks are whole multiples of the step, so n = 11 at a step of 2.5 is the price 27.5.
            const double row = f.scale.rowOf(static_cast<double>(n) * f.step);
            if (row < price.y || row >= price.y + price.height) continue;
            canvas.setTextColour(kChartGridColour);
            canvas.drawLine(0, row, f.layout.labelColumn.x - 1 - penReach(), row);
        }
        canvas.setTextColour(kChartTextColour);
        for (const ChartLabel& l : f.priceLabels) canvas.drawText(l.text, l.box.x, l.baseline);
        paintCandles(canvas);
        // The clip stops an average that leaves the fitted price range from running into the
        // header or the volume strip. It must be lifted before paintVolume, whose bars lie wholly
        // below it.
        canvas.setClip(price.x, price.y, price.width, price.height);
        if (showShort_) paintAverage(canvas, shortLine_, kChartShortAverageColour);
        if (showLong_) paintAverage(canvas, longLine_, kChartLongAverageColour);
        canvas.clearClip();
        if (f.volume) paintVolume(canvas);
    }
    canvas.setTextColour(kChartTextColour);
    // Without a volume strip the volume area has no height and begins at the plot's bottom, so
    // this line then closes off the plot.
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

// Draws one candle per bar while bars are at least a pixel apart, otherwise one per pixel column.
// Either way the bar at view slot j is bars[total - 1 - (first + j)]: with 250 bars and first =
// 200, slot 0 is bars[49] and slot 49 the newest, bars[0].
void StockChart::paintCandles(Canvas& canvas) const {
    const ChartFrame& f = *frame_;
    const int32_t total = series_->count();
    const SeriesBar* bars = series_->bars();
    const double spacing = f.layout.spacing;
    const double body = chartBodyWidth(f);
    // The shortest bodies, so that a day without a move still shows.
    const double upMinimum = chartPx(f, 2), downMinimum = chartPx(f, 1);
    const double shift = penShift();
    auto candle = [&](double x, double open, double high, double low, double close) {
        // A close equal to the open counts as up.
        const bool up = close >= open;
        const double wick = x + body / 2 - shift;
        canvas.setTextColour(up ? kChartUpColour : kChartDownColour);
        canvas.drawLine(wick, f.scale.rowOf(high), wick, f.scale.rowOf(low));
        const int32_t openRow = f.scale.rowOf(open), closeRow = f.scale.rowOf(close);
        if (up) {
            // Rows grow downwards, so a rising bar's close is its top edge: open at row 120 and
            // close at row 100 give a body from 100, 20 high.
            const double h = std::max<double>(upMinimum, openRow - closeRow);
            canvas.setBackColour(kChartBackColour);
            // The wick was drawn right through; filling with the background hides it inside the
            // hollow body.
            canvas.fillRect(x, closeRow, body, h);
            canvas.drawOutline(x, closeRow, body, h);
        } else {
            canvas.setBackColour(kChartDownColour);
            canvas.fillRect(x, openRow, body, std::max<double>(downMinimum, closeRow - openRow));
        }
    };
    if (spacing >= 1) {
        for (int32_t j = 0; j < f.count; ++j) {
            const SeriesBar& b = bars[total - 1 - (f.first + j)];
            candle(chartBodyX(f, j), b.open, b.high, b.low, b.close);
        }
        return;
    }
    // Several bars to a pixel column: one candle per column, as the bars of that column
    // together (the first open, the last close, the extremes between).
    int32_t j = 0;
    // Each round takes at least the bar at j and resumes at the first bar of the next column, so
    // no bar is left out or counted twice.
    while (j < f.count) {
        const double column = std::trunc(chartBodyX(f, j));
        const SeriesBar& firstBar = bars[total - 1 - (f.first + j)];
        double high = firstBar.high, low = firstBar.low, close = firstBar.close;
        int32_t k = j + 1;
        for (; k < f.count && std::trunc(chartBodyX(f, k)) == column; ++k) {
            const SeriesBar& b = bars[total - 1 - (f.first + k)];
            high = std::max(high, b.high);
            low = std::min(low, b.low);
            // Slots run from old to new, so the last bar to get here leaves the column's close.
            // Bars of 10 to 12 and 12 to 9 merge into a falling candle from 10 to 9.
            close = b.close;
        }
        candle(column, firstBar.open, high, low, close);
        j = k;
    }
}

// The line's values are stored oldest first, unlike the bars, so first + j indexes them directly.
void StockChart::paintAverage(Canvas& canvas, const std::vector<double>& line, uint32_t colour) const {
    const ChartFrame& f = *frame_;
    canvas.setTextColour(colour);
    bool have = false;
    double lastX = 0, lastY = 0;
    int32_t lastColumn = INT32_MIN;
    // wickOf's terms, worked out once rather than at every bar.
    const double halfBody = chartBodyWidth(f) / 2, shift = penShift();
    for (int32_t j = 0; j < f.count; ++j) {
        const size_t i = static_cast<size_t>(f.first + j);
        if (i >= line.size() || std::isnan(line[i])) {
            // Breaks the line: the next value starts a new piece instead of being joined across
            // the gap. A value with gaps on both sides draws nothing.
            have = false;
            continue;
        }
        const double x = std::trunc(chartBodyX(f, j) + halfBody - shift);
        // One point per pixel column is all a line can show.
        const int32_t column = static_cast<int32_t>(x);
        // The view's last bar is exempt, so the line still ends at the newest value in view.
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
    // Guards the division below; with no volume in view only the label is drawn.
    if (f.highestVolume > 0) {
        // The tallest bar stops short of the line above it; the shortest still shows.
        const double scale = (v.height - chartPx(f, 3)) / f.highestVolume;
        const double shortest = chartPx(f, 2);
        const double half = std::max(f.layout.spacing, chartPx(f, kChartCandleSlotMin)) / 2 - penShift();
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
            // Volumes 300, 500 and 400 in one column: 300 is drawn, 500 goes over it in its own
            // colour, 400 is skipped.
            columnVolume = b.volume;
            // A negative volume is taken as zero and so gets the shortest bar.
            const double h = std::max(shortest, std::max(b.volume, 0) * scale);
            canvas.setTextColour(b.close >= b.open ? kChartUpColour : kChartDownColour);
            canvas.drawLine(x, bottom - 1 - penReach(), x, bottom - h);
        }
    }
    canvas.setTextColour(kChartTextColour);
    canvas.drawText(f.volumeLabel.text, f.volumeLabel.box.x, f.volumeLabel.baseline);
}

void StockChart::paintOverlay(Canvas& canvas) const {
    if (crosshairBar_ < 0 || !frame_) return;
    const ChartFrame& f = *frame_;
    // The crosshair's bar counts from the oldest, like first, and may have been panned or zoomed
    // out of view.
    if (crosshairBar_ < f.first || crosshairBar_ >= f.first + f.count) return;
    const ChartBox plot = chartPlot(f);
    const double x = wickOf(crosshairBar_);
    // The overlay is drawn straight onto the window: nothing of it may leave the chart.
    const double row =
        std::clamp(std::trunc(crosshairRow_), plot.y + penLead(), plot.y + plot.height - 1 - penReach());
    canvas.setTextColour(kChartCrosshairColour);
    canvas.drawLine(x, plot.y + penLead(), x, plot.y + plot.height - 1 - penReach());
    canvas.drawLine(penLead(), row, f.layout.labelColumn.x - 1 - penReach(), row);
    const ChartBox& price = f.layout.priceArea;
    // Rows in the volume strip stand for no price, so they get no tag.
    if (row >= price.y && row < price.y + price.height) {
        // Cents where the column has room for them, fewer decimals where it has not.
        TextString t;
        for (int32_t decimals = 2; decimals >= 0; --decimals) {
            t.Clear();
            const double scale = std::pow(10.0, decimals);
            // The label is passed as a whole number of units and the unit's size: 27.456 becomes
            // 2746 times 0.01, then 275 times 0.1, then 27 times 1. If none fits, the text without
            // decimals is what remains in t.
            appendPriceLabel(t, std::llround(f.scale.priceAt(row) * scale), 1 / scale, decimals);
            if (chartPriceTagFits(f, canvas.textWidth(t.data()))) break;
        }
        const ChartBox tag = chartPriceTag(f, row, canvas.textWidth(t.data()));
        canvas.setBackColour(kChartReadoutColour);
        canvas.fillRect(tag.x, tag.y, tag.width, tag.height);
        canvas.setTextColour(kChartTextColour);
        canvas.drawOutline(tag.x, tag.y, tag.width, tag.height);
        // Centres the text on the row: with ascent 11 and descent 3 the baseline is 4 below it,
        // and the text reaches 7 pixels either way.
        canvas.drawText(t.data(), chartPriceTagTextX(f), std::trunc(row + (f.ascent - f.descent) / 2));
    }
    // Drawn last, so the readout covers the crosshair where they meet.
    const ChartBox box = readoutBox();
    canvas.setBackColour(kChartReadoutColour);
    canvas.fillRect(box.x, box.y, box.width, box.height);
    canvas.setTextColour(kChartTextColour);
    canvas.drawOutline(box.x, box.y, box.width, box.height);
    const ChartOffset text = chartReadoutText(f);
    double baseline = box.y + text.y;
    // The loop does not check the box's height, so readoutBox must allow for as many lines as
    // readoutLines returns.
    for (const std::string& l : readoutLines(crosshairBar_)) {
        canvas.drawText(l, box.x + text.x, baseline);
        baseline += f.ascent + f.descent;
    }
}

} // namespace vt
