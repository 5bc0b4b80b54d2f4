#pragma once
// Trend, Slope, MACD-X and Relative strength: direction and momentum of the closes.
#include <cstdint>

#include "scoring/indicator.h"

namespace vt {

class PriceSeries;

// The lengths the four indicators use.
constexpr int32_t kTrendLength = 10;        // trendMean's n
constexpr int32_t kTrendGap = 10;           // bars between the recent and the older mean
constexpr int32_t kSlopeWindow = 10;
constexpr int32_t kRelativeStrengthPairs = 10;

// Mean of the n - 1 closes from p (close(q) of bar(q), so positions beyond the oldest bar
// repeat it). Trend takes it with n = 10 at p and at p + 10.
double trendMean(const PriceSeries& series, int32_t n, int32_t p);

// Sums of the closes of the newest, middle and oldest thirds of the n-bar window at p:
// the window holds min(p + n, count) - p bars, and the thirds split after a third and after
// two thirds of them (truncating); the bars are read directly.
// Slope and Curvature share it.
struct WindowThirds {
    double newest = 0.0;
    double middle = 0.0;
    double oldest = 0.0;
};
WindowThirds windowThirds(const PriceSeries& series, int32_t n, int32_t p);

// (newest - oldest) / middle, or (newest - oldest) * 100 when the middle is at most 0.01.
double seriesSlope(const PriceSeries& series, int32_t n, int32_t p);

// The Trend and Slope indicators' values at p.
double trendValue(const PriceSeries& series, int32_t p);
double slopeValue(const PriceSeries& series, int32_t p);

// The MACD-X chain. Both passes of the histogram walk the same exponential averages from
// the oldest bar, so the line, its signal and the running range of the line at a position
// do not depend on where the walk stops: one walk can yield the value at every position,
// through macdXValue after each step.
struct MacdXState {
    double slow = 0.0;
    double fast = 0.0;
    double line = 0.0;    // fast - slow of the last step
    double signal = 0.0;
    double lowest = 9999999.0;
    double highest = -9999999.0;
};
constexpr int32_t kMacdXSlowPeriod = 26;
constexpr int32_t kMacdXFastPeriod = kMacdXSlowPeriod / 2 - 1;
// One step at position q, from older to newer.
void macdXStep(const PriceSeries& series, int32_t q, MacdXState& state);
// (line - lowest) / range - (signal - lowest) / range; a range of exactly 0 counts as 0.0001.
double macdXValue(const MacdXState& state);
// The walk from the oldest bar down to p (at least the oldest bar); 0 for an empty series.
double macdXHistogram(const PriceSeries& series, int32_t p);
// macdXHistogram at each of n positions given in ascending order, from one walk.
void macdXRun(const PriceSeries& series, const int32_t* positions, int32_t n, double* values);
// values[i * m + k] = macdXHistogram(*series[i], positions[k]) for n series, their walks side
// by side so that the chains of several stocks overlap; a null series gives 0.
void macdXSideBySide(const PriceSeries* const* series, int32_t n, const int32_t* positions, int32_t m,
                     double* values);
// The same at position 0 alone.
void macdXNewest(const PriceSeries* const* series, int32_t n, double* values);

// Mean over up to 10 position-matched bar pairs of the stock's percentage change minus
// the reference's; 0 without a reference.
double relativeStrength(const PriceSeries& series, const PriceSeries* reference, int32_t p);

class TrendIndicator : public Indicator {
public:
    TrendIndicator();
    void compute(const PriceSeries& series, int32_t position, int32_t window) override;
};

class SlopeIndicator : public Indicator {
public:
    SlopeIndicator();
    void compute(const PriceSeries& series, int32_t position, int32_t window) override;
};

class MacdXIndicator : public Indicator {
public:
    MacdXIndicator();
    void compute(const PriceSeries& series, int32_t position, int32_t window) override;
};

class RelativeStrengthIndicator : public Indicator {
public:
    RelativeStrengthIndicator();
    void compute(const PriceSeries& series, int32_t position, int32_t window) override;
};

} // namespace vt
