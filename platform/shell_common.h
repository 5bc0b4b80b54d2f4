#pragma once
// The shell's portable half, shared by the POSIX and the Windows twins: the opener's choice and
// the checks on what is started. Starting the program is the system's part.
#include <string>
#include <vector>

namespace vt::platform {

// The opener VELTRASCO_OPENER or setDesktopOpener names; empty when neither does.
std::string namedDesktopOpener();

// A target starting with "-" as "./-...", so that no opener reads it as an option.
std::string desktopOpenTarget(const std::string& target);

// A program can be started with these: a program named and no NUL byte in any argument.
bool startableArguments(const std::vector<std::string>& arguments);

}  // namespace vt::platform
