/*
 * Exercises a table that maps int keys to fixed-size raw records, each entry with an optional
 * counted object beside its record. Set returns the entry's index, which the calls ending in At
 * then take; a removal closes the gap, so indexes taken earlier may no longer fit.
 */
#include "core/keyed_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "test_objects.h"

namespace vt {
namespace {

using test::Probe;

// Copying the bytes out avoids any assumption about the alignment of a record inside the table.
int32_t recordOf(const void* record) {
    int32_t v;
    std::memcpy(&v, record, 4);
    return v;
}

TEST(KeyedTable, SetTwiceKeepsOneEntryWithTheLaterRecord) {
    KeyedTable table(4);
    const int32_t first = 11;
    const int32_t second = 22;
    EXPECT_EQ(table.Set(7, &first), 0);
    EXPECT_EQ(table.Set(7, &second), 0);
    EXPECT_EQ(table.count(), 1);
    void* record = table.Find(7);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(recordOf(record), 22);
    EXPECT_EQ(table.cursor(), 0);
    EXPECT_EQ(table.Find(8), nullptr);
    // After a miss the cursor equals the count, here 1; after a hit it is the index of the entry.
    EXPECT_EQ(table.cursor(), 1);
}

TEST(KeyedTable, NewEntriesStartZeroedAndWithoutObject) {
    KeyedTable table(8);
    // The nonzero neighbour makes it visible if the next entry picked up bytes that are not its
    // own.
    const int32_t filler[2] = {-1, -1};
    table.Set(1, filler);
    EXPECT_EQ(table.Set(2, nullptr), 1);
    int32_t key = 0;
    BaseObject* object = &table; // overwritten
    const auto* record = static_cast<const unsigned char*>(table.At(1, &key, &object));
    EXPECT_EQ(key, 2);
    EXPECT_EQ(object, nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(record[i], 0);
    EXPECT_EQ(table.recordSize(), 8);
}

TEST(KeyedTable, RecordsStayWithTheirEntriesThroughGrowthAndRemoval) {
    KeyedTable table(4);
    for (int32_t key = 0; key < 50; ++key) {
        const int32_t record = key * 100;
        table.Set(key, &record);
    }
    // Removing key 10 leaves 49 entries and removing index 0 leaves 48, so index 48 is the first
    // one out of range. Key 99 was not added.
    table.RemoveKey(10);
    table.RemoveAt(0);
    table.RemoveAt(48); // past the end now: ignored
    table.RemoveKey(99);
    EXPECT_EQ(table.count(), 48);
    for (int32_t i = 0; i < table.count(); ++i) {
        int32_t key = -1;
        const void* record = table.At(i, &key);
        EXPECT_NE(key, 10);
        EXPECT_NE(key, 0);
        // The record is derived from the key and not from the index, so a record that failed to
        // move along with its key is caught.
        EXPECT_EQ(recordOf(record), key * 100) << i;
    }
}

TEST(KeyedTable, EntriesHoldTheirObjects) {
    int destroyed = 0;
    KeyedTable* table = new KeyedTable(4);
    for (int32_t key = 1; key <= 3; ++key) {
        const int32_t index = table->Set(key, &key);
        Probe* p = new Probe(key, &destroyed);
        table->SetObjectAt(index, p);
        // From here the table holds the only reference, so removing the entry destroys the probe.
        Release(p);
    }
    EXPECT_EQ(table->ObjectAt(1)->RefCount(), 1);
    table->RemoveKey(2);
    EXPECT_EQ(destroyed, 1);
    // Key 3 has moved down from index 2 into the gap.
    EXPECT_EQ(table->KeyAt(1), 3);
    Release(table);
    EXPECT_EQ(destroyed, 3);
}

} // namespace
} // namespace vt
