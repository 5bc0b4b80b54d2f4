#pragma once
// Reordering the listing in place by one column, in exactly the order the list's own
// insertion sort gives (ObjectList::Sort): StockEntry::Compare with the column as key (ties
// by symbol), descending as the reversed sort, so ties also run by symbol in the same
// direction. A merge sort does it in N log N steps; a column holding NaN, which the
// comparison cannot order, goes through the insertion sort itself.
#include <cstdint>

#include "core/object_list.h"

namespace vt {

void sortListing(ObjectList& entries, int32_t column, bool descending);

} // namespace vt
