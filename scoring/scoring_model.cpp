/*
 * Computes a list's weighted score and keeps the indicators and reference series that scoring
 * uses. The model's methods choose the reference by horizon and hand over to the free function,
 * which works through the indicator objects and changes their state. Calls sharing a list must
 * therefore not overlap.
 */
#include "scoring/scoring_model.h"

#include "database/price_series.h"
#include "database/stock_database.h"
#include "scoring/indicator_list.h"

namespace vt {

const char kReferenceSymbol[] = "_SPX";

double compositeScore(const ObjectList& list, const PriceSeries* reference, const PriceSeries& series,
                      int32_t position, TimeHorizon horizon, bool skipVolume) {
    double sum = 0.0;
    for (BaseObject* item : list) {
        Indicator* indicator = static_cast<Indicator*>(item);
        if (skipVolume && indicator->usesVolume()) continue;
        indicator->setReferenceSeries(reference);
        // The reference has to be set before this call, and weightedValue read after it, since
        // compute stores its result in the indicator.
        indicator->compute(series, position, kScoringWindow);
        sum += indicator->weightedValue(horizon);
    }
    return sum;
}

ScoringModel::ScoringModel(SettingsStore* settings) : indicators_(AdoptRef(buildIndicatorList(settings))) {}

// Defined here, where PriceSeries is a complete type, because the header only declares it.
ScoringModel::~ScoringModel() = default;

void ScoringModel::rebuildReferenceSeries(const StockDatabase& db) {
    // The old pair goes before the new one is built, so that two never live at once.
    reference_[ShortTerm] = nullptr;
    reference_[LongTerm] = nullptr;
    // ShortTerm and LongTerm serve as the array indexes, matching the lookup by horizon elsewhere.
    reference_[ShortTerm] = AdoptRef(db.seriesForSymbol(kReferenceSymbol, false));
    reference_[LongTerm] = AdoptRef(db.seriesForSymbol(kReferenceSymbol, true));
}

void ScoringModel::setReferenceSeries(PriceSeries* daily, PriceSeries* merged) {
    reference_[ShortTerm] = daily;
    reference_[LongTerm] = merged;
}

double ScoringModel::compositeScore(const PriceSeries& series, int32_t position, TimeHorizon horizon,
                                    bool skipVolume) const {
    // The vt:: is needed because the member of the same name hides the free function.
    return vt::compositeScore(*indicators_, reference_[horizon].get(), series, position, horizon, skipVolume);
}

double ScoringModel::marketScore(int32_t position, TimeHorizon horizon) const {
    const PriceSeries* reference = reference_[horizon].get();
    if (!reference) return 0.0;
    return compositeScore(*reference, position, horizon, true);
}

} // namespace vt
