#pragma once
// Real windows through SDL2 (video subsystem only). The implementation keeps SDL to its own file.
#include <memory>

#include "platform/backend/backend.h"

namespace vt::platform {

// Null when SDL's video subsystem cannot start (no display, unknown driver). Honours
// SDL_VIDEODRIVER (x11, wayland, dummy...); a driver that shows nothing (dummy, offscreen) is
// taken only when named there. One SDL backend at a time.
std::unique_ptr<Backend> createSdlBackend();

}  // namespace vt::platform
