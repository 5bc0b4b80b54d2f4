/*
 * Places new items in a list held by the caller and searches it by text prefix, keeping no state
 * of its own.
 */
#include "platform/window/list_items.h"

#include <algorithm>

#include "core/ascii_case.h"

namespace vt::platform {

int insertListItem(ListItems& items, int index, LParam textOrData, bool storesText, bool sorted) {
    ListItem item;
    if (storesText) {
        if (const char* t = reinterpret_cast<const char*>(textOrData)) item.text = t;
    } else {
        item.data = textOrData;
    }
    const int count = static_cast<int>(items.size());
    if (index < 0 || index > count) {
        if (index != -1) return -1;
        index = count;
    }
    // Stops at the first greater text, so equal texts keep their order of arrival: "b" into a, B,
    // c goes to 2.
    if (sorted && storesText) {
        index = 0;
        while (index < count && CompareNoCase(items[static_cast<std::size_t>(index)].text, item.text) <= 0) ++index;
    }
    items.insert(items.begin() + index, std::move(item));
    return index;
}

int findListPrefix(const ListItems& items, int start, std::string_view prefix) {
    const int count = static_cast<int>(items.size());
    // With -1 the first step lands on 0. For 3 items and start 1 the order is 2, 0, 1: start
    // itself comes last.
    if (start < 0 || start >= count) start = -1;
    for (int step = 1; step <= count; ++step) {
        const int i = (start + step) % count;
        if (StartsWithNoCase(items[static_cast<std::size_t>(i)].text, prefix)) return i;
    }
    return -1;
}

}  // namespace vt::platform
