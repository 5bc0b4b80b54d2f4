/*
 * Describes the shape of recent closes by two measures. Curvature sets the outer thirds of a
 * window against its middle third. The fractal measure scales up to ten closes to a 16-bit grid,
 * treats each three consecutive closes as a point in a cube and maps that point to its place along
 * a Hilbert curve. It then sorts the places, counts the cells they occupy at four cell sizes, and
 * takes the growth of that count as the result.
 */
#include "scoring/shape.h"

#include <cmath>

#include "database/price_series.h"
#include "scoring/score_math.h"
#include "scoring/trend_momentum.h"

namespace vt {

namespace {

constexpr int32_t kFractalCloses = 10;
constexpr int32_t kCurveLevels = 16;

uint32_t rotateRight3(uint32_t v, uint32_t r) {
    // Works on three bits, so v must be below 8 and r at most 3: 011 rotated by 1 becomes 101.
    return ((v & ((1u << r) - 1u)) << (3u - r)) | (v >> r);
}

uint32_t rotateLeft3(uint32_t v, uint32_t r) {
    return rotateRight3(v, 3u - r);
}

// Gray-code decoding of a 3-bit number, top bit first.
uint32_t grayDecode3(uint32_t e) {
    // Each result bit is the input bit XORed with the result bit above it, so 111 decodes to 101.
    uint32_t w = e & 4u;
    if (((e ^ (w >> 1)) & 2u) != 0) w |= 2u;
    if (((e ^ (w >> 1)) & 1u) != 0) w |= 1u;
    return w;
}

// 3 - j for the first bit j from 1 upward that differs from bit 0; 3 when none does.
uint32_t directionOf(uint32_t w) {
    const uint32_t bit0 = w & 1u;
    if (((w >> 1) & 1u) != bit0) return 2;
    if (((w >> 2) & 1u) != bit0) return 1;
    return 3;
}

// Distinct cells of size 1/z met walking the sorted positions.
int32_t occupiedBoxes(const double* sorted, int32_t n, double z) {
    int32_t boxes = 0;
    double previous = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        // Sorted input puts positions of the same cell next to each other, so comparing with the
        // previous one is enough. At z = 32, positions 0.01, 0.02 and 0.5 fall in cells 0, 0 and
        // 16, which makes two boxes.
        const double box = std::floor(z * sorted[i]);
        if (i == 0 || box != previous) ++boxes;
        previous = box;
    }
    return boxes;
}

double boxDimension(int32_t boxes) {
    if (boxes == 0) return 0.0;
    return 3.0 * std::log(static_cast<double>(boxes)) / std::log(2.0);
}

} // namespace

double seriesCurvature(const PriceSeries& series, int32_t n, int32_t p) {
    const WindowThirds s = windowThirds(series, n, p);
    // Thirds summing to 36, 30 and 36 give 72 / 30 - 2 = 0.4.
    if (s.middle > 0.01) return (s.newest + s.oldest) / s.middle - 2.0;
    return (s.newest + s.oldest) * 100.0 - 2.0;
}

double curvePosition(uint32_t x0, uint32_t x1, uint32_t x2) {
    double result = 0.0;
    double weight = 1.0 / 8.0;
    uint32_t rot = 0;
    uint32_t q = 0;
    uint32_t x = 0;
    uint32_t g = 0;
    for (int32_t i = 0; i < kCurveLevels; ++i) {
        const uint32_t b = static_cast<uint32_t>(15 - i);
        // Takes one bit of each coordinate, highest first, as the number of the sub-cube at this
        // level. For x0 = 0x8000 and the others 0, the first level has a = 4, which decodes to w =
        // 7 and adds 7 / 8.
        const uint32_t a = (((x0 >> b) & 1u) << 2) | (((x1 >> b) & 1u) << 1) | ((x2 >> b) & 1u);
        uint32_t e;
        if (i == 0) {
            q = 0;
            e = a;
        } else {
            // g is 1 to 3 and rot 0 to 2, so the sum cannot go below 0 and one subtraction brings
            // it back under 3.
            rot = rot + g - 1;
            if (rot >= 3) rot -= 3;
            // q gathers the reflections of all earlier levels; it must be updated before a is
            // moved into the rotated frame.
            q = x ^ q;
            e = rotateLeft3(q ^ a, rot);
        }
        const uint32_t w = grayDecode3(e);
        g = directionOf(w);
        uint32_t z = e ^ 1u;
        if ((w & 1u) == 0) z ^= 1u << (3u - g);
        x = rotateRight3(z, rot);
        // w is the next base-8 digit; sixteen digits take 48 bits, which a double holds exactly.
        result = result + w * weight;
        weight = weight / 8.0;
    }
    return result;
}

double fractalDimension(const PriceSeries& series, int32_t p) {
    const int32_t count = series.count();
    if (p < 0 || p >= count) return 0.0;
    // Both scratch buffers have a fixed bound, so they live on the stack.
    double close[kFractalCloses];
    int32_t scaled[kFractalCloses];
    const SeriesBar* bars = series.bars();
    int32_t k = 0;
    for (int32_t q = p; q < count && k < kFractalCloses; ++q) close[k++] = bars[q].close;
    if (k <= 2) return 0.0;

    int32_t lo = truncateToInt32(close[0]);
    int32_t hi = lo;
    for (int32_t i = 1; i < k; ++i) {
        if (hi < close[i]) {
            hi = truncateToInt32(close[i]);
        } else if (lo > close[i]) {
            lo = truncateToInt32(close[i]);
        }
    }
    const int32_t range = hi - lo;
    for (int32_t i = 0; i < k; ++i) {
        // Bounds of 10 and 14 scale a close of 11 to 16384. Closes that truncate to the same whole
        // number give a range of 0, which must not be divided by.
        scaled[i] = range == 0 ? 0 : truncateToInt32((close[i] - lo) / range * 65536.0);
    }

    double h[kFractalCloses];
    const int32_t points = k - 2;
    for (int32_t i = 0; i < points; ++i) {
        h[i] = curvePosition(static_cast<uint32_t>(scaled[i]) & 0xFFFFu,
                             static_cast<uint32_t>(scaled[i + 1]) & 0xFFFFu,
                             static_cast<uint32_t>(scaled[i + 2]) & 0xFFFFu);
    }
    // Insertion sort of at most eight positions, giving occupiedBoxes the ascending order it
    // relies on.
    for (int32_t i = 1; i < points; ++i) {
        const double v = h[i];
        int32_t j = i;
        for (; j > 0 && h[j - 1] > v; --j) h[j] = h[j - 1];
        h[j] = v;
    }

    const double d32 = boxDimension(occupiedBoxes(h, points, 32.0));
    const double d64 = boxDimension(occupiedBoxes(h, points, 64.0));
    const double d128 = boxDimension(occupiedBoxes(h, points, 128.0));
    const double d256 = boxDimension(occupiedBoxes(h, points, 256.0));
    // This is the least-squares slope through four equally spaced points, one per doubling of z.
    // Box counts 2, 2, 4 and 4 give dimensions 3, 3, 6 and 6, hence (9 + 3) * 0.1 = 1.2.
    return ((d256 - d32) * 3.0 + (d128 - d64)) * 0.1;
}

CurvatureIndicator::CurvatureIndicator() : Indicator(IndicatorId::Curvature) {}

void CurvatureIndicator::compute(const PriceSeries& series, int32_t position, int32_t window) {
    setValue(seriesCurvature(series, window, position));
}

FractalIndicator::FractalIndicator() : Indicator(IndicatorId::Fractal) {}

void FractalIndicator::compute(const PriceSeries& series, int32_t position, int32_t) {
    setValue(fractalDimension(series, position));
}

} // namespace vt
