#pragma once
// Curvature and Fractal: the shape of the recent closes rather than their direction.
#include <cstdint>

#include "scoring/indicator.h"

namespace vt {

class PriceSeries;

// Closes the Fractal indicator embeds.
constexpr int32_t kFractalCloses = 10;

// (newest + oldest) / middle - 2 over the thirds of the n-bar window at p, or
// (newest + oldest) * 100 - 2 when the middle sums to at most 0.01.
double seriesCurvature(const PriceSeries& series, int32_t n, int32_t p);

// Position of the cell (x0, x1, x2) along the 16-level three-dimensional Hilbert curve,
// as a base-8 fraction in [0, 1). Only the low 16 bits of each coordinate count.
double curvePosition(uint32_t x0, uint32_t x1, uint32_t x2);

// Box-counting slope of the last (up to) 10 closes from p embedded along the curve;
// 0 with fewer than three closes.
double fractalDimension(const PriceSeries& series, int32_t p);

// The same two with the curve walked by table, two levels a step: the same bits, several
// times faster. The indicator computes with these.
double tableCurvePosition(uint32_t x0, uint32_t x1, uint32_t x2);
double tableFractalDimension(const PriceSeries& series, int32_t p);

class CurvatureIndicator : public Indicator {
public:
    CurvatureIndicator();
    void compute(const PriceSeries& series, int32_t position, int32_t window) override;
};

class FractalIndicator : public Indicator {
public:
    FractalIndicator();
    void compute(const PriceSeries& series, int32_t position, int32_t window) override;
};

} // namespace vt
