/*
 * Computes three oscillators from a series in which position 0 is the newest bar and higher
 * positions are older. The RSI blends the bar at p with the average of the bars before it, the
 * stochastic compares a mean of %K with a mean of those means, and the balance adds up signed
 * volume. Runs that reach the oldest bar are shortened and averaged over the bars actually taken.
 * For many positions, stochasticRun fills shared buffers once and sums them in the same order as
 * the single-position functions, which keeps the results identical.
 */
#include "scoring/oscillators_volume.h"

#include <algorithm>

#include "database/price_series.h"
#include "scoring/score_math.h"

namespace vt {

namespace {

// Sums value(q) for the positions p, p + 1, ... a stochastic mean takes, then divides by
// their number: the one accumulation order all stochastic means use.
template <class ValueAt>
double meanFrom(int32_t taken, int32_t p, ValueAt valueAt) {
    double sum = 0.0;
    for (int32_t i = 0; i < taken; ++i) sum += valueAt(p + i);
    return sum / taken;
}

} // namespace

GainsAndLosses gainsAndLosses(const PriceSeries& series, int32_t n, int32_t p) {
    GainsAndLosses result;
    const int32_t count = series.count();
    if (p < 0 || p >= count) return result;
    const SeriesBar* bars = series.bars();
    int32_t taken = 0;
    for (int32_t q = p; taken < n && q < count; ++q, ++taken) {
        const SeriesBar& bar = bars[q];
        if (bar.close >= bar.open) {
            result.gain += bar.close - bar.open;
        } else {
            result.loss += bar.open - bar.close;
        }
    }
    // Both sums are divided by all bars taken, not just the rising or falling ones. Near the
    // oldest bar taken is below n, and with n of 0 or less nothing is divided.
    if (taken > 0) {
        result.gain /= taken;
        result.loss /= taken;
    }
    return result;
}

double relativeStrengthIndex(const PriceSeries& series, int32_t n, int32_t p) {
    p = clampPosition(p);
    const GainsAndLosses older = gainsAndLosses(series, n, p + 1);
    const GainsAndLosses now = gainsAndLosses(series, 1, p);
    // The n bars before p count n - 1 times and the bar at p once. With n = 14, older gain 0.5 and
    // loss 0.2, and a gain of 1.3 at p, the sums are 7.8 and 2.6, so rs is 3 and the index 75.
    const double averageGain = ((n - 1) * older.gain + now.gain) / n;
    const double averageLoss = ((n - 1) * older.loss + now.loss) / n;
    const double rs = averageLoss == 0.0 ? 0.0 : averageGain / averageLoss;
    return 100.0 - 100.0 / (rs + 1.0);
}

double percentK(const PriceSeries& series, int32_t n, int32_t p) {
    const int32_t count = series.count();
    if (p < 0 || p >= count) return 0.0;
    const SeriesBar* bars = series.bars();
    const double current = bars[p].close;
    // Starting both extremes at the current close keeps the result within 0 to 1. Closes 12, 10,
    // 11, 14, 13 from p onwards give (12 - 10) / (14 - 10) = 0.5.
    double lowest = current;
    double highest = current;
    int32_t taken = 0;
    for (int32_t q = p; taken < n && q < count; ++q, ++taken) {
        const double close = bars[q].close;
        if (close < lowest) lowest = close;
        if (close > highest) highest = close;
    }
    if (highest == lowest) return 0.0;
    return (current - lowest) / (highest - lowest);
}

int32_t stochasticTaken(int32_t count, int32_t m, int32_t p) {
    if (p < 0 || p >= count || m <= 0) return 0;
    // With 12 bars, m = 10 and p = 5 only 7 positions remain, so 7 is returned.
    return static_cast<int32_t>(std::min<int64_t>(m, int64_t{count} - p));
}

double stochasticMean(const double* values, int32_t taken) {
    if (taken <= 0) return 0.0;
    return meanFrom(taken, 0, [values](int32_t i) { return values[i]; });
}

double fastStochastic(const PriceSeries& series, int32_t n, int32_t m, int32_t p) {
    const int32_t taken = stochasticTaken(series.count(), m, p);
    if (taken == 0) return 0.0;
    return meanFrom(taken, p, [&](int32_t q) { return percentK(series, n, q); });
}

double slowStochastic(const PriceSeries& series, int32_t n, int32_t m, int32_t p) {
    const int32_t taken = stochasticTaken(series.count(), m, p);
    if (taken == 0) return 0.0;
    return meanFrom(taken, p, [&](int32_t q) { return fastStochastic(series, n, m, q); });
}

double onBalanceVolume(const PriceSeries& series, int32_t p) {
    const int32_t count = series.count();
    if (p < 0) return 0.0;
    // Ten volumes of up to 2^31 - 1 each leave 32 bits; the balance is kept in 64 so it
    // never wraps. Within 32 bits the result is the same.
    int64_t running = 0;
    double total = 0.0;
    int32_t k = 0;
    const SeriesBar* bars = series.bars();
    for (int32_t q = p; q < count && k < kBalanceBars; ++q, ++k) {
        const SeriesBar& bar = bars[q];
        if (bar.close > bar.open) {
            running += bar.volume;
        } else if (bar.close < bar.open) {
            running -= bar.volume;
        }
        // Adds the balance after every bar, so volume nearer p counts more often. Signed volumes
        // +100, -300, +200 give balances 100, -200, 0 and a total of -100; an average volume of
        // 200 makes that -0.5.
        total += static_cast<double>(running);
    }
    const int32_t average = series.averageVolume(k, p);
    return average != 0 ? total / average : 0.0;
}

double rsiValue(const PriceSeries& series, int32_t p) {
    // Maps the index from 0..100 to -1..1: 75 becomes 0.5 and 50 becomes 0.
    return (relativeStrengthIndex(series, kRsiPeriod, p) - 50.0) * 0.02;
}

double stochasticValue(const PriceSeries& series, int32_t p) {
    // How far the fast mean lies above or below the slow one, in percent: 0.6 against 0.5 gives
    // 20. A slow mean of 0 gives 0.
    return percentChange(fastStochastic(series, kStochasticCloses, kStochasticRun, p),
                         slowStochastic(series, kStochasticCloses, kStochasticRun, p));
}

void stochasticRun(const PriceSeries& series, const int32_t* positions, int32_t n, double* values,
                   std::vector<double>& percentKs, std::vector<double>& fast) {
    const int32_t count = series.count();
    // The run covers the positions inside the series; any other takes the literal form.
    int32_t lo = -1;
    int32_t hi = -1;
    for (int32_t i = 0; i < n; ++i) {
        if (positions[i] < 0 || positions[i] >= count) continue;
        // The first position inside the series becomes lo and the last one hi, which is right only
        // because the positions ascend.
        if (lo < 0) lo = positions[i];
        hi = positions[i];
    }
    if (lo >= 0) {
        // The slow mean at p reads the fast one up to p + 9, which reads %K up to p + 18.
        const int32_t fastEnd = static_cast<int32_t>(std::min<int64_t>(count, int64_t{hi} + kStochasticRun));
        const int32_t kEnd = static_cast<int32_t>(std::min<int64_t>(count, int64_t{fastEnd} + kStochasticRun - 1));
        // With 100 bars and positions 0 to 20, fastEnd is 30 and kEnd is 39: the slow mean at 20
        // reads fast up to 29, which reads %K up to 38. The buffers cover gaps between positions
        // too, and each slot is rewritten, so leftovers from an earlier series don't matter.
        percentKs.resize(static_cast<size_t>(kEnd - lo));
        fast.resize(static_cast<size_t>(fastEnd - lo));
        for (int32_t q = lo; q < kEnd; ++q) percentKs[static_cast<size_t>(q - lo)] = percentK(series, kStochasticCloses, q);
        for (int32_t q = lo; q < fastEnd; ++q) {
            fast[static_cast<size_t>(q - lo)] =
                stochasticMean(&percentKs[static_cast<size_t>(q - lo)], stochasticTaken(count, kStochasticRun, q));
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t p = positions[i];
        if (p < 0 || p >= count) {
            values[i] = stochasticValue(series, p);
            continue;
        }
        // Both buffers start at lo, so position p sits at index p - lo. The slow mean runs over
        // the fast values from there.
        const double* at = &fast[static_cast<size_t>(p - lo)];
        values[i] = percentChange(*at, stochasticMean(at, stochasticTaken(count, kStochasticRun, p)));
    }
}

RsiIndicator::RsiIndicator() : Indicator(IndicatorId::Rsi) {}

void RsiIndicator::compute(const PriceSeries& series, int32_t position, int32_t) {
    setValue(rsiValue(series, position));
}

StochasticIndicator::StochasticIndicator() : Indicator(IndicatorId::Stochastic) {}

void StochasticIndicator::compute(const PriceSeries& series, int32_t position, int32_t) {
    setValue(stochasticValue(series, position));
}

OnBalanceVolumeIndicator::OnBalanceVolumeIndicator() : Indicator(IndicatorId::OnBalanceVolume) {}

void OnBalanceVolumeIndicator::compute(const PriceSeries& series, int32_t position, int32_t) {
    setValue(onBalanceVolume(series, position));
}

} // namespace vt
