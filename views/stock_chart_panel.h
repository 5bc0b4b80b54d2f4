#pragma once
// The candlestick chart of the Stocks panel's chart area: a run of one series' daily bars
// (the newest 800 at first) with a price scale fitted to them, date labels, for stocks a
// volume histogram, two moving averages, range choices and a crosshair read-out. The wheel
// zooms around the pointer, dragging pans, and with the focus the keys do both.
//
// The chart keeps the picture of its bars between paints, so that moving the crosshair only
// paints the crosshair again; anything that changes the bars in view draws them afresh.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base_object.h"
#include "core/ref_ptr.h"
#include "ui/canvas_window.h"
#include "views/chart_axis.h"
#include "views/chart_frame.h"
#include "views/chart_layout.h"
#include "views/chart_view.h"

namespace vt {

class Canvas;
class Font;
class PriceSeries;
class SettingsStore;

// The read-out of one bar, each field as shown.
struct ChartReadout {
    std::string date;    // "2008-10-14"
    std::string open, high, low, close;
    std::string volume;  // "1,234,567"
    std::string change;  // "+0.81%" from the previous close; "n/a" for the oldest bar
};

enum class ChartAverage : int32_t { Short, Long };

class StockChart : public BaseObject, private CanvasInputHandler {
public:
    // Takes a reference to the series when one is given.
    explicit StockChart(PriceSeries* series = nullptr);
    ~StockChart() override;

    // Takes the new reference first, then releases the old one (the same series may be set
    // again, and keeps its view). A new series keeps a chosen range, or the number of bars
    // in view after a zoom, and otherwise starts at the default view. Null empties the chart.
    void setSeries(PriceSeries* series);
    PriceSeries* series() const { return series_.get(); }
    // Where the averages' switches are read and written; may be null.
    void setSettings(SettingsStore* settings);

    // The control the chart paints into: its mouse, wheel and keys come to the chart from
    // now on (the control is sub-classed; a dead handle detaches).
    void attachWindow(platform::WindowHandle control);
    platform::WindowHandle window() const { return window_.handle(); }
    // The chart area has a new size: the chart lays itself out for it and repaints.
    void layOut(double width, double height);

    // Paints the area (x, y, width, height) of the canvas; without a series only the
    // background.
    void Paint(Canvas& canvas, double x, double y, double width, double height) const;

    // --- what a user does, in chart-area coordinates; each answers whether anything changed ---
    bool wheel(double x, double y, int32_t delta);
    bool pointerDown(double x, double y);
    bool pointerMove(double x, double y, bool leftHeld);
    bool pointerUp(double x, double y);
    bool pointerLeft();
    // Left/Right pan (with shift they move the key cursor), Home/End, Escape hides the cursor.
    bool key(CanvasKey k, bool shift);
    // '+' and '-' (also '=' and '_') zoom around the cursor or the middle of the view.
    bool character(char c);
    bool chooseRange(ChartRange range);
    // Shows count bars from the oldest-first bar first, both clamped to the series.
    bool show(int32_t first, int32_t count);
    bool rangeEnabled(ChartRange range) const;
    // The range last chosen, until a zoom or a pan leaves it; All after the default view.
    bool hasChosenRange() const { return chosenRange_ >= 0; }
    ChartRange chosenRange() const { return static_cast<ChartRange>(chosenRange_ < 0 ? 0 : chosenRange_); }
    void setAverageShown(ChartAverage which, bool shown);
    bool averageShown(ChartAverage which) const { return which == ChartAverage::Short ? showShort_ : showLong_; }

    // --- what it shows ---
    const ChartView& view() const { return view_; }
    // The layout for the current size (after a paint or layOut).
    const ChartLayout& layout() const;
    // The oldest-first bar whose slot holds x, or -1 outside the plot or without bars.
    int32_t barAt(double x) const;
    // The x of a bar's wick.
    double wickOf(int32_t bar) const;
    // The price scale of the bars in view.
    double scaleLow() const;
    double scaleHigh() const;
    const std::vector<int64_t>& priceTickValues() const;
    double priceStep() const;
    const DateAxis& dateAxis() const;
    // The label texts as drawn, with their boxes (x, y, width, height) in chart coordinates.
    const std::vector<ChartLabel>& priceLabels() const;
    std::vector<ChartLabel> dateLabels() const;
    // The highest volume in view, at the top of the volume area (empty text without one).
    const ChartLabel& volumeLabel() const;
    ChartBox rangeButton(ChartRange range) const;
    ChartBox legendEntry(ChartAverage which) const;
    ChartBox titleBox() const;
    // The crosshair: the bar it stands on (-1 hidden) and its row.
    int32_t crosshairBar() const { return crosshairBar_; }
    double crosshairRow() const { return crosshairRow_; }
    ChartBox readoutBox() const;
    ChartReadout readout(int32_t bar) const;
    std::vector<double> shortAverage() const { return shortLine_; }
    std::vector<double> longAverage() const { return longLine_; }

private:
    const ChartFrame& frame() const;
    static double penLead();
    static double penReach();
    static double penShift();
    void paintBars(Canvas& canvas) const;
    void paintHeader(Canvas& canvas) const;
    void paintCandles(Canvas& canvas) const;
    void paintAverage(Canvas& canvas, const std::vector<double>& line, uint32_t colour) const;
    void paintVolume(Canvas& canvas) const;
    void paintOverlay(Canvas& canvas) const;
    std::vector<std::string> readoutLines(int32_t bar) const;
    ChartBox readoutBoxFor(int32_t bar) const;

    void ensureFrame(double width, double height) const;
    void invalidateBars();
    void repaintAll();
    // Repaints what a crosshair change touches: the old and new lines and read-out.
    void repaintCrosshair(int32_t oldBar, double oldRow, const ChartBox& oldReadout);
    bool moveCrosshair(int32_t bar, double row);
    bool zoomAt(double x, int32_t newCount);
    void viewChanged();
    void readSettings();
    void OnPointerDown(int32_t x, int32_t y) override { pointerDown(x, y); }
    void OnPointerMove(int32_t x, int32_t y, bool leftHeld) override { pointerMove(x, y, leftHeld); }
    void OnPointerUp(int32_t x, int32_t y) override { pointerUp(x, y); }
    void OnPointerLeave() override { pointerLeft(); }
    void OnWheel(int32_t x, int32_t y, int32_t delta) override { wheel(x, y, delta); }
    void OnKey(CanvasKey k, bool shift) override { key(k, shift); }
    void OnCharacter(char c) override { character(c); }
    void OnFocusLost() override;

    RefPtr<PriceSeries> series_;
    NonnullRefPtr<Font> font_;
    SettingsStore* settings_ = nullptr;
    CanvasWindow window_;
    ChartView view_;
    int32_t chosenRange_ = -1;
    bool zoomed_ = false;  // the user changed the bar count: a new series keeps it
    bool showShort_ = false;
    bool showLong_ = false;
    std::vector<double> shortLine_;
    std::vector<double> longLine_;
    // Dragging.
    bool dragging_ = false;
    double dragX_ = 0;
    int32_t dragFirst_ = 0;
    int32_t wheelRest_ = 0;  // wheel delta short of a notch
    // The crosshair, by the pointer or by the keys.
    int32_t crosshairBar_ = -1;
    double crosshairRow_ = -1;
    bool keyCursor_ = false;

    mutable std::unique_ptr<ChartFrame> frame_;  // null: to be built for the next size
    mutable CanvasPicture picture_;  // the bars, as last drawn
    mutable bool pictureValid_ = false;
    // The chart area's size at the last paint or layOut; frames are built for it.
    mutable double width_ = 0;
    mutable double height_ = 0;
    mutable bool sized_ = false;
};

} // namespace vt
