#pragma once
// A second, deliberately plain implementation of the ten indicators, written line by line
// from their definitions over a vector of bars: its own closes, averages and exponential
// averages, both passes of MACD-X, arrays per curve level. It is slow on purpose and shares
// no code with the scoring library, so the two agreeing bit for bit means something.
#include <cstdint>
#include <vector>

namespace vt::reference {

struct Bar {
    double open = 0.0;
    double high = 0.0;
    double low = 0.0;
    double close = 0.0;
    int32_t volume = 0;
};

// Newest first, as a price series.
using Bars = std::vector<Bar>;

double trend(const Bars& bars, int p);
double slope(const Bars& bars, int p);
double macdX(const Bars& bars, int p);
double relativeStrength(const Bars& bars, const Bars* reference, int p);
double rsiIndex(const Bars& bars, int n, int p);
double rsi(const Bars& bars, int p);
double stochastic(const Bars& bars, int p);
double onBalanceVolume(const Bars& bars, int p);
double curvature(const Bars& bars, int n, int p);
double fractal(const Bars& bars, int p);
double hilbert(unsigned x0, unsigned x1, unsigned x2);
double matrix(const Bars& bars, int p);

// Three-bar merge as the long-term view builds it.
Bars mergeThree(const Bars& daily);

} // namespace vt::reference
