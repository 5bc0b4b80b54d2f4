/*
 * Scores a window of bars with a small binary tree of logarithms whose root is the value.
 * Neighbouring bars give the starting values, stored from index 0 on, and the inner nodes then add
 * the logs of their children. The numeric and the printed path share the tree code but differ in
 * window length and in how a zero volume counts.
 */
#include "scoring/matrix.h"

#include <cmath>

#include "core/text_string.h"
#include "database/price_series.h"
#include "scoring/score_math.h"

namespace vt {

namespace {

constexpr int32_t kMinimumVolume = 500;

// Closes 11 after 10 with volumes 1000 and 500 and a largest of 1000 give x = 1 + 1500 / 2000 =
// 1.75 and log(3 + 1.1 * 1.75), about 1.594. For positive prices the 3 keeps the result above 1,
// so the logs taken of it in the tree stay positive.
double leafValue(const SeriesBar& newer, const SeriesBar& older, int32_t largestVolume, bool forText) {
    const double sign = older.close > newer.close ? -1.0 : 1.0;
    int32_t newerVolume = newer.volume;
    int32_t olderVolume = older.volume;
    if (forText) {
        if (newerVolume == 0) newerVolume = kMinimumVolume;
        if (olderVolume == 0) olderVolume = kMinimumVolume;
    }
    // In doubles: the sum of two 32-bit volumes, or twice the largest, may leave 32 bits.
    const double volumes = static_cast<double>(newerVolume) + static_cast<double>(olderVolume);
    const double x = 1.0 + sign * volumes / (2.0 * static_cast<double>(largestVolume));
    return std::log(3.0 + (newer.close / older.close) * x);
}

} // namespace

int32_t matrixTree(const PriceSeries& series, int32_t p, bool forText, double (&node)[kMatrixMaxNodes]) {
    const int32_t count = series.count();
    if (count == 0) return 0;
    p = clampPosition(p);
    int32_t n = kMatrixWindow;
    if (!forText && int64_t{count} + p <= kMatrixWindow) n = count - p;
    if (n < 2) return 0;

    // Ten bars give depth 4 and 15 nodes: nine pairs fill nodes 0 to 8 and the last pair is
    // repeated in 9 to 14.
    const int32_t depth = static_cast<int32_t>(std::ceil(std::log(static_cast<double>(n)) / std::log(2.0)));
    const int32_t size = (1 << depth) - 1;
    if (size < n - 1 || size > kMatrixMaxNodes) return 0;

    int32_t largest = kMinimumVolume;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t volume = series.bar(p + i).volume;
        if (volume > largest) largest = volume;
    }
    for (int32_t j = 0; j <= n - 2; ++j) {
        node[j] = leafValue(series.bar(p + j), series.bar(p + j + 1), largest, forText);
    }
    for (int32_t j = n - 1; j < size; ++j) node[j] = node[n - 2];
    // Runs from the last parent down to the root, because a parent needs the finished values of
    // both children.
    for (int32_t i = (size - 3) / 2; i >= 0; --i) {
        node[i] = node[i] + std::log(node[2 * i + 1]) + std::log(node[2 * i + 2]);
    }
    return size;
}

double matrixValue(const PriceSeries& series, int32_t p) {
    double node[kMatrixMaxNodes];
    return matrixTree(series, p, false, node) > 0 ? node[0] : 0.0;
}

TextString* matrixText(const PriceSeries& series, int32_t p) {
    TextString* text = new TextString();
    double node[kMatrixMaxNodes];
    if (matrixTree(series, p, true, node) == 0) return text;
    int32_t nextBreak = 2;
    for (int32_t j = 0; j <= 8; ++j) {
        text->AppendReal(node[j], 3);
        // Breaks fall after nodes 0, 2 and 6, as nextBreak goes 2, 4, 8, 16.
        if (j + 2 < nextBreak) {
            text->Append("  ");
        } else {
            text->Append("\r\n\r\n");
            nextBreak *= 2;
        }
    }
    return text;
}

MatrixIndicator::MatrixIndicator() : Indicator(IndicatorId::Matrix) {}

void MatrixIndicator::compute(const PriceSeries& series, int32_t position, int32_t) {
    setValue(matrixValue(series, position));
}

} // namespace vt
