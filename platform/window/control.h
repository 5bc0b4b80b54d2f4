#pragma once
// The base of the built-in controls: one object per control window, created with the window and
// handed every message of it. Subclasses handle their own messages and pass the rest on to
// Control::onMessage, which paints through onPaint and falls back to the default processing.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/device_context.h"
#include "platform/window/window.h"

namespace vt::platform {

class Control {
public:
    explicit Control(WindowHandle self) : self_(self) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    virtual LResult onMessage(Message m, WParam w, LParam l);
    WindowHandle handle() const { return self_; }

protected:
    // The whole client area, in the state the control is in. The context is saved and restored
    // around the call.
    virtual void onPaint(DeviceContext& dc) { (void)dc; }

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
    WindowHandle self_;
};

using ControlFactory = std::function<std::unique_ptr<Control>(WindowHandle, const CreateInfo&)>;

// Registers a class whose windows each get a control object from the factory at Create.
bool RegisterControlClass(std::string_view name, ControlFactory factory, std::uint32_t classStyle = 0,
                          CursorShape cursor = CursorShape::Arrow);
// The control object of a window of such a class; null otherwise.
Control* ControlOf(WindowHandle h);

}  // namespace vt::platform
