#pragma once
// The state behind window.h, shared by the files of this folder. Not for use outside it.
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/region.h"
#include "platform/window/window.h"

namespace vt::platform {
class Control;
}

namespace vt::platform::detail {

struct ClassRecord {
    WindowClass info;
    int windows = 0;  // live windows of the class
};

struct DialogState;  // dialog.cpp

struct WindowData {
    WindowHandle handle;
    std::shared_ptr<ClassRecord> cls;
    WindowProc proc;
    WindowHandle parent;  // children
    WindowHandle owner;   // top-level windows
    std::vector<WindowHandle> children;  // bottom to top
    Rect rect;            // parent client coordinates; screen for top-level windows
    Style style = 0;
    Style exStyle = 0;
    std::string text;
    int id = 0;
    LParam userData = 0;
    FontRef font;

    // painting
    Region invalid;
    bool erasePending = false;
    bool redrawSuspended = false;
    int paintDepth = 0;   // BeginPaint calls during the current dispatch of Paint

    // top-level windows
    SurfaceId surface = 0;
    std::unique_ptr<Bitmap> bitmap;
    Region dirty;         // painted, not yet presented (client coordinates)
    WindowHandle savedFocus;  // the focus to give back when the window is activated again
    bool modal = false;

    bool destroying = false;
    std::unique_ptr<Control> control;
    std::unique_ptr<DialogState> dialog;

    ~WindowData();
    bool isChild() const { return (style & style::Child) != 0; }
    bool visible() const { return (style & style::Visible) != 0; }
    bool enabled() const { return (style & style::Disabled) == 0; }
};

struct TimerRecord {
    WindowHandle window;
    std::uintptr_t id = 0;
    std::uint64_t interval = 1;
    std::uint64_t due = 0;
};

struct DcRecord {
    WindowHandle window;
    std::unique_ptr<DeviceContext> dc;
    bool fromPaint = false;
};

struct System {
    Backend* backend = nullptr;
    WindowingOptions options;

    std::map<std::uint32_t, std::shared_ptr<WindowData>> windows;
    std::uint32_t nextHandle = 1;
    std::vector<WindowHandle> topLevels;  // bottom to top
    std::map<std::string, std::shared_ptr<ClassRecord>> classes;  // lower-case names
    std::vector<std::string> registeredMessages;  // index + FirstRegistered

    std::deque<MessageRecord> posted;
    std::deque<Event> input;  // backend events not yet turned into messages
    std::vector<TimerRecord> timers;
    std::list<DcRecord> dcs;

    WindowHandle focus;
    WindowHandle active;
    WindowHandle capture;
    bool appActive = false;

    // mouse
    Point cursor;             // screen
    bool cursorKnown = false;
    unsigned buttons = 0;     // mouse_keys bits of held buttons
    WindowHandle mouseOver;   // window under the mouse, for MouseLeave
    std::uint64_t hoverDue = 0;
    bool hoverSent = true;
    CursorShape cursorShape = CursorShape::Arrow;
    bool waitCursor = false;

    bool keys[256] = {};

    int dispatchDepth = 0;
};

System* sys();  // null before InitializeWindowing
WindowData* find(WindowHandle h);
std::shared_ptr<WindowData> findShared(WindowHandle h);
WindowData* topLevelOf(WindowData* w);
// Offset of a window's client origin in its top-level's client coordinates.
Point originInTopLevel(const WindowData* w);
Point screenOrigin(const WindowData* w);
// The window and all its ancestors visible / enabled.
bool effectivelyVisible(const WindowData* w);
bool effectivelyEnabled(const WindowData* w);
// The part of the top-level's client area the window may paint (top-level coordinates).
Region visibleRegion(const WindowData* w);

// painting.cpp
void invalidateInternal(WindowData* w, const Region& area, bool erase);
void invalidateParentArea(WindowData* w, const Rect& rectInParent);
bool findPaintTarget(WindowHandle filter, WindowHandle& out);
void afterPaintDispatch(WindowHandle h);
void releaseDcsOf(WindowHandle h);
void resizeBitmap(WindowData* w);

// input.cpp
bool convertNextInput();  // false when no raw input is left; may queue no message
bool takeHover(MessageRecord& out);
void forgetWindowInput(WindowData* w);  // focus, capture, hover inside a dying window
void activateAfterLoss(WindowData* dying);
void onShowTopLevel(WindowData* w, bool show);

// dialog.cpp: keeps the look of the default push button with the focus.
void dialogFocusChanged(WindowHandle newFocus);

// controls.cpp
void registerBuiltinClasses();

std::string lowerCase(std::string_view s);

}  // namespace vt::platform::detail
