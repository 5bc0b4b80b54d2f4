/*
 * Derives direction and momentum from closes, by comparing means, thirds of a window, smoothed
 * averages and a reference series. Larger positions are older bars. trendMean reads through bar(),
 * which repeats the oldest bar, whereas windowThirds and relativeStrength index the bars directly
 * and have to check bounds themselves. For MACD-X, macdXHistogram carries one MacdXState from the
 * oldest bar towards p through macdXStep, and macdXValue turns the final state into the result.
 */
#include "scoring/trend_momentum.h"

#include <algorithm>

#include "database/price_series.h"
#include "scoring/score_math.h"

namespace vt {

namespace {

double sumCloses(const SeriesBar* bars, int32_t from, int32_t to) {
    double sum = 0.0;
    for (int32_t q = from; q < to; ++q) sum += bars[q].close;
    return sum;
}

} // namespace

double trendMean(const PriceSeries& series, int32_t n, int32_t p) {
    if (series.count() == 0 || n < 2) return 0.0;
    p = clampPosition(p);
    double sum = 0.0;
    for (int32_t i = 0; i < n - 1; ++i) sum += series.bar(p + i).close;
    return sum / (n - 1);
}

WindowThirds windowThirds(const PriceSeries& series, int32_t n, int32_t p) {
    WindowThirds sums;
    const int32_t count = series.count();
    if (p < 0 || p >= count || n <= 0) return sums;
    // The sum is formed in 64 bits because p + n may exceed 32, then cut at the oldest bar.
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(int64_t{p} + n, count));
    const int32_t length = end - p;
    // Truncation leaves the remainder to the older parts: 10 bars split into 3, 3 and 4, and 2
    // bars into 0, 1 and 1.
    const int32_t t = length / 3;
    const int32_t u = (2 * length) / 3;
    const SeriesBar* bars = series.bars();
    sums.newest = sumCloses(bars, p, p + t);
    sums.middle = sumCloses(bars, p + t, p + u);
    sums.oldest = sumCloses(bars, p + u, end);
    return sums;
}

double seriesSlope(const PriceSeries& series, int32_t n, int32_t p) {
    const WindowThirds s = windowThirds(series, n, p);
    // A middle sum near 0 would blow up the quotient, hence the fixed factor below. Sums of 33, 30
    // and 27 give 0.2.
    if (s.middle > 0.01) return (s.newest - s.oldest) / s.middle;
    return (s.newest - s.oldest) * 100.0;
}

void macdXStep(const PriceSeries& series, int32_t q, MacdXState& state) {
    state.slow = series.emaStep(kMacdXSlowPeriod, q, state.slow);
    state.fast = series.emaStep(kMacdXFastPeriod, q, state.fast);
    const double d = state.fast - state.slow;
    state.line = d;
    // Two separate tests, because the first line has to replace both starting bounds.
    if (d < state.lowest) state.lowest = d;
    if (d > state.highest) state.highest = d;
    // The first line seeds the signal, so that it does not have to climb from 0; a signal of
    // exactly 0 is seeded again later.
    if (state.signal == 0.0) state.signal = d;
    state.signal = state.signal + (d - state.signal) * 0.2;
}

double macdXValue(const MacdXState& state) {
    double range = state.highest - state.lowest;
    // After a single step the range is 0 and signal equals line, so the substitute divisor turns 0
    // / 0 into 0.
    if (range == 0.0) range = 0.0001;
    return (state.line - state.lowest) / range - (state.signal - state.lowest) / range;
}

double macdXHistogram(const PriceSeries& series, int32_t p) {
    const int32_t count = series.count();
    if (count == 0) return 0.0;
    MacdXState state;
    // The oldest bar is always taken, even when p lies beyond it.
    for (int32_t q = count - 1;; --q) {
        macdXStep(series, q, state);
        // The second test ends the walk at the newest bar when p is negative.
        if (q <= p || q <= 0) break;
    }
    return macdXValue(state);
}

double relativeStrength(const PriceSeries& series, const PriceSeries* reference, int32_t p) {
    double value = 0.0;
    if (!reference) return value;
    // Each pair also reads the next older bar, so the last usable position is one short of the end
    // of the shorter series.
    const int32_t limit = std::min(series.count() - 1, reference->count() - 1);
    const SeriesBar* own = series.bars();
    const SeriesBar* ref = reference->bars();
    int32_t pairs = 0;
    for (int32_t i = 0; i < 10; ++i) {
        if (p < 0 || int64_t{p} + i >= limit) break;
        const int32_t d = p + i;
        // A rise from 100 to 102 against a reference rise from 100 to 101 adds 2 - 1 = 1.
        value += (own[d].close / own[d + 1].close * 100.0 - 100.0) -
                 (ref[d].close / ref[d + 1].close * 100.0 - 100.0);
        ++pairs;
    }
    if (pairs > 0) value /= pairs;
    return value;
}

TrendIndicator::TrendIndicator() : Indicator(IndicatorId::Trend) {}

void TrendIndicator::compute(const PriceSeries& series, int32_t position, int32_t) {
    const int32_t p = clampPosition(position);
    const double recent = trendMean(series, 10, p);
    // Each mean takes nine closes, p to p + 8 and p + 10 to p + 18, so the bar at p + 9 is in
    // neither.
    const double older = trendMean(series, 10, p + 10);
    setValue(percentChange(recent, older));
}

SlopeIndicator::SlopeIndicator() : Indicator(IndicatorId::Slope) {}

void SlopeIndicator::compute(const PriceSeries& series, int32_t position, int32_t) {
    setValue(seriesSlope(series, 10, position));
}

MacdXIndicator::MacdXIndicator() : Indicator(IndicatorId::MacdX) {}

void MacdXIndicator::compute(const PriceSeries& series, int32_t position, int32_t) {
    setValue(macdXHistogram(series, position));
}

RelativeStrengthIndicator::RelativeStrengthIndicator() : Indicator(IndicatorId::RelativeStrength) {}

void RelativeStrengthIndicator::compute(const PriceSeries& series, int32_t position, int32_t) {
    setValue(relativeStrength(series, referenceSeries(), position));
}

} // namespace vt
