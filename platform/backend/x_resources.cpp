/*
 * Looks up the desktop's text size by finding libX11's functions at run time, fetching the
 * display's resource text through them and passing it to xftDpiIn.
 */
#include "platform/backend/x_resources.h"

#include <dlfcn.h>

#include <cstdlib>

namespace vt::platform {

std::optional<double> displayXftDpi() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return std::nullopt;
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!x11) return std::nullopt;
    using Open = void* (*)(const char*);
    using Resources = char* (*)(void*);
    using Close = int (*)(void*);
    const auto open = reinterpret_cast<Open>(dlsym(x11, "XOpenDisplay"));
    const auto resources = reinterpret_cast<Resources>(dlsym(x11, "XResourceManagerString"));
    const auto close = reinterpret_cast<Close>(dlsym(x11, "XCloseDisplay"));
    std::optional<double> dpi;
    if (open && resources && close) {
        if (void* d = open(display)) {
            // The text belongs to the open display, so it is parsed before close frees it. A
            // display without resource text leaves dpi empty.
            if (const char* text = resources(d)) dpi = xftDpiIn(text);
            close(d);
        }
    }
    dlclose(x11);
    return dpi;
}

}  // namespace vt::platform
