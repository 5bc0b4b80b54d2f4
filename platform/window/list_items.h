#pragma once
// The items of a list box or a combo box and what both do with them: texts compared without
// regard to ASCII case, insertion in place or in sorted order, and the next item whose text
// starts with a prefix.
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/messages.h"

namespace vt::platform {

struct ListItem {
    std::string text;
    LParam data = 0;
};

using ListItems = std::vector<ListItem>;

// Inserts the text (a zero-terminated text or null) when the control stores texts, else the
// value as the item's data: at index, at the end for -1, or in sorted place when sorted (and
// texts are stored). The position it went to, or -1 for an index out of range.
int insertListItem(ListItems& items, int index, LParam textOrData, bool storesText, bool sorted);

// The first item after start (from the top when start is out of range), going round once,
// whose text starts with prefix; -1 when none does.
int findListPrefix(const ListItems& items, int start, std::string_view prefix);

}  // namespace vt::platform
