#pragma once
// A display in memory: surfaces are bitmaps on a fixed-size screen, events come from a queue that
// tests fill, presented pixels stay for screenshots, and the clipboard is a string.
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend/backend.h"

namespace vt::platform {

class HeadlessBackend : public Backend {
public:
    static constexpr Size kDefaultScreen{1280, 800};

    explicit HeadlessBackend(Size screen = kDefaultScreen);

    // --- Backend ---
    const char* name() const override { return "headless"; }
    SurfaceId createSurface(const SurfaceDesc& desc) override;
    void destroySurface(SurfaceId id) override;
    bool present(SurfaceId id, const Bitmap& pixels, const Rect& dirty) override;
    void setTitle(SurfaceId id, std::string_view title) override;
    void setBounds(SurfaceId id, const Rect& bounds) override;
    void setVisible(SurfaceId id, bool visible) override;
    void activate(SurfaceId id) override;
    Rect surfaceBounds(SurfaceId id) const override;
    bool isVisible(SurfaceId id) const override;
    void captureMouse(SurfaceId id, bool capture) override;
    Point cursorPosition() const override;
    void setCursor(CursorShape shape) override { cursor_ = shape; }
    bool pollEvent(Event& out) override;
    // Returns at once when the queue is empty, unless real waits are switched on.
    bool waitEvent(Event& out, int timeoutMs) override;
    void wake() override;
    std::string clipboardText() override;
    void setClipboardText(std::string_view text) override;
    Size screenSize() const override { return screen_; }
    Rect workArea() const override { return {0, 0, screen_.width, screen_.height}; }

    // --- what tests inject ---
    // Queued as they are; injecting also moves the pointer for mouse events (cursorPosition).
    void inject(const Event& e);
    void injectMouseMove(SurfaceId id, Point pos, unsigned buttons = 0, unsigned modifiers = kModNone);
    void injectMouseDown(SurfaceId id, Point pos, MouseButton b = MouseButton::Left, unsigned modifiers = kModNone);
    void injectMouseUp(SurfaceId id, Point pos, MouseButton b = MouseButton::Left, unsigned modifiers = kModNone);
    void injectDoubleClick(SurfaceId id, Point pos, MouseButton b = MouseButton::Left);
    // A press and release at the same place.
    void injectClick(SurfaceId id, Point pos, MouseButton b = MouseButton::Left, unsigned modifiers = kModNone);
    void injectWheel(SurfaceId id, Point pos, int delta);
    void injectKeyDown(SurfaceId id, Key k, unsigned modifiers = kModNone, bool repeat = false);
    void injectKeyUp(SurfaceId id, Key k, unsigned modifiers = kModNone);
    // Key down then up.
    void injectKey(SurfaceId id, Key k, unsigned modifiers = kModNone);
    // 8-bit text as one Text event.
    void injectText(SurfaceId id, std::string_view text);
    // The user resizing the surface: the bounds change and a Resized event is queued.
    void injectResize(SurfaceId id, Size size);
    void injectClose(SurfaceId id);
    void injectQuit();
    std::size_t pendingEvents() const;
    // With real waits on, waitEvent sleeps until an event is injected (from another thread) or
    // the time-out passes, as a display would.
    void setRealWaits(bool on) { realWaits_ = on; }

    // --- what tests inspect ---
    struct SurfaceInfo {
        SurfaceDesc desc;   // current title, bounds and flags
        bool visible = false;
        Bitmap pixels;      // presented pixels, client-area sized (white until presented)
        int presents = 0;   // number of present calls
        Rect lastDirty{};
    };
    // Null for an unknown (or destroyed) surface.
    const SurfaceInfo* surface(SurfaceId id) const;
    std::vector<SurfaceId> surfaces() const;  // in creation order
    // The surface holding the keyboard focus: the last one shown or activated, never a tooltip,
    // pop-up or no-activate surface unless activated explicitly; 0 when it was hidden.
    SurfaceId activeSurface() const { return active_; }
    SurfaceId captureSurface() const { return capture_; }
    CursorShape cursor() const { return cursor_; }
    // The screen as a viewer would see it: visible surfaces in creation order on black.
    Bitmap composeScreen() const;
    // PNG of one surface's presented pixels, or of the whole screen when id is 0.
    bool saveScreenshot(SurfaceId id, const std::string& path) const;

private:
    void queue(Event e);

    Size screen_;
    std::map<SurfaceId, SurfaceInfo> surfaces_;
    std::vector<SurfaceId> order_;
    SurfaceId nextId_ = 1;
    SurfaceId active_ = 0;
    SurfaceId capture_ = 0;
    CursorShape cursor_ = CursorShape::Arrow;
    Point pointer_{};
    std::string clipboard_;
    bool realWaits_ = false;
    mutable std::mutex mutex_;
    std::condition_variable wakeup_;
    std::deque<Event> events_;
};

}  // namespace vt::platform
