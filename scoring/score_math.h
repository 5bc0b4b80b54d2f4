#pragma once
// Small numeric helpers shared by the indicators and the scoring pass.
#include <cstdint>

#include "core/truncate_int32.h"

namespace vt {

// Beyond the oldest bar every read repeats it, so positions past this one give the same
// values as this one for any series the 32-bit image can hold; clamping to it keeps the
// offsets the indicators add (p + 18 at most) inside 32 bits.
constexpr int32_t kFarPosition = 1 << 30;
constexpr int32_t clampPosition(int32_t p) { return p > kFarPosition ? kFarPosition : p; }

// a / b * 100 - 100, or 0 when b is 0.
double percentChange(double a, double b);

// The stored form of a score or weight: trunc(value * 10000).
int32_t scaledByTenThousand(double value);

} // namespace vt
