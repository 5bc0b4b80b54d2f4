#pragma once
// A Windows console program's start: standard output and error in binary mode (no "\r" added,
// so every output is byte for byte the Linux one), and the arguments as UTF-8, read from the
// UTF-16 command line rather than through the ANSI code page.
namespace vt::platform::win32 {

// Replaces argc and argv; the new vector lives until the program ends.
void prepareConsole(int& argc, char**& argv);

}  // namespace vt::platform::win32
