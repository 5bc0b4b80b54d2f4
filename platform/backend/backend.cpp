/*
 * Maps a backend name to a BackendKind and builds the display for that kind. One kind, Sdl, stands
 * for real windows on both systems; _WIN32 decides at build time what they are made of.
 */
#include "platform/backend/backend.h"

#include <cctype>
#include <string>

#include "core/ascii_case.h"
#include "platform/backend/headless/headless_backend.h"
#ifdef _WIN32
#include "platform/backend/win32/win32_backend.h"
#else
#include "platform/backend/sdl/sdl_backend.h"
#endif
#include "platform/backend/x_resources.h"

namespace vt::platform {

std::optional<BackendKind> parseBackendKind(std::string_view name) {
    const std::string key = LowerCased(name);
    if (key == "headless") return BackendKind::Headless;
    if (key == "sdl") return BackendKind::Sdl;
    return std::nullopt;
}

std::unique_ptr<Backend> createBackend(BackendKind kind) {
    switch (kind) {
    case BackendKind::Headless:
        // A size from the environment replaces the default screen; when the variable is missing or
        // its text is rejected, HeadlessBackend keeps 1280 by 800.
        if (const auto screen = headlessScreenFromEnvironment())
            return std::make_unique<HeadlessBackend>(Size{screen->first, screen->second});
        return std::make_unique<HeadlessBackend>();
#ifdef _WIN32
    // "sdl" names the real-window backend, which on Windows is made of Win32 windows.
    case BackendKind::Sdl: return createWin32Backend();
#else
    case BackendKind::Sdl: return createSdlBackend();
#endif
    }
    return nullptr;
}

}  // namespace vt::platform
