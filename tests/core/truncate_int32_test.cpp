/*
 * Runs truncateToInt32 over one table of doubles, from ordinary fractions to infinities and NaN.
 */
#include "core/truncate_int32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vt {
namespace {

// C++ leaves the conversion undefined when the truncated value does not fit, so such inputs need
// handling before the cast. NaN fails every ordered comparison and must give 0.
TEST(TruncateToInt32, CutsTowardZeroAndSaturatesOutsideTheRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int32_t expected;
    } cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {2.999, 2},
        {-2.999, -2},
        {2147483647.0, INT32_MAX},
        {2147483647.75, INT32_MAX},
        {2147483648.0, INT32_MAX},
        {1e300, INT32_MAX},
        {inf, INT32_MAX},
        {-2147483648.0, INT32_MIN},
        {-2147483648.75, INT32_MIN},
        {-2147483649.0, INT32_MIN},
        {-1e300, INT32_MIN},
        {-inf, INT32_MIN},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(truncateToInt32(c.value), c.expected) << c.value;
}

} // namespace
} // namespace vt
