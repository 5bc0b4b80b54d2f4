/*
 * Paints the day-by-day controls from a finished equity curve and keeps no state between calls.
 * drawDayByDay is the entry: the chart control goes to drawChart, any other becomes one line of
 * text from dayByDayText. Within the chart the order of painting matters, since later strokes
 * cover earlier ones: shading, zero line, market, portfolio, then the texts.
 */
#include "backtest/equity_chart_panel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/text_string.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/panel.h"

namespace vt {

namespace {

const char* labelText(int32_t id) {
    switch (id) {
        case 433: return "Max. drawdown";
        case 434: return "Market change";
        case 435: return "Winners (%)";
        case 436: return "Avg. days held";
        default: return nullptr;
    }
}

constexpr int32_t kChartMargin = 3;

void drawChart(Canvas& canvas, const DrawItemRecord& item, const EquityCurve& curve, Font* font) {
    // Painted in the text colour: a fill would tile the page's background picture.
    canvas.setTextColour(kChartBackground);
    canvas.paintRect(item.x, item.y, item.width + 1, item.height + 1);
    canvas.setTextColour(0x808080);
    canvas.drawOutline(item.x, item.y, item.width, item.height);
    const size_t n = curve.days.size();
    if (n == 0) return;

    // Both lines and 0 share one scale.
    double low = 0.0, high = 0.0;
    // Starting both ends at 0 keeps the zero line on the scale, and with it the drawdown's running
    // maximum, which also starts at 0.
    for (const EquityDay& d : curve.days) {
        low = std::min({low, d.equity, d.market});
        high = std::max({high, d.equity, d.market});
    }
    // A curve that stays at 0 has no height, and yOf would divide by zero; the scale then runs
    // from 0 to 1.
    if (high - low < 1e-9) high = low + 1.0;
    // The bottom line of text (the low end of the scale and the legend) stays clear of the lines.
    canvas.setFont(font);
    // Measured with the font just set, so setFont has to come first.
    const double textLine = std::ceil(canvas.ascent() + canvas.descent());
    const double left = item.x + kChartMargin, top = item.y + kChartMargin;
    const double width = item.width - 2 * kChartMargin - 1;
    // At least 4 pixels, so that a very low control doesn't turn the scale upside down.
    const double height = std::max(4.0, item.height - 2 * kChartMargin - 1 - textLine);
    // A single day sits in the middle, which also avoids dividing by n - 1 = 0. With five days and
    // a width of 100, day 1 lies 25 pixels from the left.
    auto xOf = [&](size_t i) { return n == 1 ? left + width / 2 : left + width * static_cast<double>(i) / (n - 1); };
    // Pixels grow downward, so high maps to the top: on a scale from -5 to 10, 0 lies two thirds
    // of the way down.
    auto yOf = [&](double v) { return top + height * (high - v) / (high - low); };

    canvas.setClip(item.x + 1, item.y + 1, item.width - 2, item.height - 2);
    // The drawdown: from the running maximum (from 0) down to the curve, day by day.
    canvas.setTextColour(kDrawdownColour);
    double peak = 0.0;
    for (size_t i = 0; i < n; ++i) {
        peak = std::max(peak, curve.days[i].equity);
        // No strip on a day that reaches or sets the maximum. For equity 4, 7, 5 only the last day
        // is shaded, from 7 down to 5.
        if (peak <= curve.days[i].equity) continue;
        // A strip reaches halfway to each neighbouring day; the first and last days have a
        // neighbour on one side only and stop at their own point there.
        const double x0 = i == 0 ? xOf(0) : (xOf(i - 1) + xOf(i)) / 2;
        const double x1 = i + 1 == n ? xOf(i) + 1 : (xOf(i) + xOf(i + 1)) / 2;
        const double y0 = yOf(peak), y1 = yOf(curve.days[i].equity);
        // The 2 extra pixels make neighbouring strips overlap, so rounding leaves no gaps between
        // them.
        canvas.paintRect(x0, y0, std::max(2.0, x1 - x0 + 2), std::max(2.0, y1 - y0 + 2));
    }
    canvas.setTextColour(0xC8C8C8);
    canvas.drawLine(left, yOf(0.0), left + width, yOf(0.0));
    canvas.setTextColour(kMarketLineColour);
    // Segments join a day to the one before, so a single day draws no line.
    for (size_t i = 1; i < n; ++i) {
        canvas.drawLine(xOf(i - 1), yOf(curve.days[i - 1].market), xOf(i), yOf(curve.days[i].market));
    }
    canvas.setTextColour(kEquityLineColour);
    canvas.setPenWidth(2);
    for (size_t i = 1; i < n; ++i) {
        canvas.drawLine(xOf(i - 1), yOf(curve.days[i - 1].equity), xOf(i), yOf(curve.days[i].equity));
    }
    canvas.setPenWidth(1);
    // The scale's ends, so the picture reads without the figures.
    canvas.setTextColour(0x606060);
    TextString text;
    text.AppendReal(high, 1);
    text.Append("%");
    canvas.drawText(text.data(), left + 1, top + canvas.ascent());
    text.Clear();
    text.AppendReal(low, 1);
    text.Append("%");
    // The text line lies directly below the plot area; taking off the descent keeps letters such
    // as p inside it.
    const double baseline = top + height + textLine - canvas.descent();
    canvas.drawText(text.data(), left + 1, baseline);
    // Which line is which, in their own colours, at the bottom right.
    double x = left + width - canvas.textWidth("Market");
    canvas.setTextColour(kMarketLineColour);
    canvas.drawText("Market", x, baseline);
    // The trailing space is only measured, not drawn: it is the gap between the two words.
    x -= canvas.textWidth("Portfolio ");
    canvas.setTextColour(kEquityLineColour);
    canvas.drawText("Portfolio", x, baseline);
    canvas.clearClip();
}

} // namespace

bool isDayByDayControl(int32_t id) {
    return id == kEquityChart || (id >= kDayByDayValueFirst && id <= kDayByDayValueLast) ||
           (id >= kDayByDayLabelFirst && id <= kDayByDayLabelLast);
}

std::string dayByDayText(int32_t id, const EquityCurve& curve) {
    // Labels are settled first; an id that is neither a label nor a value falls through to an
    // empty string.
    if (const char* label = labelText(id)) return label;
    TextString text;
    switch (id) {
        case 134: text.AppendReal(curve.maxDrawdown, 2); break;
        case 135: text.AppendReal(curve.marketChange, 2); break;
        case 136: text.AppendReal(curve.winnerShare, 1); break;
        case 137: text.AppendReal(curve.averageHoldingDays, 1); break;
        default: break;
    }
    return text.c_str();
}

void drawDayByDay(Canvas& canvas, const DrawItemRecord& item, const EquityCurve& curve, Font* font) {
    if (item.controlId == kEquityChart) {
        drawChart(canvas, item, curve, font);
        return;
    }
    // Filled rather than painted, unlike the chart, so the page's background picture continues
    // behind the text.
    canvas.fillRect(item.x, item.y, item.width, item.height);
    const std::string text = dayByDayText(item.controlId, curve);
    canvas.setFont(font);
    canvas.setTextColour(0x000000);
    canvas.drawText(text, item.x, item.y + item.height - 3);
}

} // namespace vt
