#pragma once
// Windows, the message queue, painting and input: the model the toolkit is written against.
//
// Every window has a handle, a class, a procedure, a parent (children) or an owner (top-level
// windows), a rectangle, visibility, enablement, a text, an id and a user value. Top-level windows
// each own a surface of the display backend and a bitmap the size of their client area; children
// paint into their top-level's bitmap, clipped to themselves, their parents and the siblings above
// them. Painted areas reach the display when the queue runs dry (or at once for GetDC drawing).
//
// Coordinates: a child's rectangle is in its parent's client coordinates, a top-level window's in
// screen coordinates; the client area is the whole window (controls draw their own edges).
// Z-order: a parent's children run from bottom to top; later children are created on top.
//
// One thread only. All functions are safe to call with a dead handle (they do nothing and answer
// 0, false or an empty value).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/geometry.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"

namespace vt::platform {

// ---- set-up --------------------------------------------------------------------------------

struct WindowingOptions {
    // Milliseconds of a monotonic clock; timers and hover read it. Tests pass a clock they move.
    std::function<std::uint64_t()> clock;
    int hoverTimeMs = 400;
    int caretBlinkMs = 530;  // 0: the caret does not blink
};

// Starts the window layer on a backend, which must outlive it. Registers the built-in classes
// "BUTTON", "EDIT", "LISTBOX", "COMBOBOX", "STATIC", "SCROLLBAR", "STATUSBAR". False when already
// started.
bool InitializeWindowing(Backend& backend, WindowingOptions options = {});
// Destroys every window and forgets every class and timer.
void ShutdownWindowing();
bool IsWindowingInitialized();
Backend* CurrentBackend();
std::uint64_t CurrentTime();  // the clock of the options
int GetCaretBlinkTime();      // milliseconds; 0: the caret does not blink

// ---- classes -------------------------------------------------------------------------------

struct WindowClass {
    std::string name;                         // compared without regard to case
    WindowProc proc;                          // required
    std::uint32_t style = 0;                  // class_style bits
    CursorShape cursor = CursorShape::Arrow;
    std::optional<Color> background;          // erase colour; none: default erasing does nothing
};

// False when the name is empty or taken, or the procedure is missing.
bool RegisterClass(const WindowClass& cls);
bool UnregisterClass(std::string_view name);  // false while windows of the class exist
bool GetClassInfo(std::string_view name, WindowClass& out);

// ---- creation ------------------------------------------------------------------------------

// What the Create message carries (lparam points at it).
struct CreateInfo {
    std::string className;
    std::string text;
    Style style = 0;
    Style exStyle = 0;
    Rect rect;               // parent client coordinates, or screen coordinates for top-level windows
    WindowHandle parent;     // with style::Child: the parent; otherwise the owner
    int id = 0;              // children only
    LParam param = 0;        // handed through unchanged
};

// A window is a child when its style has style::Child (the parent must be given); otherwise it is a
// top-level window owned by `parent` (which may be none). Sequence: GetMinMaxInfo (top-level),
// Create (answer -1 to refuse: the window is destroyed and none returned), Size, Move, and, with
// style::Visible, ShowWindow. None when the class is unknown or the parent is dead.
WindowHandle CreateWindow(const CreateInfo& info);
WindowHandle CreateWindow(std::string_view className, std::string_view text, Style style, const Rect& rect,
                          WindowHandle parent = {}, int id = 0, LParam param = 0, Style exStyle = 0);

// Destroy goes to the window first, then to its children; owned top-level windows go first.
// Focus, capture and timers of the destroyed windows are dropped.
bool DestroyWindow(WindowHandle h);
bool IsWindow(WindowHandle h);

// ---- procedures and messages ---------------------------------------------------------------

LResult SendMessage(WindowHandle h, Message m, WParam w = 0, LParam l = 0);
// To every top-level window (the way a second copy of a program announces itself).
void BroadcastMessage(Message m, WParam w = 0, LParam l = 0);
// Null window: a message for the loop itself (DispatchMessage ignores it).
bool PostMessage(WindowHandle h, Message m, WParam w = 0, LParam l = 0);
void PostQuitMessage(int exitCode);
// A stop asked from outside (a signal handler may call RequestStop: it only sets a flag). Modal
// loops end on it as on Quit, with result 0; the program's own loop reads it through StopRequested.
void RequestStop() noexcept;
bool StopRequested() noexcept;
void ClearStop() noexcept;

// The default processing of every message a procedure does not handle.
LResult DefWindowProc(WindowHandle h, Message m, WParam w, LParam l);
// Replaces a window's procedure (sub-classing) and answers the previous one.
WindowProc SetWindowProc(WindowHandle h, WindowProc proc);
WindowProc GetWindowProc(WindowHandle h);

enum PeekFlags : unsigned {
    kPeekNoRemove = 0x0,
    kPeekRemove = 0x1,
};

// Takes the next message: posted messages (and input) first, then Paint for an invalid window (only
// when nothing else is queued), then hover and Timer. `filter` limits to one window (none: any),
// first..last to a range of message numbers (0, 0: all). Paint stays queued until the window is
// validated. False when nothing matches; the painted areas are presented then.
bool PeekMessage(MessageRecord& out, WindowHandle filter = {}, Message first = 0, Message last = 0,
                 unsigned flags = kPeekRemove);
// Waits (through the backend) for a message; false when it is Quit.
bool GetMessage(MessageRecord& out);
// Waits until input arrives or a timer falls due, at most maxMs milliseconds.
void WaitMessage(int maxMs = 50);
// Calls the procedure of the message's window; answers what it answered.
LResult DispatchMessage(const MessageRecord& m);
// Key presses that stand for characters queue a Char (Backspace, Tab, Enter, Escape, Ctrl+letter);
// typed text arrives as Char messages of its own. True when a character was queued.
bool TranslateMessage(const MessageRecord& m);
// Registered messages: the same name (case ignored) gives the same number, 0xC000 and up.
// 0 for an empty name.
Message RegisterWindowMessage(std::string_view name);

// ---- timers --------------------------------------------------------------------------------

// Timer messages every intervalMs (at least 1) until killed; setting an existing id restarts it.
bool SetTimer(WindowHandle h, std::uintptr_t id, int intervalMs);
bool KillTimer(WindowHandle h, std::uintptr_t id);

// ---- tree and geometry ---------------------------------------------------------------------

WindowHandle GetParent(WindowHandle h);       // children: the parent; top-level windows: none
WindowHandle GetOwnerWindow(WindowHandle h);  // top-level windows: the owner
WindowHandle GetTopLevel(WindowHandle h);     // the top-level window that holds h (h itself if top-level)
bool IsChild(WindowHandle parent, WindowHandle h);  // any depth
std::vector<WindowHandle> GetChildren(WindowHandle h);  // bottom to top
std::vector<WindowHandle> GetTopLevelWindows();         // bottom to top
enum class ZOrder { Top, Bottom };
bool SetZOrder(WindowHandle h, ZOrder where);
// First top-level window of the class (and with the text, unless empty).
WindowHandle FindWindow(std::string_view className, std::string_view text = {});

Rect GetWindowRect(WindowHandle h);  // screen coordinates
Rect GetClientRect(WindowHandle h);  // (0, 0, width, height)
Rect GetChildRect(WindowHandle h);   // in the parent's client coordinates (top-level: screen)
bool MoveWindow(WindowHandle h, const Rect& rect, bool repaint = true);
Point ClientToScreen(WindowHandle h, Point p);
Point ScreenToClient(WindowHandle h, Point p);
// Converts from one window's client coordinates to another's (none: the screen).
Point MapWindowPoint(WindowHandle from, WindowHandle to, Point p);
Rect MapWindowRect(WindowHandle from, WindowHandle to, const Rect& r);

// The deepest visible, enabled window under a screen point (mouse-transparent windows skipped).
WindowHandle WindowFromPoint(Point screen);
// The direct child of `parent` under a client point, visible or not; none when no child is there.
WindowHandle ChildWindowFromPoint(WindowHandle parent, Point client, bool skipInvisible = true,
                                  bool skipDisabled = false);

// ---- state ---------------------------------------------------------------------------------

bool ShowWindow(WindowHandle h, bool show);  // answers whether it was visible before
bool IsWindowVisible(WindowHandle h);        // the window and all its ancestors
bool EnableWindow(WindowHandle h, bool enable);  // answers whether it was disabled before
bool IsWindowEnabled(WindowHandle h);        // the window's own flag

bool SetWindowText(WindowHandle h, std::string_view text);
std::string GetWindowText(WindowHandle h);
int GetWindowTextLength(WindowHandle h);

int GetDlgCtrlID(WindowHandle h);
void SetDlgCtrlID(WindowHandle h, int id);
LParam GetWindowUserData(WindowHandle h);
LParam SetWindowUserData(WindowHandle h, LParam value);  // answers the previous value
Style GetWindowStyle(WindowHandle h);
void SetWindowStyle(WindowHandle h, Style s);  // no repaint; callers invalidate
Style GetWindowExStyle(WindowHandle h);
void SetWindowExStyle(WindowHandle h, Style s);
std::string GetClassName(WindowHandle h);

// Fonts: children of dialogs get the dialog's font; everything else draws in Font::defaultFont().
void SetWindowFont(WindowHandle h, FontRef font, bool redraw = true);
FontRef GetWindowFont(WindowHandle h);  // never null while a font file exists

// ---- painting ------------------------------------------------------------------------------

struct PaintInfo {
    DeviceContext* dc = nullptr;
    Rect paintRect;       // bounds of what needs painting, client coordinates
    bool erase = false;   // true when EraseBackground answered 0 (the background was not erased)
};

// Adds to the window's invalid region (none: the whole client area). Visible children under the
// area are invalidated too, unless the window has style::ClipChildren.
bool InvalidateRect(WindowHandle h, const std::optional<Rect>& r = std::nullopt, bool erase = true);
bool ValidateRect(WindowHandle h, const std::optional<Rect>& r = std::nullopt);
// Bounds of the invalid region; false when the window needs no painting.
bool GetUpdateRect(WindowHandle h, Rect& out);
// Paints the window and its children at once if they are invalid, and presents.
bool UpdateWindow(WindowHandle h);
// While suspended, invalid areas wait; resuming invalidates the whole window.
void SetRedraw(WindowHandle h, bool on);

// Within Paint: sends EraseBackground when needed, validates, and answers a context clipped to what
// needs painting (origin at the client's top-left). Null for a dead or hidden window.
DeviceContext* BeginPaint(WindowHandle h, PaintInfo& info);
void EndPaint(WindowHandle h, PaintInfo& info);
// A context for drawing outside Paint, clipped to the visible client area. ReleaseDC presents what
// was drawn at once.
DeviceContext* GetDC(WindowHandle h);
void ReleaseDC(WindowHandle h, DeviceContext* dc);
// The bitmap a top-level window (or the top-level of a child) paints into.
const Bitmap* GetWindowBitmap(WindowHandle h);
SurfaceId GetWindowSurface(WindowHandle h);  // the surface of h's top-level window
// Presents every painted area now.
void FlushPresents();

// ---- input ---------------------------------------------------------------------------------

// Sends KillFocus to the old window and SetFocus to the new; answers the old one. A dead or
// disabled window is refused (answers none and changes nothing).
WindowHandle SetFocus(WindowHandle h);
WindowHandle GetFocus();
// The active top-level window: receives keys when no window has the focus.
WindowHandle GetActiveWindow();
WindowHandle SetActiveWindow(WindowHandle h);

WindowHandle SetCapture(WindowHandle h);  // answers the previous capture
bool ReleaseCapture();
WindowHandle GetCapture();

// Screen position of the mouse as the layer last saw it.
Point GetCursorPos();
// Shows a cursor now; the next mouse move over a window puts back its class cursor unless the
// window answers SetCursor itself. The wait cursor stays until SetCursorShape(Arrow).
void SetCursorShape(CursorShape shape);
CursorShape GetCursorShape();

// Whether a key (namespace key, or key::Shift/Control/Alt) is held, as the layer has seen it.
bool IsKeyDown(unsigned keyCode);
// MouseKeys bits for the current modifiers and buttons.
unsigned CurrentMouseKeys();

// ---- desktop -------------------------------------------------------------------------------

std::string GetClipboardText();
void SetClipboardText(std::string_view text);
Size GetScreenSize();
Rect GetWorkArea();

enum class SystemMetric {
    CaptionHeight,     // height of a window caption drawn by the desktop
    ScrollBarWidth,    // width of a vertical scroll bar, height of a horizontal one
    ScrollArrowSize,   // height of the arrow buttons of a vertical bar
    EdgeWidth,         // a 3-D edge
    BorderWidth,       // a thin border
    DoubleClickWidth,
    ScreenWidth,
    ScreenHeight,
};
int GetSystemMetric(SystemMetric m);

// Sizing limits asked with GetMinMaxInfo (top-level windows, when created and resized).
struct MinMaxInfo {
    Size minTrackSize{0, 0};
    Size maxTrackSize{0, 0};  // 0: no limit
};

// Files dropped on a window (DropFiles; backends that support dragging).
struct DroppedFiles {
    std::vector<std::string> paths;
    Point point;  // client coordinates
};

// ---- owner drawing -------------------------------------------------------------------------

enum class ControlType { Button = 4, ListBox = 2, ComboBox = 3, Static = 5, Edit = 6, StatusBar = 7 };

namespace item_action {
inline constexpr unsigned DrawEntire = 0x1;
inline constexpr unsigned Select = 0x2;   // drawn because the selection changed
inline constexpr unsigned Focus = 0x4;    // drawn because the focus changed
}  // namespace item_action

namespace item_state {
inline constexpr unsigned Selected = 0x0001;
inline constexpr unsigned Grayed = 0x0002;
inline constexpr unsigned Disabled = 0x0004;
inline constexpr unsigned Checked = 0x0008;
inline constexpr unsigned Focus = 0x0010;
inline constexpr unsigned Default = 0x0020;
inline constexpr unsigned Hot = 0x0040;
inline constexpr unsigned NoFocusRect = 0x0200;
inline constexpr unsigned ComboBoxEdit = 0x1000;  // the selection field of a combo box
}  // namespace item_state

// DrawItem's lparam. The context is the control's (origin at the control's top-left), saved before
// and restored after the parent draws; `rect` is in the control's client coordinates.
struct DrawItemInfo {
    ControlType controlType = ControlType::Button;
    int controlId = 0;
    int itemId = -1;          // list item index; -1 for an empty list or a button
    unsigned itemAction = item_action::DrawEntire;
    unsigned itemState = 0;
    WindowHandle item;        // the control
    DeviceContext* dc = nullptr;
    Rect rect;
    LParam itemData = 0;
};

// MeasureItem's lparam: the parent fills itemHeight (and may fill itemWidth).
struct MeasureItemInfo {
    ControlType controlType = ControlType::ListBox;
    int controlId = 0;
    int itemId = -1;
    int itemWidth = 0;
    int itemHeight = 0;
    LParam itemData = 0;
};

}  // namespace vt::platform
