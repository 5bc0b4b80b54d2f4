#pragma once
// RSI, Stochastic and On-balance volume, with the series operations the screener and the
// index charts call with lengths of their own.
#include <cstdint>
#include <vector>

#include "scoring/indicator.h"

namespace vt {

class PriceSeries;

// The lengths the three indicators use.
constexpr int32_t kRsiPeriod = 14;
constexpr int32_t kStochasticCloses = 5; // percentK's n
constexpr int32_t kStochasticRun = 10;   // both means' m
constexpr int32_t kBalanceBars = 10;

// Average intraday gain (close - open of bars closing at or above their open) and loss
// (open - close of the others) over up to n bars from p; both 0 when p >= count.
struct GainsAndLosses {
    double gain = 0.0;
    double loss = 0.0;
};
GainsAndLosses gainsAndLosses(const PriceSeries& series, int32_t n, int32_t p);

// 0 to 100; an average loss of exactly 0 gives 0.
double relativeStrengthIndex(const PriceSeries& series, int32_t n, int32_t p);

// (close(p) - lowest) / (highest - lowest) of up to n closes from p; 0 when they are equal
// or p >= count.
double percentK(const PriceSeries& series, int32_t n, int32_t p);
// Mean of percentK(n, q) for up to m positions from p.
double fastStochastic(const PriceSeries& series, int32_t n, int32_t m, int32_t p);
// Mean of fastStochastic(n, m, q) for up to m positions from p.
double slowStochastic(const PriceSeries& series, int32_t n, int32_t m, int32_t p);

// The averaging step both stochastic means share: the number of positions from p that a
// run of up to m takes, and the mean of such a run summed from p towards older positions.
// A caller holding percentK (or fastStochastic) at every position gets the same bits from
// stochasticMean(&values[p], stochasticTaken(count, m, p)).
int32_t stochasticTaken(int32_t count, int32_t m, int32_t p);
double stochasticMean(const double* values, int32_t taken);

// Signed volume accumulated over up to 10 bars from p, relative to their average volume.
double onBalanceVolume(const PriceSeries& series, int32_t p);

// The RSI and Stochastic indicators' values at p.
double rsiValue(const PriceSeries& series, int32_t p);
double stochasticValue(const PriceSeries& series, int32_t p);

// stochasticValue at each of n positions given in ascending order, %K and the fast mean
// worked out once for the run they share; percentKs and fast are scratch.
void stochasticRun(const PriceSeries& series, const int32_t* positions, int32_t n, double* values,
                   std::vector<double>& percentKs, std::vector<double>& fast);

class RsiIndicator : public Indicator {
public:
    RsiIndicator();
    void compute(const PriceSeries& series, int32_t position, int32_t window) override;
};

class StochasticIndicator : public Indicator {
public:
    StochasticIndicator();
    void compute(const PriceSeries& series, int32_t position, int32_t window) override;
};

class OnBalanceVolumeIndicator : public Indicator {
public:
    OnBalanceVolumeIndicator();
    void compute(const PriceSeries& series, int32_t position, int32_t window) override;
};

} // namespace vt
