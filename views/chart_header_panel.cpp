/*
 * Draws the strip above the plot from two inputs: the frame says where each box and text stands,
 * the state says what it holds and how it looks. Nothing is laid out here except the centring of a
 * button's label, so a hit test against the same boxes matches what is seen. The caller sets
 * origin and font beforehand; the colours are left changed.
 */
#include "views/chart_header_panel.h"

#include <cmath>

#include "ui/canvas.h"

namespace vt {

void paintChartHeader(Canvas& canvas, const ChartFrame& f, const ChartHeaderState& state) {
    const ChartHeaderMarks& m = f.marks;
    const ChartBox& t = f.title;
    canvas.setBackColour(kChartTitleColour);
    canvas.fillRect(t.x, t.y, t.width, t.height);
    canvas.drawFrame(t.x, t.y, t.width, t.height, Canvas::kFrameSunken);
    canvas.setTextColour(kChartTextColour);
    canvas.drawText(state.title, t.x + m.titleTextX, t.y + m.textBaseline);

    for (int32_t r = 0; r < kChartRangeCount; ++r) {
        const ChartBox& b = f.ranges[r];
        const bool chosen = state.chosenRange == r;
        canvas.setBackColour(chosen ? kChartTitleColour : kChartBackColour);
        canvas.fillRect(b.x, b.y, b.width, b.height);
        canvas.drawFrame(b.x, b.y, b.width, b.height, chosen ? Canvas::kFrameSunken : Canvas::kFrameRaised);
        const char* label = chartRangeLabel(static_cast<ChartRange>(r));
        canvas.setTextColour(state.rangeEnabled[r] ? kChartTextColour : kChartDisabledTextColour);
        // Half the spare width, cut to a whole pixel: a label 17 wide in a button 30 wide starts 6
        // in, not 6.5.
        canvas.drawText(label, b.x + std::trunc((b.width - canvas.textWidth(label)) / 2), b.y + m.textBaseline);
    }
    const char* labels[2] = {kChartShortAverageLabel, kChartLongAverageLabel};
    const uint32_t colours[2] = {kChartShortAverageColour, kChartLongAverageColour};
    for (int32_t i = 0; i < 2; ++i) {
        const ChartBox& b = f.legend[i];
        if (b.width <= 0) continue;
        const bool shown = i == 0 ? state.shortShown : state.longShown;
        // The pen is in 96-dpi pixels; the canvas widens it at the display's scale.
        canvas.setTextColour(shown ? colours[i] : kChartDisabledTextColour);
        canvas.setPenWidth(shown ? 2 : 1);
        canvas.drawLine(b.x + m.swatchLeft, b.y + m.swatchRow, b.x + m.swatchRight, b.y + m.swatchRow);
        // Back to one pixel, or later strokes on this canvas would be as thick as a shown
        // average's swatch.
        canvas.setPenWidth(1);
        canvas.setTextColour(shown ? kChartTextColour : kChartDisabledTextColour);
        canvas.drawText(labels[i], b.x + m.legendTextX, b.y + m.textBaseline);
    }
}

} // namespace vt
