/*
 * Scores many positions of a series, or the newest position of many series, without calling the
 * indicator objects. The constructor reduces a list to kinds and weights for one horizon; the
 * scoring methods then pass each kind to indicatorValues, which picks the matching calculation,
 * and add up value times weight. Check knowsEveryIndicator before scoring, since an unrecognised
 * indicator has no term. The scoring methods change only the caller's output and scratch, so
 * concurrent calls need separate ones.
 */
#include "scoring/position_scorer.h"

#include <algorithm>
#include <typeinfo>

#include "core/object_list.h"
#include "database/price_series.h"
#include "scoring/indicator.h"
#include "scoring/matrix.h"
#include "scoring/oscillators_volume.h"
#include "scoring/shape.h"
#include "scoring/trend_momentum.h"

namespace vt {

namespace {

template <class ValueAt>
void eachPosition(const int32_t* positions, int32_t n, double* values, ValueAt valueAt) {
    for (int32_t i = 0; i < n; ++i) values[i] = valueAt(positions[i]);
}

} // namespace

// typeid on the reference gives the object's actual class, so a subclass of a listed class matches
// none of the tests. On false, id is left as the caller set it.
bool exactIndicatorId(const Indicator& indicator, IndicatorId& id) {
    const std::type_info& type = typeid(indicator);
    if (type == typeid(MatrixIndicator)) {
        id = IndicatorId::Matrix;
    } else if (type == typeid(MacdXIndicator)) {
        id = IndicatorId::MacdX;
    } else if (type == typeid(CurvatureIndicator)) {
        id = IndicatorId::Curvature;
    } else if (type == typeid(RelativeStrengthIndicator)) {
        id = IndicatorId::RelativeStrength;
    } else if (type == typeid(FractalIndicator)) {
        id = IndicatorId::Fractal;
    } else if (type == typeid(RsiIndicator)) {
        id = IndicatorId::Rsi;
    } else if (type == typeid(OnBalanceVolumeIndicator)) {
        id = IndicatorId::OnBalanceVolume;
    } else if (type == typeid(StochasticIndicator)) {
        id = IndicatorId::Stochastic;
    } else if (type == typeid(SlopeIndicator)) {
        id = IndicatorId::Slope;
    } else if (type == typeid(TrendIndicator)) {
        id = IndicatorId::Trend;
    } else {
        return false;
    }
    return true;
}

// Only the curvature uses window and only relative strength uses reference. Of scratch, only
// percentK and fast are touched here; scoreSeries depends on that, because it passes its own
// positions and values buffers from the same scratch.
void indicatorValues(IndicatorId id, const PriceSeries& series, const PriceSeries* reference, int32_t window,
                     const int32_t* positions, int32_t n, double* values, PositionScratch& scratch) {
    const PriceSeries& s = series;
    switch (id) {
    case IndicatorId::Matrix: eachPosition(positions, n, values, [&](int32_t p) { return matrixValue(s, p); }); break;
    case IndicatorId::MacdX: macdXRun(s, positions, n, values); break;
    case IndicatorId::Curvature:
        eachPosition(positions, n, values, [&](int32_t p) { return seriesCurvature(s, window, p); });
        break;
    case IndicatorId::RelativeStrength:
        eachPosition(positions, n, values, [&](int32_t p) { return relativeStrength(s, reference, p); });
        break;
    case IndicatorId::Fractal:
        eachPosition(positions, n, values, [&](int32_t p) { return tableFractalDimension(s, p); });
        break;
    case IndicatorId::Rsi: eachPosition(positions, n, values, [&](int32_t p) { return rsiValue(s, p); }); break;
    case IndicatorId::OnBalanceVolume:
        eachPosition(positions, n, values, [&](int32_t p) { return onBalanceVolume(s, p); });
        break;
    case IndicatorId::Stochastic: stochasticRun(s, positions, n, values, scratch.percentK, scratch.fast); break;
    case IndicatorId::Slope: eachPosition(positions, n, values, [&](int32_t p) { return slopeValue(s, p); }); break;
    case IndicatorId::Trend: eachPosition(positions, n, values, [&](int32_t p) { return trendValue(s, p); }); break;
    }
}

PositionScorer::PositionScorer(const ObjectList& list, const PriceSeries* reference, TimeHorizon horizon,
                               bool skipVolume)
    : reference_(reference) {
    for (BaseObject* item : list) {
        const Indicator* indicator = static_cast<const Indicator*>(item);
        // This test comes before the class test, so a skipped volume indicator of an unknown class
        // does not clear knowsAll_.
        if (skipVolume && indicator->usesVolume()) continue;
        IndicatorId id = IndicatorId::Matrix;
        if (!exactIndicatorId(*indicator, id)) {
            knowsAll_ = false;
            continue;
        }
        if (id == IndicatorId::MacdX) usesMacdX_ = true;
        // The weight is copied, so a later setWeight on the indicator has no effect on this
        // scorer.
        terms_.push_back({id, indicator->weight(horizon)});
    }
}

void PositionScorer::scoreSeries(const PriceSeries& series, int32_t last, double* scores,
                                 PositionScratch& scratch) const {
    const int32_t count = series.count();
    if (last < 0 || count <= 0) return;
    // Asking for last = 50 on a series of 20 bars scores positions 0 to 19 and leaves the rest of
    // scores untouched. A negative last or an empty series writes nothing at all.
    last = std::min(last, count - 1);
    const size_t positions = static_cast<size_t>(last) + 1;
    scratch.positions.resize(positions);
    for (size_t p = 0; p < positions; ++p) scratch.positions[p] = static_cast<int32_t>(p);
    scratch.values.resize(positions);
    // The same sum compositeScore forms at each position: from 0, term by term in list order.
    std::fill(scores, scores + positions, 0.0);
    // One term is worked out for all positions before the next, so a kind with a shared run walks
    // the series once. Each score still receives its terms in list order, which matters because
    // floating-point sums depend on the order of addition.
    for (const Term& term : terms_) {
        indicatorValues(term.id, series, reference_, kScoringWindow, scratch.positions.data(), last + 1,
                        scratch.values.data(), scratch);
        for (size_t p = 0; p < positions; ++p) scores[p] += term.weight * scratch.values[p];
    }
}

double PositionScorer::scoreNewest(const PriceSeries& series, double macdX, PositionScratch& scratch) const {
    const int32_t newest = 0;
    double sum = 0.0;
    for (const Term& term : terms_) {
        // The MACD-X term keeps the value passed in, while other kinds overwrite it with their
        // own. With weights 2 and 1, a macdX of 3 and an RSI value of 0.5 give 6 + 0.5 = 6.5.
        // Without a MACD-X term the argument has no influence.
        double value = macdX;
        if (term.id != IndicatorId::MacdX) {
            indicatorValues(term.id, series, reference_, kScoringWindow, &newest, 1, &value, scratch);
        }
        sum += term.weight * value;
    }
    return sum;
}

} // namespace vt
