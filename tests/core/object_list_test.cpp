/*
 * Covers a list that owns one reference per slot, so an object appended twice is counted twice.
 * Tests append an object and then release their own reference, which leaves the list as sole
 * owner. Labels on the items spell out the order as a string, which also shows where equal values
 * end up after a sort. Sorting relies on the items' Compare and passes a context value through to
 * it.
 */
#include "core/object_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_objects.h"

namespace vt {
namespace {

using test::Probe;

// A labelled probe, so ties can be told apart.
struct Item : Probe {
    Item(int value, char label) : Probe(value), label(label) {}
    char label;
};

std::string labels(const ObjectList& list) {
    std::string out;
    // The cast is unchecked, so the list may hold nothing but Item objects.
    for (BaseObject* obj : list) out += static_cast<Item*>(obj)->label;
    return out;
}

// Builds a list from (value, label) pairs; the list holds the only references.
void fill(ObjectList& list, const std::vector<std::pair<int, char>>& items) {
    for (auto [value, label] : items) {
        Item* item = new Item(value, label);
        list.Append(item);
        Release(item);
    }
}

TEST(ObjectList, HoldsOneReferencePerSlot) {
    int destroyed = 0;
    ObjectList* list = new ObjectList;
    Probe* a = new Probe(1, &destroyed);
    list->Append(a);
    list->Append(a);
    // One reference belongs to the test and one to each of the two slots.
    EXPECT_EQ(a->RefCount(), 3);
    EXPECT_EQ(list->count(), 2);
    // Release nulls a, so the address is kept here. It stays valid because the list's slots still
    // hold the object.
    Probe* raw = a;
    Release(a);
    list->Remove(raw);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(raw->RefCount(), 1);
    EXPECT_EQ(destroyed, 0);
    Release(list);
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectList, InsertAtAndIndexOf) {
    ObjectList list;
    fill(list, {{1, 'a'}, {2, 'b'}});
    Item* c = new Item(3, 'c');
    Item* d = new Item(4, 'd');
    list.InsertAt(c, 2); // at the count: appends
    list.InsertAt(d, 0);
    EXPECT_EQ(labels(list), "dabc");
    EXPECT_EQ(list.IndexOf(c), 3);
    EXPECT_EQ(list.IndexOf(d), 0);
    // This object lives on the stack and was not added to the list. Removing it must not release
    // it, as its count of 1 would drop to 0 and the object would be deleted.
    Item outsider(0, 'x');
    EXPECT_EQ(list.IndexOf(&outsider), -1);
    list.Remove(&outsider); // absent: nothing happens
    EXPECT_EQ(list.count(), 4);
    Release(c);
    Release(d);
}

TEST(ObjectList, RemoveAtTakesTheFirstOccurrence) {
    ObjectList list;
    Item* a = new Item(0, 'a');
    Item* b = new Item(0, 'b');
    list.Append(a);
    list.Append(b);
    list.Append(a);
    list.Append(b);
    list.RemoveAt(2); // a also stands at 0: that one goes
    EXPECT_EQ(labels(list), "bab");
    // In "bab" index 2 holds b, which also stands at 0, so the first b goes and "ab" remains.
    list.RemoveAt(2);
    EXPECT_EQ(labels(list), "ab");
    list.RemoveAt(5); // past the end: ignored
    EXPECT_EQ(list.count(), 2);
    Release(a);
    Release(b);
}

TEST(ObjectList, ClearReleasesEverything) {
    int destroyed = 0;
    ObjectList list;
    for (int i = 0; i < 20; ++i) {
        Probe* p = new Probe(i, &destroyed);
        list.Append(p);
        Release(p);
    }
    list.Clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(destroyed, 20);
    // A cleared list can be filled again.
    fill(list, {{1, 'z'}});
    EXPECT_EQ(labels(list), "z");
}

TEST(ObjectListSort, OrderAndTies) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, char>> items;
        bool reversed;
        int32_t limit; // -1: the full count
        const char* expected;
    };
    const Case cases[] = {
        {"ascending", {{3, 'c'}, {1, 'a'}, {2, 'b'}}, false, -1, "abc"},
        {"reversed", {{3, 'c'}, {1, 'a'}, {2, 'b'}}, true, -1, "cba"},
        {"three equal", {{5, 'P'}, {5, 'Q'}, {5, 'R'}}, false, -1, "PRQ"},
        {"three equal reversed", {{5, 'P'}, {5, 'Q'}, {5, 'R'}}, true, -1, "PRQ"},
        {"pairs of equal keep order", {{2, 'A'}, {1, 'B'}, {2, 'C'}, {1, 'D'}}, false, -1, "BDAC"},
        {"pairs reversed", {{1, 'A'}, {2, 'B'}, {1, 'C'}, {2, 'D'}}, true, -1, "BDAC"},
        {"limit sorts the first items only", {{3, 'c'}, {1, 'a'}, {2, 'b'}, {0, 'z'}}, false, 2, "acbz"},
        {"limit 0 keeps the order", {{3, 'c'}, {1, 'a'}, {2, 'b'}}, false, 0, "cab"},
        {"limit past the count", {{2, 'b'}, {1, 'a'}}, false, 10, "ab"},
        {"empty", {}, false, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectList list;
        fill(list, c.items);
        // Ties do not keep their order in general: P, Q, R with equal values come out as P, R, Q.
        // Reversing gives the same result, so it turns the comparison round and does not flip the
        // finished list. With limit 2, "cabz" becomes "acbz": only c and a are sorted.
        list.Sort(0, c.reversed, c.limit < 0 ? list.count() : c.limit);
        EXPECT_EQ(labels(list), c.expected);
        // Sorting moves references between slots without adding or dropping any.
        for (BaseObject* obj : list) EXPECT_EQ(obj->RefCount(), 1);
    }
}

TEST(ObjectListSort, DistinctValuesEndFullyOrdered) {
    ObjectList list;
    uint32_t seed = 12345;
    for (int i = 0; i < 300; ++i) {
        // Unsigned arithmetic wraps by definition, so each run sees the same sequence.
        seed = seed * 1103515245u + 12345u;
        // The random part is a multiple of 1000 and i stays below 300, so no two values are equal.
        // The largest possible value, 99999299, fits an int.
        Probe* p = new Probe(static_cast<int>((seed >> 8) % 100000) * 1000 + i); // distinct
        list.Append(p);
        Release(p);
    }
    list.Sort(0, false, list.count());
    for (int i = 1; i < list.count(); ++i)
        EXPECT_LT(list.AtAs<Probe>(i - 1)->value, list.AtAs<Probe>(i)->value) << i;
    // The input is now in ascending order, the exact opposite of what is asked for.
    list.Sort(0, true, list.count());
    for (int i = 1; i < list.count(); ++i)
        EXPECT_GT(list.AtAs<Probe>(i - 1)->value, list.AtAs<Probe>(i)->value) << i;
}

// The context reaches Compare unchanged.
struct ByDigit : Probe {
    using Probe::Probe;
    // Compares a single decimal digit, picked by the context: 28 gives 8 for context 1 and 2 for
    // context 10. The context must not be 0, because it is used as a divisor.
    int32_t Compare(const BaseObject* other, intptr_t context) const override {
        const int divisor = static_cast<int>(context);
        return (value / divisor) % 10 - (static_cast<const Probe*>(other)->value / divisor) % 10;
    }
};

TEST(ObjectListSort, PassesTheContext) {
    ObjectList list;
    for (int v : {19, 28, 37}) {
        ByDigit* p = new ByDigit(v);
        list.Append(p);
        Release(p);
    }
    // The last digits 9, 8, 7 put 37 first; the tens 1, 2, 3 then put 19 first.
    list.Sort(1, false, 3); // by last digit
    EXPECT_EQ(list.AtAs<Probe>(0)->value, 37);
    list.Sort(10, false, 3); // by tens
    EXPECT_EQ(list.AtAs<Probe>(0)->value, 19);
}

} // namespace
} // namespace vt
