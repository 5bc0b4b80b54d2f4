#pragma once
// Reordering the listing in place by one column, with the list's own insertion sort:
// StockEntry::Compare with the column as key (ties by symbol), descending as the reversed
// sort, so ties also run by symbol in the same direction.
#include <cstdint>

#include "core/object_list.h"

namespace vt {

void sortListing(ObjectList& entries, int32_t column, bool descending);

} // namespace vt
