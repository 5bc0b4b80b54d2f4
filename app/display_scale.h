#pragma once
// How large the program draws: a factor on the 96-dpi sizes of fonts, dialog units, the
// window and the listing. It comes from the --scale option, else the setting "Scale", else
// GDK_SCALE, else the X resources' Xft.dpi / 96; rounded to a quarter, and 1 when none says.
#include <optional>
#include <string>

namespace vt {

inline constexpr const char* kScaleSetting = "Scale";
inline constexpr double kSmallestScale = 0.5;
inline constexpr double kLargestScale = 4.0;

// A factor text ("2", "1.5"): rounded to a quarter; nothing for a text that is no number or
// falls outside 0.5 to 4 once rounded.
std::optional<double> parseScale(const std::string& text);

// The first source that gives a factor, in the order above; empty or null sources are skipped.
double chooseDisplayScale(const std::string& option, const char* setting, const char* gdkScale,
                          std::optional<double> xftDpi);

// The setting "Scale" of the user's settings key, read before the store is opened.
std::string storedScaleSetting();

}  // namespace vt
