/*
 * Turns a piece of decimal text into a double in a single pass, gathering the integer part as a
 * double and up to three fraction digits as an integer over a power of ten. "-12.3456" gives 12,
 * 345 and 1000, so -12.345.
 */
#include "core/parse_number.h"

namespace vt {

double ParseNumber(const char* text, int32_t start, int32_t length) {
    if (!text || start < 0) return 0.0;
    const char* p = text + start;
    while (*p == ' ' || *p == '+') ++p;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    double integer = 0.0;
    int32_t fraction = 0;
    int32_t divisor = 1;
    bool inFraction = false;
    // The zero terminator is neither a digit nor ".", so the walk never leaves the text.
    for (int32_t i = 0; i < length; ++i) {
        const char ch = p[i];
        if (ch >= '0' && ch <= '9') {
            if (!inFraction) {
                integer = integer * 10.0 + (ch - '0');
            } else {
                fraction = fraction * 10 + (ch - '0');
                divisor *= 10;
                // Three fraction digits are in; stopping here also keeps fraction and divisor
                // small enough for 32 bits.
                if (divisor == 1000) break;
            }
        } else if (ch == '.' && !inFraction) {
            inFraction = true;
        } else {
            break;
        }
    }
    const double value = integer + static_cast<double>(fraction) / divisor;
    return negative ? -value : value;
}

} // namespace vt
