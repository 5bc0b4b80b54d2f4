#pragma once
// Composite scores of one series at every position from 0 up to a last one, in one go.
// compositeScore at a single position walks the exponential averages of MACD-X from the
// oldest bar and averages %K twice for the stochastic; here those walks run once per series
// and leave their value at every position, while the indicators over a short window are
// computed at each position by the scoring library's own functions. Every score has the
// bits compositeScore gives at that position.
#include <cstdint>
#include <vector>

#include "scoring/time_horizon.h"

namespace vt {

class Indicator;
class ObjectList;
class PriceSeries;

// Buffers one scorer reuses from series to series; one per thread.
struct PositionScratch {
    std::vector<double> macdX;
    std::vector<double> percentK;
    std::vector<double> fast;
};

// The scoring list read once: kinds, weights of one horizon and volume flags. The plan
// never calls the indicators, so one plan may serve several threads at once; the list and
// the reference series must stay unchanged while it is in use.
class PositionScorer {
public:
    PositionScorer(const ObjectList& list, const PriceSeries* reference, TimeHorizon horizon, bool skipVolume);

    // False when the list holds an indicator of a kind the scorer does not know; scores
    // must then come from compositeScore on the list itself, one thread at a time.
    bool knowsEveryIndicator() const { return knowsAll_; }

    // scores[p] for p = 0 .. last, last < series.count(). Needs knowsEveryIndicator().
    void scoreSeries(const PriceSeries& series, int32_t last, double* scores, PositionScratch& scratch) const;

private:
    enum class Kind : int32_t {
        Matrix,
        MacdX,
        Curvature,
        RelativeStrength,
        Fractal,
        Rsi,
        OnBalanceVolume,
        Stochastic,
        Slope,
        Trend,
        Unknown,
    };
    struct Term {
        Kind kind;
        double weight;
    };
    static Kind kindOf(const Indicator& indicator);

    std::vector<Term> terms_;
    const PriceSeries* reference_;
    bool knowsAll_ = true;
    bool needsMacdX_ = false;
    bool needsStochastic_ = false;
};

} // namespace vt
