#pragma once
// The fixed numbers of the rank comparison: the quantization of table values and the two
// tables of seven-digit constants, w(i) = e^(-i/20) and N(m) = sum of e^(-k/10), k <= m.
#include <cstdint>

namespace vt {

// Values are kept as multiples of 1/8192, so equal inputs give exactly equal scores.
constexpr double kQuantizeScale = 8192.0;

// w(i) is 0 from this row on: rankMatch looks at the first 621 rows at most.
constexpr int32_t kWeightedRows = 621;
// N(m) is this constant from m = 143 on.
constexpr int32_t kNormRows = 143;
constexpr double kNormLimit = 10.50833;

// trunc(x * 8192 + 0.5) / 8192, the truncation toward zero into 32 bits (saturating, NaN
// gives 0), so negative values move toward zero after the half is added.
double quantize(double x);

// w(i); 0 for i < 0 or i >= 621.
double rankWeight(int32_t i);
// N(m); m below 0 reads as 0.
double rankNorm(int32_t m);

// The tables themselves, for callers that index them in a loop.
const double* rankWeightTable(); // kWeightedRows entries
const double* rankNormTable();   // kNormRows entries

} // namespace vt
