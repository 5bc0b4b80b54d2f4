#pragma once
// The help of a veltrasco-feed command on stdout.
#include <cstdio>

namespace vt::feed {

// The exit status of a help request: 1 (with a word on stderr) when the text could not be written.
inline int printHelp(const char* tool, const char* text) {
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "%s: cannot write the help\n", tool);
    return 1;
}

} // namespace vt::feed
