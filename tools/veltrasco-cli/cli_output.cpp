#include "tools/veltrasco-cli/cli_output.h"

namespace vt::cli {

void printNumber(std::FILE* out, double value) { std::fprintf(out, "%.17g", value); }

bool writeBytes(const void* bytes, size_t count) {
    if (count > 0 && std::fwrite(bytes, 1, count, stdout) != count) return false;
    return std::fflush(stdout) == 0;
}

} // namespace vt::cli
