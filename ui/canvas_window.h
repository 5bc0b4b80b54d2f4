#pragma once
// Interactive drawing areas: a control that a canvas paints (an owner-drawn static of a dialog
// template) made to take the mouse, the wheel and the keys, decoded once into typed handlers;
// and an off-screen picture a canvas draws into once and copies out at every paint.
#include <cstdint>
#include <memory>

#include "platform/window/dialog.h"

namespace vt {

class Canvas;
class Font;

// The keys an interactive area tells apart; every other key is Other.
enum class CanvasKey : int32_t { Other, Left, Right, Up, Down, Home, End, PageUp, PageDown, Escape };

// What the area reports, in its own client coordinates.
class CanvasInputHandler {
public:
    virtual ~CanvasInputHandler() = default;
    virtual void OnPointerDown(int32_t x, int32_t y) { (void)x, (void)y; }
    virtual void OnPointerMove(int32_t x, int32_t y, bool leftHeld) { (void)x, (void)y, (void)leftHeld; }
    virtual void OnPointerUp(int32_t x, int32_t y) { (void)x, (void)y; }
    virtual void OnPointerLeave() {}
    // delta: 120 per notch, positive away from the user.
    virtual void OnWheel(int32_t x, int32_t y, int32_t delta) { (void)x, (void)y, (void)delta; }
    virtual void OnKey(CanvasKey key, bool shift) { (void)key, (void)shift; }
    virtual void OnCharacter(char c) { (void)c; }
    virtual void OnFocusLost() {}
};

class CanvasWindow {
public:
    CanvasWindow() = default;
    ~CanvasWindow();
    CanvasWindow(const CanvasWindow&) = delete;
    CanvasWindow& operator=(const CanvasWindow&) = delete;

    // Sub-classes the control: the mouse stops passing through it, a press takes the focus and
    // the capture, the arrows and characters stay with it instead of moving the dialog's focus.
    // Its painting stays as it was. Detaches from any earlier control first; a dead handle
    // only detaches. The handler must outlive the attachment.
    void attach(platform::WindowHandle control, CanvasInputHandler* handler);
    // Gives the control its own procedure back.
    void detach();
    // While the control lives.
    bool attached() const;
    platform::WindowHandle handle() const;
    // Repaints all of the control, or the pixels touched by a rectangle of it.
    void invalidate();
    void invalidate(double x, double y, double width, double height);
    // The control's client size; false when detached.
    bool clientSize(int32_t& width, int32_t& height) const;

    // What the control's new procedure holds: it outlives a detach while a message is under way.
    struct Hook;

private:
    std::shared_ptr<Hook> hook_;
};

// An off-screen bitmap to draw into with a canvas.
class CanvasPicture {
public:
    CanvasPicture();
    ~CanvasPicture();
    CanvasPicture(const CanvasPicture&) = delete;
    CanvasPicture& operator=(const CanvasPicture&) = delete;

    // Makes the bitmap this size (contents undefined); true when it was made anew.
    bool resize(int32_t width, int32_t height);
    int32_t width() const;
    int32_t height() const;
    // Attaches the canvas to the picture with the font, origin (0, 0).
    void attach(Canvas& canvas, Font* font, uint32_t back, uint32_t text);
    // Copies the whole picture onto the target canvas with its top-left corner at (x, y);
    // the target's clip limits what is copied.
    void drawOnto(Canvas& target, double x, double y) const;

private:
    struct Surface;
    std::unique_ptr<Surface> surface_;
};

}  // namespace vt
