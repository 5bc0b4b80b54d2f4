#include "backtest/fast_fractal.h"

#include <cmath>

#include "database/price_series.h"
#include "scoring/score_math.h"

namespace vt {

namespace {

constexpr int32_t kFractalCloses = 10;
constexpr int32_t kCurveLevels = 16;
// Every level adds w / 8^(level + 1) with w < 8: sixteen levels are a 48-bit fraction,
// which a double holds exactly, so the sum the curve walk forms is W * 2^-48.
constexpr double kCurveUnit = 1.0 / 281474976710656.0;

uint32_t rotateRight3(uint32_t v, uint32_t r) {
    return ((v & ((1u << r) - 1u)) << (3u - r)) | (v >> r);
}

uint32_t rotateLeft3(uint32_t v, uint32_t r) { return rotateRight3(v, 3u - r); }

uint32_t grayDecode3(uint32_t e) {
    uint32_t w = e & 4u;
    if (((e ^ (w >> 1)) & 2u) != 0) w |= 2u;
    if (((e ^ (w >> 1)) & 1u) != 0) w |= 1u;
    return w;
}

uint32_t directionOf(uint32_t w) {
    const uint32_t bit0 = w & 1u;
    if (((w >> 1) & 1u) != bit0) return 2;
    if (((w >> 2) & 1u) != bit0) return 1;
    return 3;
}

// A level of the walk reads only the rotation and the running q that the previous level
// left (the first level starts from 0 and 0), so the walk is a machine of 24 states over
// 3-bit inputs. The tables take two levels per step.
struct CurveTables {
    // [state][two inputs] -> the two digits (6 bits) << 5 | the next state.
    uint16_t twoLevels[24][64];
    // Bit k of a byte moved to bit 3k.
    uint32_t spread[256];
    // 3 log(b) / log 2 for b boxes, as the box count turns into a dimension.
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
        boxDimension[0] = 0.0;
        for (int32_t b = 1; b <= kFractalCloses; ++b) {
            // The same expression, evaluated at run time like the indicator's own.
            volatile double boxes = static_cast<double>(b);
            boxDimension[b] = 3.0 * std::log(boxes) / std::log(2.0);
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

int32_t occupiedBoxes(const uint64_t* sorted, int32_t n, int32_t levelBits) {
    // floor(2^levelBits * position) is the top levelBits digits bits.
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

double tableCurvePosition(uint32_t x0, uint32_t x1, uint32_t x2) {
    const CurveTables& t = curveTables();
    return static_cast<double>(curveDigits(t, x0 & 0xFFFFu, x1 & 0xFFFFu, x2 & 0xFFFFu)) * kCurveUnit;
}

double tableFractalDimension(const PriceSeries& series, int32_t p) {
    const int32_t count = series.count();
    if (p < 0 || p >= count) return 0.0;
    const CurveTables& t = curveTables();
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
        scaled[i] = range == 0 ? 0 : truncateToInt32((close[i] - lo) / range * 65536.0);
    }

    // Sorting the digit integers sorts the positions: the map to doubles is exact and rising.
    uint64_t h[kFractalCloses];
    const int32_t points = k - 2;
    for (int32_t i = 0; i < points; ++i) {
        h[i] = curveDigits(t, static_cast<uint32_t>(scaled[i]) & 0xFFFFu, static_cast<uint32_t>(scaled[i + 1]) & 0xFFFFu,
                           static_cast<uint32_t>(scaled[i + 2]) & 0xFFFFu);
    }
    for (int32_t i = 1; i < points; ++i) {
        const uint64_t v = h[i];
        int32_t j = i;
        for (; j > 0 && h[j - 1] > v; --j) h[j] = h[j - 1];
        h[j] = v;
    }

    // Boxes of 1/32, 1/64, 1/128 and 1/256.
    const double d32 = t.boxDimension[occupiedBoxes(h, points, 5)];
    const double d64 = t.boxDimension[occupiedBoxes(h, points, 6)];
    const double d128 = t.boxDimension[occupiedBoxes(h, points, 7)];
    const double d256 = t.boxDimension[occupiedBoxes(h, points, 8)];
    return ((d256 - d32) * 3.0 + (d128 - d64)) * 0.1;
}

} // namespace vt
