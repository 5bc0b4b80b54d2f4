#pragma once
// The Fractal indicator with the curve walk done by table: the bits of fractalDimension,
// several times faster. The back-test computes it at every position of every series, where
// it would otherwise cost more than all other indicators together.
#include <cstdint>

namespace vt {

class PriceSeries;

// curvePosition(x0, x1, x2) (only the low 16 bits of each count).
double tableCurvePosition(uint32_t x0, uint32_t x1, uint32_t x2);

// fractalDimension(series, p).
double tableFractalDimension(const PriceSeries& series, int32_t p);

} // namespace vt
