#pragma once
// The toolkit's single application context: the main window, the window and dialog registries,
// the queue of posted commands, the hover tooltips and the main loop. It exists from static
// initialisation on; Initialize readies it once the window layer runs.
//
// One pass of the main loop: hover tooltips, every queued command, then one message; with no
// message it sleeps (50 ms) and ends when the quit flag is set; after a message with the quit
// flag set, the closing step asks the main window whether it may close.
#include <cstdint>
#include <functional>
#include <optional>

#include "core/keyed_table.h"
#include "core/ref_ptr.h"
#include "platform/window/window.h"

namespace vt {

class Canvas;
class FrameWindow;
class SettingsStore;
class Window;

class AppContext {
public:
    static constexpr const char* kClassName = "VELTRASCO";
    static constexpr const char* kSecondClassName = "VELTRASCOWIN";
    static constexpr const char* kInstanceMessageName = "VELTRASCO 1.0";
    static constexpr const char* kToolkitNoticeName = "1232D030-63FE-11d4-863F-00B0D022299D";
    static constexpr const char* kToolkitMessageName = "2EE843B2-B781-11d2-B10D-00A0C9E0EF49";
    static constexpr const char* kWheelMessageName = "MSWHEEL_ROLLMSG";
    static constexpr int kIdleSleepMs = 50;
    static constexpr int kPaintPumpLimit = 32;

    // The one context.
    static AppContext& Get();

    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // Readies the context on a running window layer: registries, command queue, registered
    // messages, the window classes. False (and not ready) when a class cannot be registered.
    bool Initialize(void* instance = nullptr);
    // Releases the main window, the settings store, the registries, the queue and the shared
    // canvas. Safe to call more than once.
    void Shutdown();
    bool isInitialized() const { return initialized_; }
    void* instance() const { return instance_; }

    // The wall clock in seconds (hover tooltips) and the idle sleep; tests replace both.
    void SetClock(std::function<int64_t()> seconds);
    void SetSleep(std::function<void(int milliseconds)> sleep);
    int64_t Seconds() const;

    // --- main window and settings ---
    // Takes a reference; the main window handle follows the window (or its parent's).
    void SetMainWindow(FrameWindow* window);
    FrameWindow* mainWindow() const { return mainWindow_.get(); }
    platform::WindowHandle mainWindowHandle() const;
    // Takes a reference.
    void SetSettingsStore(SettingsStore* store);
    SettingsStore* settingsStore() const { return settings_.get(); }

    // --- quitting ---
    void RequestQuit() { quit_ = 1; }
    bool quitRequested() const { return quit_ != 0; }
    void ClearQuit() { quit_ = 0; }

    // --- posted commands ---
    // Queues (command, target); the same number posted again before it runs keeps its place
    // and gets the new target. The queue holds a reference to the target.
    void PostCommand(Window* target, int32_t command);
    // Runs every queued command, those posted meanwhile included: OnCommand(command, 0, target).
    void RunCommands();
    int32_t pendingCommands() const;
    KeyedTable* commandQueue() const { return commandQueue_.get(); }

    // --- the loop ---
    // One pass; false when the loop ends.
    bool RunPass();
    // Unless the quit flag is already set, runs passes until the loop ends.
    void Run();
    // Up to 32 pending paint messages (nothing else), then releases a capture no drag holds.
    void PumpPaint();
    // Lets up to `limit` pending messages through during long work (never nested, never during
    // a drag): mouse messages of the main window and close and command messages are dropped,
    // dialog messages go to their dialog. Answers how many were taken.
    int PumpPending(int limit);

    // --- registries ---
    void RegisterWindow(platform::WindowHandle h, Window* window);
    void UnregisterWindow(platform::WindowHandle h);
    // The object registered for the handle; with climb, the first one up the parent chain.
    Window* LookupWindow(platform::WindowHandle h, bool climb = false) const;
    // Whether some handle is registered to this object.
    bool IsRegisteredObject(const void* object) const;
    void AddDialog(platform::WindowHandle h);
    void RemoveDialog(platform::WindowHandle h);
    bool IsDialogRegistered(platform::WindowHandle h) const;
    // From the window up through its parents, the first one in the dialog registry; else the
    // window itself.
    platform::WindowHandle DialogOwnerOf(platform::WindowHandle h) const;
    KeyedTable* windowRegistry() const { return windowRegistry_.get(); }
    KeyedTable* dialogRegistry() const { return dialogRegistry_.get(); }

    // --- focus, hover and tooltips ---
    void SetFocusWindow(Window* window) { focusWindow_ = window; }
    Window* focusWindow() const { return focusWindow_; }
    // From the window procedure: the control under the mouse and the mouse there (screen). A
    // different control restarts the hover time and hides the tooltip.
    void NoteMouseOver(Window* control, platform::Point screen);
    Window* hoverControl() const { return hoverControl_; }
    Window* tooltipControl() const { return tooltipControl_; }
    int64_t hoverStart() const { return hoverStart_; }
    platform::Point hoverPoint() const { return hoverPoint_; }
    // The first thing each pass of the loop does: shows or hides the tooltip.
    void UpdateHover();
    void HideTooltip();
    // A press hides the tooltip and starts the hover time again, so that it does not come
    // straight back.
    void RestartHover();
    // The control under the mouse cursor now, inside the focus window or the main window.
    Window* ControlUnderCursor() const;

    // --- input state kept by the window procedure ---
    void SetDragging(bool on) { dragging_ = on; }
    bool dragging() const { return dragging_; }
    // Bits 0 (Shift) and 1 (Ctrl).
    int32_t modifierState() const { return modifiers_; }
    void SetModifierState(int32_t bits) { modifiers_ = bits; }
    // The cursor frames set over their client area; none: the class cursor.
    void SetCursor(std::optional<platform::CursorShape> shape) { cursor_ = shape; }
    std::optional<platform::CursorShape> cursor() const { return cursor_; }

    // --- shared resources ---
    Canvas& sharedCanvas();
    int32_t captionHeight() const { return captionHeight_; }
    const char* defaultFace() const;
    char decimalPoint() const { return '.'; }
    char currencySign() const { return '$'; }
    platform::Message instanceMessage() const { return instanceMessage_; }
    platform::Message toolkitNoticeMessage() const { return toolkitNotice_; }
    platform::Message toolkitMessage() const { return toolkitMessage_; }
    platform::Message wheelMessage() const { return wheelMessage_; }

    // A window object is going: forget every plain pointer to it.
    void ForgetWindow(const Window* window);

private:
    void dispatch(const platform::MessageRecord& m);
    void closeProgram();

    bool initialized_ = false;
    void* instance_ = nullptr;
    RefPtr<FrameWindow> mainWindow_;
    RefPtr<SettingsStore> settings_;
    Window* focusWindow_ = nullptr;
    int16_t quit_ = 0;
    int32_t captionHeight_ = 0;
    Window* hoverControl_ = nullptr;
    platform::Point hoverPoint_;
    int64_t hoverStart_ = 0;
    Window* tooltipControl_ = nullptr;
    RefPtr<KeyedTable> windowRegistry_;
    RefPtr<KeyedTable> dialogRegistry_;
    RefPtr<KeyedTable> commandQueue_;
    RefPtr<Canvas> sharedCanvas_;
    bool dragging_ = false;
    bool pumping_ = false;
    int32_t modifiers_ = 0;
    std::optional<platform::CursorShape> cursor_;
    platform::Message instanceMessage_ = 0;
    platform::Message toolkitNotice_ = 0;
    platform::Message toolkitMessage_ = 0;
    platform::Message wheelMessage_ = 0;
    std::function<int64_t()> clock_;
    std::function<void(int)> sleep_;
};

}  // namespace vt
