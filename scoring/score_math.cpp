/*
 * Computes zero-guarded percentage changes and the scaled integers used for storing scores.
 */
#include "scoring/score_math.h"

namespace vt {

double percentChange(double a, double b) {
    if (b == 0.0) return 0.0;
    return a / b * 100.0 - 100.0;
}

int32_t scaledByTenThousand(double value) {
    return truncateToInt32(value * 10000.0);
}

} // namespace vt
