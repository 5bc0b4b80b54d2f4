#pragma once
// The Log-Haar tree matrix: leaves from the price ratio and relative volume of neighbouring
// bars, combined bottom-up by adding logarithms; the root is the indicator's value.
#include <cstdint>

#include "scoring/indicator.h"

namespace vt {

class PriceSeries;
class TextString;

// Bars the tree is built from.
constexpr int32_t kMatrixWindow = 10;
// The most nodes a tree can have (a window of at most 10 bars has depth at most 4).
constexpr int32_t kMatrixMaxNodes = 15;

// The tree at p in heap order. forText selects the printed form: always ten bars, and a
// volume of exactly 0 taken as 500 in the leaves. Returns the node count, 0 when the window
// has no pair of bars.
int32_t matrixTree(const PriceSeries& series, int32_t p, bool forText, double (&node)[kMatrixMaxNodes]);

// The root of the tree at p; 0 when the window holds fewer than two bars.
double matrixValue(const PriceSeries& series, int32_t p);

// Nodes 0 to 8 printed with three decimals in rows of 1, 2, 4 and 2, the first three rows
// followed by an empty line. A new text the caller releases.
TextString* matrixText(const PriceSeries& series, int32_t p);

class MatrixIndicator : public Indicator {
public:
    MatrixIndicator();
    void compute(const PriceSeries& series, int32_t position, int32_t window) override;
};

} // namespace vt
