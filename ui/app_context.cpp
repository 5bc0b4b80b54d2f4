/*
 * Runs the message loop and keeps the window bookkeeping that lasts across passes. Run repeats
 * RunPass, which settles the tooltip, empties the command queue and then takes one message; when
 * the quit flag is set after that message, the main window is asked and closeProgram may follow.
 * The tables exist only between Initialize and Shutdown, and the posting, registering and lookup
 * methods do nothing or find nothing without them. Queued commands hold a reference to their
 * target, while the window registry, focus and hover hold plain pointers that ForgetWindow has to
 * clear before a window is gone.
 */
#include "ui/app_context.h"

#include <ctime>
#include <exception>

#include "core/ref_ptr.h"
#include "io/settings_store.h"
#include "platform/window/dialog.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/frame_window.h"
#include "ui/window.h"

namespace vt {

using namespace platform;

namespace {

// Table keys are 32 bits wide, so registering, finding and removing a window must all use this
// same narrowing to reach the same entry.
int32_t keyOf(WindowHandle h) { return static_cast<int32_t>(h.value); }

// The command queue's record: the target, for reading without the entry's object slot.
struct QueuedCommand {
    Window* target;
};

}  // namespace

AppContext& AppContext::Get() {
    // Never destroyed: objects still held at exit are left to the process, their windows are
    // long gone.
    static AppContext& context = *new AppContext();
    return context;
}

AppContext::AppContext() = default;

AppContext::~AppContext() = default;

bool AppContext::Initialize(void* instance) {
    if (initialized_) return true;
    if (!IsWindowingInitialized()) return false;
    instance_ = instance;
    captionHeight_ = GetSystemMetric(SystemMetric::CaptionHeight);
    windowRegistry_ = AdoptRef(new KeyedTable(sizeof(Window*)));
    dialogRegistry_ = AdoptRef(new KeyedTable(sizeof(int32_t)));
    commandQueue_ = AdoptRef(new KeyedTable(sizeof(QueuedCommand)));
    instanceMessage_ = RegisterWindowMessage(kInstanceMessageName);
    toolkitNotice_ = RegisterWindowMessage(kToolkitNoticeName);
    toolkitMessage_ = RegisterWindowMessage(kToolkitMessageName);
    wheelMessage_ = RegisterWindowMessage(kWheelMessageName);
    quit_ = 0;
    initialized_ = true;
    if (!RegisterFrameClasses()) {
        // Shutdown drops the tables made above and clears the flag, so a later Initialize starts
        // over instead of returning early with true.
        Shutdown();
        return false;
    }
    return true;
}

void AppContext::Shutdown() {
    // Goes first because it calls into the control showing the tooltip, which releasing the main
    // window could destroy.
    HideTooltip();
    // In this order: the main window still reaches the registries as it goes.
    mainWindow_ = nullptr;
    settings_ = nullptr;
    commandQueue_ = nullptr;
    windowRegistry_ = nullptr;
    dialogRegistry_ = nullptr;
    sharedCanvas_ = nullptr;
    focusWindow_ = nullptr;
    hoverControl_ = nullptr;
    tooltipControl_ = nullptr;
    dragging_ = false;
    pumping_ = false;
    modifiers_ = 0;
    cursor_.reset();
    quit_ = 0;
    initialized_ = false;
}

void AppContext::SetClock(std::function<int64_t()> seconds) { clock_ = std::move(seconds); }
void AppContext::SetSleep(std::function<void(int)> sleep) { sleep_ = std::move(sleep); }

int64_t AppContext::Seconds() const {
    if (clock_) return clock_();
    return static_cast<int64_t>(std::time(nullptr));
}

// --- main window and settings ---

void AppContext::SetMainWindow(FrameWindow* window) { mainWindow_ = window; }

WindowHandle AppContext::mainWindowHandle() const {
    if (!mainWindow_) return {};
    const WindowHandle h = mainWindow_->handle();
    const WindowHandle parent = GetParent(h);
    return parent ? parent : h;
}

void AppContext::SetSettingsStore(SettingsStore* store) { settings_ = store; }

// --- posted commands ---

void AppContext::PostCommand(Window* target, int32_t command) {
    if (!commandQueue_ || !target) return;
    const QueuedCommand record{target};
    // The key is the command number alone, without the target. A negative index means nothing was
    // stored, so no slot can take the reference.
    const int32_t index = commandQueue_->Set(command, &record);
    if (index >= 0) commandQueue_->SetObjectAt(index, target);
}

void AppContext::RunCommands() {
    // The queue and its count are read again on each turn, since a command may post more or call
    // Shutdown, which sets the queue to null.
    while (commandQueue_ && commandQueue_->count() > 0) {
        int32_t command = 0;
        BaseObject* object = nullptr;
        commandQueue_->At(0, &command, &object);
        const RefPtr<Window> target = static_cast<Window*>(object);  // the queue's reference goes next
        // Removed before it runs: a command that posts its own number then gets a new entry, and
        // one that throws is not run a second time.
        commandQueue_->RemoveAt(0);
        if (target) {
            try {
                target->OnCommand(command, 0, target.get());
            } catch (const std::exception&) {
                // Nothing a command throws may end the loop.
            }
        }
    }
}

int32_t AppContext::pendingCommands() const { return commandQueue_ ? commandQueue_->count() : 0; }

// --- the loop ---

void AppContext::dispatch(const MessageRecord& m) {
    try {
        const WindowHandle owner = DialogOwnerOf(m.window);
        if (mainWindow_ && mainWindow_->TranslateAccelerator(m)) return;
        // DialogOwnerOf falls back to the window itself, so the registry is asked again to tell a
        // registered dialog from that fallback.
        if (IsDialogRegistered(owner) && IsDialogMessage(owner, m)) return;
        TranslateMessage(m);
        DispatchMessage(m);
    } catch (const std::exception&) {
        // A failing handler loses its message, not the program.
    }
}

bool AppContext::RunPass() {
    UpdateHover();
    RunCommands();
    MessageRecord m;
    if (!PeekMessage(m)) {
        if (sleep_) sleep_(kIdleSleepMs);
        else WaitMessage(kIdleSleepMs);
        return !quitRequested();
    }
    if (m.message == msg::Quit) RequestQuit();  // the session ends
    else dispatch(m);
    if (quitRequested()) {
        if (!mainWindow_ || mainWindow_->CanClose()) {
            closeProgram();
            return false;
        }
        // The main window refused. With the flag left set, the next message would ask again and
        // the next idle pass would end the loop without asking.
        ClearQuit();
    }
    return true;
}

void AppContext::closeProgram() {
    HideTooltip();
    if (mainWindow_) {
        const WindowHandle h = mainWindow_->handle();
        // Sent, not posted, so the window handles the close while mainWindow_ still holds its
        // reference.
        if (IsWindow(h)) SendMessage(h, msg::Close);
    }
    mainWindow_ = nullptr;
    settings_ = nullptr;
    if (sharedCanvas_) sharedCanvas_->detach();
}

void AppContext::Run() {
    if (quitRequested()) return;
    while (RunPass()) {
    }
}

void AppContext::PumpPaint() {
    // The limit is needed because a window that invalidates itself while painting has a new paint
    // message ready each time, and the loop would not end.
    for (int i = 0; i < kPaintPumpLimit; ++i) {
        MessageRecord m;
        if (!PeekMessage(m, {}, msg::Paint, msg::Paint, kPeekRemove)) break;
        DispatchMessage(m);
    }
    if (GetCapture() && !dragging_) ReleaseCapture();
    FlushPresents();
}

int AppContext::PumpPending(int limit) {
    if (pumping_ || dragging_) return 0;
    pumping_ = true;
    int taken = 0;
    const WindowHandle main = mainWindowHandle();
    while (taken < limit) {
        MessageRecord m;
        if (!PeekMessage(m)) break;
        ++taken;
        if (m.message == msg::Quit) {
            // Left for the main loop.
            PostQuitMessage(static_cast<int>(m.wparam));
            // Going on would take the quit just posted again and again until the limit was
            // reached.
            break;
        }
        const bool mouse = (m.message >= msg::FirstMouse && m.message <= msg::LastMouse) ||
                           m.message == msg::MouseHover || m.message == msg::MouseLeave;
        if (mouse && main && m.window == main) continue;
        const WindowHandle owner = DialogOwnerOf(m.window);
        // Stands before the close and command test, so those two messages still reach a dialog and
        // are dropped only for other windows.
        if (IsDialogRegistered(owner)) {
            IsDialogMessage(owner, m);
            continue;
        }
        if (m.message == msg::Close || m.message == msg::Command) continue;
        if (m.message == msg::LeftButtonUp || m.message == msg::RightButtonUp) {
            dragging_ = false;
            ReleaseCapture();
        }
        TranslateMessage(m);
        DispatchMessage(m);
    }
    pumping_ = false;
    return taken;
}

// --- registries ---

void AppContext::RegisterWindow(WindowHandle h, Window* window) {
    if (!windowRegistry_ || !h) return;
    // Stores the plain pointer and no object reference, so an entry does not keep its window
    // alive.
    windowRegistry_->Set(keyOf(h), &window);
}

void AppContext::UnregisterWindow(WindowHandle h) {
    if (windowRegistry_) windowRegistry_->RemoveKey(keyOf(h));
}

Window* AppContext::LookupWindow(WindowHandle h, bool climb) const {
    if (!windowRegistry_) return nullptr;
    for (WindowHandle w = h; w; w = GetParent(w)) {
        const int32_t index = windowRegistry_->IndexOf(keyOf(w));
        if (index >= 0) return *static_cast<Window**>(windowRegistry_->At(index));
        if (!climb) break;
    }
    return nullptr;
}

bool AppContext::IsRegisteredObject(const void* object) const {
    if (!windowRegistry_ || !object) return false;
    for (int32_t i = 0; i < windowRegistry_->count(); ++i)
        if (*static_cast<Window**>(windowRegistry_->At(i)) == object) return true;
    return false;
}

void AppContext::AddDialog(WindowHandle h) {
    if (!dialogRegistry_ || !h) return;
    const int32_t value = keyOf(h);
    dialogRegistry_->Set(keyOf(h), &value);
}

void AppContext::RemoveDialog(WindowHandle h) {
    if (dialogRegistry_) dialogRegistry_->RemoveKey(keyOf(h));
}

bool AppContext::IsDialogRegistered(WindowHandle h) const {
    return dialogRegistry_ && h && dialogRegistry_->IndexOf(keyOf(h)) >= 0;
}

WindowHandle AppContext::DialogOwnerOf(WindowHandle h) const {
    for (WindowHandle w = h; w; w = GetParent(w))
        if (IsDialogRegistered(w)) return w;
    return h;
}

// --- hover and tooltips ---

void AppContext::NoteMouseOver(Window* control, Point screen) {
    // Updated even when the control stays the same, so a tooltip appears where the mouse was last
    // noted.
    hoverPoint_ = screen;
    if (control == hoverControl_) return;
    hoverControl_ = control;
    hoverStart_ = Seconds();
    HideTooltip();
}

Window* AppContext::ControlUnderCursor() const {
    Window* within = focusWindow_ ? focusWindow_ : mainWindow_.get();
    if (!within) return nullptr;
    Window* hostWindow = within->HostWindow();
    if (!hostWindow) return nullptr;
    const WindowHandle host = hostWindow->hostHandle();
    if (!IsWindowVisible(host)) return nullptr;
    const Point screen = GetCursorPos();
    // Another window in front of the frame (a dialog, a control) hides its light children.
    if (WindowFromPoint(screen) != host) return nullptr;
    const Point client = ScreenToClient(host, screen);
    const Point o = within->originOnHost();
    // ChildAt takes coordinates relative to the inner window: a cursor at client (120, 80) with
    // the origin at (100, 50) asks for the child at (20, 30).
    return within->ChildAt(client.x - o.x, client.y - o.y);
}

void AppContext::UpdateHover() {
    Window* now = ControlUnderCursor();
    // hoverControl_ is set by NoteMouseOver, not here. Until the two agree, every pass starts the
    // time again and no tooltip can appear.
    if (now != hoverControl_) {
        HideTooltip();
        hoverStart_ = Seconds();
        return;
    }
    // The clock counts whole seconds: a hover that starts at 10.9 is noted as 10 and qualifies as
    // soon as the clock reads 11.
    if (now && !tooltipControl_ && Seconds() - hoverStart_ >= 1) {
        if (now->ShowTooltip(hoverPoint_)) tooltipControl_ = now;
    }
}

void AppContext::RestartHover() {
    HideTooltip();
    hoverStart_ = Seconds();
}

void AppContext::HideTooltip() {
    Window* showing = tooltipControl_;
    // Cleared before the call, so a nested HideTooltip finds nothing left to hide.
    tooltipControl_ = nullptr;
    if (showing) showing->HideTooltip();
}

// --- shared resources ---

Canvas& AppContext::sharedCanvas() {
    if (!sharedCanvas_) sharedCanvas_ = AdoptRef(new Canvas());
    return *sharedCanvas_;
}

const char* AppContext::defaultFace() const { return kDefaultFace; }

void AppContext::ForgetWindow(const Window* window) {
    if (!window) return;
    if (focusWindow_ == window) focusWindow_ = nullptr;
    if (hoverControl_ == window) hoverControl_ = nullptr;
    if (tooltipControl_ == window) tooltipControl_ = nullptr;
    if (windowRegistry_) {
        // Runs from the end so that a removal leaves the indexes still to come untouched; one
        // window may be registered under several handles.
        for (int32_t i = windowRegistry_->count(); i-- > 0;)
            if (*static_cast<Window**>(windowRegistry_->At(i)) == window) windowRegistry_->RemoveAt(i);
    }
}

}  // namespace vt
