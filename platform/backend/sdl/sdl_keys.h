#pragma once
// SDL key codes and modifier bits to ours. Internal to the SDL backend.
#include "platform/backend/event.h"

namespace vt::platform::sdl {

Key keyFromSdl(int sdlKeycode);
unsigned modifiersFromSdl(unsigned sdlMod);

}  // namespace vt::platform::sdl
