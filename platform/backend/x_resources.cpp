#include "platform/backend/x_resources.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace vt::platform {

std::optional<double> xftDpiIn(const std::string& resources) {
    std::istringstream lines(resources);
    std::string line;
    std::optional<double> dpi;
    while (std::getline(lines, line)) {
        static const std::string kName = "Xft.dpi:";
        if (line.compare(0, kName.size(), kName) != 0) continue;
        const char* value = line.c_str() + kName.size();
        char* end = nullptr;
        errno = 0;
        const double v = std::strtod(value, &end);
        if (end == value || errno != 0 || !(v > 0 && v < 10000)) continue;
        while (*end == ' ' || *end == '\t' || *end == '\r') ++end;
        if (*end) continue;
        dpi = v;  // the last one counts, as in the database
    }
    return dpi;
}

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
            if (const char* text = resources(d)) dpi = xftDpiIn(text);
            close(d);
        }
    }
    dlclose(x11);
    return dpi;
}

std::optional<std::pair<int, int>> headlessScreenFromEnvironment() {
    const char* text = std::getenv("VELTRASCO_HEADLESS_SCREEN");
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    const long w = std::strtol(text, &end, 10);
    if (end == text || *end != 'x') return std::nullopt;
    const char* second = end + 1;
    const long h = std::strtol(second, &end, 10);
    if (end == second || *end) return std::nullopt;
    if (w < 320 || w > 8192 || h < 320 || h > 8192) return std::nullopt;
    return std::pair<int, int>{static_cast<int>(w), static_cast<int>(h)};
}

}  // namespace vt::platform
