// The desktop's text size on Windows.
#include "platform/backend/x_resources.h"

#include <windows.h>

namespace vt::platform {

std::optional<double> displayXftDpi() {
    HDC screen = ::GetDC(nullptr);
    if (!screen) return std::nullopt;
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    if (dpi <= 0) return std::nullopt;
    return static_cast<double>(dpi);
}

}  // namespace vt::platform
