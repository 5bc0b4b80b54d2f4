#pragma once
// Starting other programs: the desktop's handler for a document or a web page, or a given
// program. Arguments always travel as a vector straight to exec, never through a shell, and
// the call does not wait for the program (it is reaped in the background).
#include <string>
#include <vector>

namespace vt::platform {

// The program that opens documents and addresses: $VELTRASCO_OPENER when set (tests and
// unusual desktops point it elsewhere), else the one set below, else "xdg-open".
void setDesktopOpener(std::string program);
std::string desktopOpener();

// The argument vector that opens the target: the opener, then the target. A target that
// begins with "-" is a relative path here, so it becomes "./-..." and cannot pass for an option.
std::vector<std::string> desktopOpenArguments(const std::string& target);

// Opens a file path or a web address with the desktop's handler. False when the handler
// could not be started (not found, not executable, a zero byte in the target).
bool openWithDesktop(const std::string& target);

// Starts arguments[0] (searched in PATH when it has no "/") with the arguments, in a session
// of its own, with standard input from /dev/null. The process id, or -1 when it could not be
// started.
int startProgram(const std::vector<std::string>& arguments);

}  // namespace vt::platform
