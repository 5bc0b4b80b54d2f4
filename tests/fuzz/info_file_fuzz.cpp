// Any bytes as the data server's Info.txt.
#include <cstddef>
#include <cstdint>

#include "database/info_file.h"

// Parses the bytes into a fresh InfoFile and traps if the resulting size is negative; larger
// inputs are skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    vt::InfoFile info;
    vt::parseInfoFile(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), info);
    if (info.size < 0) __builtin_trap();
    return 0;
}
