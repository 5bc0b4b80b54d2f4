#include "platform/window/scroll_bar.h"

#include <algorithm>

#include "platform/gdi/edges.h"
#include "platform/window/classic_look.h"

namespace vt::platform {

namespace {
constexpr int kMinThumb = 8;  // at 96 dpi
constexpr std::uintptr_t kRepeatTimer = 0x5C01;
// The wait before a held arrow or page area starts to repeat; later repeats come at the shorter
// interval below.
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 50;
}  // namespace

// A maximum below the minimum is raised to it, and a negative page becomes 0. The position is then
// clamped again, as the old one may lie outside the new range.
void ScrollBarModel::setRange(int min, int max, int page) {
    min_ = min;
    max_ = std::max(min, max);
    page_ = std::max(0, page);
    setPosition(pos_);
}

// The last position still shows a full page: 0 to 100 with page 10 ends at 91, where 91 to 100 are
// in view. Page 0 allows the maximum itself, and a page larger than the range leaves just the
// minimum.
int ScrollBarModel::maxPosition() const {
    // In 64 bits: a range may run from INT_MIN to INT_MAX.
    const long long last = static_cast<long long>(max_) - std::max(page_ - 1, 0);
    return static_cast<int>(std::max<long long>(min_, last));
}

long long ScrollBarModel::span() const { return static_cast<long long>(maxPosition()) - min_; }

// Returns whether the position changed after clamping. A drag in progress keeps its own dragPos_.
bool ScrollBarModel::setPosition(int pos) {
    const int p = std::clamp(pos, min_, maxPosition());
    if (p == pos_) return false;
    pos_ = p;
    return true;
}

bool ScrollBarModel::isActive() const { return maxPosition() > min_; }

// Square arrows until the bar is too short: 16 wide and 20 long gives two of 10 and no track.
int ScrollBarModel::arrowSize() const { return std::max(0, std::min(breadth(), length() / 2)); }
int ScrollBarModel::trackStart() const { return (vertical_ ? rect_.top : rect_.left) + arrowSize(); }
int ScrollBarModel::trackLength() const { return std::max(0, length() - 2 * arrowSize()); }

int ScrollBarModel::thumbLength() const {
    const int track = trackLength();
    int len;
    if (page_ > 0) {
        const long long range = static_cast<long long>(max_) - min_ + 1;
        len = range > 0 ? static_cast<int>(static_cast<long long>(track) * page_ / range) : track;
        len = std::max(len, std::min(scaledToDisplay(kMinThumb), track));
    } else {
        len = breadth();
    }
    return len;
}

// Pixels from the start of the track. With track 200, thumb 50 and range 0 to 99 at page 25, 150
// pixels stand for 75 steps, so position 30 lies at 150 * 30 / 75 = 60.
int ScrollBarModel::thumbOffset() const {
    const int movable = trackLength() - thumbLength();
    const long long positions = span();
    if (movable <= 0 || positions <= 0) return 0;
    // During a drag the thumb follows the pointer even if the owner has not set the position yet.
    const int p = pressed_ == Part::Thumb ? dragPos_ : pos_;
    // movable is a few thousand pixels at most, so the product stays far inside 64 bits.
    return static_cast<int>(static_cast<long long>(movable) * (static_cast<long long>(p) - min_) / positions);
}

// Empty when there is nothing to scroll or the thumb would fill the track; callers test for that.
Rect ScrollBarModel::thumbRect() const {
    if (!isActive() || thumbLength() >= trackLength() || trackLength() <= 0) return {};
    const int start = trackStart() + thumbOffset();
    if (vertical_) return {rect_.left, start, rect_.right, start + thumbLength()};
    return {start, rect_.top, start + thumbLength(), rect_.bottom};
}

// Arrows are reported even on an inactive bar; press() is what refuses them. A track without a
// thumb counts as None.
ScrollBarModel::Part ScrollBarModel::hitTest(Point p) const {
    if (!rect_.contains(p)) return Part::None;
    const int a = along(p);
    const int first = vertical_ ? rect_.top : rect_.left;
    const int end = vertical_ ? rect_.bottom : rect_.right;
    if (a < first + arrowSize()) return Part::ArrowBack;
    if (a >= end - arrowSize()) return Part::ArrowForward;
    if (!isActive()) return Part::None;
    const Rect t = thumbRect();
    if (t.isEmpty()) return Part::None;
    const int ts = vertical_ ? t.top : t.left;
    const int te = vertical_ ? t.bottom : t.right;
    if (a < ts) return Part::PageBack;
    if (a >= te) return Part::PageForward;
    return Part::Thumb;
}

// The Up and Down codes serve horizontal bars too, as left and right. -1 means nothing to report.
int ScrollBarModel::codeFor(Part part) const {
    switch (part) {
        case Part::ArrowBack: return static_cast<int>(scroll_code::LineUp);
        case Part::ArrowForward: return static_cast<int>(scroll_code::LineDown);
        case Part::PageBack: return static_cast<int>(scroll_code::PageUp);
        case Part::PageForward: return static_cast<int>(scroll_code::PageDown);
        default: return -1;
    }
}

// Returns the code to report, or -1. A grabbed thumb also gives -1, so the caller has to look at
// pressed() to tell it from a miss.
int ScrollBarModel::press(Point p) {
    last_ = p;
    const Part part = hitTest(p);
    if (part == Part::None || !isActive()) {
        pressed_ = Part::None;
        return -1;
    }
    if (part == Part::Thumb) {
        // Measured on the thumb as drawn now, before the drag position takes over.
        dragPos_ = pos_;
        const Rect t = thumbRect();
        pressed_ = part;
        // Where inside the thumb it was grabbed, so that it does not jump to the pointer on the
        // first move.
        grab_ = along(p) - (vertical_ ? t.top : t.left);
        return -1;
    }
    pressed_ = part;
    return codeFor(part);
}

// Stores the pointer for any held part, which paint() uses, and gives a position for the thumb
// alone.
int ScrollBarModel::drag(Point p) {
    last_ = p;
    if (pressed_ != Part::Thumb) return -1;
    const int movable = trackLength() - thumbLength();
    const long long positions = span();
    if (movable <= 0 || positions <= 0) return pos_;
    // A pointer beyond either end pins the thumb there. With 150 movable pixels for 75 steps,
    // offset 61 gives (61 * 75 + 75) / 150 = 31, rounded to the nearest step.
    const int offset = std::clamp(along(p) - grab_ - trackStart(), 0, movable);
    // offset * positions stays below 2^63: positions < 2^32 and offset is a pixel count.
    dragPos_ = static_cast<int>(min_ + (static_cast<long long>(offset) * positions + movable / 2) / movable);
    return dragPos_;
}

// Silent while the pointer is off the held part. Paging thus stops once the thumb arrives under
// the pointer, as the hit is then the thumb.
int ScrollBarModel::repeatCode(Point p) const {
    if (pressed_ == Part::None || pressed_ == Part::Thumb) return -1;
    return hitTest(p) == pressed_ ? codeFor(pressed_) : -1;
}

bool ScrollBarModel::release() {
    const bool wasDragging = pressed_ == Part::Thumb;
    pressed_ = Part::None;
    return wasDragging;
}

void ScrollBarModel::paint(DeviceContext& dc, bool enabled) const {
    if (rect_.isEmpty()) return;
    const bool active = enabled && isActive();
    const int a = arrowSize();
    Rect back, forward;
    if (vertical_) {
        back = {rect_.left, rect_.top, rect_.right, rect_.top + a};
        forward = {rect_.left, rect_.bottom - a, rect_.right, rect_.bottom};
    } else {
        back = {rect_.left, rect_.top, rect_.left + a, rect_.bottom};
        forward = {rect_.right - a, rect_.top, rect_.right, rect_.bottom};
    }
    const Color face = sysColor(SysColor::ButtonFace);
    auto arrow = [&](const Rect& r, ArrowDirection dir, bool down) {
        if (r.isEmpty()) return;
        dc.fillRect(r, face);
        Rect in;
        if (down) {
            const int t = bevelThickness();
            for (int i = 0; i < t; ++i) dc.frameRect(r.inflatedBy(-i, -i), sysColor(SysColor::ButtonShadow));
            in = r.inflatedBy(-t, -t).offsetBy(t, t);
        } else {
            in = drawScaledEdge(dc, r, Edge::Raised);
        }
        // Odd, so the triangle centres on a pixel.
        const int glyph = std::max(3, std::min(scaledToDisplay(7) | 1, (std::min(r.width(), r.height()) - 6) | 1));
        if (active) {
            drawArrowGlyph(dc, in, dir, sysColor(SysColor::ButtonText), glyph);
        } else {
            const int shift = bevelThickness();
            drawArrowGlyph(dc, in.offsetBy(shift, shift), dir, sysColor(SysColor::ButtonHighlight), glyph);
            drawArrowGlyph(dc, in, dir, sysColor(SysColor::ButtonShadow), glyph);
        }
    };
    const bool backDown = pressed_ == Part::ArrowBack && hitTest(last_) == Part::ArrowBack;
    const bool forwardDown = pressed_ == Part::ArrowForward && hitTest(last_) == Part::ArrowForward;
    arrow(back, vertical_ ? ArrowDirection::Up : ArrowDirection::Left, backDown);
    arrow(forward, vertical_ ? ArrowDirection::Down : ArrowDirection::Right, forwardDown);

    Rect track = vertical_ ? Rect{rect_.left, back.bottom, rect_.right, forward.top}
                           : Rect{back.right, rect_.top, forward.left, rect_.bottom};
    if (track.isEmpty()) return;
    Brush trough;
    trough.style = BrushStyle::Checker;
    trough.color = sysColor(SysColor::ButtonHighlight);
    trough.color2 = face;
    dc.fillRect(track, trough);
    if (!active) return;
    const Rect t = thumbRect();
    if (t.isEmpty()) return;
    if (pressed_ == Part::PageBack || pressed_ == Part::PageForward) {
        // The held page area darkens, as on the classic bar.
        Rect held = vertical_ ? (pressed_ == Part::PageBack ? Rect{track.left, track.top, track.right, t.top}
                                                              : Rect{track.left, t.bottom, track.right, track.bottom})
                              : (pressed_ == Part::PageBack ? Rect{track.left, track.top, t.left, track.bottom}
                                                              : Rect{t.right, track.top, track.right, track.bottom});
        if (hitTest(last_) == pressed_) dc.fillRect(held, sysColor(SysColor::DarkShadow3D));
    }
    dc.fillRect(t, face);
    drawScaledEdge(dc, t, Edge::Raised);
}

// ---- the control ----

ScrollBarControl::ScrollBarControl(WindowHandle self, const CreateInfo& info) : Control(self) {
    model_.setVertical((info.style & scroll_style::Vertical) != 0);
    model_.setRange(0, 100, 0);
}

void ScrollBarControl::report(unsigned code, int pos) {
    const WindowHandle target = notifyTarget();
    if (!target) return;
    const Message m = model_.vertical() ? msg::VScroll : msg::HScroll;
    SendMessage(target, m, makeParam(code, static_cast<unsigned>(pos)), toParam(handle()));
}

LResult ScrollBarControl::onOperation(Message m, WParam w, LParam l) {
    model_.setRect(clientRect());
    switch (m) {
        case msg::ScrollSetInfo: {
            const ScrollInfo* si = reinterpret_cast<const ScrollInfo*>(l);
            if (si) {
                model_.setRange(si->min, si->max, si->page);
                model_.setPosition(si->pos);
                if (w) invalidate();
            }
            return model_.position();
        }
        case msg::ScrollGetInfo: {
            ScrollInfo* si = reinterpret_cast<ScrollInfo*>(l);
            if (si) {
                si->min = model_.minimum();
                si->max = model_.maximum();
                si->page = model_.page();
                si->pos = model_.position();
                si->trackPos = model_.trackPosition();
            }
            return si ? 1 : 0;
        }
        case msg::ScrollSetPosition: {
            const int old = model_.position();
            model_.setPosition(static_cast<int>(static_cast<std::intptr_t>(w)));
            if (l) invalidate();
            return old;
        }
        case msg::ScrollGetPosition: return model_.position();
        default: return Control::onOperation(m, w, l);
    }
}

void ScrollBarControl::onMouseDown(const MouseEvent& e) {
    model_.setRect(clientRect());
    if (!isEnabled()) return;
    const int code = model_.press(e.point);
    if (model_.pressed() == ScrollBarModel::Part::None) return;
    SetCapture(handle());
    if (code >= 0) {
        report(static_cast<unsigned>(code), model_.position());
        SetTimer(handle(), kRepeatTimer, kFirstRepeatMs);
    }
    invalidate();
}

void ScrollBarControl::onMouseMove(const MouseEvent& e) {
    model_.setRect(clientRect());
    if (model_.dragging()) {
        const int pos = model_.drag(e.point);
        report(scroll_code::ThumbTrack, pos);
        invalidate();
    } else if (model_.pressed() != ScrollBarModel::Part::None) {
        model_.drag(e.point);  // remembers the pointer for the held look
        invalidate();
    }
}

void ScrollBarControl::onTimer(std::uintptr_t id) {
    if (id != kRepeatTimer) return;
    model_.setRect(clientRect());
    SetTimer(handle(), kRepeatTimer, kRepeatMs);
    const int code = model_.repeatCode(ScreenToClient(handle(), GetCursorPos()));
    if (code >= 0) report(static_cast<unsigned>(code), model_.position());
}

void ScrollBarControl::endPress(bool buttonUp) {
    model_.setRect(clientRect());
    if (model_.pressed() == ScrollBarModel::Part::None) return;
    const int dragPos = model_.trackPosition();
    const bool dragged = model_.release();
    KillTimer(handle(), kRepeatTimer);
    if (buttonUp) ReleaseCapture();
    if (dragged) report(scroll_code::ThumbPosition, dragPos);
    report(scroll_code::EndScroll, model_.position());
    invalidate();
}

void ScrollBarControl::onDestroy() { KillTimer(handle(), kRepeatTimer); }

void ScrollBarControl::onPaint(DeviceContext& dc) {
    model_.setRect(clientRect());
    model_.paint(dc, isEnabled());
}

}  // namespace vt::platform
