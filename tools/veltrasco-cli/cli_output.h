#pragma once
// Output helpers with the fixed formats scripts rely on.
#include <cstddef>
#include <cstdio>

namespace vt::cli {

// A machine number: printf "%.17g", so it reads back to the same double.
void printNumber(std::FILE* out, double value);
// Raw bytes to stdout; false when they could not all be written.
bool writeBytes(const void* bytes, size_t count);
// A help text to stdout: the exit status, 1 (with a word on stderr) when it could not be written.
int printHelp(const char* tool, const char* text);

} // namespace vt::cli
