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

void Control::paint() {
    PaintInfo pi;
    DeviceContext* dc = BeginPaint(self_, pi);
    if (dc) {
        const int depth = dc->save();
        dc->setFont(font());
        onPaint(*dc);
        if (IsWindow(self_)) dc->restore(depth);
    }
    if (IsWindow(self_)) EndPaint(self_, pi);
}

LResult Control::onMessage(Message m, WParam w, LParam l) {
    const MouseEvent mouse{pointFromParam(l), static_cast<unsigned>(w)};
    const KeyEvent key{static_cast<unsigned>(w),
                       (highWord(static_cast<std::uintptr_t>(l)) & key_flags::WasDown) != 0};
    switch (m) {
        case msg::Paint: paint(); return 0;
        case msg::EraseBackground: return 1;  // controls paint every pixel of themselves in Paint
        case msg::LeftButtonDown: onMouseDown(mouse); return 0;
        case msg::LeftButtonUp: onMouseUp(mouse); return 0;
        case msg::LeftButtonDoubleClick: onDoubleClick(mouse); return 0;
        case msg::MouseMove: onMouseMove(mouse); return 0;
        case msg::MouseLeave: onMouseLeave(); return 0;
        case msg::CaptureChanged: onCaptureLost(handleFromParam(l)); return 0;
        case msg::MouseWheel: return onWheel(signedHighWord(w)) ? 0 : DefWindowProc(self_, m, w, l);
        case msg::KeyDown: onKeyDown(key); return 0;
        case msg::KeyUp: onKeyUp(key); return 0;
        case msg::SysKeyDown: return onSysKeyDown(key) ? 0 : DefWindowProc(self_, m, w, l);
        case msg::Char: onChar(static_cast<unsigned>(w)); return 0;
        case msg::SetFocus: onFocusIn(); return 0;
        case msg::KillFocus: onFocusOut(); return 0;
        case msg::Timer: onTimer(static_cast<std::uintptr_t>(w)); return 0;
        case msg::Create: onCreate(); return 0;
        case msg::Destroy: onDestroy(); return 0;
        case msg::Size: onSize(); return 0;
        case msg::GetDialogCode: return dialogCode(reinterpret_cast<const MessageRecord*>(l));
        case msg::SetFont: {
            const LResult r = DefWindowProc(self_, m, w, l);
            onFontChanged();
            return r;
        }
        case msg::Enable:
            onEnable(w != 0);
            invalidate();
            return 0;
        default: return onOperation(m, w, l);
    }
}

LResult Control::onOperation(Message m, WParam w, LParam l) {
    if (m != msg::SetText) return DefWindowProc(self_, m, w, l);
    const LResult r = DefWindowProc(self_, m, w, l);
    invalidate();
    return r;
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
