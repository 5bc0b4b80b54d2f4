/*
 * Turns an existing control into an input area by swapping its window procedure, and keeps an
 * off-screen bitmap for a Canvas to draw in. CanvasWindow::attach installs a lambda that sends
 * messages to hookedProcedure, which either answers them through the CanvasInputHandler or
 * forwards them to the earlier procedure. CanvasWindow and the lambda share one Hook, and emptying
 * its fields is how detach or the window's destruction ends the attachment for both. CanvasPicture
 * works apart from this: size it, attach a Canvas to draw, then copy it with drawOnto.
 */
#include "ui/canvas_window.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/device_context.h"
#include "ui/canvas.h"

namespace vt {

namespace msg = platform::msg;

struct CanvasWindow::Hook {
    platform::WindowHandle window;
    platform::WindowProc previous;
    CanvasInputHandler* handler = nullptr;

    // previous is empty once the hook was detached or its window destroyed, so a message still
    // under way then ends in the default procedure.
    platform::LResult forward(platform::WindowHandle h, platform::Message m, platform::WParam w, platform::LParam l) {
        return previous ? previous(h, m, w, l) : platform::DefWindowProc(h, m, w, l);
    }
};

namespace {

CanvasKey canvasKey(platform::WParam code) {
    switch (static_cast<platform::Key>(code)) {
        case platform::Key::Left: return CanvasKey::Left;
        case platform::Key::Right: return CanvasKey::Right;
        case platform::Key::Up: return CanvasKey::Up;
        case platform::Key::Down: return CanvasKey::Down;
        case platform::Key::Home: return CanvasKey::Home;
        case platform::Key::End: return CanvasKey::End;
        case platform::Key::PageUp: return CanvasKey::PageUp;
        case platform::Key::PageDown: return CanvasKey::PageDown;
        case platform::Key::Escape: return CanvasKey::Escape;
        default: return CanvasKey::Other;
    }
}

// Cases that return keep the message from the control's own procedure; cases that break let it
// through as well. A null handler means the attachment is over, and everything is forwarded.
platform::LResult hookedProcedure(const std::shared_ptr<CanvasWindow::Hook>& hook, platform::WindowHandle h,
                                  platform::Message m, platform::WParam w, platform::LParam l) {
    CanvasInputHandler* handler = hook->handler;
    if (!handler) return hook->forward(h, m, w, l);
    const platform::Point p = platform::pointFromParam(l);
    switch (m) {
        // A static control may otherwise report itself transparent to the mouse, and presses would
        // go to the dialog beneath.
        case msg::HitTest: return platform::hit_test::Client;
        case msg::GetDialogCode: return platform::dialog_code::WantArrows | platform::dialog_code::WantChars;
        case msg::LeftButtonDown:
        // The second press of a quick pair can arrive as a double click; handling it as a press
        // keeps downs and ups paired.
        case msg::LeftButtonDoubleClick:
            platform::SetFocus(h);
            // Capture keeps moves and the release coming when the pointer leaves the control, so
            // the handler can get coordinates that are negative or beyond the client size.
            platform::SetCapture(h);
            handler->OnPointerDown(p.x, p.y);
            return 0;
        case msg::MouseMove: handler->OnPointerMove(p.x, p.y, (w & platform::mouse_keys::Left) != 0); return 0;
        case msg::LeftButtonUp:
            // Another window may have taken the capture since the press, so it is given up only if
            // still held here.
            if (platform::GetCapture() == h) platform::ReleaseCapture();
            handler->OnPointerUp(p.x, p.y);
            return 0;
        case msg::MouseLeave: handler->OnPointerLeave(); return 0;
        case msg::MouseWheel: {
            // The wheel's position comes in screen coordinates.
            const platform::Point c = platform::ScreenToClient(h, p);
            // The high word is signed: 0xFF88 arrives as -120, one notch towards the user.
            handler->OnWheel(c.x, c.y, platform::signedHighWord(w));
            return 0;
        }
        case msg::KeyDown: {
            const CanvasKey k = canvasKey(w);
            if (k == CanvasKey::Other) break;
            handler->OnKey(k, platform::IsKeyDown(platform::key::Shift));
            return 0;
        }
        case msg::Char:
            // Printable ASCII alone, 0x20 to 0x7E, so the cast to char loses nothing; Tab, Enter
            // and accented letters go on to the control.
            if (w >= 0x20 && w < 0x7F) {
                handler->OnCharacter(static_cast<char>(w));
                return 0;
            }
            break;
        case msg::KillFocus: handler->OnFocusLost(); break;
        case msg::Destroy: {
            // The window goes: whatever it answers, the hook is done with it.
            platform::WindowProc previous = std::move(hook->previous);
            // A move need not leave the source empty, and forward tests it, so it is cleared
            // explicitly. All fields are cleared before the last call, so attached() is already
            // false while the old procedure runs.
            hook->previous = nullptr;
            hook->handler = nullptr;
            hook->window = {};
            return previous ? previous(h, m, w, l) : platform::DefWindowProc(h, m, w, l);
        }
        default: break;
    }
    return hook->forward(h, m, w, l);
}

}  // namespace

CanvasWindow::~CanvasWindow() { detach(); }

void CanvasWindow::attach(platform::WindowHandle control, CanvasInputHandler* handler) {
    detach();
    if (!control || !platform::IsWindow(control) || !handler) return;
    auto hook = std::make_shared<Hook>();
    // Window and handler are filled in before the swap because messages can reach the new
    // procedure as soon as it is installed.
    hook->window = control;
    hook->handler = handler;
    hook->previous = platform::SetWindowProc(
        control, [hook](platform::WindowHandle h, platform::Message m, platform::WParam w, platform::LParam l) {
            return hookedProcedure(hook, h, m, w, l);
        });
    hook_ = std::move(hook);
}

void CanvasWindow::detach() {
    if (!hook_) return;
    // Emptying hook_ first makes a nested detach, reached through messages sent below, return at
    // once; the local pointer keeps the Hook alive to the end.
    std::shared_ptr<Hook> hook = std::move(hook_);
    hook_.reset();
    if (hook->window && platform::IsWindow(hook->window) && hook->previous) {
        if (platform::GetCapture() == hook->window) platform::ReleaseCapture();
        platform::SetWindowProc(hook->window, hook->previous);
    }
    hook->handler = nullptr;
    hook->window = {};
    hook->previous = nullptr;
}

// hook_ can outlast the window, since destruction clears the Hook's fields and not this pointer;
// hence the further tests.
bool CanvasWindow::attached() const { return hook_ && hook_->window && platform::IsWindow(hook_->window); }

platform::WindowHandle CanvasWindow::handle() const { return attached() ? hook_->window : platform::WindowHandle{}; }

void CanvasWindow::invalidate() {
    if (attached()) platform::InvalidateRect(hook_->window, std::nullopt, false);
}

void CanvasWindow::invalidate(double x, double y, double width, double height) {
    // Written as !(width > 0) so that a NaN size is refused too.
    if (!attached() || !(width > 0) || !(height > 0)) return;
    // Clamped before the cast, because converting a double outside int's range is undefined.
    auto cut = [](double v) { return static_cast<int>(std::clamp(v, -1e6, 1e6)); };
    // Rounds outwards so partly covered pixels are repainted: x 10.4 with width 5.2 gives 10 to
    // 16.
    const platform::Rect r{cut(std::floor(x)), cut(std::floor(y)), cut(std::ceil(x + width)),
                           cut(std::ceil(y + height))};
    platform::InvalidateRect(hook_->window, r, false);
}

bool CanvasWindow::clientSize(int32_t& width, int32_t& height) const {
    if (!attached()) return false;
    const platform::Rect r = platform::GetClientRect(hook_->window);
    width = r.width();
    height = r.height();
    return true;
}

// Defined here so the header needs no device context type; the constructor and destructor below
// are in this file because unique_ptr must see the complete type.
struct CanvasPicture::Surface {
    Surface(int32_t w, int32_t h) : memory(w, h, 0) {}
    platform::MemoryDc memory;
};

CanvasPicture::CanvasPicture() = default;
CanvasPicture::~CanvasPicture() = default;

// An unchanged size keeps the bitmap and its contents. Otherwise the old surface is destroyed, so
// a canvas still attached to it must be detached first, as it holds a plain pointer to that
// context.
bool CanvasPicture::resize(int32_t width, int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (surface_ && surface_->memory.bitmap().width() == width && surface_->memory.bitmap().height() == height)
        return false;
    surface_ = std::make_unique<Surface>(width, height);
    return true;
}

int32_t CanvasPicture::width() const { return surface_ ? surface_->memory.bitmap().width() : 0; }
int32_t CanvasPicture::height() const { return surface_ ? surface_->memory.bitmap().height() : 0; }

// A picture never sized gets a 0 x 0 surface, so there is a context to hand over. The picture
// keeps ownership of it and must outlive the canvas's attachment.
void CanvasPicture::attach(Canvas& canvas, Font* font, uint32_t back, uint32_t text) {
    if (!surface_) resize(0, 0);
    canvas.attach({}, &surface_->memory.dc(), font, back, text, 0, 0);
}

void CanvasPicture::drawOnto(Canvas& target, double x, double y) const {
    if (surface_) target.drawBitmap(surface_->memory.bitmap(), x, y);
}

}  // namespace vt
