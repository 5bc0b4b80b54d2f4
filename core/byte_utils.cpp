/*
 * Copies, fills, measures and compares raw bytes and zero-terminated text. Comparison measures
 * both texts first, so null and empty text count as equal.
 */
#include "core/byte_utils.h"

#include <cstring>

#include "core/ascii_case.h"

namespace vt {

void CopyBytes(const void* source, void* destination, int32_t n) {
    if (n == 0) return;
    if (n > 0) {
        std::memmove(destination, source, static_cast<size_t>(n));
        return;
    }
    // Widened to 64 bits before negating, since -INT32_MIN does not fit in int32_t. With n = -4
    // the bytes from source - 4 to source - 1 are moved.
    const size_t bytes = static_cast<size_t>(-int64_t{n});
    std::memmove(static_cast<char*>(destination) - bytes, static_cast<const char*>(source) - bytes, bytes);
}

void FillBytes(void* buffer, int32_t n, uint8_t byte) {
    if (n > 0) std::memset(buffer, byte, static_cast<size_t>(n));
}

int32_t StringLength(const char* text) {
    if (!text) return 0;
    return static_cast<int32_t>(std::strlen(text));
}

bool StringsEqual(const char* a, const char* b, bool noCase) {
    const int32_t length = StringLength(a);
    if (length != StringLength(b)) return false;
    // Two nulls end here, so memcmp gets no null pointer.
    if (length == 0) return true;
    if (!noCase) return std::memcmp(a, b, static_cast<size_t>(length)) == 0;
    for (int32_t i = 0; i < length; ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

} // namespace vt
