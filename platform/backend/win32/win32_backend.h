#pragma once
// Real windows on Win32: one window per surface, presented with SetDIBitsToDevice from the
// surface's 32-bit bitmap; window messages become the backend's events.
#include <memory>

#include "platform/backend/backend.h"

namespace vt::platform {

// Null when the window class cannot be registered. One at a time, on the thread that uses it.
std::unique_ptr<Backend> createWin32Backend();

}  // namespace vt::platform
