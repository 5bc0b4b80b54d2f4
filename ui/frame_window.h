#pragma once
// Frame windows own a real top-level window of the class "VELTRASCO": the main window and the
// tooltip pop-ups. Their messages go through the common window procedure, whose dispatcher
// turns them into the toolkit's operations for the frame and its light children.
#include <cstdint>
#include <string>

#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "platform/window/window.h"
#include "ui/window.h"

namespace vt {

class Canvas;

// What a frame is created from.
struct WindowDescription {
    static constexpr uint32_t kShown = 0x1;
    static constexpr uint32_t kResizable = 0x2;
    static constexpr uint32_t kCentreHorizontally = 0x4;
    static constexpr uint32_t kCentreVertically = 0x8;
    // A pop-up without caption or frame of the desktop (with a thin border of its own).
    static constexpr uint32_t kPopup = 0x10;
    // Shown without being activated; the mouse passes through to what lies below.
    static constexpr uint32_t kNoActivate = 0x20;

    std::string title;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // The largest size; 0 means no limit.
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
    Colour background = kColourWhite;
    uint32_t flags = 0;
    // The owner of a pop-up or dialog-like frame; null for the main window.
    Window* owner = nullptr;
};

class FrameWindow : public Window {
public:
    // Answers of the dispatcher: handled (the procedure answers 0), handled with the procedure
    // answering 1, or default processing.
    static constexpr intptr_t kHandled = 1;
    static constexpr intptr_t kHandledTrue = -1;
    static constexpr intptr_t kNotHandled = 0;
    static constexpr int32_t kCommandClose = 200;
    static constexpr uintptr_t kDragRepeatTimer = 1;
    static constexpr int kDragRepeatMs = 100;

    FrameWindow();
    ~FrameWindow() override;

    // --- virtual operations ---
    virtual void OnCreateChildren(WindowDescription& description);
    virtual void PrepareCreate(WindowDescription& description);
    virtual void Start();
    // The list holds FileLocation objects; the frame does not keep it.
    virtual void OnFilesDropped(ObjectList* files, int32_t x, int32_t y);
    // Fills the client area with the canvas's current colour.
    virtual void PaintBackground(Canvas& canvas);
    virtual void OnToolkitMessage();
    // Answers handled.
    virtual intptr_t OnCommandLine(const char* text);
    // Tells the owner OnCommand(200, 0, this); answers handled.
    virtual intptr_t OnCloseRequest();
    // Tells the owner OnCommand(200, 1, this); answers yes.
    virtual bool CanClose();
    virtual void OnActivateApp(bool active);
    virtual void OnFocusChanged(bool gained);
    // Offered every message of the main loop before the dialogs see it; true when it was a
    // shortcut of this window and is used up.
    virtual bool TranslateAccelerator(const platform::MessageRecord& message);

    // Creates the window from the description; the frame's OnCreateChildren runs during the
    // creation. False when the window cannot be made.
    bool Create(WindowDescription& description);
    platform::WindowHandle handle() const { return handle_; }
    bool isCreated() const { return platform::IsWindow(handle_); }
    // Destroys the window (the object stays).
    void DestroyHandle();

    void SetMinTrackSize(int32_t width, int32_t height) {
        minTrackWidth_ = width;
        minTrackHeight_ = height;
    }
    int32_t minTrackWidth() const { return minTrackWidth_; }
    int32_t minTrackHeight() const { return minTrackHeight_; }
    uint32_t descriptionFlags() const { return descriptionFlags_; }
    int16_t wheelSum() const { return wheelSum_; }

    // Frames paint nothing of their own beyond the background.
    void Paint(Canvas& canvas) override;
    // Shows or hides the window too.
    void Show() override;
    void Hide() override;
    void Invalidate() override;

    // The dispatcher of the common window procedure; see kHandled.
    intptr_t Dispatch(platform::Message m, platform::WParam w, platform::LParam l);

    // The procedure of the classes "VELTRASCO" and "VELTRASCOWIN".
    static platform::LResult WindowProcedure(platform::WindowHandle h, platform::Message m, platform::WParam w,
                                             platform::LParam l);

private:
    void bind(platform::WindowHandle h);
    void onDestroyed();
    void paintWindow();
    void paintChildren(Window& parent, Canvas& canvas, platform::DeviceContext* dc);
    void notifyTree(Window& window, intptr_t position);
    // The child under a client point and the point in its own coordinates; the frame itself
    // when no child is there.
    Window* targetAt(platform::Point client, platform::Point& local);
    platform::Point localPoint(Window* w, platform::Point client) const;
    // A window the frame keeps between messages. A child is counted, so that it outlives a
    // handler that takes it out of the tree; the frame itself is only named, since a frame
    // holding a reference to itself would never be freed.
    struct Held {
        Window* window = nullptr;
        RefPtr<Window> reference;
        Window* operator->() const { return window; }
    };
    void setHeld(Held& slot, Window* w);
    intptr_t onMouse(platform::Message m, platform::WParam w, platform::LParam l);
    intptr_t onKey(platform::Message m, platform::WParam w);
    intptr_t onWheel(int delta);
    intptr_t onCommandMessage(platform::WParam w, platform::LParam l);
    void onSize(int32_t width, int32_t height);
    void onSizing(platform::WParam edge, platform::Rect* rect) const;

    platform::WindowHandle handle_;
    WindowDescription* creating_ = nullptr;
    uint32_t descriptionFlags_ = 0;
    int32_t minTrackWidth_ = 0;
    int32_t minTrackHeight_ = 0;
    int32_t maxTrackWidth_ = 0;
    int32_t maxTrackHeight_ = 0;
    int16_t wheelSum_ = 0;
    // The window with the focus, the one under the mouse, the one that took the press.
    Held focused_;
    Held hovered_;
    Held pressed_;
    platform::Point lastMouse_;
    bool repeating_ = false;
};

// Registers the window classes "VELTRASCO" and "VELTRASCOWIN" once per window layer; false
// when either registration fails.
bool RegisterFrameClasses();

}  // namespace vt
