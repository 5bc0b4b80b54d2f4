#pragma once
// Scroll bars: the geometry, drawing and mouse logic every scroll bar shares (ScrollBarModel, used
// inside list boxes and multi-line edits through ControlScrollBar), and the stand-alone control of class "SCROLLBAR", which
// reports to its parent with HScroll/VScroll (lparam: the scroll bar).
#include "platform/gdi/device_context.h"
#include "platform/window/control.h"

namespace vt::platform {

// The classic range: positions run from min to max - (page - 1).
struct ScrollInfo {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
    int trackPos = 0;  // while the thumb is dragged
};

class ScrollBarModel {
public:
    enum class Part { None, ArrowBack, PageBack, Thumb, PageForward, ArrowForward };

    void setVertical(bool vertical) { vertical_ = vertical; }
    bool vertical() const { return vertical_; }
    void setRect(const Rect& r) { rect_ = r; }
    const Rect& rect() const { return rect_; }

    void setRange(int min, int max, int page);
    // Clamped to the range; true when the position changed.
    bool setPosition(int pos);
    int position() const { return pos_; }
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    int page() const { return page_; }
    int maxPosition() const;
    // More content than one page: the thumb shows and the arrows work.
    bool isActive() const;

    Part hitTest(Point p) const;
    Rect thumbRect() const;
    void paint(DeviceContext& dc, bool enabled) const;

    // A press at p: the scroll code to perform at once (scroll_code values), or -1 when the thumb was
    // grabbed or nothing was hit.
    int press(Point p);
    // While the thumb is dragged: the position under the pointer (-1 when not dragging).
    int drag(Point p);
    // While an arrow or the page area is held: the code to repeat, when the pointer is still over it.
    int repeatCode(Point p) const;
    // Ends a press; true when the thumb had been dragged.
    bool release();
    bool dragging() const { return pressed_ == Part::Thumb; }
    // The dragged position while the thumb is held, else the position.
    int trackPosition() const { return pressed_ == Part::Thumb ? dragPos_ : pos_; }
    Part pressed() const { return pressed_; }

private:
    int length() const { return vertical_ ? rect_.height() : rect_.width(); }
    int breadth() const { return vertical_ ? rect_.width() : rect_.height(); }
    int arrowSize() const;
    int trackStart() const;  // along the bar, in client coordinates
    int trackLength() const;
    int thumbLength() const;
    int thumbOffset() const;  // from the track start
    long long span() const;   // positions the thumb can take, less one
    int along(Point p) const { return vertical_ ? p.y : p.x; }
    int codeFor(Part part) const;

    bool vertical_ = true;
    Rect rect_;
    int min_ = 0, max_ = 0, page_ = 0, pos_ = 0;
    Part pressed_ = Part::None;
    int grab_ = 0;       // pointer offset inside the thumb
    int dragPos_ = 0;
    Point last_{};
};

// The stand-alone scroll bar control.
class ScrollBarControl : public Control {
public:
    ScrollBarControl(WindowHandle self, const CreateInfo& info);

protected:
    void onPaint(DeviceContext& dc) override;
    void onMouseDown(const MouseEvent& e) override;
    void onDoubleClick(const MouseEvent& e) override { onMouseDown(e); }
    void onMouseMove(const MouseEvent& e) override;
    void onMouseUp(const MouseEvent&) override { endPress(true); }
    void onCaptureLost(WindowHandle) override { endPress(false); }
    void onTimer(std::uintptr_t id) override;
    void onDestroy() override;
    LResult onOperation(Message m, WParam w, LParam l) override;

private:
    void endPress(bool buttonUp);
    void report(unsigned code, int pos);
    ScrollBarModel model_;
};

}  // namespace vt::platform
