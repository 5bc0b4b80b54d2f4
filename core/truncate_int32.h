#pragma once
#include <cstdint>

namespace vt {

// Truncation toward zero into 32 bits. Values outside the range saturate and NaN gives 0, so
// no input (a corrupt series, a typed number) can turn a conversion into undefined behaviour.
int32_t truncateToInt32(double value);

} // namespace vt
