#include "scoring/shape.h"

#include <cmath>

#include "database/price_series.h"
#include "scoring/score_math.h"
#include "scoring/trend_momentum.h"

namespace vt {

namespace {

constexpr int32_t kCurveLevels = 16;
// Every level adds w / 8^(level + 1) with w < 8: sixteen levels are a 48-bit fraction,
// which a double holds exactly, so the sum the curve walk forms is W * 2^-48.
constexpr double kCurveUnit = 1.0 / 281474976710656.0;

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

// The closes from p scaled to 16 bits over their truncated range, as the curve takes them.
// Returns how many there are, 0 when p lies outside the series.
int32_t scaledCloses(const PriceSeries& series, int32_t p, uint32_t (&scaled)[kFractalCloses]) {
    const int32_t count = series.count();
    if (p < 0 || p >= count) return 0;
    double close[kFractalCloses];
    const SeriesBar* bars = series.bars();
    int32_t k = 0;
    for (int32_t q = p; q < count && k < kFractalCloses; ++q) close[k++] = bars[q].close;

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
        const int32_t s = range == 0 ? 0 : truncateToInt32((close[i] - lo) / range * 65536.0);
        scaled[i] = static_cast<uint32_t>(s) & 0xFFFFu;
    }
    return k;
}

template <class T>
void insertionSort(T* h, int32_t n) {
    for (int32_t i = 1; i < n; ++i) {
        const T v = h[i];
        int32_t j = i;
        for (; j > 0 && h[j - 1] > v; --j) h[j] = h[j - 1];
        h[j] = v;
    }
}

// A level of the walk reads only the rotation and the running q that the previous level
// left (the first level starts from 0 and 0), so the walk is a machine of 24 states over
// 3-bit inputs. The tables take two levels per step.
struct CurveTables {
    // [state][two inputs] -> the two digits (6 bits) << 5 | the next state.
    uint16_t twoLevels[24][64];
    // Bit k of a byte moved to bit 3k.
    uint32_t spread[256];
    // boxDimension(b) for the box counts a window can give.
    double boxDimension[kFractalCloses + 1];

    CurveTables() {
        uint8_t digit[24][8];
        uint8_t next[24][8];
        for (uint32_t state = 0; state < 24; ++state) {
            const uint32_t rot = state / 8;
            const uint32_t q = state % 8;
            for (uint32_t a = 0; a < 8; ++a) {
                const uint32_t e = rotateLeft3(q ^ a, rot);
                const uint32_t w = grayDecode3(e);
                const uint32_t g = directionOf(w);
                uint32_t z = e ^ 1u;
                if ((w & 1u) == 0) z ^= 1u << (3u - g);
                const uint32_t x = rotateRight3(z, rot);
                uint32_t nextRot = rot + g - 1;
                if (nextRot >= 3) nextRot -= 3;
                digit[state][a] = static_cast<uint8_t>(w);
                next[state][a] = static_cast<uint8_t>(nextRot * 8 + (x ^ q));
            }
        }
        for (uint32_t state = 0; state < 24; ++state) {
            for (uint32_t pair = 0; pair < 64; ++pair) {
                const uint32_t first = pair >> 3;
                const uint32_t middle = next[state][first];
                const uint32_t second = pair & 7u;
                const uint32_t digits = (uint32_t{digit[state][first]} << 3) | digit[middle][second];
                twoLevels[state][pair] = static_cast<uint16_t>((digits << 5) | next[middle][second]);
            }
        }
        for (uint32_t byte = 0; byte < 256; ++byte) {
            uint32_t s = 0;
            for (uint32_t bit = 0; bit < 8; ++bit) s |= ((byte >> bit) & 1u) << (3 * bit);
            spread[byte] = s;
        }
        for (int32_t b = 0; b <= kFractalCloses; ++b) {
            // Read back so the logarithms are taken at run time, as the indicator's own are.
            volatile int32_t boxes = b;
            boxDimension[b] = vt::boxDimension(boxes);
        }
    }
};

const CurveTables& curveTables() {
    static const CurveTables tables;
    return tables;
}

uint64_t spread16(const CurveTables& t, uint32_t x) {
    return (uint64_t{t.spread[(x >> 8) & 0xFFu]} << 24) | t.spread[x & 0xFFu];
}

// The walk's 48 digits as an integer: the curve position is this times 2^-48.
uint64_t curveDigits(const CurveTables& t, uint32_t x0, uint32_t x1, uint32_t x2) {
    // Level i reads bit 15 - i of each coordinate, x0 as the high bit of the input.
    const uint64_t inputs = (spread16(t, x0) << 2) | (spread16(t, x1) << 1) | spread16(t, x2);
    uint64_t digits = 0;
    uint32_t state = 0;
    for (int32_t shift = 3 * (kCurveLevels - 2); shift >= 0; shift -= 6) {
        const uint32_t entry = t.twoLevels[state][(inputs >> shift) & 63u];
        digits = (digits << 6) | (entry >> 5);
        state = entry & 31u;
    }
    return digits;
}

int32_t occupiedDigitBoxes(const uint64_t* sorted, int32_t n, int32_t levelBits) {
    // floor(2^levelBits * position) is the top levelBits bits of the digits.
    const int32_t drop = 3 * kCurveLevels - levelBits;
    int32_t boxes = 0;
    uint64_t previous = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t box = sorted[i] >> drop;
        if (i == 0 || box != previous) ++boxes;
        previous = box;
    }
    return boxes;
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
    // The scratch buffers have a fixed bound, so they live on the stack.
    uint32_t scaled[kFractalCloses];
    const int32_t k = scaledCloses(series, p, scaled);
    if (k <= 2) return 0.0;
    double h[kFractalCloses];
    const int32_t points = k - 2;
    for (int32_t i = 0; i < points; ++i) h[i] = curvePosition(scaled[i], scaled[i + 1], scaled[i + 2]);
    insertionSort(h, points);

    const double d32 = boxDimension(occupiedBoxes(h, points, 32.0));
    const double d64 = boxDimension(occupiedBoxes(h, points, 64.0));
    const double d128 = boxDimension(occupiedBoxes(h, points, 128.0));
    const double d256 = boxDimension(occupiedBoxes(h, points, 256.0));
    return ((d256 - d32) * 3.0 + (d128 - d64)) * 0.1;
}

double tableCurvePosition(uint32_t x0, uint32_t x1, uint32_t x2) {
    const CurveTables& t = curveTables();
    return static_cast<double>(curveDigits(t, x0 & 0xFFFFu, x1 & 0xFFFFu, x2 & 0xFFFFu)) * kCurveUnit;
}

double tableFractalDimension(const PriceSeries& series, int32_t p) {
    uint32_t scaled[kFractalCloses];
    const int32_t k = scaledCloses(series, p, scaled);
    if (k <= 2) return 0.0;
    const CurveTables& t = curveTables();
    // Sorting the digit integers sorts the positions: the map to doubles is exact and rising.
    uint64_t h[kFractalCloses];
    const int32_t points = k - 2;
    for (int32_t i = 0; i < points; ++i) h[i] = curveDigits(t, scaled[i], scaled[i + 1], scaled[i + 2]);
    insertionSort(h, points);

    // Boxes of 1/32, 1/64, 1/128 and 1/256.
    const double d32 = t.boxDimension[occupiedDigitBoxes(h, points, 5)];
    const double d64 = t.boxDimension[occupiedDigitBoxes(h, points, 6)];
    const double d128 = t.boxDimension[occupiedDigitBoxes(h, points, 7)];
    const double d256 = t.boxDimension[occupiedDigitBoxes(h, points, 8)];
    return ((d256 - d32) * 3.0 + (d128 - d64)) * 0.1;
}

CurvatureIndicator::CurvatureIndicator() : Indicator(IndicatorId::Curvature) {}

void CurvatureIndicator::compute(const PriceSeries& series, int32_t position, int32_t window) {
    setValue(seriesCurvature(series, window, position));
}

FractalIndicator::FractalIndicator() : Indicator(IndicatorId::Fractal) {}

void FractalIndicator::compute(const PriceSeries& series, int32_t position, int32_t) {
    setValue(tableFractalDimension(series, position));
}

} // namespace vt
