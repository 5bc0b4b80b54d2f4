#include "core/object_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_string.h"
#include "test_objects.h"

namespace vt {
namespace {

using test::Probe;

// A map whose entries hold probes with the values 0, 1, 2, ... under the given names.
struct Filled {
    explicit Filled(const std::vector<const char*>& names) {
        for (const char* name : names) {
            // The value is taken before the push, so a probe's value equals its index in probes.
            Probe* p = new Probe(static_cast<int>(probes.size()), &destroyed);
            probes.push_back(p);
            map.Set(name, p);
            Release(p);
        }
    }
    // Members are destroyed in reverse order, so this counter must be declared before map: the
    // map's destructor releases the probes, and they still write to it.
    int destroyed = 0;
    std::vector<Probe*> probes; // borrowed: the map holds the references
    ObjectMap map;
};

// Copies the names into strings, so the result stays valid when the map changes later.
std::vector<std::string> names(const ObjectMap& map) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < map.count(); ++i) out.emplace_back(map.NameAt(i));
    return out;
}

TEST(ObjectMap, SetFindAndNames) {
    Filled f({"alpha", "b", "gamma"});
    EXPECT_EQ(f.map.count(), 3);
    EXPECT_EQ(f.map.Find("b"), f.probes[1]);
    EXPECT_EQ(f.map.lastIndex(), 1);
    EXPECT_EQ(f.map.Find("B"), nullptr); // case-sensitive
    // After a miss lastIndex equals the count, here 3.
    EXPECT_EQ(f.map.lastIndex(), 3);
    EXPECT_EQ(f.map.Find("gam"), nullptr);
    EXPECT_EQ(f.map.IndexOf("gamma"), 2);
    EXPECT_EQ(f.map.At(2), f.probes[2]);
    EXPECT_EQ(names(f.map), (std::vector<std::string>{"alpha", "b", "gamma"}));
    TextString* copy = f.map.NameTextAt(0);
    EXPECT_TRUE(copy->Equals("alpha"));
    // The returned text belongs to the caller, who must release it.
    EXPECT_EQ(copy->RefCount(), 1);
    Release(copy);
}

TEST(ObjectMap, SetOfAnExistingNameReplacesTheObject) {
    Filled f({"a", "b"});
    int destroyed = 0;
    Probe* replacement = new Probe(9, &destroyed);
    EXPECT_EQ(f.map.Set("a", replacement), 0);
    EXPECT_EQ(f.map.count(), 2);
    EXPECT_EQ(f.destroyed, 1); // the old object lost its only reference
    EXPECT_EQ(f.map.Find("a"), replacement);
    EXPECT_EQ(replacement->RefCount(), 2);
    f.map.Set("a", replacement); // same object again: count unchanged
    EXPECT_EQ(replacement->RefCount(), 2);
    f.map.Set("a", nullptr);
    EXPECT_EQ(f.map.count(), 2);
    // Find gives null here just as it would for an unknown name; only lastIndex shows the
    // difference, 0 here against 2 for a miss.
    EXPECT_EQ(f.map.Find("a"), nullptr);
    EXPECT_EQ(f.map.lastIndex(), 0); // present, without an object
    EXPECT_EQ(replacement->RefCount(), 1);
    Release(replacement);
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectMap, RemovingAnEntryKeepsTheOtherNamesReadable) {
    struct Case {
        int32_t removed;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {0, {"bbb", "cc"}},
        {1, {"a", "cc"}},
        {2, {"a", "bbb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        // The names have different lengths, so a name offset shifted by the wrong amount after a
        // removal would give a wrong string.
        Filled f({"a", "bbb", "cc"});
        f.map.RemoveAt(c.removed);
        EXPECT_EQ(f.destroyed, 1);
        EXPECT_EQ(names(f.map), c.left);
        for (const std::string& name : c.left) EXPECT_NE(f.map.Find(name.c_str()), nullptr) << name;
        // A name added afterwards lands behind the others and is found too.
        Probe* p = new Probe;
        // Release nulls p, so the address is kept for the comparison; the map keeps the object
        // alive.
        Probe* raw = p;
        f.map.Set("dddd", p);
        Release(p);
        EXPECT_EQ(f.map.Find("dddd"), raw);
        EXPECT_STREQ(f.map.NameAt(2), "dddd");
    }
}

TEST(ObjectMap, RemoveByNameAndIgnoredIndexes) {
    Filled f({"x", "y"});
    f.map.Remove("nope");
    // Index 2 equals the count and is the first one out of range.
    f.map.RemoveAt(2);
    f.map.RemoveAt(-1);
    EXPECT_EQ(f.map.count(), 2);
    f.map.Remove("x");
    EXPECT_EQ(names(f.map), (std::vector<std::string>{"y"}));
}

TEST(ObjectMap, RetainOnly) {
    Filled f({"a", "b", "c", "d"});
    // The order in this array has no effect: d is listed before b, yet the map keeps b before d.
    BaseObject* keep[] = {f.probes[3], f.probes[1]};
    f.map.RetainOnly(keep, 2);
    EXPECT_EQ(names(f.map), (std::vector<std::string>{"b", "d"}));
    EXPECT_EQ(f.destroyed, 2);
    // An empty keep list removes the remaining two entries, which brings the destroyed count from
    // 2 to 4.
    f.map.RetainOnly(nullptr, 0);
    EXPECT_EQ(f.map.count(), 0);
    EXPECT_EQ(f.destroyed, 4);
}

TEST(ObjectMap, DestructorReleasesTheObjects) {
    int destroyed = 0;
    ObjectMap* map = new ObjectMap;
    for (const char* name : {"one", "two", "three"}) {
        Probe* p = new Probe(0, &destroyed);
        map->Set(name, p);
        Release(p);
    }
    // An entry without an object must not disturb the destructor, and it adds nothing to the
    // count.
    map->Set("empty", nullptr);
    Release(map);
    EXPECT_EQ(destroyed, 3);
}

// A name passed to Set may point into the map's own storage. If that storage moves while growing,
// the characters must still be copied correctly, or the new entry would hold garbage.
TEST(ObjectMap, ManyNamesAndANameFromThePoolItself) {
    ObjectMap map;
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i) {
        std::string name = "name" + std::to_string(i);
        map.Set(name.c_str(), nullptr);
        expected.push_back(name);
    }
    // The tail of a stored name, added while the pool has to grow.
    map.Set(map.NameAt(50) + 2, nullptr);
    expected.push_back("me50");
    EXPECT_EQ(names(map), expected);
    map.RemoveAt(10);
    expected.erase(expected.begin() + 10);
    EXPECT_EQ(names(map), expected);
    // The entry was added at index 100 and moved down by one when index 10 was removed.
    EXPECT_EQ(map.IndexOf("me50"), 99);
}

// AppendDistinct adds at the end without a lookup, holding a reference like Set; the entry
// then behaves as one Set made (found, replaced, released), and a name from the pool itself
// survives the pool's growth.
TEST(ObjectMap, AppendDistinctAddsAtTheEndLikeSet) {
    int destroyed = 0;
    ObjectMap map;
    map.Set("first", nullptr);
    Probe* p = new Probe(1, &destroyed);
    EXPECT_EQ(map.AppendDistinct("second", p), 1);
    EXPECT_EQ(p->RefCount(), 2);
    Release(p);
    EXPECT_EQ(map.AppendDistinct(nullptr, nullptr), 2);  // null names the empty name, as in Set
    for (int i = 0; i < 100; ++i) map.AppendDistinct(("n" + std::to_string(i)).c_str(), nullptr);
    map.AppendDistinct(map.NameAt(1) + 3, nullptr);
    EXPECT_EQ(map.count(), 104);
    EXPECT_STREQ(map.NameAt(103), "ond");
    EXPECT_EQ(map.IndexOf(""), 2);
    EXPECT_EQ(map.IndexOf("n99"), 102);
    EXPECT_EQ(map.Find("second"), map.At(1));
    EXPECT_EQ(map.Set("second", nullptr), 1);
    EXPECT_EQ(destroyed, 1);
}

} // namespace
} // namespace vt
