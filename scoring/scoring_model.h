#pragma once
// What scoring needs besides a stock's own series: the scoring list of ten indicators and
// the two _SPX reference series (daily for the short term, merged for the long term).
// The Application owns one; every score shown anywhere comes from it.
#include <cstdint>

#include "core/base_object.h"
#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "scoring/indicator.h"
#include "scoring/time_horizon.h"

namespace vt {

class PriceSeries;
class SettingsStore;
class StockDatabase;

extern const char kReferenceSymbol[]; // "_SPX"

// Weighted sum of the indicators of list at position, each given reference as its
// reference series and computed with window 10; with skipVolume the volume indicators are
// left out. 0 for an empty list.
double compositeScore(const ObjectList& list, const PriceSeries* reference, const PriceSeries& series,
                      int32_t position, TimeHorizon horizon, bool skipVolume);

class ScoringModel : public BaseObject {
public:
    // The scoring list with the weights of settings (1.0 each when null); no reference
    // series until rebuildReferenceSeries.
    explicit ScoringModel(SettingsStore* settings);
    ~ScoringModel() override;

    ObjectList& indicators() const { return *indicators_; }
    Indicator* indicatorAt(int32_t i) const { return indicators_->AtAs<Indicator>(i); }

    // Null when the database holds no _SPX.
    const PriceSeries* referenceSeries(TimeHorizon horizon) const { return reference_[horizon].get(); }
    // Releases the old pair, then builds the daily and the merged _SPX series from db.
    void rebuildReferenceSeries(const StockDatabase& db);
    // Takes a reference to each (either may be null) and drops the old pair.
    void setReferenceSeries(PriceSeries* daily, PriceSeries* merged);

    // compositeScore over the scoring list with the reference series of horizon.
    double compositeScore(const PriceSeries& series, int32_t position, TimeHorizon horizon, bool skipVolume) const;
    // The market's own score: compositeScore of the reference series of horizon with the
    // volume indicators left out. 0 without a reference series.
    double marketScore(int32_t position, TimeHorizon horizon) const;

private:
    RefPtr<ObjectList> indicators_;
    RefPtr<PriceSeries> reference_[2];
};

} // namespace vt
