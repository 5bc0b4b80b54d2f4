// The readings of the desktop's text size and the headless screen that need no system call,
// for both systems; asking the system is in x_resources.cpp and its win32 twin.
#include "platform/backend/x_resources.h"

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
