/*
 * Shows a message in part 0 and short texts in the parts after it; in progress mode part 0 also
 * holds a percentage, a bar and, with a stop handler, a Stop button. A platform control supplies
 * the geometry and the messages, while DrawPart() paints the contents, called directly by
 * RedrawPart() or through OnDrawItem(). The state lives in this object, so it can be set before
 * the control exists. DrawPart() also records what it drew, and redrawProgress() and
 * controlMessage() rely on those records.
 */
#include "app/status_bar.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "platform/window/window.h"
#include "ui/app_context.h"
#include "ui/canvas.h"
#include "ui/layout.h"
#include "ui/font.h"
#include "ui/progress_tube.h"

namespace vt {

using namespace platform;

namespace {

int32_t clampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

constexpr const char* kControlClass = "STATUSBAR";
// Resting on the message part: the control's hover comes once per visit, so the part has a timer.
constexpr std::uintptr_t kRestTimer = 0x5B0E;
constexpr int kRestMs = 500;

// A context of the control for drawing at once, released however the drawing ends.
class ControlDc {
public:
    // GetDC may give null, so the user of this class tests get() before drawing.
    explicit ControlDc(WindowHandle h) : window_(h), dc_(GetDC(h)) {}
    ~ControlDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    ControlDc(const ControlDc&) = delete;
    ControlDc& operator=(const ControlDc&) = delete;
    DeviceContext* get() const { return dc_; }

private:
    WindowHandle window_;
    DeviceContext* dc_;
};

}  // namespace

StatusBar::StatusBar(const char* defaultText)
    : defaultText_(MakeRef<TextString>(defaultText ? defaultText : kDefaultText)) {
    SetKind(kKindStatusBar);
    // The bar starts hidden; createControl() reads this flag and leaves out the visible style
    // until Show() has run.
    setVisibleFlag(false);
    SetBackColour(sysColor(SysColor::ButtonFace));
    AddStyleFlags(kNoBackground);
}

// The control's procedure captures this object, so the control must not outlive it.
StatusBar::~StatusBar() { destroyControl(); }

// --- the state ---

void StatusBar::SetMessage(const char* text) {
    // The copy is made before the old text goes: the caller may hand back message() itself.
    message_ = AdoptRef(text ? new TextString(text) : nullptr);
    HideTooltip();  // it showed the old text
    RedrawPart(0);
}

void StatusBar::SetProgressRange(int32_t maximum) {
    // A maximum of 0 means no known range: there is then no percentage and no bar. The position is
    // pulled down with the maximum, so the fill never exceeds the bar.
    maximum_ = std::max(maximum, 0);
    if (position_ > maximum_) position_ = maximum_;
    redrawProgress();
}

// A relative value may move either way, but an absolute one only moves forward, except that 0
// starts over. With maximum 100 and position 40, an absolute 30 is ignored, 70 is taken, and a
// relative -15 gives 25.
void StatusBar::SetProgress(int32_t value, bool relative) {
    if (relative) {
        // The sum is formed in 64 bits, so a large step cannot overflow before it is limited to
        // the maximum.
        position_ = clampToInt32(std::min<int64_t>(int64_t{position_} + value, maximum_));
    } else if (value == 0) {
        position_ = 0;
    } else if (value > position_) {
        position_ = std::min(value, maximum_);
    }
    position_ = std::max(position_, 0);
    redrawProgress();
}

void StatusBar::SetProgressMode(bool on) {
    if (on == progressMode_) return;
    progressMode_ = on;
    RedrawPart(0);
    if (!on) InvalidateAll();
}

int StatusBar::AddPart(int32_t width, const char* text) {
    // Scaled once here; partWidths_ and partWidth() therefore hold device pixels.
    width = Scaled(width);  // widths come in 96-dpi pixels
    if (partCount_ >= kMaxParts) return -1;
    const int index = partCount_++;
    partWidths_[index] = std::max(width, 0);
    // The control must know the new part before its text is set, because RedrawPart() asks the
    // control for the part's rectangle.
    LayoutParts();
    if (text) SetPartText(index, text);
    return index;
}

void StatusBar::SetPartText(int index, const char* text) {
    // Part 0 is refused: its text comes from SetMessage() or the default.
    if (index < 1 || index >= partCount_) return;
    partTexts_[index] = MakeRef<TextString>(text ? text : "");  // text may be partText(index) itself
    RedrawPart(index);
}

void StatusBar::setStopHandler(std::function<void()> stop) {
    stop_ = std::move(stop);
    // Forgets the drawn button at once, so a click is not matched against an old rectangle before
    // the next drawing records a new one.
    drawnStop_ = Rect{};
    if (progressMode_) RedrawPart(0);
}

bool StatusBar::HandleProgressCommand(int32_t command, intptr_t argument) {
    const int32_t value = clampToInt32(static_cast<int64_t>(argument));
    if (command >= kCommandBeginFirst && command <= kCommandBeginLast) {
        beginProgress();
    } else if (command >= kCommandRangeFirst && command <= kCommandRangeLast) {
        SetProgressRange(value);
    } else if (command == kCommandPosition) {
        SetProgress(value, false);
        // Lets waiting messages through while the caller is busy with its work. Handlers can run
        // inside this call, a click on Stop among them, so the state may have changed on return.
        PumpMessages(kPumpLimit);
    } else if (command >= kCommandEndFirst && command <= kCommandEndLast) {
        endProgress();
    } else {
        return false;
    }
    return true;
}

void StatusBar::beginProgress() {
    // Cleared before the mode is switched, so the first drawing shows no bar left from an earlier
    // run.
    maximum_ = 0;
    position_ = 0;
    if (!IsBarVisible()) {
        ShowBar(true);
        // Set only when the bar was hidden before, so endProgress() does not hide a bar the user
        // already had open.
        shownForProgress_ = true;
    }
    if (progressMode_) {
        // SetProgressMode(true) would return at once here, so a second begin needs its own redraw
        // to clear the old bar.
        redrawProgress();
    } else {
        SetProgressMode(true);
    }
}

void StatusBar::endProgress() {
    position_ = maximum_;
    // Hidden before the mode changes: RedrawPart() skips an invisible control, so the plain
    // message does not flash up on a bar that is going away.
    if (shownForProgress_) {
        ShowBar(false);
        shownForProgress_ = false;
    }
    SetProgressMode(false);
}

// Progress values show only in progress mode; in text mode part 0 does not change. A download
// reports every chunk: only a change of the percentage or of the fill is worth a redraw.
void StatusBar::redrawProgress() {
    if (!progressMode_) return;
    // With maximum 1000000 and a bar of 200 pixels, one pixel is 5000 units and one percent 10000,
    // so smaller steps often draw nothing. When a range first arrives the percentage goes from -1
    // to 0, which forces the drawing that works out the bar's width.
    if (drawnPercent_ == progressPercent() && drawnFill_ == progressFillWidth(drawnBarWidth_)) return;
    RedrawPart(0);
}

int32_t StatusBar::partWidth(int index) const {
    return index >= 1 && index < partCount_ ? partWidths_[index] : 0;
}

const char* StatusBar::partText(int index) const {
    if (index < 1 || index >= partCount_ || !partTexts_[index]) return "";
    return partTexts_[index]->data();
}

// Only a null message brings back the default text; an empty one shows as an empty part.
const char* StatusBar::displayedText() const { return message_ ? message_->data() : defaultText_->data(); }

int32_t StatusBar::progressPercent() const {
    // -1 stands for no range. Otherwise the division rounds down, so 199 of 200 shows 99 and 100
    // appears only at the maximum itself.
    if (maximum_ <= 0) return -1;
    return static_cast<int32_t>(int64_t{position_} * 100 / maximum_);
}

bool StatusBar::appendPercentText(TextString& text) const {
    const int32_t percent = progressPercent();
    if (percent < 0) return false;
    text.AppendInt(percent);
    text.AppendChar('%');
    return true;
}

int32_t StatusBar::progressFillWidth(int32_t barWidth) const {
    if (maximum_ <= 0 || barWidth <= 0) return 0;
    // The product is formed in 64 bits; position 40 of 120 in a bar of 150 pixels fills 50.
    return static_cast<int32_t>(int64_t{barWidth} * position_ / maximum_);
}

void StatusBar::partRightEdges(int32_t clientWidth, int32_t clientHeight, int32_t* edges) const {
    if (!edges) return;
    int64_t others = 0;
    for (int i = 1; i < partCount_; ++i) others += partWidths_[i];
    // The message part takes what the others leave, less a square as wide as the bar is high at
    // the right end. A client of 600 by 20 with parts of 100 and 60 gives the edges 420, 520 and
    // 580. In a narrow window the message part keeps its minimum and the other parts run past the
    // right side.
    int64_t edge = std::max<int64_t>(int64_t{clientWidth} - clientHeight - others, kMinMessagePartWidth);
    edges[0] = clampToInt32(edge);
    for (int i = 1; i < partCount_; ++i) {
        edge += partWidths_[i];
        edges[i] = clampToInt32(edge);
    }
}

void StatusBar::setSizeGrip(bool on) {
    sizeGrip_ = on;
    // Without a control only the flag is kept; createControl() turns it into the style later.
    if (!hasControl()) return;
    const Style style = GetWindowStyle(control_);
    SetWindowStyle(control_, on ? (style | status_style::SizeGrip) : (style & ~status_style::SizeGrip));
    LayoutParts();
    InvalidateAll();
}

void StatusBar::ShowBar(bool show) {
    if (show) Show();
    else Hide();
}

// --- the control ---

bool StatusBar::hasControl() const { return controlExists_ && IsWindow(control_); }

int32_t StatusBar::Height() const {
    // A hidden or missing bar has height 0, so a layout that asks for it leaves no room.
    if (!IsVisible() || !hasControl()) return 0;
    return GetWindowRect(control_).height() + 1;
}

vt::Font* StatusBar::drawingFont() {
    if (font()) return font();
    // Made on first need and kept, so later drawings reuse the same font.
    if (!fallbackFont_) fallbackFont_ = MakeRef<vt::Font>(kDialogFace, 0, 8);
    return fallbackFont_.get();
}

Status StatusBar::createControl() {
    // An existing control or a host without a window is no failure. The error returns further down
    // can leave a control behind, which Attach() then destroys.
    if (controlExists_ || !IsWindow(hostHandle())) return Status::Ok();
    Style style = style::Child | style::ClipSiblings | style::ClipChildren;
    if (IsVisible()) style |= style::Visible;
    if (sizeGrip_) style |= status_style::SizeGrip;
    // Created with an empty rectangle; placeControl() gives it its size at the end, once font and
    // minimum height are set.
    control_ = CreateWindow(kControlClass, defaultText_->data(), style, Rect{}, hostHandle(), kControlId);
    if (!control_) return Status::Error("the status bar control cannot be created");
    controlExists_ = true;
    // The host's draw-item message names this object; the registry vouches for it.
    AppContext::Get().RegisterWindow(control_, this);
    if (const FontRef& system = drawingFont()->systemFont()) SetWindowFont(control_, system, false);
    int borders[3] = {0, 0, 0};
    SendMessage(control_, msg::StatusGetBorders, 0, reinterpret_cast<LParam>(borders));
    const FontRef controlFont = GetWindowFont(control_);
    if (!controlFont) return Status::Error("the status bar control has no font");
    // Taken from the font the control reports after it was set above: a font 13 pixels high gives
    // a minimum of 22.
    SendMessage(control_, msg::StatusSetMinHeight, static_cast<WParam>(controlFont->height() + 9));
    watchControl();
    placeControl();
    return Status::Ok();
}

// The control reports no clicks: its messages pass here first.
void StatusBar::watchControl() {
    // The old procedure is saved before it is replaced, because controlMessage() passes on to it
    // whatever it does not consume.
    controlProc_ = GetWindowProc(control_);
    SetWindowProc(control_, [this](WindowHandle h, Message m, WParam w, LParam l) { return controlMessage(h, m, w, l); });
}

bool StatusBar::onMessagePart(WindowHandle h, Point p) const {
    Rect part;
    // A message that fits needs no tooltip, so nothing counts as the message part until DrawPart()
    // has found the text cut.
    if (!messageCut_ || !SendMessage(h, msg::StatusGetRect, 0, reinterpret_cast<LParam>(&part))) return false;
    return part.contains(p) && !(stopShown() && drawnStop_.contains(p));
}

LResult StatusBar::controlMessage(WindowHandle h, Message m, WParam w, LParam l) {
    switch (m) {
        case msg::MouseMove: {
            const Point p = pointFromParam(l);
            const bool on = onMessagePart(h, p);
            if (tooltipWindow() && !on) HideTooltip();
            // Each move restarts the timer, so the tooltip comes only after the mouse has stayed
            // still for kRestMs.
            KillTimer(h, kRestTimer);
            if (on && !tooltipWindow()) {
                resting_ = p;
                SetTimer(h, kRestTimer, kRestMs);
            }
            break;
        }
        case msg::MouseHover:
            if (!tooltipWindow() && onMessagePart(h, pointFromParam(l))) ShowTooltip(ClientToScreen(h, pointFromParam(l)));
            break;
        case msg::Timer:
            // A timer with another id belongs to the control and goes on to its own procedure.
            if (w != kRestTimer) break;
            KillTimer(h, kRestTimer);
            if (!tooltipWindow() && onMessagePart(h, resting_)) ShowTooltip(ClientToScreen(h, resting_));
            return 0;
        case msg::MouseLeave:
        case msg::LeftButtonDown:
        case msg::RightButtonDown:
        case msg::Destroy:
            KillTimer(h, kRestTimer);
            HideTooltip();
            break;
        default: break;
    }
    // The click is compared with the rectangle DrawPart() last recorded, and it is consumed: the
    // control's own procedure does not see it.
    if (m == msg::LeftButtonDown && stopShown() && drawnStop_.contains(pointFromParam(l))) {
        const std::function<void()> stop = stop_;  // the handler may clear itself
        stop();
        return 0;
    }
    return controlProc_ ? controlProc_(h, m, w, l) : DefWindowProc(h, m, w, l);
}

void StatusBar::noteMessageCut(bool cut, const char* text) {
    // Called at each drawing of part 0, so an unchanged state leaves here and a tooltip already
    // open is not disturbed by progress redraws.
    if (cut == messageCut_ && (!cut || (tooltipText() && tooltipText()->Equals(text)))) return;
    messageCut_ = cut;
    SetTooltipText(cut ? text : nullptr);
    if (!cut) HideTooltip();
}

void StatusBar::destroyControl() {
    // Unregistered while the handle is still known. The handle and flag are cleared afterwards,
    // which makes a second call harmless, as when Detach() is followed by the destructor.
    if (control_) AppContext::Get().UnregisterWindow(control_);
    if (controlExists_ && IsWindow(control_)) DestroyWindow(control_);
    controlExists_ = false;
    control_ = {};
}

void StatusBar::setPartTexts() {
    for (int i = 0; i < partCount_; ++i)
        SendMessage(control_, msg::StatusSetText, static_cast<WParam>(i) | status_text::OwnerDraw,
                    reinterpret_cast<LParam>(static_cast<Window*>(this)));
}

void StatusBar::placeControl() {
    if (!hasControl()) return;
    // The control places itself along its host on this message; its real rectangle is then read
    // back and stored relative to the host's origin.
    SendMessage(control_, msg::Size);
    const Rect r = GetChildRect(control_);
    storeBounds(r.left - hostOrigin().x, r.top - hostOrigin().y, r.width(), r.height());
    LayoutParts();
}

void StatusBar::LayoutParts() {
    if (!hasControl()) return;
    const Rect client = GetClientRect(control_);
    // A single part keeps the edge -1, which tells the control to extend it to its right border.
    std::vector<int32_t> edges(static_cast<size_t>(partCount_), -1);
    if (partCount_ > 1) partRightEdges(client.width(), client.height(), edges.data());
    std::vector<int> wire(edges.begin(), edges.end());
    SendMessage(control_, msg::StatusSetParts, static_cast<WParam>(partCount_), reinterpret_cast<LParam>(wire.data()));
    setPartTexts();
}

void StatusBar::RedrawPart(int index) {
    // Draws at once instead of invalidating, so progress is visible even while the caller handles
    // no messages. An invisible control needs nothing, as it is painted when shown.
    if (!hasControl() || !IsWindowVisible(control_)) return;
    Rect r;
    if (!SendMessage(control_, msg::StatusGetRect, static_cast<WParam>(index), reinterpret_cast<LParam>(&r))) return;
    ControlDc dc(control_);
    if (!dc.get()) {
        lastFailure_ = Status::Error("no device context for the status bar");
        return;
    }
    // Inside the part's sunken edge, where owner drawing goes.
    const Status drawn = DrawPart(index, *dc.get(), r.inflatedBy(-1, -1));
    if (!drawn.ok()) lastFailure_ = drawn;
}

void StatusBar::InvalidateAll() {
    if (hasControl()) InvalidateRect(control_, std::nullopt, true);
}

void StatusBar::PumpMessages(int limit) { AppContext::Get().PumpPending(limit); }

Status StatusBar::DrawPart(int index, DeviceContext& dc, const Rect& rect) {
    // The part is composed in a bitmap with its own origin and copied over in one step at the end,
    // so no half-drawn state reaches the screen.
    const Rect inner = rect.inflatedBy(-2, -2);
    // A part too small to draw in counts as success: a width of 4 leaves nothing after 2 pixels
    // are taken from each side.
    if (inner.isEmpty() || index < 0 || index >= partCount_) return Status::Ok();
    const Color face = sysColor(SysColor::ButtonFace);
    MemoryDc off(inner.width(), inner.height(), face);
    if (off.bitmap().isEmpty()) return Status::Error("no bitmap to draw the status bar in");
    vt::Font* partFont = drawingFont();
    if (!partFont->systemFont()) return Status::Error("the status bar has no font");

    Canvas canvas;
    canvas.attach({}, &off.dc(), partFont, face, kColourBlack, 0, 0);
    const int32_t w = inner.width(), h = inner.height();
    // Centres the line vertically: height 18 with ascent 11 and descent 3 leaves 4, so the text
    // starts 2 down and the baseline is at 13.
    const double baseline = std::trunc((h - (canvas.ascent() + canvas.descent())) / 2) + canvas.ascent();
    if (index == 0) {
        const char* text = displayedText();
        if (progressMode_) {
            const int32_t half = w / 2;
            // The message is confined to the left half, so a long one cannot run under the
            // percentage or the button.
            canvas.setClip(0, 0, half, h);
            canvas.drawText(text, 2, baseline);
            canvas.clearClip();
            noteMessageCut(2 + canvas.textWidth(text) > half, text);
            // Recorded for redrawProgress(); the bar's width and fill stay 0 unless a range is
            // known below.
            drawnPercent_ = progressPercent();
            drawnBarWidth_ = 0;
            drawnFill_ = 0;
            // The Stop button takes the right end; the bar what is left.
            int32_t stopWidth = 0;
            drawnStop_ = Rect{};
            if (stop_) {
                // Padding, frame and gap in 96-dpi pixels, like the text beside them.
                const int32_t line = Scaled(1);
                // Limited to the right half, so a wide label or a narrow window cannot push the
                // button over the message.
                stopWidth = std::min(static_cast<int32_t>(canvas.textWidth(kStopText)) + Scaled(12), w - half);
                const int32_t x = w - stopWidth;
                canvas.setBackColour(kColourBlack);
                // A black block with a smaller block in the face colour on top leaves a frame one
                // scaled pixel wide.
                canvas.fillRect(x, 0, stopWidth, h);
                canvas.setBackColour(face);
                canvas.fillRect(x + line, line, stopWidth - 2 * line, h - 2 * line);
                canvas.setClip(x + line, line, stopWidth - 2 * line, h - 2 * line);
                canvas.drawText(kStopText, x + std::trunc((stopWidth - canvas.textWidth(kStopText)) / 2), baseline);
                canvas.clearClip();
                // Kept in the control's coordinates, with the same shift of one pixel as the final
                // copy, so mouse positions can be compared with it directly.
                drawnStop_ = Rect::fromSize(inner.left + 1 + x, inner.top, stopWidth, h);
                stopWidth += Scaled(2);  // a gap before the bar
            }
            if (maximum_ > 0) {
                // Measured from the widest label, so the bar does not shift as the percentage
                // gains digits. With w 400, no button and a label of 35, the bar starts at 235 and
                // has 165 pixels; half way its fill is 82.
                const int32_t labelWidth = static_cast<int32_t>(canvas.textWidth("100%")) + 5;
                const int32_t barX = half + labelWidth;
                drawnBarWidth_ = std::max(0, w - stopWidth - barX);
                drawnFill_ = progressFillWidth(drawnBarWidth_);
                DrawProgressBar(canvas, barX, 0, drawnFill_, h);
                TextString percent;
                appendPercentText(percent);
                canvas.setBackColour(face);
                // Painted after the bar, so the label stays readable even if the bar's drawing
                // reaches to its left.
                canvas.fillRect(half, 0, labelWidth, h);
                const double textWidth = canvas.textWidth(percent.data());
                canvas.drawText(percent.data(), half + std::trunc((labelWidth - textWidth) / 2), baseline);
            }
        } else {
            // A value progressPercent() never returns, so the text mode cannot be mistaken for an
            // up-to-date progress drawing.
            drawnPercent_ = -2;
            canvas.drawText(text, 2, baseline);
            noteMessageCut(2 + canvas.textWidth(text) > w, text);
        }
    } else {
        const char* text = partText(index);
        canvas.drawText(text, std::trunc((w - canvas.textWidth(text)) / 2), baseline);
    }
    canvas.detach();
    dc.blit(Rect::fromSize(inner.left + 1, inner.top, w, h), off.bitmap(), Point{0, 0});
    return Status::Ok();
}

void StatusBar::DrawProgressBar(Canvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height) {
    DrawProgressTube(canvas, x, y, width, height);
}

// --- window operations ---

intptr_t StatusBar::OnCommand(int32_t command, intptr_t argument, void* source) {
    // Progress commands end here with 1; anything else goes to the base class.
    if (HandleProgressCommand(command, argument)) return 1;
    return Window::OnCommand(command, argument, source);
}

void StatusBar::OnDrawItem(const DrawItemInfo& item) {
    // The host's request may concern another control, and then nothing is drawn.
    if (!item.dc || item.item != control_) return;
    const Status drawn = DrawPart(item.itemId, *item.dc, item.rect);
    if (!drawn.ok()) lastFailure_ = drawn;
}

void StatusBar::Attach(Window* parent) {
    // The base class goes first, because createControl() needs the host's window.
    Window::Attach(parent);
    const Status made = createControl();
    if (!made.ok()) {
        lastFailure_ = made;
        // Removes a control that was only partly set up. The bar stays attached without one: its
        // height is 0 and its drawing calls do nothing.
        destroyControl();
    }
}

void StatusBar::Detach(Window* parent) {
    destroyControl();
    Window::Detach(parent);
}

// Unlike destroyControl() this does not call DestroyWindow; it only drops the registration and the
// handle.
void StatusBar::OnHostDestroyed() {
    // The control went with its host.
    if (control_) AppContext::Get().UnregisterWindow(control_);
    controlExists_ = false;
    control_ = {};
    Window::OnHostDestroyed();
}

void StatusBar::OnMoved(int32_t x, int32_t y, int32_t width, int32_t height) {
    Window::OnMoved(x, y, width, height);
    // The control chooses its own place, so the bounds just stored by the base class are replaced
    // with its real ones.
    placeControl();
}

void StatusBar::Show() {
    const bool was = IsVisible();
    Window::Show();
    // The old state is read before the base class changes it, so the parent lays out again only on
    // a real change, when Height() switches between 0 and the control's height.
    if (was || !hasControl()) return;
    ShowWindow(control_, true);
    if (parent()) parent()->Relayout();
}

void StatusBar::Hide() {
    const bool was = IsVisible();
    Window::Hide();
    if (!was || !hasControl()) return;
    ShowWindow(control_, false);
    if (parent()) parent()->Relayout();
}

void StatusBar::Invalidate() { InvalidateAll(); }

}  // namespace vt
