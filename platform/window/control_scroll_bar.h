#pragma once
// The vertical scroll bar a list box or a multi-line edit draws inside itself: the bar's model plus
// the press, drag, hold-to-repeat and release they share. The control keeps the first visible row;
// the bar tells it what to scroll through a callback.
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/window/scroll_bar.h"

namespace vt::platform {

// The first row a scroll code leads to, from the first row shown, the rows one page shows and the
// row count (thumb codes take pos); none for codes that do not scroll. The caller clamps.
std::optional<int> ScrollTarget(unsigned code, int pos, int first, int page, int count);

class ControlScrollBar {
public:
    using Scroll = std::function<void(unsigned code, int pos)>;

    // scroll: what the control does for a scroll code (thumb codes carry the position).
    ControlScrollBar(WindowHandle owner, std::uintptr_t repeatTimer, Scroll scroll);

    ScrollBarModel& model() { return model_; }
    const ScrollBarModel& model() const { return model_; }
    bool held() const { return model_.pressed() != ScrollBarModel::Part::None; }

    // A press at p, which the caller found on the bar. capture: take the mouse while held.
    void press(Point p, bool capture);
    // While held: follows the pointer and returns true; false when the bar is not held.
    bool drag(Point p);
    // Ends a hold by the button coming up; false when the bar was not held.
    bool release(bool releaseCapture);
    // Ends a hold because the capture went elsewhere.
    void cancel();
    // The repeat of a held arrow or page area; false for other timers.
    bool timer(std::uintptr_t id);
    void stop() { KillTimer(owner_, repeatTimer_); }

private:
    WindowHandle owner_;
    std::uintptr_t repeatTimer_;
    Scroll scroll_;
    ScrollBarModel model_;
};

}  // namespace vt::platform
