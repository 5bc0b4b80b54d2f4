#pragma once
// Window messages: every window procedure receives (message, wparam, lparam) and answers an LResult.
// The numbers are this layer's own; code compares against the names, never against literals.
//
// Parameter packing follows one rule throughout: two 16-bit halves make a 32-bit value
// (makeParam(low, high)), window handles travel as their value, pointers as addresses.
#include <cstdint>
#include <functional>

#include "platform/geometry.h"

namespace vt::platform {

using Message = std::uint32_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// A window handle: a number that names a live window or nothing. Numbers are never reused, so a
// handle kept after its window was destroyed simply names nothing.
struct WindowHandle {
    std::uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(WindowHandle, WindowHandle) = default;
    friend auto operator<=>(WindowHandle, WindowHandle) = default;
};

inline LParam toParam(WindowHandle h) { return static_cast<LParam>(h.value); }
inline WindowHandle handleFromParam(LParam p) { return WindowHandle{static_cast<std::uint32_t>(p)}; }
inline WindowHandle handleFromParam(WParam p) { return WindowHandle{static_cast<std::uint32_t>(p)}; }

constexpr std::uint32_t makeParam(unsigned low, unsigned high) {
    return (low & 0xFFFFu) | ((high & 0xFFFFu) << 16);
}
constexpr unsigned lowWord(std::uintptr_t v) { return static_cast<unsigned>(v & 0xFFFFu); }
constexpr unsigned highWord(std::uintptr_t v) { return static_cast<unsigned>((v >> 16) & 0xFFFFu); }
constexpr int signedLowWord(std::uintptr_t v) { return static_cast<std::int16_t>(v & 0xFFFFu); }
constexpr int signedHighWord(std::uintptr_t v) { return static_cast<std::int16_t>((v >> 16) & 0xFFFFu); }

// Mouse positions: x in the low half, y in the high half, both signed 16-bit.
constexpr LParam pointParam(int x, int y) { return static_cast<LParam>(makeParam(static_cast<unsigned>(x), static_cast<unsigned>(y))); }
constexpr LParam pointParam(Point p) { return pointParam(p.x, p.y); }
constexpr Point pointFromParam(LParam p) {
    return {signedLowWord(static_cast<std::uintptr_t>(p)), signedHighWord(static_cast<std::uintptr_t>(p))};
}

// The command message's wparam: control id low, notification code high; lparam: the control.
constexpr WParam commandParam(int id, unsigned code) { return makeParam(static_cast<unsigned>(id), code); }

namespace msg {
// Life and state of a window.
inline constexpr Message Null = 0x0000;
inline constexpr Message Create = 0x0001;           // lparam: const CreateInfo*; answer -1 to refuse
inline constexpr Message Destroy = 0x0002;          // sent to the window, then to its children
inline constexpr Message Move = 0x0003;             // lparam: pointParam(new position in the parent)
inline constexpr Message Size = 0x0005;             // lparam: makeParam(client width, client height)
inline constexpr Message Activate = 0x0006;         // top-level windows; wparam: ActivateState
inline constexpr Message SetFocus = 0x0007;         // wparam: the window that lost the focus
inline constexpr Message KillFocus = 0x0008;        // wparam: the window that gets the focus
inline constexpr Message Enable = 0x000A;           // wparam: 1 enabled, 0 disabled
inline constexpr Message SetRedraw = 0x000B;        // wparam: 0 suspends painting, 1 resumes
inline constexpr Message SetText = 0x000C;          // lparam: const char* (zero-terminated); answers 1
inline constexpr Message GetText = 0x000D;          // wparam: buffer size, lparam: char*; answers length copied
inline constexpr Message GetTextLength = 0x000E;
inline constexpr Message Paint = 0x000F;            // posted only by the queue, when it is otherwise empty
inline constexpr Message Close = 0x0010;            // default: destroy the window (dialogs: Cancel)
inline constexpr Message Quit = 0x0012;             // wparam: exit code; never reaches a window procedure
inline constexpr Message EraseBackground = 0x0014;  // wparam: DeviceContext*; answer 1 when erased
inline constexpr Message ShowWindow = 0x0018;       // wparam: 1 shown, 0 hidden
inline constexpr Message ActivateApp = 0x001C;      // wparam: 1 the program became active
inline constexpr Message CancelMode = 0x001F;       // drop capture and pressed states
inline constexpr Message SetCursor = 0x0020;        // wparam: the window under the mouse; answer 1 when set
inline constexpr Message GetMinMaxInfo = 0x0024;    // lparam: MinMaxInfo*
inline constexpr Message DrawItem = 0x002B;         // to the parent of an owner-drawn control; lparam: DrawItemInfo*
inline constexpr Message MeasureItem = 0x002C;      // lparam: MeasureItemInfo*
inline constexpr Message SetFont = 0x0030;          // wparam: FontRef* (copied), lparam: 1 to repaint
inline constexpr Message GetFont = 0x0031;          // answers const FontRef* (valid while the font is set)
inline constexpr Message ControlColour = 0x0138;    // to the parent before a control paints; wparam: DeviceContext*,
                                                    // lparam: the control; answer a control_colour value
inline constexpr Message Timer = 0x0113;            // wparam: timer id
inline constexpr Message Command = 0x0111;          // wparam: commandParam(id, code), lparam: control handle
inline constexpr Message SysCommand = 0x0112;       // wparam: SysCommandCode
inline constexpr Message InitDialog = 0x0110;       // wparam: control to get the focus, lparam: creation value
inline constexpr Message HScroll = 0x0114;          // wparam: makeParam(ScrollCode, position), lparam: scroll bar
inline constexpr Message VScroll = 0x0115;
inline constexpr Message EnterIdle = 0x0121;        // to a modal dialog's owner when its loop is idle; lparam: dialog
inline constexpr Message HitTest = 0x0084;          // lparam: pointParam(screen); answer a hit_test value
inline constexpr Message GetDialogCode = 0x0087;    // answer DialogCode bits; lparam: MessageRecord* or 0
inline constexpr Message NextDialogControl = 0x0028;// wparam: handle (lparam 1) or 0 next / 1 previous (lparam 0)
inline constexpr Message CaptureChanged = 0x0215;   // to the window losing the capture; lparam: the new one
inline constexpr Message Sizing = 0x0214;           // wparam: edge, lparam: Rect* being dragged (screen)
inline constexpr Message DropFiles = 0x0233;        // wparam: const DroppedFiles*

// Keyboard. Key messages: wparam = key code (namespace key), lparam = repeat count (low half) and
// KeyFlags (high half). Character messages: wparam = the 8-bit character.
inline constexpr Message KeyDown = 0x0100;
inline constexpr Message KeyUp = 0x0101;
inline constexpr Message Char = 0x0102;
inline constexpr Message SysKeyDown = 0x0104;   // with Alt held
inline constexpr Message SysKeyUp = 0x0105;
inline constexpr Message SysChar = 0x0106;
inline constexpr Message FirstKey = KeyDown;
inline constexpr Message LastKey = SysChar;

// Mouse, in client coordinates of the receiving window: lparam = pointParam(x, y), wparam = MouseKeys.
inline constexpr Message MouseMove = 0x0200;
inline constexpr Message LeftButtonDown = 0x0201;
inline constexpr Message LeftButtonUp = 0x0202;
inline constexpr Message LeftButtonDoubleClick = 0x0203;  // replaces the second press (class style DoubleClicks)
inline constexpr Message RightButtonDown = 0x0204;
inline constexpr Message RightButtonUp = 0x0205;
inline constexpr Message RightButtonDoubleClick = 0x0206;
inline constexpr Message MiddleButtonDown = 0x0207;
inline constexpr Message MiddleButtonUp = 0x0208;
inline constexpr Message MiddleButtonDoubleClick = 0x0209;
inline constexpr Message MouseWheel = 0x020A;   // wparam: makeParam(MouseKeys, delta), delta +120 per notch away
inline constexpr Message FirstMouse = MouseMove;
inline constexpr Message LastMouse = MouseWheel;
inline constexpr Message MouseHover = 0x02A1;   // the mouse rested on the window for the hover time
inline constexpr Message MouseLeave = 0x02A3;   // the mouse left the window (sent once per visit)

// Clipboard and editing, understood by edit controls.
inline constexpr Message Cut = 0x0300;
inline constexpr Message Copy = 0x0301;
inline constexpr Message Paste = 0x0302;
inline constexpr Message Clear = 0x0303;
inline constexpr Message Undo = 0x0304;

// Buttons.
inline constexpr Message ButtonGetCheck = 0x0310;   // answers CheckState
inline constexpr Message ButtonSetCheck = 0x0311;   // wparam: CheckState
inline constexpr Message ButtonGetState = 0x0312;   // answers ButtonState bits
inline constexpr Message ButtonSetState = 0x0313;   // wparam: 1 shows pressed
inline constexpr Message ButtonSetStyle = 0x0314;   // wparam: new button type bits, lparam: 1 repaint
inline constexpr Message ButtonClick = 0x0315;      // acts as a mouse click (checks auto buttons, notifies)

// Edit controls. Positions are character offsets.
inline constexpr Message EditGetSelection = 0x0320;   // answers makeParam(start, end)
inline constexpr Message EditSetSelection = 0x0321;   // wparam start, lparam end (-1: to the end)
inline constexpr Message EditReplaceSelection = 0x0322; // lparam: const char*
inline constexpr Message EditLimitText = 0x0323;      // wparam: maximum characters (0: no limit)
inline constexpr Message EditGetLimit = 0x0324;
inline constexpr Message EditSetReadOnly = 0x0325;    // wparam: 1 read-only
inline constexpr Message EditGetLineCount = 0x0326;
inline constexpr Message EditGetFirstVisibleLine = 0x0327;
inline constexpr Message EditLineScroll = 0x0328;     // lparam: lines to scroll (multi-line)
inline constexpr Message EditGetModify = 0x0329;
inline constexpr Message EditSetModify = 0x032A;
inline constexpr Message EditScrollCaret = 0x032B;

// List boxes. Indices count from 0; failures answer ListError (-1).
inline constexpr Message ListAddString = 0x0340;      // lparam: const char*; answers the index
inline constexpr Message ListInsertString = 0x0341;   // wparam: index (-1: the end), lparam: const char*
inline constexpr Message ListDeleteString = 0x0342;   // wparam: index; answers the count left
inline constexpr Message ListResetContent = 0x0343;
inline constexpr Message ListGetCount = 0x0344;
inline constexpr Message ListSetCurSel = 0x0345;      // wparam: index or -1; answers it, -1 when out of range
inline constexpr Message ListGetCurSel = 0x0346;
inline constexpr Message ListGetText = 0x0347;        // wparam: index, lparam: char* big enough (GetTextLength + 1)
inline constexpr Message ListGetTextLength = 0x0348;
inline constexpr Message ListSetItemData = 0x0349;    // wparam: index, lparam: value
inline constexpr Message ListGetItemData = 0x034A;
inline constexpr Message ListSetTopIndex = 0x034B;    // wparam: index
inline constexpr Message ListGetTopIndex = 0x034C;
inline constexpr Message ListSetItemHeight = 0x034D;  // lparam: pixels
inline constexpr Message ListGetItemHeight = 0x034E;
inline constexpr Message ListGetItemRect = 0x034F;    // wparam: index, lparam: Rect*
inline constexpr Message ListFindString = 0x0350;     // wparam: start after (-1), lparam: prefix; case-insensitive
inline constexpr Message ListSetSel = 0x0351;         // multiple-selection lists only; answers -1 otherwise
inline constexpr Message ListItemFromPoint = 0x0352;  // lparam: pointParam; answers the index or -1
inline constexpr Message ListAddItemData = 0x0353;    // like ListAddString for lists without strings: lparam is data

// Combo boxes (drop-down lists).
inline constexpr Message ComboAddString = 0x0370;
inline constexpr Message ComboInsertString = 0x0371;
inline constexpr Message ComboDeleteString = 0x0372;
inline constexpr Message ComboResetContent = 0x0373;
inline constexpr Message ComboGetCount = 0x0374;
inline constexpr Message ComboSetCurSel = 0x0375;
inline constexpr Message ComboGetCurSel = 0x0376;
inline constexpr Message ComboGetItemText = 0x0377;   // wparam: index, lparam: char*
inline constexpr Message ComboGetItemTextLength = 0x0378;
inline constexpr Message ComboSetItemData = 0x0379;
inline constexpr Message ComboGetItemData = 0x037A;
inline constexpr Message ComboShowDropDown = 0x037B;  // wparam: 1 open, 0 close
inline constexpr Message ComboGetDroppedState = 0x037C;
inline constexpr Message ComboSetItemHeight = 0x037D; // wparam: -1 the selection field, else the list items
inline constexpr Message ComboGetItemHeight = 0x037E;
inline constexpr Message ComboFindString = 0x037F;

// Scroll bars (controls of class "SCROLLBAR"; also the bars list boxes and edits draw themselves).
inline constexpr Message ScrollSetInfo = 0x03A0;   // lparam: const ScrollInfo*, wparam: 1 repaint; answers the position
inline constexpr Message ScrollGetInfo = 0x03A1;   // lparam: ScrollInfo*
inline constexpr Message ScrollSetPosition = 0x03A2;  // wparam: position, lparam: 1 repaint
inline constexpr Message ScrollGetPosition = 0x03A3;

// Dialogs.
inline constexpr Message DialogGetDefaultId = 0x03B0;  // answers makeParam(id, DialogHasDefault) or 0
inline constexpr Message DialogSetDefaultId = 0x03B1;  // wparam: id

// Static controls.
inline constexpr Message StaticSetImage = 0x03C0;      // lparam: const Bitmap* (kept by reference, not copied)

// Status bars (class "STATUSBAR"). Parts are numbered from 0, left to right.
inline constexpr Message StatusSetParts = 0x03D0;      // wparam: count (at most 32), lparam: const int* right edges (-1: the end)
inline constexpr Message StatusGetParts = 0x03D1;      // wparam: room, lparam: int* right edges or 0; answers the count
inline constexpr Message StatusSetText = 0x03D2;       // wparam: part | status_text bits, lparam: const char* (owner-drawn: item data)
inline constexpr Message StatusGetText = 0x03D3;       // wparam: part, lparam: char* (StatusGetTextLength + 1); answers the length
inline constexpr Message StatusGetTextLength = 0x03D4; // wparam: part
inline constexpr Message StatusSetMinHeight = 0x03D5;  // wparam: pixels of the parts' inside
inline constexpr Message StatusGetBorders = 0x03D6;    // lparam: int[3]: horizontal, vertical, between parts
inline constexpr Message StatusGetRect = 0x03D7;       // wparam: part, lparam: Rect*; answers 1 for an existing part

// Private messages of a program start here; registered messages take 0xC000 to 0xFFFF.
inline constexpr Message User = 0x0400;
inline constexpr Message App = 0x8000;
inline constexpr Message FirstRegistered = 0xC000;
inline constexpr Message LastRegistered = 0xFFFF;
}  // namespace msg

// Notification codes of the command message (high half of wparam).
namespace notify {
inline constexpr unsigned ButtonClicked = 0;
inline constexpr unsigned ButtonDoubleClicked = 5;  // only with button_style::Notify
inline constexpr unsigned ButtonSetFocus = 6;       // only with button_style::Notify
inline constexpr unsigned ButtonKillFocus = 7;      // only with button_style::Notify
inline constexpr unsigned ListSelectionChange = 1;
inline constexpr unsigned ListDoubleClick = 2;
inline constexpr unsigned ListSelectionCancel = 3;
inline constexpr unsigned ComboSelectionChange = 1;
inline constexpr unsigned ComboDoubleClick = 2;
inline constexpr unsigned ComboEditChange = 5;
inline constexpr unsigned ComboDropDown = 7;
inline constexpr unsigned ComboCloseUp = 8;
inline constexpr unsigned EditSetFocus = 0x0100;
inline constexpr unsigned EditKillFocus = 0x0200;
inline constexpr unsigned EditChange = 0x0300;
inline constexpr unsigned EditUpdate = 0x0400;
inline constexpr unsigned EditMaxText = 0x0501;
inline constexpr unsigned StaticClicked = 0;         // only with static_style::Notify
inline constexpr unsigned StaticDoubleClicked = 1;
}  // namespace notify

constexpr LResult ListError = -1;
constexpr LResult ComboError = -1;
constexpr LResult DialogHasDefault = 0x534B;

// Standard command ids of dialogs.
namespace dialog_id {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
inline constexpr int Static = -1;   // a control that needs no id
}  // namespace dialog_id

// The high bits of StatusSetText's wparam.
namespace status_text {
inline constexpr unsigned PartMask = 0x00FF;
inline constexpr unsigned NoBorders = 0x0100;
inline constexpr unsigned PopOut = 0x0200;   // raised instead of sunken
inline constexpr unsigned OwnerDraw = 0x1000; // the parent draws the part (DrawItem, itemData = the lparam)
}  // namespace status_text

enum CheckState : int { Unchecked = 0, Checked = 1, Indeterminate = 2 };

// Button state bits (ButtonGetState).
namespace button_state {
inline constexpr unsigned Checked = 0x0003;   // the check state in the low two bits
inline constexpr unsigned Pushed = 0x0004;
inline constexpr unsigned Focus = 0x0008;
inline constexpr unsigned Hot = 0x0200;
}  // namespace button_state

// Answers to GetDialogCode: what a control wants to keep from dialog navigation.
namespace dialog_code {
inline constexpr unsigned WantArrows = 0x0001;
inline constexpr unsigned WantTab = 0x0002;
inline constexpr unsigned WantAllKeys = 0x0004;
inline constexpr unsigned HasSetSelection = 0x0008;
inline constexpr unsigned DefaultPushButton = 0x0010;
inline constexpr unsigned UndefaultPushButton = 0x0020;
inline constexpr unsigned RadioButton = 0x0040;
inline constexpr unsigned WantChars = 0x0080;
inline constexpr unsigned Static = 0x0100;
inline constexpr unsigned Button = 0x2000;
}  // namespace dialog_code

// wparam of mouse messages.
namespace mouse_keys {
inline constexpr unsigned Left = 0x0001;
inline constexpr unsigned Right = 0x0002;
inline constexpr unsigned Shift = 0x0004;
inline constexpr unsigned Control = 0x0008;
inline constexpr unsigned Middle = 0x0010;
}  // namespace mouse_keys

// High half of the lparam of key messages.
namespace key_flags {
inline constexpr unsigned Extended = 0x0100;
inline constexpr unsigned AltDown = 0x2000;
inline constexpr unsigned WasDown = 0x4000;     // auto-repeat
inline constexpr unsigned Released = 0x8000;
}  // namespace key_flags

// Answers to HitTest.
namespace hit_test {
inline constexpr LResult Transparent = -1;  // the mouse passes to the window below (group boxes, labels)
inline constexpr LResult Nowhere = 0;
inline constexpr LResult Client = 1;
}  // namespace hit_test

// Answers to ControlColour. The parent may also set the context's text colour, which the control
// then uses for its text.
namespace control_colour {
inline constexpr LResult Default = 0;            // the control's own background
inline constexpr LResult ParentBackground = -1;  // the parent's EraseBackground shows through
constexpr LResult fill(std::uint32_t rgb) { return static_cast<LResult>(0x01000000u | (rgb & 0xFFFFFFu)); }
}  // namespace control_colour

enum ActivateState : int { Inactive = 0, Active = 1, ClickActive = 2 };

enum class SysCommandCode : unsigned { Close = 0xF060, Minimize = 0xF020, Maximize = 0xF030, Restore = 0xF120 };

// Scroll codes (low half of wparam of HScroll/VScroll).
namespace scroll_code {
inline constexpr unsigned LineUp = 0;
inline constexpr unsigned LineDown = 1;
inline constexpr unsigned PageUp = 2;
inline constexpr unsigned PageDown = 3;
inline constexpr unsigned ThumbPosition = 4;  // thumb released at the position
inline constexpr unsigned ThumbTrack = 5;     // thumb being dragged
inline constexpr unsigned Top = 6;
inline constexpr unsigned Bottom = 7;
inline constexpr unsigned EndScroll = 8;
}  // namespace scroll_code

// Key codes of KeyDown/KeyUp. Letters and digits are their upper-case ASCII codes.
namespace key {
inline constexpr unsigned Backspace = 0x08;
inline constexpr unsigned Tab = 0x09;
inline constexpr unsigned Return = 0x0D;
inline constexpr unsigned Shift = 0x10;
inline constexpr unsigned Control = 0x11;
inline constexpr unsigned Alt = 0x12;
inline constexpr unsigned Pause = 0x13;
inline constexpr unsigned CapsLock = 0x14;
inline constexpr unsigned Escape = 0x1B;
inline constexpr unsigned Space = 0x20;
inline constexpr unsigned PageUp = 0x21;
inline constexpr unsigned PageDown = 0x22;
inline constexpr unsigned End = 0x23;
inline constexpr unsigned Home = 0x24;
inline constexpr unsigned Left = 0x25;
inline constexpr unsigned Up = 0x26;
inline constexpr unsigned Right = 0x27;
inline constexpr unsigned Down = 0x28;
inline constexpr unsigned Insert = 0x2D;
inline constexpr unsigned Delete = 0x2E;
inline constexpr unsigned F1 = 0x70;     // F1..F12 follow in order
inline constexpr unsigned F12 = 0x7B;
inline constexpr unsigned Numpad0 = 0x60; // Numpad0..Numpad9 follow in order
inline constexpr unsigned Multiply = 0x6A;
inline constexpr unsigned Add = 0x6B;
inline constexpr unsigned Subtract = 0x6D;
inline constexpr unsigned Decimal = 0x6E;
inline constexpr unsigned Divide = 0x6F;
}  // namespace key

// One queued message, as peek hands it out.
struct MessageRecord {
    WindowHandle window;
    Message message = msg::Null;
    WParam wparam = 0;
    LParam lparam = 0;
    std::uint64_t time = 0;  // milliseconds of the layer's clock
    Point cursor;            // screen position of the mouse when it was queued
};

using WindowProc = std::function<LResult(WindowHandle, Message, WParam, LParam)>;

}  // namespace vt::platform
