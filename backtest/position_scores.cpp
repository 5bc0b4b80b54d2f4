/*
 * Computes the weighted sum of indicator values for one series at positions 0 to last, higher
 * positions being older bars. The constructor turns the indicator list into terms of kind and
 * weight and notes which running averages they need; scoreSeries fills the scratch buffers for
 * those first, then sums the terms position by position. Scoring leaves the scorer itself
 * unchanged, so threads can share it if each brings its own scratch. Callers check
 * knowsEveryIndicator() beforehand, because an unknown kind adds nothing to the sum.
 */
#include "backtest/position_scores.h"

#include <algorithm>
#include <typeinfo>

#include "backtest/fast_fractal.h"
#include "core/object_list.h"
#include "database/price_series.h"
#include "scoring/indicator.h"
#include "scoring/matrix.h"
#include "scoring/oscillators_volume.h"
#include "scoring/score_math.h"
#include "scoring/shape.h"
#include "scoring/trend_momentum.h"

namespace vt {

namespace {

// The lengths the indicators use, as their compute functions pass them.
constexpr int32_t kScoringWindow = 10;
constexpr int32_t kRsiPeriod = 14;
constexpr int32_t kStochasticCloses = 5;
// Used for both stochastic averages: from %K to fast, then from fast to slow.
constexpr int32_t kStochasticRun = 10;
constexpr int32_t kTrendLength = 10;

} // namespace

PositionScorer::Kind PositionScorer::kindOf(const Indicator& indicator) {
    // Exact types only: a subclass may compute something else.
    const std::type_info& type = typeid(indicator);
    if (type == typeid(MatrixIndicator)) return Kind::Matrix;
    if (type == typeid(MacdXIndicator)) return Kind::MacdX;
    if (type == typeid(CurvatureIndicator)) return Kind::Curvature;
    if (type == typeid(RelativeStrengthIndicator)) return Kind::RelativeStrength;
    if (type == typeid(FractalIndicator)) return Kind::Fractal;
    if (type == typeid(RsiIndicator)) return Kind::Rsi;
    if (type == typeid(OnBalanceVolumeIndicator)) return Kind::OnBalanceVolume;
    if (type == typeid(StochasticIndicator)) return Kind::Stochastic;
    if (type == typeid(SlopeIndicator)) return Kind::Slope;
    if (type == typeid(TrendIndicator)) return Kind::Trend;
    return Kind::Unknown;
}

PositionScorer::PositionScorer(const ObjectList& list, const PriceSeries* reference, TimeHorizon horizon,
                               bool skipVolume)
    : reference_(reference) {
    for (BaseObject* item : list) {
        const Indicator* indicator = static_cast<const Indicator*>(item);
        // A skipped indicator is left out before its kind is looked at, so an unknown one that
        // uses volume does not clear knowsAll_.
        if (skipVolume && indicator->usesVolume()) continue;
        const Kind kind = kindOf(*indicator);
        if (kind == Kind::Unknown) knowsAll_ = false;
        if (kind == Kind::MacdX) needsMacdX_ = true;
        if (kind == Kind::Stochastic) needsStochastic_ = true;
        // The weight is copied here; a later change in the indicator does not reach this scorer.
        terms_.push_back({kind, indicator->weight(horizon)});
    }
}

void PositionScorer::scoreSeries(const PriceSeries& series, int32_t last, double* scores,
                                 PositionScratch& scratch) const {
    const int32_t count = series.count();
    if (last < 0 || count <= 0) return;
    last = std::min(last, count - 1);
    const int32_t positions = last + 1;

    if (needsMacdX_) {
        // One walk from the oldest bar; the state after the step at q is the histogram at q.
        scratch.macdX.resize(static_cast<size_t>(positions));
        MacdXState state;
        // The walk starts at the oldest bar even when last is far newer, because an exponential
        // average carries the bars before it; only the values up to last are kept.
        for (int32_t q = count - 1; q >= 0; --q) {
            macdXStep(series, q, state);
            if (q <= last) scratch.macdX[static_cast<size_t>(q)] = macdXValue(state);
        }
    }
    if (needsStochastic_) {
        // The slow average at p reads the fast one up to p + 9, which reads %K up to p + 18.
        const int32_t fastCount = std::min(count, positions + kStochasticRun - 1);
        // For last = 83 and 100 bars, fastCount is min(100, 93) = 93 and kCount is min(100, 102) =
        // 100, so neither buffer runs past the oldest bar.
        const int32_t kCount = std::min(count, fastCount + kStochasticRun - 1);
        scratch.percentK.resize(static_cast<size_t>(kCount));
        scratch.fast.resize(static_cast<size_t>(fastCount));
        for (int32_t q = 0; q < kCount; ++q) {
            scratch.percentK[static_cast<size_t>(q)] = percentK(series, kStochasticCloses, q);
        }
        // %K must be complete before this pass, since the average at q reads entries from q
        // towards older bars.
        for (int32_t q = 0; q < fastCount; ++q) {
            scratch.fast[static_cast<size_t>(q)] =
                stochasticMean(&scratch.percentK[static_cast<size_t>(q)], stochasticTaken(count, kStochasticRun, q));
        }
    }

    for (int32_t p = 0; p <= last; ++p) {
        // The same sum compositeScore forms: from 0, term by term in list order.
        double sum = 0.0;
        for (const Term& term : terms_) {
            double value = 0.0;
            switch (term.kind) {
            case Kind::Matrix: value = matrixValue(series, p); break;
            case Kind::MacdX: value = scratch.macdX[static_cast<size_t>(p)]; break;
            case Kind::Curvature: value = seriesCurvature(series, kScoringWindow, p); break;
            case Kind::RelativeStrength: value = relativeStrength(series, reference_, p); break;
            case Kind::Fractal: value = tableFractalDimension(series, p); break;
            // Maps an index of 0 to 100 onto -1 to 1: 50 gives 0 and 70 gives 0.4.
            case Kind::Rsi: value = (relativeStrengthIndex(series, kRsiPeriod, p) - 50.0) * 0.02; break;
            case Kind::OnBalanceVolume: value = onBalanceVolume(series, p); break;
            case Kind::Stochastic: {
                const double fast = scratch.fast[static_cast<size_t>(p)];
                // The slow average is needed at p alone, so it is taken on the spot and not
                // buffered.
                const double slow = stochasticMean(&scratch.fast[static_cast<size_t>(p)],
                                                   stochasticTaken(count, kStochasticRun, p));
                value = percentChange(fast, slow);
                break;
            }
            case Kind::Slope: value = seriesSlope(series, kScoringWindow, p); break;
            case Kind::Trend: {
                const int32_t at = clampPosition(p);
                value = percentChange(trendMean(series, kTrendLength, at), trendMean(series, kTrendLength, at + 10));
                break;
            }
            case Kind::Unknown: break;
            }
            // Adding the terms in another order could change the last bits of the sum, as
            // floating-point addition is not associative.
            sum += term.weight * value;
        }
        scores[p] = sum;
    }
}

} // namespace vt
