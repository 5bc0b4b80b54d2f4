#include "views/listing_sort.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/stock_entry.h"

namespace vt {

namespace {

// A column holding NaN has no order the comparison keeps to: NaN compares equal to every
// number there, so the outcome depends on every step of the insertion sort.
bool hasUnorderedValue(const ObjectList& entries, int32_t column) {
    for (const BaseObject* item : entries) {
        const auto* entry = static_cast<const StockEntry*>(item);
        double value = 0.0;
        switch (column) {
        case kColumnClose: value = entry->lastClose; break;
        case kColumnChange: value = entry->changePercent; break;
        case kColumnShortTerm: value = entry->shortTermScore; break;
        case kColumnLongTerm: value = entry->longTermScore; break;
        default: return false;
        }
        if (std::isnan(value)) return true;
    }
    return false;
}

} // namespace

void sortListing(ObjectList& entries, int32_t column, bool descending) {
    const int32_t count = entries.count();
    if (count < 2) return;
    if (hasUnorderedValue(entries, column)) {
        entries.Sort(column, descending, count);
        return;
    }
    // The insertion sort places each item right after the first placed item equal to it, so
    // its result is the stable order with every run of equal items but its first reversed.
    std::vector<BaseObject*> items(entries.begin(), entries.end());
    if (descending) {
        std::stable_sort(items.begin(), items.end(),
                         [column](const BaseObject* a, const BaseObject* b) { return a->Compare(b, column) > 0; });
    } else {
        std::stable_sort(items.begin(), items.end(),
                         [column](const BaseObject* a, const BaseObject* b) { return a->Compare(b, column) < 0; });
    }
    for (size_t i = 0; i < items.size();) {
        size_t end = i + 1;
        while (end < items.size() && items[i]->Compare(items[end], column) == 0) ++end;
        std::reverse(items.begin() + static_cast<std::ptrdiff_t>(i) + 1, items.begin() + static_cast<std::ptrdiff_t>(end));
        i = end;
    }
    // The same list object keeps its rows; the held references keep them alive meanwhile.
    for (BaseObject* item : items) AddRefObject(item);
    entries.Clear();
    for (BaseObject* item : items) {
        entries.Append(item);
        ReleaseObject(item);
    }
}

} // namespace vt
