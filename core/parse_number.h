#pragma once
#include <cstdint>

namespace vt {

// Reads a decimal number from zero-terminated text: from start, blanks and "+" are
// skipped, then one "-"; of the next `length` characters, digits make the integer part,
// the first "." starts the fraction, and the number ends after the third fraction digit,
// at a second ".", at any other character or at the end of the text. Fraction digits
// beyond the third are cut, not rounded.
double ParseNumber(const char* text, int32_t start, int32_t length);

} // namespace vt
