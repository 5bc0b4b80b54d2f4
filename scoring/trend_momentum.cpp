/*
 * Derives four indicator values from a stock's closes, where bar 0 is the newest and higher
 * positions are older. Trend and slope compare sums or means of nearby windows, and relative
 * strength compares bar-to-bar changes with those of a reference series. MACD-X instead carries a
 * state from the oldest bar toward the newest, so its value at a position depends on the bars
 * older than it. That walk exists for one position, for several positions of one series, and for
 * several series at once, and these must agree bit for bit. The indicator classes at the end pass
 * the results to setValue.
 */
#include "scoring/trend_momentum.h"

#include <algorithm>
#include <climits>

#include "database/price_series.h"
#include "scoring/score_math.h"

namespace vt {

namespace {

// The range is half open, so from == to gives 0 and adjacent ranges never count a bar twice.
double sumCloses(const SeriesBar* bars, int32_t from, int32_t to) {
    double sum = 0.0;
    for (int32_t q = from; q < to; ++q) sum += bars[q].close;
    return sum;
}

// PriceSeries::emaStep at a position inside the series, written out so that a walk keeps its
// chain in registers: the same operations on the same values.
template <int32_t n>
inline double emaNext(const PriceSeries& series, int32_t q, double close, double previous) {
    // Exactly 0 means the average has not started, so it is seeded from averageClose at the next
    // older bar before the close at q is blended in. A running average that lands on exactly 0 is
    // seeded again in the same way.
    if (previous == 0.0) [[unlikely]] previous = series.averageClose(n, q + 1);
    // With n = 9, previous 10 and close 20 this gives 10 + 10 * 2 / 10 = 12. Folding 2 / (n + 1)
    // into one factor could change the last bits and break the match with the paired walk.
    return previous + (close - previous) * 2.0 / (n + 1);
}

// Bars must be fed from older to newer without gaps, because both averages, the extremes and the
// signal build on the preceding call.
inline void macdXAdvance(const PriceSeries& series, int32_t q, double close, MacdXState& state) {
    state.slow = emaNext<kMacdXSlowPeriod>(series, q, close, state.slow);
    state.fast = emaNext<kMacdXFastPeriod>(series, q, close, state.fast);
    const double d = state.fast - state.slow;
    state.line = d;
    if (d < state.lowest) state.lowest = d;
    if (d > state.highest) state.highest = d;
    if (state.signal == 0.0) state.signal = d;
    state.signal = state.signal + (d - state.signal) * 0.2;
}

// Walks side by side; more lanes than this no longer shorten the pass.
constexpr int32_t kMacdXLanes = 4;

// Two walks in one register: each lane's operations are those of macdXAdvance, in the same
// order, so each lane keeps its bits.
using Pair = double __attribute__((vector_size(16)));

// The line is left out because it is just fast minus slow; unpair rebuilds it when the walk ends.
struct MacdXPair {
    Pair slow;
    Pair fast;
    Pair signal;
    Pair lowest;
    Pair highest;
};

MacdXPair pairOf(const MacdXState& a, const MacdXState& b) {
    return {Pair{a.slow, b.slow}, Pair{a.fast, b.fast}, Pair{a.signal, b.signal}, Pair{a.lowest, b.lowest},
            Pair{a.highest, b.highest}};
}

void unpair(const MacdXPair& p, MacdXState& a, MacdXState& b) {
    a.slow = p.slow[0];
    b.slow = p.slow[1];
    a.fast = p.fast[0];
    b.fast = p.fast[1];
    a.line = a.fast - a.slow;
    b.line = b.fast - b.slow;
    a.signal = p.signal[0];
    b.signal = p.signal[1];
    a.lowest = p.lowest[0];
    b.lowest = p.lowest[1];
    a.highest = p.highest[0];
    b.highest = p.highest[1];
}

// emaNext's seed, lane by lane, for an average that stands at exactly 0.
template <int32_t n>
void seedPair(const PriceSeries* const* series, int32_t q, Pair& previous) {
    // The caller gets here when either average of either lane is 0, so each lane is tested again
    // and a running average keeps its value.
    for (int32_t l = 0; l < 2; ++l) {
        if (previous[l] == 0.0) previous[l] = series[l]->averageClose(n, q + 1);
    }
}

inline void advancePair(const PriceSeries* const* series, int32_t q, Pair close, MacdXPair& s) {
    const Pair zero = {0.0, 0.0};
    const auto slowZero = s.slow == zero;
    const auto fastZero = s.fast == zero;
    // A vector comparison sets a lane to all ones where it holds and to 0 elsewhere, so one OR
    // over the four lanes tells whether a seed is needed.
    if ((slowZero[0] | slowZero[1] | fastZero[0] | fastZero[1]) != 0) [[unlikely]] {
        seedPair<kMacdXSlowPeriod>(series, q, s.slow);
        seedPair<kMacdXFastPeriod>(series, q, s.fast);
    }
    s.slow = s.slow + (close - s.slow) * 2.0 / (kMacdXSlowPeriod + 1);
    s.fast = s.fast + (close - s.fast) * 2.0 / (kMacdXFastPeriod + 1);
    const Pair d = s.fast - s.slow;
    // The vector conditional chooses per lane, so one walk can take a new extreme while the other
    // keeps its old one.
    s.lowest = d < s.lowest ? d : s.lowest;
    s.highest = d > s.highest ? d : s.highest;
    s.signal = s.signal == zero ? d : s.signal;
    s.signal = s.signal + (d - s.signal) * 0.2;
}

// Four walks from bar from - 1 down to bar to, as two pairs.
void walkPairs(const PriceSeries* const* series, const SeriesBar* const* bars, int32_t from, int32_t to,
               MacdXState* state) {
    MacdXPair first = pairOf(state[0], state[1]);
    MacdXPair second = pairOf(state[2], state[3]);
    for (int32_t q = from - 1; q >= to; --q) {
        advancePair(series, q, Pair{bars[0][q].close, bars[1][q].close}, first);
        // The series pointer is shifted by two so that lanes 0 and 1 inside the pair seed from the
        // third and fourth series.
        advancePair(series + 2, q, Pair{bars[2][q].close, bars[3][q].close}, second);
    }
    unpair(first, state[0], state[1]);
    unpair(second, state[2], state[3]);
}

} // namespace

// The mean covers n - 1 closes, not n, which is why n below 2 returns 0 instead of dividing by
// zero. The divisor stays n - 1 however few bars the series has.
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
    // The sum is formed in 64 bits so that a huge n cannot overflow before it is cut to the bar
    // count.
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(int64_t{p} + n, count));
    const int32_t length = end - p;
    const int32_t t = length / 3;
    // Rounding down leaves the spare bars to the older thirds: 10 bars split 3, 3, 4 and 11 split
    // 3, 4, 4. A single bar falls wholly into the oldest third.
    const int32_t u = (2 * length) / 3;
    const SeriesBar* bars = series.bars();
    sums.newest = sumCloses(bars, p, p + t);
    sums.middle = sumCloses(bars, p + t, p + u);
    sums.oldest = sumCloses(bars, p + u, end);
    return sums;
}

double seriesSlope(const PriceSeries& series, int32_t n, int32_t p) {
    const WindowThirds s = windowThirds(series, n, p);
    // Thirds of 33, 30 and 27 give (33 - 27) / 30 = 0.2. The other branch equals dividing by 0.01,
    // so a middle near zero cannot blow up the quotient.
    if (s.middle > 0.01) return (s.newest - s.oldest) / s.middle;
    return (s.newest - s.oldest) * 100.0;
}

double trendValue(const PriceSeries& series, int32_t p) {
    // Clamping comes before the gap is added, so both means are measured from the same start.
    const int32_t at = clampPosition(p);
    return percentChange(trendMean(series, kTrendLength, at), trendMean(series, kTrendLength, at + kTrendGap));
}

double slopeValue(const PriceSeries& series, int32_t p) { return seriesSlope(series, kSlopeWindow, p); }

// Takes the same step as macdXAdvance but through emaStep; a change to one has to be made in the
// other and in advancePair.
void macdXStep(const PriceSeries& series, int32_t q, MacdXState& state) {
    state.slow = series.emaStep(kMacdXSlowPeriod, q, state.slow);
    state.fast = series.emaStep(kMacdXFastPeriod, q, state.fast);
    const double d = state.fast - state.slow;
    state.line = d;
    if (d < state.lowest) state.lowest = d;
    if (d > state.highest) state.highest = d;
    if (state.signal == 0.0) state.signal = d;
    state.signal = state.signal + (d - state.signal) * 0.2;
}

double macdXValue(const MacdXState& state) {
    double range = state.highest - state.lowest;
    if (range == 0.0) range = 0.0001;
    return (state.line - state.lowest) / range - (state.signal - state.lowest) / range;
}

double macdXHistogram(const PriceSeries& series, int32_t p) {
    const int32_t count = series.count();
    if (count == 0) return 0.0;
    MacdXState state;
    const SeriesBar* bars = series.bars();
    // The oldest bar is always taken, even when p lies beyond it.
    for (int32_t q = count - 1;; --q) {
        macdXAdvance(series, q, bars[q].close, state);
        // Tested after the step, so bar p itself is included; a negative p ends at bar 0.
        if (q <= p || q <= 0) break;
    }
    return macdXValue(state);
}

// Positions must not descend, since i runs from the last one back while q falls. Positions 0, 2, 2
// fill the last two values at bar 2 and the first at bar 0, all in one walk.
void macdXRun(const PriceSeries& series, const int32_t* positions, int32_t n, double* values) {
    const int32_t count = series.count();
    int32_t i = n - 1;
    if (count > 0) {
        // Where macdXHistogram's walk stops for p.
        auto stopOf = [count](int32_t p) { return std::clamp(p, 0, count - 1); };
        const SeriesBar* bars = series.bars();
        MacdXState state;
        for (int32_t q = count - 1; q >= 0 && i >= 0; --q) {
            macdXAdvance(series, q, bars[q].close, state);
            for (; i >= 0 && stopOf(positions[i]) == q; --i) values[i] = macdXValue(state);
        }
    }
    // An empty series leaves every value to this loop.
    for (; i >= 0; --i) values[i] = 0.0;
}

// Values are laid out by series, m to a row, so series s at position k lands in values[s * m + k].
// Positions may come in any order, and a null series counts as empty.
void macdXSideBySide(const PriceSeries* const* series, int32_t n, const int32_t* positions, int32_t m,
                     double* values) {
    for (int32_t first = 0; first < n; first += kMacdXLanes) {
        const int32_t lanes = std::min(kMacdXLanes, n - first);
        MacdXState state[kMacdXLanes];
        const SeriesBar* bars[kMacdXLanes] = {};
        int32_t count[kMacdXLanes] = {};
        int32_t longest = 0;
        int32_t shortest = INT32_MAX;
        for (int32_t l = 0; l < lanes; ++l) {
            const PriceSeries* s = series[first + l];
            count[l] = s ? s->count() : 0;
            bars[l] = s ? s->bars() : nullptr;
            longest = std::max(longest, count[l]);
            shortest = std::min(shortest, count[l]);
            // An empty series stays 0 everywhere.
            for (int32_t k = 0; k < m; ++k) values[(first + l) * m + k] = 0.0;
        }
        // Where each lane's walk stops for position k, as macdXHistogram's does.
        auto stopOf = [&](int32_t l, int32_t k) { return std::clamp(positions[k], 0, count[l] - 1); };
        auto record = [&](int32_t l, int32_t q) {
            for (int32_t k = 0; k < m; ++k) {
                if (stopOf(l, k) == q) values[(first + l) * m + k] = macdXValue(state[l]);
            }
        };
        // The older bars of the longer series, while the shorter ones wait.
        for (int32_t q = longest - 1; q >= shortest; --q) {
            for (int32_t l = 0; l < lanes; ++l) {
                // Skips a lane until its oldest bar is reached. It also keeps empty lanes away
                // from record, where the clamp bounds would be 0 and -1.
                if (q >= count[l]) continue;
                macdXAdvance(*series[first + l], q, bars[l][q].close, state[l]);
                record(l, q);
            }
        }
        // Below the shortest count every lane stops at the same bars; the walk ends at the
        // last of them.
        int32_t from = shortest;
        while (from > 0) {
            int32_t stop = -1;
            for (int32_t k = 0; k < m; ++k) {
                const int32_t at = std::clamp(positions[k], 0, shortest - 1);
                // Picks the oldest stop not yet reached. With positions 0 and 20 and a shortest
                // count of 50, the walk covers bars 49 to 20, then 19 to 0.
                if (at < from) stop = std::max(stop, at);
            }
            if (stop < 0) break;
            if (lanes == kMacdXLanes) {
                walkPairs(series + first, bars, from, stop, state);
            } else {
                for (int32_t q = from - 1; q >= stop; --q) {
                    for (int32_t l = 0; l < lanes; ++l) macdXAdvance(*series[first + l], q, bars[l][q].close, state[l]);
                }
            }
            // record checks each lane's own count again: with counts 5 and 9, position 7 stops
            // here at bar 4 but is stored only for the shorter series, the longer one having
            // stored it at bar 7.
            for (int32_t l = 0; l < lanes; ++l) record(l, stop);
            from = stop;
        }
    }
}

void macdXNewest(const PriceSeries* const* series, int32_t n, double* values) {
    const int32_t newest = 0;
    macdXSideBySide(series, n, &newest, 1, values);
}

double relativeStrength(const PriceSeries& series, const PriceSeries* reference, int32_t p) {
    double value = 0.0;
    if (!reference) return value;
    // Each change needs the next older bar too, so counts of 30 and 20 give a limit of 19 and the
    // last usable position is 18. Bars are matched by position in both series.
    const int32_t limit = std::min(series.count() - 1, reference->count() - 1);
    const SeriesBar* own = series.bars();
    const SeriesBar* ref = reference->bars();
    int32_t pairs = 0;
    for (int32_t i = 0; i < kRelativeStrengthPairs; ++i) {
        if (p < 0 || int64_t{p} + i >= limit) break;
        const int32_t d = p + i;
        // A rise from 100 to 102 against a reference rise from 100 to 101 adds 2 - 1 = 1.
        value += (own[d].close / own[d + 1].close * 100.0 - 100.0) -
                 (ref[d].close / ref[d + 1].close * 100.0 - 100.0);
        ++pairs;
    }
    // Divides by the pairs actually used, so a short history still gives a mean; with none the
    // result stays 0.
    if (pairs > 0) value /= pairs;
    return value;
}

TrendIndicator::TrendIndicator() : Indicator(IndicatorId::Trend) {}

// The window argument is ignored, as in the other three compute methods below.
void TrendIndicator::compute(const PriceSeries& series, int32_t position, int32_t) {
    setValue(trendValue(series, position));
}

SlopeIndicator::SlopeIndicator() : Indicator(IndicatorId::Slope) {}

void SlopeIndicator::compute(const PriceSeries& series, int32_t position, int32_t) {
    setValue(slopeValue(series, position));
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
