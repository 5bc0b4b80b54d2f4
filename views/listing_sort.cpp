/*
 * Delegates to the list's own Sort, passing its full count.
 */
#include "views/listing_sort.h"

namespace vt {

void sortListing(ObjectList& entries, int32_t column, bool descending) {
    entries.Sort(column, descending, entries.count());
}

} // namespace vt
