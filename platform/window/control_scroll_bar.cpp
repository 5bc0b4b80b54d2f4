#include "platform/window/control_scroll_bar.h"

#include <utility>

namespace vt::platform {

namespace {
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 50;

void repaint(WindowHandle h) { InvalidateRect(h, std::nullopt, false); }
}  // namespace

std::optional<int> ScrollTarget(unsigned code, int pos, int first, int page, int count) {
    switch (code) {
        case scroll_code::LineUp: return first - 1;
        case scroll_code::LineDown: return first + 1;
        case scroll_code::PageUp: return first - page;
        case scroll_code::PageDown: return first + page;
        case scroll_code::ThumbTrack:
        case scroll_code::ThumbPosition: return pos;
        case scroll_code::Top: return 0;
        case scroll_code::Bottom: return count;
        default: return std::nullopt;
    }
}

ControlScrollBar::ControlScrollBar(WindowHandle owner, std::uintptr_t repeatTimer, Scroll scroll)
    : owner_(owner), repeatTimer_(repeatTimer), scroll_(std::move(scroll)) {
    model_.setVertical(true);
}

void ControlScrollBar::press(Point p, bool capture) {
    const int code = model_.press(p);
    if (!held()) return;
    if (capture) SetCapture(owner_);
    if (code >= 0) {
        scroll_(static_cast<unsigned>(code), 0);
        SetTimer(owner_, repeatTimer_, kFirstRepeatMs);
    }
    repaint(owner_);
}

bool ControlScrollBar::drag(Point p) {
    if (!held()) return false;
    if (model_.dragging()) scroll_(scroll_code::ThumbTrack, model_.drag(p));
    else model_.drag(p);  // remembers the pointer for the held look
    repaint(owner_);
    return true;
}

bool ControlScrollBar::release(bool releaseCapture) {
    if (!held()) return false;
    const bool dragged = model_.release();
    stop();
    if (dragged) scroll_(scroll_code::ThumbPosition, model_.trackPosition());
    if (releaseCapture) ReleaseCapture();
    repaint(owner_);
    return true;
}

void ControlScrollBar::cancel() {
    if (!held()) return;
    model_.release();
    stop();
    repaint(owner_);
}

bool ControlScrollBar::timer(std::uintptr_t id) {
    if (id != repeatTimer_) return false;
    SetTimer(owner_, repeatTimer_, kRepeatMs);
    const int code = model_.repeatCode(ScreenToClient(owner_, GetCursorPos()));
    if (code >= 0) scroll_(static_cast<unsigned>(code), 0);
    return true;
}

}  // namespace vt::platform
