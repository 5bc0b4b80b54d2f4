#pragma once
// The chart's moving averages, one value per bar, oldest first: the average the screener's
// "above 50MA" test compares with (the same steps in the same order, so the same doubles),
// and a plain simple average.
#include <cstdint>
#include <vector>

namespace vt {

class PriceSeries;

// NaN marks a bar without a value (too few bars before it).
std::vector<double> screenAverageLine(const PriceSeries& series);
std::vector<double> simpleAverageLine(const PriceSeries& series, int32_t length);

inline constexpr int32_t kChartLongAverage = 200;

} // namespace vt
