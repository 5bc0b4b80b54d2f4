#pragma once
// The X server's resource database (what xrdb loads), for the desktop's chosen text size.
#include <optional>
#include <string>

namespace vt::platform {

// The Xft.dpi of a resource text ("Xft.dpi:\t144\n..."); nothing when absent or no number.
std::optional<double> xftDpiIn(const std::string& resources);

// The Xft.dpi of the display DISPLAY names. libX11 is looked up when asked, so the program
// needs no X library where there is no X (a headless server, Wayland alone).
std::optional<double> displayXftDpi();

// The headless screen's size from VELTRASCO_HEADLESS_SCREEN ("1920x1200"); nothing when unset
// or not two sizes of 320 to 8192 pixels.
std::optional<std::pair<int, int>> headlessScreenFromEnvironment();

}  // namespace vt::platform
