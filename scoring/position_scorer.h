#pragma once
// The ten indicators read as data, for the passes that score many positions or many stocks:
// which of the ten an indicator object is, its values at a set of positions of one series
// through its family's fast forms, and a list's composite score built from them. A single
// compute walks the exponential averages of MACD-X from the oldest bar and averages %K
// twice for the stochastic; here those walks run once per series and leave their value at
// every position asked for. Every value and score has the bits compute and compositeScore
// give at that position.
#include <cstdint>
#include <vector>

#include "scoring/indicator_table.h"
#include "scoring/time_horizon.h"

namespace vt {

class Indicator;
class ObjectList;
class PriceSeries;

// Which of the ten the indicator is, by exact class only (a subclass may compute something
// else); false for any other class.
bool exactIndicatorId(const Indicator& indicator, IndicatorId& id);

// Buffers one scorer reuses from series to series; one per thread.
struct PositionScratch {
    std::vector<double> percentK;
    std::vector<double> fast;
    std::vector<double> values;
    std::vector<int32_t> positions;
};

// values[i] = the value compute(series, positions[i], window) leaves in an indicator of
// kind id whose reference series is reference. The positions ascend.
void indicatorValues(IndicatorId id, const PriceSeries& series, const PriceSeries* reference, int32_t window,
                     const int32_t* positions, int32_t n, double* values, PositionScratch& scratch);

// The scoring list read once: kinds, weights of one horizon and volume flags. The scorer
// never calls the indicators, so one may serve several threads at once; the list and the
// reference series must stay unchanged while it is in use.
class PositionScorer {
public:
    PositionScorer(const ObjectList& list, const PriceSeries* reference, TimeHorizon horizon, bool skipVolume);

    // False when the list holds an indicator of a kind the scorer does not know; scores
    // must then come from compositeScore on the list itself, one thread at a time.
    bool knowsEveryIndicator() const { return knowsAll_; }
    bool usesMacdX() const { return usesMacdX_; }

    // scores[p] for p = 0 .. last, last < series.count(). Needs knowsEveryIndicator().
    void scoreSeries(const PriceSeries& series, int32_t last, double* scores, PositionScratch& scratch) const;
    // The score at position 0, MACD-X's value there given (macdXNewest walks several series
    // at once). Needs knowsEveryIndicator().
    double scoreNewest(const PriceSeries& series, double macdX, PositionScratch& scratch) const;

private:
    struct Term {
        IndicatorId id;
        double weight;
    };

    std::vector<Term> terms_;
    const PriceSeries* reference_;
    bool knowsAll_ = true;
    bool usesMacdX_ = false;
};

} // namespace vt
