/*
 * Turns pointer, wheel and key input into changes of the bars in view, and answers where things
 * stand on the chart. The view counts bars from the oldest and the series from the newest, so
 * reads of the series convert with count - 1 - bar. A change of view ends in viewChanged, which
 * drops the cached frame and picture; the next call to frame() lays the chart out again. Crosshair
 * moves keep the frame and repaint a few strips. A chosen range and a zoom exclude each other, and
 * that mode decides what a newly set series shows first.
 */
#include "views/stock_chart_panel.h"

#include <algorithm>
#include <cmath>

#include "core/text_string.h"
#include "database/price_series.h"
#include "io/app_settings.h"
#include "io/settings_store.h"
#include "ui/font.h"
#include "ui/layout.h"
#include "views/chart_average.h"

namespace vt {

namespace {

constexpr int32_t kWheelNotch = 120;

std::string text(const TextString& t) { return std::string(t.data(), static_cast<size_t>(t.length())); }

std::string priceText(double value) {
    TextString t;
    appendPriceLabel(t, std::llround(value * 100), 0.01, 2);
    return text(t);
}

// Counts the digits still to come: in 1234567 a comma goes in before the 2 (six left) and before
// the 5 (three left). The i > 0 test keeps 123456 from starting with a comma.
std::string groupedNumber(int64_t v) {
    std::string digits = std::to_string(v < 0 ? -v : v), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return v < 0 ? "-" + out : out;
}

std::string twoDigits(int32_t v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

bool inside(const ChartBox& b, double x, double y) {
    return b.width > 0 && x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
}


} // namespace

StockChart::StockChart(PriceSeries* series) : font_(MakeRef<Font>("Arial", 0, 8)) { setSeries(series); }

StockChart::~StockChart() { window_.detach(); }

// The old bar count is read before the view is reset, and the view is settled before viewChanged
// asks for a repaint. Setting the series already shown returns at once, so zoom, position and
// crosshair stay.
void StockChart::setSeries(PriceSeries* series) {
    if (series == series_.get()) return;
    series_ = series;
    const int32_t before = view_.count();
    const int32_t total = series_ ? series_->count() : 0;
    view_.reset(total);
    // A chosen range outranks a kept zoom. When the new series cannot show that range the whole
    // series is shown, but chosenRange_ stays, so a later series that has the range gets it again.
    if (series_ && chosenRange_ >= 0) {
        if (!view_.showRange(*series_, static_cast<ChartRange>(chosenRange_))) view_.show(0, total);
    } else if (zoomed_) {
        view_.showNewest(before);
    }
    shortLine_ = series_ ? screenAverageLine(*series_) : std::vector<double>{};
    longLine_ = series_ ? simpleAverageLine(*series_, kChartLongAverage) : std::vector<double>{};
    crosshairBar_ = -1;
    keyCursor_ = false;
    dragging_ = false;
    viewChanged();
}

void StockChart::setSettings(SettingsStore* settings) {
    settings_ = settings;
    readSettings();
}

void StockChart::readSettings() {
    if (!settings_) return;
    showShort_ = settings_->getNumber(kChartShortAverageSetting, 0) != 0;
    showLong_ = settings_->getNumber(kChartLongAverageSetting, 0) != 0;
    viewChanged();
}

void StockChart::setAverageShown(ChartAverage which, bool shown) {
    bool& flag = which == ChartAverage::Short ? showShort_ : showLong_;
    if (flag == shown) return;
    flag = shown;
    if (settings_) {
        settings_->setInteger(which == ChartAverage::Short ? kChartShortAverageSetting : kChartLongAverageSetting,
                              shown ? 1 : 0);
        settings_->flush();
    }
    viewChanged();
}

// --- the window ---

void StockChart::attachWindow(platform::WindowHandle control) {
    // A drag begun in the previous control would not get its button-up from the new one.
    dragging_ = false;
    window_.attach(control, this);
}

void StockChart::OnFocusLost() {
    if (keyCursor_) pointerLeft();
}

void StockChart::layOut(double width, double height) {
    ensureFrame(width, height);
    repaintAll();
}

// --- state changes ---

void StockChart::viewChanged() {
    // ensureFrame matches a cached frame by size alone, so a changed view must drop it or the old
    // scale and labels would be used on.
    frame_.reset();
    pictureValid_ = false;
    repaintAll();
}

void StockChart::repaintAll() {
    window_.invalidate();
}

// Invalidates the strip around the wick, a band across the full width at the row, and the read-out
// box, for the old and the new crosshair. Without a frame there is nothing to measure by, and
// viewChanged, which drops it, has already asked for a full repaint.
void StockChart::repaintCrosshair(int32_t oldBar, double oldRow, const ChartBox& oldReadout) {
    if (!window_.attached() || !frame_) return;
    const ChartFrame& f = *frame_;
    auto invalidate = [&](double x, double y, double w, double h) { window_.invalidate(x, y, w + 1, h + 1); };
    const ChartBox plot = chartPlot(f);
    const double tag = f.ascent + f.descent + 4;
    for (const auto& [bar, row] : {std::pair{oldBar, oldRow}, std::pair{crosshairBar_, crosshairRow_}}) {
        if (bar < 0) continue;
        invalidate(wickOf(bar) - 1, plot.y, 3, plot.height);
        invalidate(0, row - tag / 2 - 1, f.width, tag + 2);
    }
    invalidate(oldReadout.x, oldReadout.y, oldReadout.width, oldReadout.height);
    const ChartBox now = readoutBox();
    invalidate(now.x, now.y, now.width, now.height);
}

bool StockChart::moveCrosshair(int32_t bar, double row) {
    if (bar == crosshairBar_ && row == crosshairRow_) return false;
    const int32_t oldBar = crosshairBar_;
    const double oldRow = crosshairRow_;
    // The old read-out box depends on crosshairBar_, so it has to be taken before the members
    // change.
    const ChartBox oldReadout = readoutBox();
    crosshairBar_ = bar;
    crosshairRow_ = bar >= 0 ? row : -1;
    repaintCrosshair(oldBar, oldRow, oldReadout);
    return true;
}

// Keeps the bar under x in place while the bar count changes: the anchor is found in the present
// frame, the slot x will fall in is worked out for the new count, and zoomTo brings the two
// together.
bool StockChart::zoomAt(double x, int32_t newCount) {
    if (!series_ || view_.total() <= 0) return false;
    const ChartFrame& f = frame();
    const ChartBox plot = chartPlot(f);
    x = std::clamp(x, plot.x, plot.x + plot.width - 1);
    // In the blank part of a plot that its bars do not fill, barAt answers -1 and the newest bar
    // in view serves as the anchor.
    int32_t anchor = barAt(x);
    if (anchor < 0) anchor = view_.last();
    // For 100 bars in a plot 600 wide the spacing is 6, unless kChartSpacingLimit is less, and an
    // x 150 right of kChartLeft falls in slot 25.
    auto slotFor = [&](const ChartFrame& g) {
        const double spacing = std::min(g.layout.priceArea.width / std::max(newCount, 1), kChartSpacingLimit);
        return static_cast<int32_t>(std::floor((x - kChartLeft) / spacing));
    };
    const int32_t beforeFirst = view_.first(), beforeCount = view_.count();
    view_.zoomTo(newCount, anchor, std::clamp(slotFor(f), 0, std::max(newCount - 1, 0)));
    // The label column may widen or narrow with the new scale, and the spacing with it: the
    // anchor is put back under the pointer for the plot the new view really gets.
    for (int pass = 0; pass < 2; ++pass) {
        frame_.reset();
        // If bar 52 is now under the pointer and the anchor is 50, the view starts two bars
        // earlier, which puts 50 in that slot.
        const int32_t under = barAt(x);
        if (under < 0 || under == anchor) break;
        view_.show(view_.first() + anchor - under, view_.count());
    }
    if (view_.first() == beforeFirst && view_.count() == beforeCount) return false;
    zoomed_ = true;
    chosenRange_ = -1;
    viewChanged();
    return true;
}

// Deltas smaller than a notch are carried over: three of 50 make one notch and leave 30. Division
// truncates towards zero and the remainder keeps its sign, so turning the other way adds up alike.
bool StockChart::wheel(double x, double y, int32_t delta) {
    (void)y;
    if (!series_) return false;
    wheelRest_ += delta;
    const int32_t notches = wheelRest_ / kWheelNotch;
    wheelRest_ %= kWheelNotch;
    if (notches == 0) return false;
    return zoomAt(x, view_.zoomedCount(notches));
}

bool StockChart::pointerDown(double x, double y) {
    if (!series_) return false;
    const ChartFrame& f = frame();
    // Range buttons are tried first, then the legend, then the plot. A press on a range the series
    // cannot show ends here with false and starts no drag.
    for (int32_t r = 0; r < kChartRangeCount; ++r)
        if (inside(f.ranges[r], x, y)) return chooseRange(static_cast<ChartRange>(r));
    for (int32_t i = 0; i < 2; ++i) {
        if (inside(f.legend[i], x, y)) {
            const ChartAverage which = static_cast<ChartAverage>(i);
            setAverageShown(which, !averageShown(which));
            return true;
        }
    }
    if (inside(chartPlot(f), x, y)) {
        dragging_ = true;
        dragX_ = x;
        dragFirst_ = view_.first();
        return true;
    }
    return false;
}

bool StockChart::pointerMove(double x, double y, bool leftHeld) {
    if (!series_) return false;
    bool changed = false;
    // The button state is looked at on each move, so a drag whose button-up was lost ends with the
    // next move.
    if (dragging_ && leftHeld) {
        const double spacing = frame().layout.spacing;
        if (spacing > 0) {
            // Measured from where the drag began, not from the last move, so rounding does not add
            // up. With a spacing of 6, pulling 20 pixels to the right gives -3 bars, and the view
            // goes back to older days.
            const int32_t bars = static_cast<int32_t>(std::lround((dragX_ - x) / spacing));
            const int32_t before = view_.first();
            view_.show(dragFirst_ + bars, view_.count());
            if (view_.first() != before) {
                viewChanged();
                changed = true;
            }
        }
    } else {
        dragging_ = false;
    }
    keyCursor_ = false;
    const ChartFrame& f = frame();
    const int32_t bar = inside(chartPlot(f), x, y) ? barAt(x) : -1;
    return moveCrosshair(bar, y) || changed;
}

bool StockChart::pointerUp(double x, double y) {
    (void)x;
    (void)y;
    const bool was = dragging_;
    dragging_ = false;
    return was;
}

bool StockChart::pointerLeft() {
    keyCursor_ = false;
    return moveCrosshair(-1, -1);
}

bool StockChart::key(CanvasKey k, bool shift) {
    if (!series_ || view_.total() <= 0) return false;
    const int32_t before = view_.first();
    switch (k) {
        case CanvasKey::Left:
        case CanvasKey::Right: {
            const int32_t direction = k == CanvasKey::Left ? -1 : 1;
            // With shift the cursor steps one bar from the present crosshair, whoever placed it,
            // or starts at the newest bar in view. The view scrolls just far enough: with 100 bars
            // in view, a step to bar 250 past the right edge makes 151 the first.
            if (shift) {
                int32_t bar = crosshairBar_ >= 0 ? crosshairBar_ + direction : view_.last();
                bar = std::clamp(bar, 0, view_.total() - 1);
                if (bar < view_.first()) view_.show(bar, view_.count());
                if (bar > view_.last()) view_.show(bar - view_.count() + 1, view_.count());
                if (view_.first() != before) viewChanged();
                keyCursor_ = true;
                const SeriesBar& b = series_->bar(view_.total() - 1 - bar);
                // moveCrosshair stands first so that the || cannot skip it. The row is the bar's
                // close on the scale of the view after any scroll.
                return moveCrosshair(bar, frame().scale.rowOf(b.close)) || view_.first() != before;
            }
            view_.pan(direction * std::max(1, view_.count() / 10));
            break;
        }
        case CanvasKey::Home: view_.toOldest(); break;
        case CanvasKey::End: view_.toNewest(); break;
        case CanvasKey::Escape: return pointerLeft();
        default: return false;
    }
    if (view_.first() == before) return false;
    if (keyCursor_ || crosshairBar_ >= 0) {
        keyCursor_ = false;
        crosshairBar_ = -1;
    }
    viewChanged();
    return true;
}

bool StockChart::character(char c) {
    if (!series_) return false;
    int32_t notches = 0;
    if (c == '+' || c == '=') notches = 1;
    else if (c == '-' || c == '_') notches = -1;
    else return false;
    const ChartFrame& f = frame();
    // Zooms around the crosshair if there is one, else the middle of the plot. The x is taken
    // before zoomAt, which replaces the frame that f refers to.
    const double x = crosshairBar_ >= 0 ? wickOf(crosshairBar_)
                                        : f.layout.priceArea.x + f.layout.priceArea.width / 2;
    const bool keep = keyCursor_;
    const int32_t cursor = crosshairBar_;
    const bool changed = zoomAt(x, view_.zoomedCount(notches));
    // A key cursor survives if its bar is still in view, with its row worked out anew because the
    // zoom may have changed the scale. The members are set directly, as zoomAt has already asked
    // for a full repaint.
    if (changed && keep && cursor >= view_.first() && cursor <= view_.last()) {
        crosshairBar_ = cursor;
        keyCursor_ = true;
        const SeriesBar& b = series_->bar(view_.total() - 1 - cursor);
        crosshairRow_ = frame().scale.rowOf(b.close);
    } else if (changed) {
        crosshairBar_ = -1;
    }
    return changed;
}

bool StockChart::show(int32_t first, int32_t count) {
    if (!series_) return false;
    view_.show(first, count);
    chosenRange_ = -1;
    zoomed_ = true;
    crosshairBar_ = -1;
    viewChanged();
    return true;
}

bool StockChart::rangeEnabled(ChartRange range) const {
    return series_ && ChartView::rangeStart(*series_, range) >= 0;
}

bool StockChart::chooseRange(ChartRange range) {
    if (!series_ || !view_.showRange(*series_, range)) return false;
    chosenRange_ = static_cast<int32_t>(range);
    zoomed_ = false;
    crosshairBar_ = -1;
    viewChanged();
    return true;
}

// --- geometry ---

void StockChart::ensureFrame(double width, double height) const {
    width_ = width;
    height_ = height;
    sized_ = true;
    if (frame_ && frame_->width == width && frame_->height == height) return;
    if (!frame_) frame_ = std::make_unique<ChartFrame>();
    ChartMeasure m;
    Font* font = font_.get();
    m.width = [font](std::string_view t) { return static_cast<double>(font->textWidth(t)); };
    m.ascent = font_->ascent();
    m.descent = font_->descent();
    m.scale = DisplayScale();
    buildChartFrame(*frame_, series_.get(), view_, width, height, m);
    pictureValid_ = false;
}

// Builds the frame on demand. Before the first paint or layOut the size comes from the window's
// client area, if there is one. The reference dies when the view next changes, so callers must
// fetch it again after viewChanged.
const ChartFrame& StockChart::frame() const {
    if (!frame_) {
        int32_t w = 0, h = 0;
        if (!sized_ && window_.clientSize(w, h)) {
            width_ = w;
            height_ = h;
        }
        ensureFrame(width_, height_);
    }
    return *frame_;
}

const ChartLayout& StockChart::layout() const { return frame().layout; }
double StockChart::scaleLow() const { return frame().low; }
double StockChart::scaleHigh() const { return frame().high; }
const std::vector<int64_t>& StockChart::priceTickValues() const { return frame().ticks; }
double StockChart::priceStep() const { return frame().step; }
const DateAxis& StockChart::dateAxis() const { return frame().dates; }
const std::vector<ChartLabel>& StockChart::priceLabels() const { return frame().priceLabels; }
ChartBox StockChart::titleBox() const { return frame().title; }

std::vector<ChartLabel> StockChart::dateLabels() const {
    const ChartFrame& f = frame();
    std::vector<ChartLabel> labels;
    const double baseline = f.height - 5;
    for (const DateTick& t : f.dates.ticks) {
        if (!t.labelled) continue;
        ChartLabel l;
        l.text = t.label;
        l.baseline = baseline;
        l.box = {t.left, baseline - f.ascent, t.right - t.left, f.ascent + f.descent};
        labels.push_back(std::move(l));
    }
    return labels;
}

ChartBox StockChart::rangeButton(ChartRange range) const {
    const int32_t i = static_cast<int32_t>(range);
    return i >= 0 && i < kChartRangeCount ? frame().ranges[i] : ChartBox{};
}

ChartBox StockChart::legendEntry(ChartAverage which) const { return frame().legend[static_cast<int32_t>(which)]; }

int32_t StockChart::barAt(double x) const {
    const ChartFrame& f = frame();
    if (f.count <= 0 || !(f.layout.spacing > 0)) return -1;
    if (x < f.layout.priceArea.x || x >= f.layout.priceArea.x + f.layout.priceArea.width) return -1;
    const int32_t slot = static_cast<int32_t>(std::floor((x - kChartLeft) / f.layout.spacing));
    if (slot < 0 || slot >= f.count) return -1;
    return f.first + slot;
}

// The middle of the candle body, cut to a whole pixel. At a spacing of 8 the body is 6 wide and
// the wick stands 4 right of the slot's start; below a spacing of 5 the body stays 3 wide.
double StockChart::wickOf(int32_t bar) const {
    const ChartFrame& f = frame();
    const double body = std::max(f.layout.spacing, 5.0) - 2;
    return std::trunc(chartSlotX(f, bar - f.first) + 1 + body / 2);
}

ChartReadout StockChart::readout(int32_t bar) const {
    ChartReadout r;
    if (!series_ || bar < 0 || bar >= series_->count()) return r;
    // In a series of 100, bar 99 is the newest and has position 0. The trading day before a bar is
    // therefore at p + 1.
    const int32_t p = series_->count() - 1 - bar;
    const SeriesBar& b = series_->bar(p);
    r.date = std::to_string(b.date >> 16) + "-" + twoDigits((b.date >> 8) & 0xFF) + "-" + twoDigits(b.date & 0xFF);
    r.open = priceText(b.open);
    r.high = priceText(b.high);
    r.low = priceText(b.low);
    r.close = priceText(b.close);
    r.volume = groupedNumber(b.volume);
    const double previous = p + 1 < series_->count() ? series_->bar(p + 1).close : 0;
    if (previous > 0) {
        const double change = (b.close / previous - 1) * 100;
        TextString t;
        const int64_t hundredths = std::llround(change * 100);
        // The sign is chosen after rounding, so a tiny loss reads +0.00% and not -0.00%. Closes of
        // 50.00 and then 50.40 give 80 hundredths, shown as +0.80%.
        t.AppendChar(hundredths < 0 ? '-' : '+');
        appendPriceLabel(t, hundredths < 0 ? -hundredths : hundredths, 0.01, 2);
        r.change = text(t) + "%";
    } else {
        r.change = "n/a";
    }
    return r;
}

std::vector<std::string> StockChart::readoutLines(int32_t bar) const {
    const ChartReadout r = readout(bar);
    const std::string prices = "O " + r.open + "  H " + r.high + "  L " + r.low + "  C " + r.close;
    const std::string head = r.date + "  " + r.change;
    const std::string tail = "V " + r.volume;
    // One line when it fits beside the crosshair, else two or four narrower ones.
    const ChartBox& price = frame().layout.priceArea;
    const double wick = wickOf(bar);
    // The wider side of the crosshair counts, since the box goes there: a wick at 450 in a plot
    // from 0 to 600 leaves 444. The first layout whose widest line plus 8 pixels of margin fits is
    // taken, or the narrowest when none does.
    const double room = std::max(wick - price.x, price.x + price.width - wick) - 6;
    const std::vector<std::vector<std::string>> layouts = {
        {head + "  " + prices + "  " + tail},
        {head + "  " + tail, prices},
        {head, "O " + r.open + "  H " + r.high, "L " + r.low + "  C " + r.close, tail},
    };
    for (const std::vector<std::string>& lines : layouts) {
        double widest = 0;
        for (const std::string& l : lines) widest = std::max(widest, static_cast<double>(font_->textWidth(l)));
        if (widest + 8 <= room) return lines;
    }
    return layouts.back();
}

ChartBox StockChart::readoutBoxFor(int32_t bar) const {
    if (bar < 0 || !series_) return {};
    const ChartFrame& f = frame();
    const std::vector<std::string> lines = readoutLines(bar);
    double w = 0;
    for (const std::string& l : lines) w = std::max(w, static_cast<double>(font_->textWidth(l)));
    const double line = f.ascent + f.descent;
    const ChartBox& price = f.layout.priceArea;
    const double width = std::ceil(w) + 8, height = line * static_cast<double>(lines.size()) + 4;
    // On the side of the crosshair with more room, so that it hides the bar it describes
    // only when the plot is too narrow for anything else.
    const double wick = wickOf(bar);
    // Must pick the same side that readoutLines measured. A wick at 450 of 600 has more room on
    // its left, so the box goes to the left edge; equal sides go right.
    const bool right = price.x + price.width - wick >= wick - price.x;
    const double x = right ? price.x + price.width - width - 2 : price.x + 2;
    return {std::max(x, 0.0), price.y + 2, width, height};
}

ChartBox StockChart::readoutBox() const { return readoutBoxFor(crosshairBar_); }

} // namespace vt
