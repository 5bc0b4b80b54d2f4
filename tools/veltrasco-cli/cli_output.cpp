/*
 * Writes the commands' numbers, raw bytes and help texts; the latter two flush stdout so that a
 * failed write shows in their result.
 */
#include "tools/veltrasco-cli/cli_output.h"

#include "tools/veltrasco-cli/cli_args.h"

namespace vt::cli {

void printNumber(std::FILE* out, double value) { std::fprintf(out, "%.17g", value); }

bool writeBytes(const void* bytes, size_t count) {
    // A count of 0 skips fwrite but still flushes.
    if (count > 0 && std::fwrite(bytes, 1, count, stdout) != count) return false;
    return std::fflush(stdout) == 0;
}

int printHelp(const char* tool, const char* text) {
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return kExitOk;
    std::fprintf(stderr, "%s: cannot write the help\n", tool);
    return kExitFailed;
}

} // namespace vt::cli
