/*
 * Drives the window layer from a test, with input injected into a headless backend and time that
 * moves only when a helper or the test moves it. SetUp registers a window class whose procedure
 * stores every message in received_, then offers it to the handler set with onMessage, then falls
 * back to default processing. Injected input takes effect when a message loop runs, either pump()
 * or the loop of a modal dialog. The procedure finds the running test through one global pointer,
 * so only one test can be active at a time.
 */
#include "tests/window/window_fixture.h"

namespace vt::platform::testing {

namespace {
WindowTest* g_current = nullptr;
constexpr const char* kRecordingClass = "TestRecorder";
}  // namespace

void WindowTest::SetUp() {
    g_current = this;
    WindowingOptions options;
    // The layer asks this function for the time, so adding to now_ is enough to separate clicks.
    options.clock = [this] { return now_; };
    ASSERT_TRUE(InitializeWindowing(backend_, options));
    WindowClass cls;
    cls.name = kRecordingClass;
    cls.style = class_style::DoubleClicks;
    cls.background = sysColor(SysColor::ButtonFace);
    cls.proc = [](WindowHandle h, Message m, WParam w, LParam l) -> LResult {
        WindowTest* t = g_current;
        if (t) {
            // Recording comes before the handler, so messages that a handler answers are found in
            // received_ too.
            t->received_.push_back({h, m, w, l});
            auto it = t->handlers_.find(h.value);
            if (it != t->handlers_.end() && it->second) {
                // Copy: the handler may replace itself.
                Handler handler = it->second;
                if (std::optional<LResult> r = handler(h, m, w, l)) return *r;
            }
        }
        return DefWindowProc(h, m, w, l);
    };
    ASSERT_TRUE(RegisterClass(cls));
}

void WindowTest::TearDown() {
    // The shutdown runs while g_current and the handlers are still set, so messages that windows
    // get during it are still recorded and handled.
    ShutdownWindowing();
    handlers_.clear();
    g_current = nullptr;
}

WindowHandle WindowTest::makeTop(const Rect& r, Style extra) {
    return CreateWindow(kRecordingClass, "top", style::Popup | style::Caption | extra, r);
}

WindowHandle WindowTest::makeChild(WindowHandle parent, const Rect& r, int id, Style extra) {
    return CreateWindow(kRecordingClass, "child", style::Child | extra, r, parent, id);
}

void WindowTest::pump() {
    MessageRecord m;
    // The limit ends the loop even if some window posts a new message for each one it handles.
    for (int i = 0; i < 100000 && PeekMessage(m); ++i) {
        if (m.message == msg::Quit) {
            // Quit is only noted, and the messages behind it are still delivered.
            quit_ = true;
            continue;
        }
        WindowHandle dialog;
        // The walk goes on to the top and keeps the last dialog found, so with a dialog inside
        // another the outer one handles the keyboard input.
        for (WindowHandle w = m.window; w; w = GetParent(w))
            if (IsDialog(w)) dialog = w;
        if (dialog && IsDialogMessage(dialog, m)) continue;
        TranslateMessage(m);
        DispatchMessage(m);
    }
}

Point WindowTest::onSurface(WindowHandle w, Point client) const {
    // A surface belongs to the top-level window, so a point in a child has to be moved into that
    // window's client coordinates before it is injected.
    const WindowHandle top = GetTopLevel(w);
    return MapWindowPoint(w, top, client);
}

void WindowTest::click(WindowHandle w, Point client, MouseButton b) {
    const SurfaceId s = GetWindowSurface(w);
    const Point p = onSurface(w, client);
    backend_.injectMouseMove(s, p);
    backend_.injectClick(s, p, b);
    now_ += 1000;  // far apart, so that two clicks are never one double click
}

void WindowTest::doubleClick(WindowHandle w, Point client) {
    const SurfaceId s = GetWindowSurface(w);
    const Point p = onSurface(w, client);
    backend_.injectMouseMove(s, p);
    backend_.injectClick(s, p);
    // The second press arrives as a double click in place of a plain press, so it needs a release
    // of its own.
    backend_.injectDoubleClick(s, p);
    backend_.injectMouseUp(s, p);
    now_ += 1000;
}

void WindowTest::press(WindowHandle w, Point client) {
    const SurfaceId s = GetWindowSurface(w);
    const Point p = onSurface(w, client);
    backend_.injectMouseMove(s, p);
    backend_.injectMouseDown(s, p);
}

void WindowTest::moveTo(WindowHandle w, Point client, unsigned buttons) {
    backend_.injectMouseMove(GetWindowSurface(w), onSurface(w, client), buttons);
}

void WindowTest::release(WindowHandle w, Point client) {
    backend_.injectMouseUp(GetWindowSurface(w), onSurface(w, client));
}

void WindowTest::key(unsigned keyCode, unsigned modifiers) {
    SurfaceId s = GetWindowSurface(GetActiveWindow());
    // Without an active window that has a surface, the keys go to the surface of the focus window.
    if (!s) s = GetWindowSurface(GetFocus());
    const Key k = static_cast<Key>(keyCode);
    const bool shift = (modifiers & kModShift) != 0, ctrl = (modifiers & kModCtrl) != 0;
    if (shift) backend_.injectKeyDown(s, Key::Shift, modifiers);
    if (ctrl) backend_.injectKeyDown(s, Key::Ctrl, modifiers);
    backend_.injectKey(s, k, modifiers);
    // Modifiers are released in reverse order, each release reporting what is still held. For
    // Shift and Ctrl together, the release of Ctrl still carries Shift, and the release of Shift
    // carries neither.
    if (ctrl) backend_.injectKeyUp(s, Key::Ctrl, modifiers & ~kModCtrl);
    if (shift) backend_.injectKeyUp(s, Key::Shift, modifiers & ~(kModShift | kModCtrl));
}

void WindowTest::type(std::string_view text) {
    SurfaceId s = GetWindowSurface(GetActiveWindow());
    if (!s) s = GetWindowSurface(GetFocus());
    backend_.injectText(s, text);
}

Point WindowTest::centre(WindowHandle w) const {
    const Rect r = GetClientRect(w);
    return {r.width() / 2, r.height() / 2};
}

// An empty handle for w selects the messages of all windows.
std::vector<Received> WindowTest::receivedOf(Message m, WindowHandle w) const {
    std::vector<Received> out;
    for (const Received& r : received_)
        if (r.message == m && (!w || r.window == w)) out.push_back(r);
    return out;
}

std::vector<Message> WindowTest::messagesOf(WindowHandle w) const {
    std::vector<Message> out;
    for (const Received& r : received_)
        if (r.window == w) out.push_back(r.message);
    return out;
}

DialogTemplate parseTemplate(std::string_view text) {
    DialogTemplate t;
    TemplateError e;
    // A failed parse marks the test as failed but does not stop it; the caller still gets the
    // template as far as it was filled.
    EXPECT_TRUE(ParseDialogTemplate(text, t, e)) << e.describe();
    return t;
}

std::optional<std::string> WindowTest::runSaveDialog(WindowHandle owner, SaveFileOptions options,
                                                     std::vector<DialogStep> steps) {
    options.owner = owner;
    std::size_t at = 0;
    int idle = 0;
    // The handler holds references to locals of this function, which works because GetSaveFileName
    // returns only when the dialog is done.
    onMessage(owner, [&](WindowHandle, Message m, WParam, LParam l) -> std::optional<LResult> {
        if (m != msg::EnterIdle) return std::nullopt;
        const WindowHandle dlg = handleFromParam(l);
        // The index moves on before the step runs. If a step opens a message box whose loop
        // reports idle again, the next step runs instead of the same one twice.
        if (at < steps.size()) steps[at++](dlg);
        else if (++idle > 50) SendMessage(dlg, msg::Command, commandParam(dialog_id::Cancel, 0));
        return 0;
    });
    std::optional<std::string> r = GetSaveFileName(options);
    // Drops the references to the locals; the window procedure skips an empty handler.
    onMessage(owner, nullptr);
    return r;
}

std::vector<std::string> WindowTest::saveDialogNames(WindowHandle dlg) {
    const WindowHandle list = GetDlgItem(dlg, save_dialog_id::FileList);
    std::vector<std::string> out;
    const int n = static_cast<int>(SendMessage(list, msg::ListGetCount));
    for (int i = 0; i < n; ++i) {
        // One extra byte takes the closing zero and is cut off afterwards: a.csv has length 5, is
        // read into 6 bytes and ends as 5.
        std::string buf(static_cast<std::size_t>(SendMessage(list, msg::ListGetTextLength, static_cast<WParam>(i))) + 1, '\0');
        SendMessage(list, msg::ListGetText, static_cast<WParam>(i), reinterpret_cast<LParam>(buf.data()));
        buf.resize(buf.size() - 1);
        out.push_back(buf);
    }
    return out;
}

}  // namespace vt::platform::testing
