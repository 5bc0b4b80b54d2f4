#pragma once
// What a display backend reports: plain values, no display library types.
#include <cstdint>
#include <string>

#include "platform/geometry.h"

namespace vt::platform {

// A top-level surface (one real window per surface on a display). 0 is "none".
using SurfaceId = std::uint32_t;

// Key codes of our own. Letters and digits are their upper-case ASCII codes; the rest follow the
// numbering the toolkit's key handling was written against, so it can use them directly.
enum class Key : int {
    Unknown = 0,
    Backspace = 8,
    Tab = 9,
    Enter = 13,
    Shift = 16,
    Ctrl = 17,
    Alt = 18,
    Pause = 19,
    CapsLock = 20,
    Escape = 27,
    Space = 32,
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Insert = 45,
    Delete = 46,
    Digit0 = '0', Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    A = 'A', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1 = 112, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

enum Modifiers : unsigned {
    kModNone = 0,
    kModShift = 1,
    kModCtrl = 2,
    kModAlt = 4,
};

enum class MouseButton { None, Left, Right, Middle };

enum class EventType {
    None,
    MouseMove,         // pos, modifiers, buttons held
    MouseDown,         // pos, button, modifiers
    MouseUp,           // pos, button, modifiers
    MouseDoubleClick,  // the second press of a double click: comes instead of its MouseDown
    MouseWheel,        // pos, wheelDelta (120 per notch, positive = away from the user)
    MouseLeave,        // the pointer left the surface
    KeyDown,           // key, modifiers, repeat
    KeyUp,             // key, modifiers
    Text,              // text: typed printable characters, 8-bit (code page 1252); control
                       // characters (Enter, Tab, Backspace, Escape, Ctrl+letter) arrive only as keys
    Close,             // the user asked to close the surface (its close box)
    Resized,           // size: new client size, by the user or the window manager
    Moved,             // pos: new client position on the screen
    Expose,            // rect: part of the surface needs presenting again
    FocusGained,
    FocusLost,
    Quit,              // the session ends (signal, logout)
    Wake,              // Backend::wake was called
};

struct Event {
    EventType type = EventType::None;
    SurfaceId surface = 0;
    Point pos{};                 // surface (client) coordinates; screen position for Moved
    MouseButton button = MouseButton::None;
    unsigned buttons = 0;        // held buttons for MouseMove: bit 0 left, 1 right, 2 middle
    unsigned modifiers = kModNone;
    int wheelDelta = 0;
    Key key = Key::Unknown;
    bool repeat = false;         // KeyDown from auto-repeat
    std::string text;
    Size size{};
    Rect rect{};
};

}  // namespace vt::platform
