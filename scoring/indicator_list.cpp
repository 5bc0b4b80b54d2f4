/*
 * Turns the indicator table into weighted indicator objects. One function picks the class for an
 * id and gives the object its settings key; the other walks the table in order, creates an
 * indicator per row, reads its two weights under that key and appends it. List position therefore
 * equals table row.
 */
#include "scoring/indicator_list.h"

#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "io/app_settings.h"
#include "scoring/matrix.h"
#include "scoring/oscillators_volume.h"
#include "scoring/shape.h"
#include "scoring/trend_momentum.h"

namespace vt {

Indicator* createIndicator(IndicatorId id) {
    Indicator* indicator = nullptr;
    switch (id) {
    case IndicatorId::Matrix: indicator = new MatrixIndicator(); break;
    case IndicatorId::MacdX: indicator = new MacdXIndicator(); break;
    case IndicatorId::Curvature: indicator = new CurvatureIndicator(); break;
    case IndicatorId::RelativeStrength: indicator = new RelativeStrengthIndicator(); break;
    case IndicatorId::Fractal: indicator = new FractalIndicator(); break;
    case IndicatorId::Rsi: indicator = new RsiIndicator(); break;
    case IndicatorId::OnBalanceVolume: indicator = new OnBalanceVolumeIndicator(); break;
    case IndicatorId::Stochastic: indicator = new StochasticIndicator(); break;
    case IndicatorId::Slope: indicator = new SlopeIndicator(); break;
    case IndicatorId::Trend: indicator = new TrendIndicator(); break;
    }
    // An id without a case leaves the pointer null, and the test then also keeps indicatorInfo
    // from indexing outside the table.
    if (indicator) indicator->setSettingsKey(indicatorInfo(id).settingsKey);
    return indicator;
}

ObjectList* buildIndicatorList(SettingsStore* settings) {
    ObjectList* list = new ObjectList();
    for (const IndicatorInfo& info : kIndicatorTable) {
        // The adopted reference is dropped at the end of each pass, so the list has to hold its
        // own.
        const RefPtr<Indicator> indicator = AdoptRef(createIndicator(info.id));
        if (settings) {
            double shortTerm = 1.0;
            double longTerm = 1.0;
            readWeightPair(*settings, indicator->settingsKey(), &shortTerm, &longTerm);
            indicator->setWeight(ShortTerm, shortTerm);
            indicator->setWeight(LongTerm, longTerm);
        }
        list->Append(indicator.get());
    }
    return list;
}

} // namespace vt
