/*
 * Ties windows to control objects. The window procedure built by RegisterControlClass calls the
 * factory when Create arrives, stores the object in the window's data and hands it that message
 * and the later ones; before that, messages get default processing. Control::onMessage brackets
 * onPaint and invalidates after enabling or text changes, and notifyParent sends Command to the
 * parent or, without one, the owner.
 */
#include "platform/window/control.h"

#include "platform/window/window_internal.h"

namespace vt::platform {
using namespace detail;

bool Control::isEnabled() const { return effectivelyEnabled(find(self_)); }

WindowHandle Control::notifyTarget() const {
    const WindowHandle p = GetParent(self_);
    return p ? p : GetOwnerWindow(self_);
}

LResult Control::notifyParent(unsigned code) {
    const WindowHandle target = notifyTarget();
    if (!target) return 0;
    return SendMessage(target, msg::Command, commandParam(GetDlgCtrlID(self_), code), toParam(self_));
}

LResult Control::onMessage(Message m, WParam w, LParam l) {
    switch (m) {
        case msg::Paint: {
            PaintInfo pi;
            DeviceContext* dc = BeginPaint(self_, pi);
            if (dc) {
                const int depth = dc->save();
                dc->setFont(font());
                onPaint(*dc);
                // Paint code may destroy the window, so the handle is tested again before the
                // context is restored and before EndPaint.
                if (IsWindow(self_)) dc->restore(depth);
            }
            if (IsWindow(self_)) EndPaint(self_, pi);
            return 0;
        }
        case msg::EraseBackground:
            return 1;  // controls paint every pixel of themselves in Paint
        case msg::Enable:
            invalidate();
            return 0;
        case msg::SetText: {
            const LResult r = DefWindowProc(self_, m, w, l);
            invalidate();
            return r;
        }
        default:
            return DefWindowProc(self_, m, w, l);
    }
}

bool RegisterControlClass(std::string_view name, ControlFactory factory, std::uint32_t classStyle,
                          CursorShape cursor) {
    if (!factory) return false;
    WindowClass cls;
    cls.name = std::string(name);
    cls.style = classStyle;
    cls.cursor = cursor;
    cls.proc = [factory](WindowHandle h, Message m, WParam w, LParam l) -> LResult {
        // The shared reference keeps the window data alive until this call returns, even if a
        // handler destroys the window meanwhile.
        std::shared_ptr<WindowData> d = findShared(h);
        if (!d) return 0;
        if (m == msg::Create && !d->control) {
            const CreateInfo* ci = reinterpret_cast<const CreateInfo*>(l);
            // Answering Create with -1 refuses the window, as in classic windowing.
            if (!ci) return -1;
            d->control = factory(h, *ci);
            if (!d->control) return -1;
        }
        Control* c = d->control.get();
        if (!c) return DefWindowProc(h, m, w, l);
        return c->onMessage(m, w, l);
    };
    return RegisterClass(cls);
}

Control* ControlOf(WindowHandle h) {
    WindowData* d = find(h);
    return d ? d->control.get() : nullptr;
}

}  // namespace vt::platform
