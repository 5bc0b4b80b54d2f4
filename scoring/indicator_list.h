#pragma once
// Making the ten indicators and the lists that hold them.
#include <cstdint>

#include "core/object_list.h"
#include "scoring/indicator.h"
#include "scoring/indicator_table.h"

namespace vt {

class SettingsStore;

// A new indicator of the given kind with its settings key set (one reference, the caller's).
Indicator* createIndicator(IndicatorId id);

// The ten indicators in list order, each with both weights read with readWeightPair under
// its key; a null store leaves every weight at 1.0. A new list the caller releases.
ObjectList* buildIndicatorList(SettingsStore* settings);

// The indicator at list position i (no bounds test).
inline Indicator* indicatorAt(const ObjectList& list, int32_t i) {
    return list.AtAs<Indicator>(i);
}

} // namespace vt
