#include "scoring/score_math.h"

namespace vt {

double percentChange(double a, double b) {
    if (b == 0.0) return 0.0;
    return a / b * 100.0 - 100.0;
}

int32_t truncateToInt32(double value) {
    if (!(value == value)) return 0;
    // Both bounds are exact doubles; anything strictly between them truncates into range.
    if (value >= 2147483648.0) return INT32_MAX;
    if (value <= -2147483649.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t scaledByTenThousand(double value) {
    return truncateToInt32(value * 10000.0);
}

} // namespace vt
