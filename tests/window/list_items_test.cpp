// The items list boxes and combo boxes share: where insertion puts an item and which item a
// typed prefix finds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/list_items.h"

namespace vt::platform {
namespace {

ListItems itemsOf(std::initializer_list<const char*> texts) {
    ListItems items;
    for (const char* t : texts) items.push_back({t, 0});
    return items;
}

std::vector<std::string> textsOf(const ListItems& items) {
    std::vector<std::string> out;
    for (const ListItem& item : items) out.push_back(item.text);
    return out;
}

LParam text(const char* t) { return reinterpret_cast<LParam>(t); }

TEST(ListItems, PrefixSearchStartsAfterTheGivenItemAndGoesRoundOnce) {
    const ListItems items = itemsOf({"Apple", "banana", "apricot", "Cherry", "avocado"});
    const struct {
        int start;
        const char* prefix;
        int found;
    } cases[] = {
        {-1, "a", 0},   {0, "a", 2},  {2, "A", 4},    {4, "a", 0},    // round past the end
        {3, "CH", 3},   {9, "b", 1},  {-7, "apr", 2}, {1, "kiwi", -1},  // out of range: from the top
        {-1, "", 0},    {2, "", 3},   {0, "Applesauce", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findListPrefix(items, c.start, c.prefix), c.found) << c.start << " " << c.prefix;
    }
    EXPECT_EQ(findListPrefix(ListItems{}, -1, "a"), -1);
}

TEST(ListItems, InsertionInPlaceAtTheEndOrInSortedOrder) {
    ListItems items;
    EXPECT_EQ(insertListItem(items, -1, text("pear"), true, false), 0);
    EXPECT_EQ(insertListItem(items, 0, text("fig"), true, false), 0);
    EXPECT_EQ(insertListItem(items, 2, text("kiwi"), true, false), 2);
    EXPECT_EQ(insertListItem(items, 4, text("lime"), true, false), -1);
    EXPECT_EQ(insertListItem(items, -2, text("lime"), true, false), -1);
    EXPECT_EQ(insertListItem(items, -1, 0, true, false), 3);  // a null text is an empty one
    EXPECT_EQ(textsOf(items), (std::vector<std::string>{"fig", "pear", "kiwi", ""}));

    ListItems sorted;
    for (const char* t : {"pear", "Apple", "banana", "apple", "APPLE"}) insertListItem(sorted, 0, text(t), true, true);
    // Equal texts (case ignored) keep the order they came in.
    EXPECT_EQ(textsOf(sorted), (std::vector<std::string>{"Apple", "apple", "APPLE", "banana", "pear"}));
    EXPECT_EQ(insertListItem(sorted, 9, text("zz"), true, true), -1);

    // Without texts the value is the item's data, and there is no order to keep.
    ListItems values;
    EXPECT_EQ(insertListItem(values, -1, 42, false, true), 0);
    EXPECT_EQ(insertListItem(values, 0, 7, false, true), 0);
    EXPECT_EQ(values[0].data, 7);
    EXPECT_EQ(values[1].data, 42);
    EXPECT_EQ(values[1].text, "");
}

}  // namespace
}  // namespace vt::platform
