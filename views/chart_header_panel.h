#pragma once
// The chart's header strip as drawn: the title box, the range buttons and the legend, in the
// boxes and at the marks the chart's frame places them, so that they follow the display's
// scale as the frame does.
#include <cstdint>
#include <string>

#include "views/chart_frame.h"
#include "views/chart_view.h"

namespace vt {

class Canvas;

// What the header shows besides its geometry.
struct ChartHeaderState {
    std::string title;                          // as appendChartTitle gives it
    int32_t chosenRange = -1;                   // the range drawn pressed; -1 none
    bool rangeEnabled[kChartRangeCount] = {};   // false: the series is too short for it
    bool shortShown = false;
    bool longShown = false;
};

// Paints the header of frame f in the chart's coordinates, in the canvas's current font.
void paintChartHeader(Canvas& canvas, const ChartFrame& f, const ChartHeaderState& state);

} // namespace vt
