#include "genetic/rank_tables.h"

#include <charconv>
#include <cmath>

#include "scoring/score_math.h"

namespace vt {

namespace {

// The decimal value rounded to seven significant digits, read back as the nearest double:
// the same double a literal written with those seven digits gives.
double sevenDigits(long double exact) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, static_cast<double>(exact),
                                       std::chars_format::general, 7);
    double value = 0.0;
    std::from_chars(text, written.ptr, value);
    return value;
}

struct RankTables {
    double weight[kWeightedRows];
    double norm[kNormRows];

    RankTables() {
        for (int32_t i = 0; i < kWeightedRows; ++i) weight[i] = sevenDigits(std::exp(-static_cast<long double>(i) / 20));
        long double sum = 0;
        for (int32_t m = 0; m < kNormRows; ++m) {
            sum += std::exp(-static_cast<long double>(m) / 10);
            norm[m] = sevenDigits(sum);
        }
    }
};

const RankTables& tables() {
    static const RankTables built;
    return built;
}

} // namespace

double quantize(double x) {
    return truncateToInt32(x * kQuantizeScale + 0.5) / kQuantizeScale;
}

double rankWeight(int32_t i) {
    return i >= 0 && i < kWeightedRows ? tables().weight[i] : 0.0;
}

double rankNorm(int32_t m) {
    if (m < 0) m = 0;
    return m < kNormRows ? tables().norm[m] : kNormLimit;
}

const double* rankWeightTable() { return tables().weight; }
const double* rankNormTable() { return tables().norm; }

} // namespace vt
