#pragma once
// Byte and zero-terminated text helpers used by the containers and the numeric code.
#include <cstdint>

namespace vt {

// Overlap-safe copy of n bytes. With a negative n, source and destination mark the ends:
// the |n| bytes just before source go to the |n| bytes just before destination, last
// byte first.
void CopyBytes(const void* source, void* destination, int32_t n);
void FillBytes(void* buffer, int32_t n, uint8_t byte);

// Null counts as the empty text.
int32_t StringLength(const char* text);
// Same length, then byte for byte; with noCase a-z equal A-Z.
bool StringsEqual(const char* a, const char* b, bool noCase);

} // namespace vt
