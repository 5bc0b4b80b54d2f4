/*
 * Shows surfaces as top-level Win32 windows and turns their messages into Events. pump dispatches
 * the thread's messages, procedure finds the backend stored in the window, handle queues Events in
 * events_, and pollEvent or waitEvent takes them out. Windows also calls procedure from inside
 * calls such as ShowWindow or SetWindowPos, so an Event can be queued while another method is
 * still running. A window's messages go to the thread that created it, so surfaces must be made
 * and polled on the thread that constructed the backend; only wake is meant for other threads.
 */
#include "platform/backend/win32/win32_backend.h"

#include <windows.h>

#include <windowsx.h>

#include <deque>
#include <map>

#include "platform/gdi/code_page.h"

namespace vt::platform {
namespace {

const wchar_t kClassName[] = L"VeltrascoSurface";
// Numbers from WM_APP up are left to applications, so this one cannot clash with a system message.
constexpr UINT kWakeMessage = WM_APP + 1;

// The window belongs to the backend until destroySurface or the destructor destroys it. flags
// holds the SurfaceFlags given at creation, which setVisible consults each time.
struct Surface {
    HWND window = nullptr;
    unsigned flags = 0;
    Bitmap shown;  // the last pixels presented, for repainting on WM_PAINT
};

// GetKeyState answers for the message last taken from the queue, not for the keyboard at this
// instant, so the modifiers fit the event being built. The high bit means "down", which makes the
// result negative.
unsigned modifiersNow() {
    unsigned m = kModNone;
    if (::GetKeyState(VK_SHIFT) < 0) m |= kModShift;
    if (::GetKeyState(VK_CONTROL) < 0) m |= kModCtrl;
    if (::GetKeyState(VK_MENU) < 0) m |= kModAlt;
    return m;
}

// Packs the bits as Event::buttons lays them out: left and middle held together give 1 | 4 = 5.
unsigned buttonsOf(WPARAM w) {
    return ((w & MK_LBUTTON) ? 1u : 0u) | ((w & MK_RBUTTON) ? 2u : 0u) | ((w & MK_MBUTTON) ? 4u : 0u);
}

// Our key codes follow the virtual-key numbering; anything else is Unknown.
Key keyOf(WPARAM vk) {
    const int k = static_cast<int>(vk);
    // These ranges mirror enum Key, which is what makes the cast below valid. A key added to the
    // enum stays Unknown until its number is listed here too: F12 (123) passes, F13 (124) does
    // not.
    const bool known = k == 8 || k == 9 || k == 13 || (k >= 16 && k <= 20) || k == 27 || (k >= 32 && k <= 40) ||
                       k == 45 || k == 46 || (k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z') || (k >= 112 && k <= 123);
    return known ? static_cast<Key>(k) : Key::Unknown;
}

DWORD styleOf(unsigned flags) {
    // Wins over the other flags: a resizable pop-up still gets no frame, and its client area fills
    // the window.
    if (flags & (kSurfacePopup | kSurfaceTooltip)) return WS_POPUP;
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    if (flags & kSurfaceResizable) style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
    return style;
}

DWORD extendedStyleOf(unsigned flags) {
    DWORD style = 0;
    // A tool window has no task-bar button. A plain pop-up does not get WS_EX_NOACTIVATE, so a
    // click may still activate it even though setVisible shows it without activation.
    if (flags & (kSurfacePopup | kSurfaceTooltip)) style |= WS_EX_TOOLWINDOW;
    if (flags & kSurfaceTooltip) style |= WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    if (flags & kSurfaceNoActivate) style |= WS_EX_NOACTIVATE;
    return style;
}

std::wstring wideText(std::string_view text) {
    std::wstring out;
    // The cast to unsigned char comes first because char may be signed: byte 0xE9 would otherwise
    // arrive as a negative number.
    for (char c : text) out += static_cast<wchar_t>(ansiToUnicode(static_cast<unsigned char>(c)));
    return out;
}

class Win32Backend final : public Backend {
public:
    Win32Backend() : thread_(::GetCurrentThreadId()) {}
    ~Win32Backend() override {
        // DestroyWindow sends messages back into handle. The members still exist while this body
        // runs, and handle only reads surfaces_, so the loop's iterator stays valid.
        for (auto& [id, surface] : surfaces_) ::DestroyWindow(surface.window);
    }

    bool registerClass() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // Without CS_DBLCLKS Windows sends a second plain button-down, and MouseDoubleClick would
        // never be reported.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &Win32Backend::procedure;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
        wc.lpszClassName = kClassName;
        // A class left by an earlier backend in this process serves as well: procedure is static
        // and takes its backend from the window, not from the class.
        return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }

    const char* name() const override { return "win32"; }

    SurfaceId createSurface(const SurfaceDesc& desc) override {
        const DWORD style = styleOf(desc.flags), extended = extendedStyleOf(desc.flags);
        // The description gives the client area but CreateWindowExW wants the outer rectangle, so
        // the frame and caption are added around it first.
        RECT frame{desc.bounds.left, desc.bounds.top, desc.bounds.right, desc.bounds.bottom};
        ::AdjustWindowRectEx(&frame, style, FALSE, extended);
        HWND owner = nullptr;
        if (auto it = surfaces_.find(desc.owner); it != surfaces_.end()) owner = it->second.window;
        const SurfaceId id = nextId_++;
        // CreateWindowExW sends messages before it returns the handle, when surfaces_ cannot know
        // the window yet; idOf answers with this id meanwhile.
        creating_ = id;
        HWND window = ::CreateWindowExW(extended, kClassName, wideText(desc.title).c_str(), style, frame.left, frame.top,
                                        frame.right - frame.left, frame.bottom - frame.top, owner, nullptr,
                                        ::GetModuleHandleW(nullptr), this);
        creating_ = 0;
        if (!window) return 0;
        surfaces_[id].window = window;
        surfaces_[id].flags = desc.flags;
        // Shown only after the map holds the surface, since setVisible looks up both window and
        // flags there.
        if (desc.flags & kSurfaceVisible) setVisible(id, true);
        return id;
    }

    void destroySurface(SurfaceId id) override {
        auto it = surfaces_.find(id);
        if (it == surfaces_.end()) return;
        HWND window = it->second.window;
        // Erased before the window goes, so messages sent during destruction find no surface and
        // carry id 0. The handle was copied out because erasing invalidates the iterator.
        surfaces_.erase(it);
        ::DestroyWindow(window);
    }

    bool present(SurfaceId id, const Bitmap& pixels, const Rect& dirty) override {
        auto it = surfaces_.find(id);
        if (it == surfaces_.end() || pixels.isEmpty()) return false;
        // The whole bitmap is kept though only the dirty part is drawn now: a later WM_PAINT may
        // ask for any part.
        it->second.shown = pixels;
        HDC dc = ::GetDC(it->second.window);
        paint(dc, it->second.shown, dirty);
        ::ReleaseDC(it->second.window, dc);
        return true;
    }

    void setTitle(SurfaceId id, std::string_view title) override {
        if (HWND w = windowOf(id)) ::SetWindowTextW(w, wideText(title).c_str());
    }

    void setBounds(SurfaceId id, const Rect& bounds) override {
        HWND w = windowOf(id);
        if (!w) return;
        RECT frame{bounds.left, bounds.top, bounds.right, bounds.bottom};
        ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongW(w, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(::GetWindowLongW(w, GWL_EXSTYLE)));
        // SetWindowPos delivers WM_SIZE and WM_MOVE before it returns, so the flag covers just
        // this call. Left on, it would also swallow the user's own moves.
        quiet_ = true;  // moves we make send no events
        ::SetWindowPos(w, nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        quiet_ = false;
    }

    void setVisible(SurfaceId id, bool visible) override {
        auto it = surfaces_.find(id);
        if (it == surfaces_.end()) return;
        // These kinds appear without taking the focus from the window being worked in; activate
        // can still give it to them.
        const bool passive = it->second.flags & (kSurfaceTooltip | kSurfaceNoActivate | kSurfacePopup);
        ::ShowWindow(it->second.window, visible ? (passive ? SW_SHOWNOACTIVATE : SW_SHOW) : SW_HIDE);
    }

    void activate(SurfaceId id) override {
        if (HWND w = windowOf(id)) {
            ::SetForegroundWindow(w);
            ::SetFocus(w);
        }
    }

    Rect surfaceBounds(SurfaceId id) const override {
        HWND w = windowOf(id);
        RECT client{};
        if (!w || !::GetClientRect(w, &client)) return Rect{};
        POINT origin{0, 0};
        ::ClientToScreen(w, &origin);
        // The client rectangle starts at 0,0, so its right and bottom are the size: origin 100,130
        // and a 640 by 480 client give 100,130,740,610.
        return Rect{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    }

    bool isVisible(SurfaceId id) const override {
        HWND w = windowOf(id);
        return w && ::IsWindowVisible(w);
    }

    void captureMouse(SurfaceId id, bool capture) override {
        // Releasing ignores the id: it frees the mouse from whichever window of this thread holds
        // it.
        if (!capture) ::ReleaseCapture();
        else if (HWND w = windowOf(id)) ::SetCapture(w);
    }

    Point cursorPosition() const override {
        POINT p{};
        ::GetCursorPos(&p);
        return Point{p.x, p.y};
    }

    void setCursor(CursorShape shape) override {
        // The system cursors' numbers (IDC_ARROW ... IDC_NO), in CursorShape's order.
        const WORD ids[] = {32512, 32514, 32513, 32649, 32644, 32645, 32646, 32648};
        // The shape is the index, so a new CursorShape needs its number at the same place in ids.
        // The cursor is remembered because Windows asks again through WM_SETCURSOR as the mouse
        // moves.
        cursor_ = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(ids[static_cast<int>(shape)]));
        ::SetCursor(cursor_);
    }

    bool pollEvent(Event& out) override {
        pump();
        return take(out);
    }

    bool waitEvent(Event& out, int timeoutMs) override {
        // Messages already queued are turned into events first, so the wait starts only when there
        // is nothing to deliver.
        pump();
        if (take(out)) return true;
        // Any message ends the wait, even one that yields no event, so false can come back before
        // timeoutMs has passed.
        if (timeoutMs > 0) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(timeoutMs), QS_ALLINPUT);
        pump();
        return take(out);
    }

    void wake() override { ::PostThreadMessageW(thread_, kWakeMessage, 0, 0); }

    std::string clipboardText() override {
        std::string text;
        if (!::OpenClipboard(nullptr)) return text;
        if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* wide = static_cast<const wchar_t*>(::GlobalLock(data))) {
                for (; *wide; ++wide) {
                    unsigned char c = '?';
                    // "a\r\nb" on the clipboard is returned as "a\nb".
                    if (*wide == L'\r') continue;  // CR LF reads as LF
                    unicodeToAnsi(*wide, c);
                    text += static_cast<char>(c);
                }
                ::GlobalUnlock(data);
            }
        }
        ::CloseClipboard();
        return text;
    }

    void setClipboardText(std::string_view text) override {
        const std::wstring wide = wideText(text);
        // One extra character holds the terminating zero that CF_UNICODETEXT requires; the copy
        // below includes it.
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
        if (!block) return;
        auto* out = static_cast<wchar_t*>(::GlobalLock(block));
        std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, out);
        ::GlobalUnlock(block);
        if (!::OpenClipboard(nullptr)) {
            ::GlobalFree(block);
            return;
        }
        ::EmptyClipboard();
        // Once SetClipboardData succeeds the system owns the block and it must not be freed here;
        // after a failure it is still ours.
        if (!::SetClipboardData(CF_UNICODETEXT, block)) ::GlobalFree(block);
        ::CloseClipboard();
    }

    Size screenSize() const override { return Size{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}; }

    Rect workArea() const override {
        RECT r{};
        if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) return Rect{0, 0, screenSize().width, screenSize().height};
        return Rect{r.left, r.top, r.right, r.bottom};
    }

    int logicalDpi() const override {
        HDC screen = ::GetDC(nullptr);
        const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen) ::ReleaseDC(nullptr, screen);
        return dpi > 0 ? dpi : 96;
    }

private:
    HWND windowOf(SurfaceId id) const {
        auto it = surfaces_.find(id);
        return it == surfaces_.end() ? nullptr : it->second.window;
    }

    SurfaceId idOf(HWND window) const {
        // A linear search by handle. Outside createSurface the fallback creating_ is 0, so an
        // unlisted window reports "none".
        for (const auto& [id, surface] : surfaces_)
            if (surface.window == window) return id;
        return creating_;
    }

    static void paint(HDC dc, const Bitmap& pixels, const Rect& dirty) {
        // The bitmap's 0xAARRGGBB words are a top-down 32-bit DIB as they stand.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = pixels.width();
        // A negative height tells GDI that the first row in memory is the top one.
        info.bmiHeader.biHeight = -pixels.height();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // Clips the request to the bitmap: columns -5 to 20 of a 10-pixel-wide bitmap become 0 to
        // 10. Nothing is drawn when no area remains.
        const int left = std::max(0, dirty.left), top = std::max(0, dirty.top);
        const int right = std::min(pixels.width(), dirty.right), bottom = std::min(pixels.height(), dirty.bottom);
        if (right <= left || bottom <= top) return;
        ::SetDIBitsToDevice(dc, left, top, static_cast<DWORD>(right - left), static_cast<DWORD>(bottom - top), left,
                            pixels.height() - bottom, 0, static_cast<UINT>(pixels.height()), pixels.data(), &info,
                            DIB_RGB_COLORS);
    }

    void pump() {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A message posted to the thread has no window, so DispatchMessageW would deliver it
            // nowhere; it has to be caught here.
            if (msg.message == kWakeMessage && msg.hwnd == nullptr) {
                Event e;
                e.type = EventType::Wake;
                events_.push_back(e);
                continue;
            }
            if (msg.message == WM_QUIT) {
                Event e;
                e.type = EventType::Quit;
                events_.push_back(e);
                continue;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }

    bool take(Event& out) {
        if (events_.empty()) return false;
        out = std::move(events_.front());
        events_.pop_front();
        return true;
    }

    void push(Event e) { events_.push_back(std::move(e)); }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
        // CreateWindowExW passes its last argument, the backend, along with this message; storing
        // it in the window lets the static procedure reach the object from then on.
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
            ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<Win32Backend*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        // Some messages, WM_GETMINMAXINFO among them, can arrive before WM_NCCREATE, when no
        // backend is stored yet.
        if (!self) return ::DefWindowProcW(window, message, w, l);
        return self->handle(window, message, w, l);
    }

    LRESULT handle(HWND window, UINT message, WPARAM w, LPARAM l) {
        Event e;
        e.surface = idOf(window);
        e.modifiers = modifiersNow();
        // The macros keep the sign: with the mouse captured, a pointer left of or above the client
        // area has negative coordinates. Only the mouse cases use this value.
        const Point at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        auto mouse = [&](EventType type, MouseButton button) {
            e.type = type;
            e.pos = at;
            e.button = button;
            e.buttons = buttonsOf(w);
            push(e);
            return LRESULT{0};
        };
        switch (message) {
            case WM_MOUSEMOVE:
                // A tracking request is used up by one WM_MOUSELEAVE, so the first move after it
                // asks again.
                if (!tracking_) {
                    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
                    tracking_ = ::TrackMouseEvent(&track);
                }
                return mouse(EventType::MouseMove, MouseButton::None);
            case WM_MOUSELEAVE:
                tracking_ = false;
                e.type = EventType::MouseLeave;
                push(e);
                return 0;
            case WM_LBUTTONDOWN: return mouse(EventType::MouseDown, MouseButton::Left);
            case WM_RBUTTONDOWN: return mouse(EventType::MouseDown, MouseButton::Right);
            case WM_MBUTTONDOWN: return mouse(EventType::MouseDown, MouseButton::Middle);
            case WM_LBUTTONUP: return mouse(EventType::MouseUp, MouseButton::Left);
            case WM_RBUTTONUP: return mouse(EventType::MouseUp, MouseButton::Right);
            case WM_MBUTTONUP: return mouse(EventType::MouseUp, MouseButton::Middle);
            case WM_LBUTTONDBLCLK: return mouse(EventType::MouseDoubleClick, MouseButton::Left);
            case WM_RBUTTONDBLCLK: return mouse(EventType::MouseDoubleClick, MouseButton::Right);
            case WM_MBUTTONDBLCLK: return mouse(EventType::MouseDoubleClick, MouseButton::Middle);
            case WM_MOUSEWHEEL: {
                POINT p{at.x, at.y};  // the wheel reports screen coordinates
                ::ScreenToClient(window, &p);
                e.type = EventType::MouseWheel;
                e.pos = Point{p.x, p.y};
                // The delta is signed: one notch towards the user gives -120.
                e.wheelDelta = GET_WHEEL_DELTA_WPARAM(w);
                push(e);
                return 0;
            }
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                e.type = EventType::KeyDown;
                e.key = keyOf(w);
                // Bit 30 says the key was already down before this message, which is how
                // auto-repeat shows.
                e.repeat = (l & (1 << 30)) != 0;
                push(e);
                // Returning 0 for the other keys keeps DefWindowProcW from its own Alt and F10
                // menu handling. For Alt+F4 it is let through and comes back as WM_CLOSE.
                if (message == WM_SYSKEYDOWN && w == VK_F4) break;  // Alt+F4 still closes
                return 0;
            case WM_KEYUP:
            case WM_SYSKEYUP:
                e.type = EventType::KeyUp;
                e.key = keyOf(w);
                push(e);
                return 0;
            case WM_CHAR:
            case WM_SYSCHAR: {
                const wchar_t c = static_cast<wchar_t>(w);
                unsigned char ansi = 0;
                // Enter (0x0D) and Ctrl+Backspace (0x7F) stop here and arrive only as keys, as do
                // characters the 8-bit code page lacks.
                if (c >= 0x20 && c != 0x7F && !(e.modifiers & kModCtrl) && unicodeToAnsi(c, ansi)) {
                    e.type = EventType::Text;
                    e.text = std::string(1, static_cast<char>(ansi));
                    push(e);
                }
                return 0;
            }
            case WM_CLOSE:
                // DefWindowProcW would destroy the window at once; the program decides instead, by
                // calling destroySurface.
                e.type = EventType::Close;
                push(e);
                return 0;
            case WM_SIZE:
                // A minimized window reports a 0 by 0 client area, which must not reach the
                // program as a new size.
                if (quiet_ || w == SIZE_MINIMIZED) break;
                e.type = EventType::Resized;
                e.size = Size{LOWORD(l), HIWORD(l)};
                push(e);
                return 0;
            case WM_MOVE:
                if (quiet_) break;
                e.type = EventType::Moved;
                // LOWORD is unsigned, so a window 10 pixels left of the primary screen reads as
                // 65526; the cast to short restores -10.
                e.pos = Point{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
                push(e);
                return 0;
            case WM_PAINT: {
                PAINTSTRUCT ps;
                // BeginPaint also marks the area as painted. It is called even with nothing to
                // show, since otherwise Windows would keep sending WM_PAINT.
                HDC dc = ::BeginPaint(window, &ps);
                auto it = surfaces_.find(e.surface);
                if (it != surfaces_.end() && !it->second.shown.isEmpty())
                    paint(dc, it->second.shown, Rect{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom});
                ::EndPaint(window, &ps);
                // Sent even when the stored pixels were just drawn, so the program can present
                // newer ones.
                e.type = EventType::Expose;
                e.rect = Rect{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom};
                push(e);
                return 0;
            }
            case WM_ERASEBKGND: return 1;  // the bitmap covers everything
            case WM_SETFOCUS:
                e.type = EventType::FocusGained;
                push(e);
                return 0;
            case WM_KILLFOCUS:
                e.type = EventType::FocusLost;
                push(e);
                return 0;
            case WM_SETCURSOR:
                // Only the client area takes our cursor; the frame is left to DefWindowProcW for
                // its resize arrows. Until setCursor is first called, the class arrow applies.
                if (LOWORD(l) == HTCLIENT && cursor_) {
                    ::SetCursor(cursor_);
                    return TRUE;
                }
                break;
            case WM_MOUSEACTIVATE:
                // The click is still delivered as a mouse message; only the activation is refused.
                if (::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_NOACTIVATE) return MA_NOACTIVATE;
                break;
            case WM_ENDSESSION:
                e.type = EventType::Quit;
                push(e);
                return 0;
            default: break;
        }
        return ::DefWindowProcW(window, message, w, l);
    }

    // The target of wake, fixed at construction.
    DWORD thread_;
    std::map<SurfaceId, Surface> surfaces_;
    SurfaceId nextId_ = 1;
    SurfaceId creating_ = 0;
    std::deque<Event> events_;
    bool tracking_ = false;
    bool quiet_ = false;
    HCURSOR cursor_ = nullptr;
};

}  // namespace

std::unique_ptr<Backend> createWin32Backend() {
    auto backend = std::make_unique<Win32Backend>();
    // Without the window class no surface could be created, so the caller gets null here rather
    // than a failure at the first window.
    if (!backend->registerClass()) return nullptr;
    return backend;
}

}  // namespace vt::platform
