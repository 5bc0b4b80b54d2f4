/*
 * Draws one price series as a candlestick chart into a rectangle of a canvas. Paint moves the
 * canvas origin to the rectangle's corner, lays the area out once, and passes the same bar count
 * and spacing to the painters of months, candles and volume, so a bar stands in the same column in
 * all of them. Position 0 of the series is the newest bar, so the painters count backwards to put
 * the oldest shown bar at the left. Candles and price labels build equal price scales from the
 * series' extremes. The painters rely on Paint for origin and font, and set their own colours.
 */
#include "views/stock_chart_panel.h"

#include <algorithm>
#include <cmath>

#include "core/text_string.h"
#include "database/price_series.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/picture.h"
#include "views/chart_layout.h"

namespace vt {

namespace {

// Label values are multiples of the step; formatted from the nearest hundredth so that the
// cut to two decimals never shows 10.29 for a sum that came out at 10.2999999.
double labelValue(double base, int32_t n, double step) { return std::round((base + n * step) * 100.0) / 100.0; }

// Bars oldest first: index i of the shown bars is position shown - 1 - i.
const SeriesBar& shownBar(const PriceSeries& s, int32_t shown, int32_t i) { return s.bar(shown - 1 - i); }

} // namespace

// The chart keeps one counted reference to the series and one to its font; the destructor gives
// both back.
StockChart::StockChart(PriceSeries* series) : series_(AddRef(series)), font_(new Font("Arial", 0, 8)) {}

StockChart::~StockChart() {
    Release(series_);
    Release(font_);
}

// Nothing is repainted here: the caller has to invalidate the chart's area afterwards. The chart
// holds its own reference, so the caller may release the one it came with.
void StockChart::setSeries(PriceSeries* series) {
    AddRef(series);
    Release(series_);
    series_ = series;
}

void StockChart::Paint(Canvas& canvas, double x, double y, double width, double height) const {
    // Origin, picture and font belong to whoever paints next, so they are put back at the end. The
    // two objects are held by reference meanwhile, because the canvas is given others in their
    // place.
    const int32_t originX = canvas.originX(), originY = canvas.originY();
    Picture* picture = AddRef(canvas.backgroundPicture());
    Font* font = AddRef(canvas.font());
    // The offset loses its fraction: an area at x 10.7 starts 10 pixels from the old origin. From
    // here on the painters count from 0, 0.
    canvas.setOrigin(originX + static_cast<int32_t>(x), originY + static_cast<int32_t>(y));
    canvas.setBackgroundPicture(nullptr);
    canvas.setFont(font_);
    canvas.setPenWidth(1);

    canvas.setBackColour(kChartBackColour);
    canvas.fillRect(0, 0, width, height);
    if (series_) {
        const ChartLayout layout = layOutChart(width, height, series_->count());
        // Without bars there are no months, candles or prices to draw, but the title and the
        // dividing line still appear.
        if (layout.shownBars > 0) {
            // The order decides what covers what: candles go over the month lines, the price lines
            // cross the candles, and the title box covers whatever reached its corner.
            paintMonths(canvas, height, layout.spacing, layout.shownBars);
            paintCandles(canvas, layout.spacing, layout.shownBars, layout.priceArea.height);
            paintPriceLabels(canvas, width, layout.priceArea.height);
        }
        paintTitle(canvas);
        if (layout.shownBars > 0 && chartShowsVolume(series_->symbol()))
            paintVolume(canvas, width, layout.spacing, layout.shownBars, layout.volumeArea.y,
                        layout.volumeArea.height);
        canvas.setTextColour(kChartTextColour);
        canvas.drawLine(0, layout.volumeArea.y, width - 1, layout.volumeArea.y);
    }

    canvas.setFont(font);
    canvas.setBackgroundPicture(picture);
    canvas.setOrigin(originX, originY);
    Release(font);
    Release(picture);
}

void StockChart::paintMonths(Canvas& canvas, double height, double spacing, int32_t shown) const {
    double x = kChartLeft;
    // x advances in the loop header, so it also moves on when a bar is skipped by continue and
    // stays in step with i.
    for (int32_t i = 0; i < shown; ++i, x += spacing) {
        // The first bar has no older neighbour among the shown bars to compare with, so it never
        // gets a label.
        if (i == 0 || !monthChanges(shownBar(*series_, shown, i - 1).date, shownBar(*series_, shown, i).date))
            continue;
        TextString label;
        appendMonthLabel(label, shownBar(*series_, shown, i).date);
        const double column = std::trunc(x);
        canvas.setTextColour(kChartTextColour);
        canvas.drawText(label.data(), column - std::trunc(canvas.textWidth(label.data()) / 2), height - 5);
        canvas.setTextColour(kChartGridColour);
        canvas.drawLine(column, 1, column, height - 18);
    }
}

void StockChart::paintCandles(Canvas& canvas, double spacing, int32_t shown, double priceHeight) const {
    const PriceScale scale(series_->lowestPrice(), series_->highestPrice(), priceHeight);
    // Narrow spacing still gives a visible body: spacing 8 makes it 6 wide, spacing 3 counts as 5
    // and makes it 3 wide.
    const double body = std::max(spacing, 5.0) - 2;
    double x = kChartLeft + 1;
    for (int32_t i = 0; i < shown; ++i, x += spacing) {
        const SeriesBar& bar = shownBar(*series_, shown, i);
        const bool up = bar.close >= bar.open;
        const Colour colour = up ? kChartUpColour : kChartDownColour;
        const double wick = x + body / 2;
        canvas.setTextColour(colour);
        // The wick is drawn first, so the body painted next hides the part of it between open and
        // close.
        canvas.drawLine(wick, scale.rowOf(bar.high), wick, scale.rowOf(bar.low));
        const int32_t openRow = scale.rowOf(bar.open), closeRow = scale.rowOf(bar.close);
        if (up) {
            // Rows count downwards, so a rising bar's close lies above its open: open at row 50
            // and close at row 40 give a box of 10 from row 40. Equal prices count as rising and
            // still get 2 pixels.
            const double h = std::max(2, openRow - closeRow);
            canvas.setBackColour(kChartBackColour);
            canvas.fillRect(x, closeRow, body, h);
            canvas.drawOutline(x, closeRow, body, h);
        } else {
            canvas.setBackColour(kChartDownColour);
            canvas.fillRect(x, openRow, body, std::max(1, closeRow - openRow));
        }
    }
}

void StockChart::paintPriceLabels(Canvas& canvas, double width, double priceHeight) const {
    const PriceScale scale(series_->lowestPrice(), series_->highestPrice(), priceHeight);
    const double step = chartPriceStep(scale.range);
    const double base = std::trunc(scale.lowest);
    // The scale is finite, so the loop ends after about range / step labels. Values below the
    // lowest price (the first ones, when the lowest price lies more than a step above its
    // whole number) would stand over the volume histogram: they are skipped. The largest step
    // is 100, so a wide range (an index over a year) would pile its labels on each other: then
    // only every few-th label is drawn, enough to keep a line of text between them.
    const double lineHeight = canvas.ascent() + canvas.descent();
    const double apart = scale.pixelsPerUnit * step;
    // With lines of text 14 high and labels 4 pixels apart, ceil(3.5) makes it every 4th label, 16
    // pixels apart.
    const int32_t every = apart > 0 && apart < lineHeight ? static_cast<int32_t>(std::ceil(lineHeight / apart)) : 1;
    int32_t drawn = 0, shown = 0;
    for (int32_t n = 1; n < 100000; ++n) {
        const double value = labelValue(base, n, step);
        const double baseline = scale.labelBaseline(value);
        // Written as a negation so that a baseline that is not a number ends the loop too.
        if (!(baseline >= kChartPriceInset)) break;
        if (baseline > priceHeight) continue;
        if (shown++ % every != 0) continue;
        const double row = std::trunc(baseline);
        TextString text;
        text.AppendReal(value, 2);
        canvas.setTextColour(kChartTextColour);
        canvas.drawText(text.data(), width - 40, row);
        // The 1st, 3rd, 5th and so on of the labels drawn get a grid line, which stops short of
        // the label column.
        if (++drawn % 2 == 1) {
            canvas.setTextColour(kChartGridColour);
            canvas.drawLine(0, row - 1, width - kChartLabelColumn, row - 1);
        }
    }
}

void StockChart::paintTitle(Canvas& canvas) const {
    canvas.setBackColour(kChartTitleColour);
    canvas.fillRect(3, 3, 60, 14);
    canvas.drawFrame(3, 3, 60, 14, Canvas::kFrameSunken);
    TextString title;
    appendChartTitle(title, series_->symbol());
    canvas.setTextColour(kChartTextColour);
    canvas.drawText(title.data(), 9, 14);
}

void StockChart::paintVolume(Canvas& canvas, double width, double spacing, int32_t shown, double volumeTop,
                             double volumeHeight) const {
    const int32_t highest = series_->highestVolume();
    const double bottom = volumeTop + volumeHeight;
    if (highest > 0) {
        // The tallest bar stays 3 pixels below the top of the area: a height of 63 and a highest
        // volume of 1000 give 0.06 pixels per unit, so 60 pixels.
        const double scale = (volumeHeight - 3) / highest;
        const double half = std::max(spacing, 5.0) / 2;
        for (int32_t i = 0; i < shown; ++i) {
            const SeriesBar& bar = shownBar(*series_, shown, i);
            // This is the column of the candle's wick: at spacing 8 both stand 4 pixels into the
            // bar's slot, here as 8 / 2, there as 1 + 6 / 2.
            const double x = kChartLeft + spacing * i + half;
            // A zero or negative volume still leaves a mark of 2 pixels.
            const double h = std::max(2.0, std::max(bar.volume, 0) * scale);
            canvas.setTextColour(bar.close >= bar.open ? kChartUpColour : kChartDownColour);
            // h pixels standing on the area's last row.
            canvas.drawLine(x, bottom - 1, x, bottom - h);
        }
    }
    TextString label;
    appendVolumeLabel(label, highest);
    canvas.setTextColour(kChartTextColour);
    canvas.drawText(label.data(), width - 6 - canvas.textWidth(label.data()), volumeTop + 10);
}

} // namespace vt
