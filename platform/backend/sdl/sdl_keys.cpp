/*
 * Translates SDL key codes and modifier masks into the platform's own Key values and kMod bits,
 * holding no state; left and right variants merge, and anything without a counterpart is dropped
 * or becomes Key::Unknown.
 */
#include "platform/backend/sdl/sdl_keys.h"

#include <SDL.h>

namespace vt::platform::sdl {

Key keyFromSdl(int k) {
    // SDL letter codes are lowercase ASCII, so SDLK_c is 2 past SDLK_a and gives 'A' + 2 = 'C'.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>('0' + (k - SDLK_0));
    // Relies on Key::F1 to Key::F12 being consecutive, as SDL's codes are.
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<Key>('1' + (k - SDLK_KP_1));
    switch (k) {
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return Key::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return Key::Ctrl;
    case SDLK_LALT:
    case SDLK_RALT: return Key::Alt;
    case SDLK_PAUSE: return Key::Pause;
    case SDLK_CAPSLOCK: return Key::CapsLock;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_SPACE: return Key::Space;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_END: return Key::End;
    case SDLK_HOME: return Key::Home;
    case SDLK_LEFT: return Key::Left;
    case SDLK_UP: return Key::Up;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_DOWN: return Key::Down;
    case SDLK_INSERT: return Key::Insert;
    case SDLK_DELETE: return Key::Delete;
    // SDL numbers keypad 0 after keypad 9, so it cannot join the range above.
    case SDLK_KP_0: return Key::Digit0;
    default: return Key::Unknown;
    }
}

unsigned modifiersFromSdl(unsigned mod) {
    unsigned out = kModNone;
    // KMOD_SHIFT covers both the left and right bits; either one is enough.
    if (mod & KMOD_SHIFT) out |= kModShift;
    if (mod & KMOD_CTRL) out |= kModCtrl;
    if (mod & KMOD_ALT) out |= kModAlt;
    return out;
}

}  // namespace vt::platform::sdl
