// Looking a symbol up through the index gives the record a scan of the index records from
// the first would give: the first of several equal symbols, none for near misses (other
// case, a prefix, one character more, too long), and it follows the image when another is
// adopted or the database's own block is refilled and refused.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/ref_ptr.h"
#include "database/history_format.h"
#include "database/stock_database.h"
#include "tests/database/test_image.h"

namespace vt {
namespace {

using dbtest::TestRecord;

// The first record a walk from the start finds, or an empty one.
const uint8_t* scanned(const StockDatabase& db, const std::string& symbol) {
    for (int32_t k = 0; k < db.symbolCount(); ++k) {
        const history::IndexRecord record = db.indexRecordAt(k);
        if (!record) break;
        if (record.symbolEquals(symbol.c_str(), static_cast<int32_t>(symbol.size()))) return record.bytes();
    }
    return nullptr;
}

std::vector<TestRecord> randomRecords(std::mt19937& rng, int32_t count) {
    // A few short symbols in both cases, so that equal symbols and near misses abound.
    const std::vector<std::string> pool = {"A", "a", "AB", "ab", "ABC", "ABCDEFGH", "ABCDEFG", "_SPX", "B", "ZZ"};
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    std::vector<TestRecord> records;
    for (int32_t i = 0; i < count; ++i) records.push_back(dbtest::stock(pool[pick(rng)], "N" + std::to_string(i), 2));
    return records;
}

const std::vector<std::string> kQueries = {"A", "a", "AB", "ab", "ABC", "abc", "ABCDEFGH", "ABCDEFG", "ABCDEFGHI",
                                           "_SPX", "B", "ZZ", "Z", "", "Q"};

TEST(SymbolIndex, GivesTheRecordTheScanGives) {
    std::mt19937 rng(3);
    for (int32_t round = 0; round < 30; ++round) {
        RefPtr<StockDatabase> db = AdoptRef(new StockDatabase());
        ASSERT_TRUE(testing::adoptImageBytes(*db, dbtest::packImage(randomRecords(rng, 1 + round * 3))));
        for (const std::string& q : kQueries) {
            EXPECT_EQ(db->findIndexEntry(q.c_str()).bytes(), scanned(*db, q)) << "round " << round << " " << q;
        }
        EXPECT_FALSE(db->findIndexEntry(nullptr));
    }
}

TEST(SymbolIndex, FollowsTheImage) {
    RefPtr<StockDatabase> db = AdoptRef(new StockDatabase());
    ASSERT_TRUE(testing::adoptImageBytes(*db, dbtest::packImage({dbtest::stock("OLD", "x"), dbtest::stock("AB", "y")})));
    ASSERT_TRUE(db->findIndexEntry("OLD"));
    ASSERT_TRUE(testing::adoptImageBytes(*db, dbtest::packImage({dbtest::stock("AB", "z"), dbtest::stock("NEW", "w")})));
    EXPECT_FALSE(db->findIndexEntry("OLD"));
    EXPECT_EQ(db->findIndexEntry("NEW").bytes(), scanned(*db, "NEW"));
    EXPECT_EQ(db->findIndexEntry("AB").bytes(), scanned(*db, "AB"));

    // The database's own block refilled with bytes it refuses: nothing is found any more.
    MemHandle own = db->image();
    std::memset(mem::ElementAt(own, 0, false), 0xFF, static_cast<size_t>(mem::Count(own)));
    EXPECT_FALSE(db->adoptImage(own));
    EXPECT_FALSE(db->findIndexEntry("AB"));
    EXPECT_FALSE(db->findIndexEntry("NEW"));
}

} // namespace
} // namespace vt
