/*
 * Orders list items and finds them by text, ignoring ASCII case. insertListItem places sorted
 * items with compareNoCase, and findListPrefix matches through startsWithNoCase, which uses the
 * same comparison.
 */
#include "platform/window/list_items.h"

#include <algorithm>

namespace vt::platform {

namespace {

int lower(char c) {
    // Going through unsigned char keeps bytes above 127 positive, so they sort after ASCII.
    const int x = static_cast<unsigned char>(c);
    return x >= 'A' && x <= 'Z' ? x + 32 : x;
}

}  // namespace

int compareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = lower(a[i]), y = lower(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return prefix.size() <= text.size() && compareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

int insertListItem(ListItems& items, int index, LParam textOrData, bool storesText, bool sorted) {
    ListItem item;
    if (storesText) {
        if (const char* t = reinterpret_cast<const char*>(textOrData)) item.text = t;
    } else {
        item.data = textOrData;
    }
    const int count = static_cast<int>(items.size());
    if (index < 0 || index > count) {
        // Only -1 means append; other bad indexes fail, even for a sorted list.
        if (index != -1) return -1;
        index = count;
    }
    if (sorted && storesText) {
        // Equal texts keep their order of insertion: "pear" added to "apple", "Pear" goes to 2.
        index = 0;
        while (index < count && compareNoCase(items[static_cast<std::size_t>(index)].text, item.text) <= 0) ++index;
    }
    items.insert(items.begin() + index, std::move(item));
    return index;
}

int findListPrefix(const ListItems& items, int start, std::string_view prefix) {
    const int count = static_cast<int>(items.size());
    if (start < 0 || start >= count) start = -1;
    // With 4 items and start 2 the order is 3, 0, 1, 2, so the start item comes last.
    for (int step = 1; step <= count; ++step) {
        const int i = (start + step) % count;
        if (startsWithNoCase(items[static_cast<std::size_t>(i)].text, prefix)) return i;
    }
    return -1;
}

}  // namespace vt::platform
