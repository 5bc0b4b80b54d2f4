/*
 * Settles on one drawing factor from several texts and a dpi figure. chooseDisplayScale sends each
 * text through parseScale, and both that path and the dpi one end in quarter, which alone applies
 * the limits. storedScaleSetting only fetches a text and does not check it.
 */
#include "app/display_scale.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "io/app_settings.h"
#include "platform/registry.h"

namespace vt {

namespace {

std::optional<double> quarter(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    // The limits apply after rounding: 0.4 becomes 0.5 and passes, 0.3 becomes 0.25 and fails.
    const double rounded = std::round(v * 4) / 4;
    if (rounded < kSmallestScale || rounded > kLargestScale) return std::nullopt;
    return rounded;
}

}  // namespace

std::optional<double> parseScale(const std::string& text) {
    size_t start = 0;
    while (start < text.size() && text[start] == ' ') ++start;
    if (start == text.size()) return std::nullopt;
    const char* begin = text.c_str() + start;
    char* end = nullptr;
    // strtod leaves errno untouched on success, so a stale error would reject a good number.
    errno = 0;
    const double v = std::strtod(begin, &end);
    if (end == begin || errno != 0) return std::nullopt;
    while (*end == ' ') ++end;
    if (*end) return std::nullopt;
    return quarter(v);
}

double chooseDisplayScale(const std::string& option, const char* setting, const char* gdkScale,
                          std::optional<double> xftDpi) {
    for (const char* source : {option.c_str(), setting, gdkScale}) {
        if (!source || !*source) continue;
        if (const auto scale = parseScale(source)) return *scale;
    }
    // 120 dpi gives 1.25; 480 gives 5, which is refused, leaving 1.
    if (xftDpi && *xftDpi > 0)
        if (const auto scale = quarter(*xftDpi / 96.0)) return *scale;
    return 1.0;
}

std::string storedScaleSetting() {
    platform::RegistryKey key;
    if (platform::RegistryKey::open(platform::RegistryRoot::CurrentUser, kSettingsKeyPath, key) !=
        platform::RegistryStatus::Ok)
        return {};
    std::string value;
    if (key.queryValue(kScaleSetting, value) != platform::RegistryStatus::Ok) return {};
    // The stored text carries its terminating zero.
    while (!value.empty() && value.back() == '\0') value.pop_back();
    return value;
}

}  // namespace vt
