#pragma once
// The base of the built-in controls: one object per control window, created with the window and
// handed every message of it. The base decodes the raw messages once into the typed handlers below,
// so a control overrides the few it needs; messages that are not input, focus, timer or paint go to
// onOperation, where a control answers its own messages and passes the rest on.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/device_context.h"
#include "platform/window/window.h"

namespace vt::platform {

struct MouseEvent {
    Point point;        // client coordinates
    unsigned keys = 0;  // mouse_keys bits
};

struct KeyEvent {
    unsigned key = 0;
    bool repeat = false;  // the key was already down
};

class Control {
public:
    explicit Control(WindowHandle self) : self_(self) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    LResult onMessage(Message m, WParam w, LParam l);
    WindowHandle handle() const { return self_; }

protected:
    // The whole client area, in the state the control is in. The context is saved and restored
    // around the call.
    virtual void onPaint(DeviceContext& dc) { (void)dc; }
    virtual void onMouseDown(const MouseEvent&) {}
    virtual void onMouseUp(const MouseEvent&) {}
    virtual void onMouseMove(const MouseEvent&) {}
    virtual void onDoubleClick(const MouseEvent&) {}
    virtual void onMouseLeave() {}
    // The capture went elsewhere (to next, possibly none).
    virtual void onCaptureLost(WindowHandle next) { (void)next; }
    // False leaves the wheel to the parent.
    virtual bool onWheel(int delta) { (void)delta; return false; }
    virtual void onKeyDown(const KeyEvent&) {}
    virtual void onKeyUp(const KeyEvent&) {}
    // False leaves the key to the default processing.
    virtual bool onSysKeyDown(const KeyEvent&) { return false; }
    virtual void onChar(unsigned c) { (void)c; }
    virtual void onFocusIn() {}
    virtual void onFocusOut() {}
    virtual void onTimer(std::uintptr_t id) { (void)id; }
    virtual void onCreate() {}
    virtual void onDestroy() {}
    virtual void onSize() {}
    // After the font was set.
    virtual void onFontChanged() {}
    // Before the control repaints in its new state.
    virtual void onEnable(bool enabled) { (void)enabled; }
    // The dialog_code bits a dialog asks of the control; message: the key about to be handled, if any.
    virtual unsigned dialogCode(const MessageRecord* message) { (void)message; return 0; }
    // The control's own messages; the rest falls to the default processing.
    virtual LResult onOperation(Message m, WParam w, LParam l);

    Rect clientRect() const { return GetClientRect(self_); }
    Style style() const { return GetWindowStyle(self_); }
    // Enabled itself and through all its parents.
    bool isEnabled() const;
    bool hasFocus() const { return GetFocus() == self_; }
    FontRef font() const { return GetWindowFont(self_); }
    WindowHandle parent() const { return GetParent(self_); }
    int id() const { return GetDlgCtrlID(self_); }
    std::string text() const { return GetWindowText(self_); }
    void invalidate(bool erase = false) { InvalidateRect(self_, std::nullopt, erase); }
    // Command(id, code) to the parent (or to the owner of a top-level control).
    LResult notifyParent(unsigned code);
    // The window that receives notifications and owner-draw requests.
    virtual WindowHandle notifyTarget() const;

private:
    void paint();

    WindowHandle self_;
};

using ControlFactory = std::function<std::unique_ptr<Control>(WindowHandle, const CreateInfo&)>;

// Registers a class whose windows each get a control object from the factory at Create.
bool RegisterControlClass(std::string_view name, ControlFactory factory, std::uint32_t classStyle = 0,
                          CursorShape cursor = CursorShape::Arrow);
// The control object of a window of such a class; null otherwise.
Control* ControlOf(WindowHandle h);

}  // namespace vt::platform
