#include "core/truncate_int32.h"

namespace vt {

int32_t truncateToInt32(double value) {
    if (!(value == value)) return 0;
    // Both bounds are exact doubles; anything strictly between them truncates into range.
    if (value >= 2147483648.0) return INT32_MAX;
    if (value <= -2147483649.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace vt
