/*
 * Checks how a StockDatabase takes over a memory block holding a packed history image, and what
 * its list, lookups and series then say about it. Tests pack TestRecords into bytes, hand the
 * block over through adoptImage and compare the results with the records they started from.
 * Adoption builds the stock list at once, so a screen must be set before it to take part.
 * buildList and rebuild walk the held image again, which brings changed scores or another screen
 * into the list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "database/stock_screen.h"
#include "tests/core/recording_sink.h"
#include "tests/database/test_image.h"

namespace vt {
namespace {

using dbtest::TestRecord;
using dbtest::blockOf;
using testing::RecordingSink;
using dbtest::packImage;
using dbtest::stock;

// Googletest makes a new fixture object for each test, so no image, screen or sink carries over.
class Database : public ::testing::Test {
protected:
    // Adopts the records' image; returns the block.
    MemHandle adopt(const std::vector<TestRecord>& records) {
        // The check is an EXPECT because an ASSERT returns without a value and cannot stand in a
        // function that returns the handle. The database owns the block from here on; callers may
        // look into it but must not free it.
        MemHandle block = blockOf(packImage(records));
        EXPECT_TRUE(db->adoptImage(block)) << db->lastError();
        return block;
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> symbols;
        for (BaseObject* item : *db->entries()) symbols.push_back(static_cast<StockEntry*>(item)->symbol);
        return symbols;
    }

    NonnullRefPtr<StockDatabase> db = MakeRef<StockDatabase>();
};

TEST_F(Database, StartsEmptyAndLookupsFail) {
    EXPECT_FALSE(db->loaded());
    EXPECT_EQ(db->entries()->count(), 0);
    EXPECT_EQ(db->image(), nullptr);
    // The lookups return a raw pointer with a reference for the caller. AdoptRef takes it over
    // without adding another, so an unexpected series would still be released.
    EXPECT_EQ(AdoptRef(db->seriesForSymbol("ABC", false)), nullptr);
    EXPECT_FALSE(db->findIndexEntry("ABC"));
    int32_t cursor = 0;
    EXPECT_EQ(AdoptRef(db->seriesAt(cursor, false)), nullptr);
    // Even a call that finds nothing moves the cursor on, so a loop has to stop on the null
    // result.
    EXPECT_EQ(cursor, 1);
    db->buildList(false);
    EXPECT_EQ(db->entries()->count(), 0);
}

TEST_F(Database, TerminatorFirstImageGivesAnEmptyList) {
    // 76 bytes are one index record, and all zero it serves as the terminator. It counts in
    // indexRecordCount (1) but not in recordsWalked (0).
    std::vector<uint8_t> image(76, 0);
    ASSERT_TRUE(db->adoptImage(blockOf(image))) << db->lastError();
    EXPECT_TRUE(db->loaded());
    EXPECT_EQ(db->entries()->count(), 0);
    EXPECT_EQ(db->indexRecordCount(), 1);
    EXPECT_EQ(db->recordsWalked(), 0);
    EXPECT_TRUE(db->scoresMissing());
}

TEST_F(Database, EntriesTakeTheRecordFields) {
    TestRecord r = stock("IBM", "Intl Business Machines");
    r.close = 827;
    r.change = -50;
    r.volume = 414305;
    r.averageVolume = 550116;
    r.shortTerm = 15000;
    r.longTerm = -1;
    adopt({r});
    ASSERT_EQ(db->entries()->count(), 1);
    const auto* e = db->entries()->AtAs<StockEntry>(0);
    EXPECT_STREQ(e->symbol, "IBM");
    EXPECT_EQ(e->symbolLength, 3);
    EXPECT_STREQ(e->name->data(), "Intl Business Machines");
    // The record holds integers: hundredths for close and change, ten-thousandths for the scores.
    // 827 becomes 8.27 and 15000 becomes 1.5. The expected value repeats the multiplication
    // because EXPECT_EQ compares doubles exactly, and dividing by 100 could round differently.
    EXPECT_EQ(e->lastClose, 827 * 0.01);
    EXPECT_EQ(e->changePercent, -50 * 0.01);
    EXPECT_EQ(e->dayVolume, 414305);
    EXPECT_EQ(e->meanVolume, 550116);
    EXPECT_EQ(e->shortTermScore, 1.5);
    EXPECT_EQ(e->longTermScore, -0.0001);
    EXPECT_EQ(e->barDate, 0);
    EXPECT_FALSE(db->scoresMissing());
}

TEST_F(Database, ScoresMissingUnlessOneRecordHasBothScores) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> scores;
        bool missing;
    };
    // One record must have both scores nonzero. In the first case the 5 and the 7 sit in different
    // records, so neither is fully scored; in the third, -1 shows that negative scores count as
    // present.
    const Case cases[] = {
        {{{0, 0}, {5, 0}, {0, 7}}, true},
        {{{0, 0}, {5, 3}, {0, 7}}, false},
        {{{-1, -1}}, false},
        {{}, true},
    };
    for (const Case& c : cases) {
        std::vector<TestRecord> records;
        for (size_t i = 0; i < c.scores.size(); ++i) {
            TestRecord r = stock("S" + std::to_string(i), "");
            r.shortTerm = c.scores[i].first;
            r.longTerm = c.scores[i].second;
            records.push_back(r);
        }
        adopt(records);
        EXPECT_EQ(db->scoresMissing(), c.missing) << c.scores.size() << " records";
    }
}

TEST_F(Database, IndexRecordsAreFoundButNeverListed) {
    adopt({stock("_DJI", "Dow Jones", 4), stock("AAA", "A", 2), stock("_SPX", "S&P-500", 5), stock("BBB", "B", 1),
           stock("_IXIC", "NASDAQ", 3)});
    EXPECT_EQ(listed(), (std::vector<std::string>{"AAA", "BBB"}));
    EXPECT_EQ(db->recordsWalked(), 5);
    EXPECT_EQ(db->indexRecordCount(), 6);
    for (auto [symbol, bars] : {std::pair{"_DJI", 4}, {"_SPX", 5}, {"_IXIC", 3}}) {
        RefPtr<PriceSeries> series = AdoptRef(db->seriesForSymbol(symbol, false));
        ASSERT_NE(series, nullptr) << symbol;
        EXPECT_EQ(series->count(), bars);
        EXPECT_STREQ(series->symbol().data(), symbol);
        EXPECT_EQ(series->name().length(), 0); // seriesForSymbol gives no name
    }
    // seriesAt walks every record in image order, indices included, with names.
    int32_t cursor = 0;
    std::vector<std::string> walked;
    while (RefPtr<PriceSeries> series = AdoptRef(db->seriesAt(cursor, false))) {
        walked.push_back(std::string(series->symbol().data()) + "/" + series->name().data());
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"_DJI/Dow Jones", "AAA/A", "_SPX/S&P-500", "BBB/B", "_IXIC/NASDAQ"}));
    EXPECT_EQ(cursor, 6); // the failed call on the terminator advanced it too
    EXPECT_EQ(AdoptRef(db->seriesAt(cursor, false)), nullptr);
    EXPECT_EQ(cursor, 7);
    // A negative position is refused like one past the end, and the cursor still goes up by one.
    int32_t negative = -1;
    EXPECT_EQ(AdoptRef(db->seriesAt(negative, false)), nullptr);
    EXPECT_EQ(negative, 0);
}

TEST_F(Database, LookupsMatchExactlyAndTakeTheFirstDuplicate) {
    adopt({stock("IBM", "first", 4), stock("IB", "short", 2), stock("IBM", "second", 6), stock("ibm", "lower", 1)});
    RefPtr<PriceSeries> series = AdoptRef(db->seriesForSymbol("IBM", false));
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->count(), 4);
    int32_t cursor = 2;
    series = AdoptRef(db->seriesAt(cursor, false));
    EXPECT_STREQ(series->name().data(), "second");
    series = nullptr;
    // Comparing the byte pointers shows which record was found, not merely that its symbol is
    // equal: it is the IBM at position 0, not the one at 2.
    EXPECT_EQ(db->findIndexEntry("IBM").bytes(), db->indexRecordAt(0).bytes());
    EXPECT_EQ(db->findIndexEntry("IB").bytes(), db->indexRecordAt(1).bytes());
    EXPECT_EQ(db->findIndexEntry("ibm").bytes(), db->indexRecordAt(3).bytes());
    for (const char* missing : {"I", "IBMX", "Ibm", ""}) {
        EXPECT_FALSE(db->findIndexEntry(missing)) << missing;
        EXPECT_EQ(AdoptRef(db->seriesForSymbol(missing, false)), nullptr) << missing;
    }
    EXPECT_EQ(listed(), (std::vector<std::string>{"IBM", "IB", "IBM", "ibm"}));
}

TEST_F(Database, ARecordGivesTheSeriesOfItsOwnRunAndOnlyOfThisImage) {
    adopt({stock("IBM", "first", 4), stock("IB", "short", 2), stock("IBM", "second", 6)});
    const history::IndexRecord second = db->indexRecordAt(2);
    // A record is a pointer into an image, so seriesOfRecord has to judge it by its position. With
    // second at index 2, one record further is the terminator, one byte further is off the record
    // grid, and three records back is 76 bytes before the block.
    const struct {
        const char* what;
        history::IndexRecord record;
        int32_t bars;  // -1: no series
    } cases[] = {
        {"the first IBM", db->findIndexEntry("IBM"), 4},
        {"the second IBM", second, 6},
        {"no record", history::IndexRecord(), -1},
        {"the terminator", history::IndexRecord(second.bytes() + history::kIndexRecordSize), -1},
        {"inside a record", history::IndexRecord(second.bytes() + 1), -1},
        {"before the image", history::IndexRecord(second.bytes() - 3 * history::kIndexRecordSize), -1},
    };
    for (const auto& c : cases) {
        RefPtr<PriceSeries> series = AdoptRef(db->seriesOfRecord(c.record, false));
        EXPECT_EQ(series ? series->count() : -1, c.bars) << c.what;
        if (series) {
            EXPECT_STREQ(series->symbol().data(), "IBM");
            EXPECT_EQ(series->name().length(), 0) << c.what;
        }
    }
    // A record of another database's image names nothing here.
    RefPtr<StockDatabase> other = AdoptRef(new StockDatabase());
    ASSERT_TRUE(other->adoptImage(blockOf(packImage({stock("IBM", "", 3)}))));
    EXPECT_EQ(AdoptRef(db->seriesOfRecord(other->findIndexEntry("IBM"), false)), nullptr);
}

TEST_F(Database, EightCharacterSymbolWithoutNulStaysInsideItsField) {
    TestRecord r = stock("ABCDEFGH", "name", 2); // no NUL inside the 8 bytes
    adopt({r});
    // A reader that looks for a NUL would run on into the bytes after the field, so the length has
    // to stop at 8.
    EXPECT_EQ(listed(), (std::vector<std::string>{"ABCDEFGH"}));
    RefPtr<PriceSeries> series = AdoptRef(db->seriesForSymbol("ABCDEFGH", false));
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->symbol().length(), 8);
}

TEST_F(Database, MergedSeriesAndBarsFromTheirOwnRun) {
    TestRecord a = stock("AAA", "", 7);
    TestRecord b = stock("BBB", "", 3);
    // Other prices in the second run show that BBB's bars are read from their own place behind
    // AAA's seven: 5000 comes out as 50.00.
    b.bars = dbtest::simpleBars(3, 5000);
    adopt({a, b});
    RefPtr<PriceSeries> merged = AdoptRef(db->seriesForSymbol("AAA", true));
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->count(), 2);
    RefPtr<PriceSeries> daily = AdoptRef(db->seriesForSymbol("BBB", false));
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(daily->bar(0).close, 50.00);
    EXPECT_EQ(daily->bar(2).close, 50.02);
}

TEST_F(Database, ScoresWrittenThroughTheRecordAreSavedInTheImage) {
    MemHandle block = adopt({stock("AAA", ""), stock("BBB", "")});
    const history::IndexRecord record = db->findIndexEntry("BBB");
    ASSERT_TRUE(record);
    record.setShortTermScore(12345);
    record.setLongTermScore(-20000);
    const std::vector<uint8_t> bytes = dbtest::bytesOf(block);
    // BBB is the second record, so it starts at 76; within a record the short score is at 56 and
    // the long one at 60. The bytes are taken before buildList runs, so the setters alone have put
    // the scores there.
    EXPECT_EQ(history::readI32(bytes.data() + 76 + 56), 12345);
    EXPECT_EQ(history::readI32(bytes.data() + 76 + 60), -20000);
    db->buildList(false);
    EXPECT_EQ(db->entries()->AtAs<StockEntry>(1)->shortTermScore, 12345 * 0.0001);
    EXPECT_EQ(db->entries()->AtAs<StockEntry>(1)->longTermScore, -20000 * 0.0001);
    EXPECT_FALSE(db->scoresMissing());
}

TEST_F(Database, ReservedBytesAndTerminatorAreKept) {
    TestRecord r = stock("AAA", "");
    for (int i = 0; i < 8; ++i) r.reserved[i] = static_cast<uint8_t>(0xA0 + i);
    std::vector<uint8_t> image = packImage({r});
    image[76 + 20] = 0x5A; // inside the terminator's name: carries nothing, is kept
    MemHandle block = blockOf(image);
    ASSERT_TRUE(db->adoptImage(block));
    // The score 1 changes the low byte at 56 and no other, so once that byte is put back the two
    // images must match in full.
    db->findIndexEntry("AAA").setShortTermScore(1);
    std::vector<uint8_t> after = dbtest::bytesOf(block);
    after[56] = image[56];
    EXPECT_EQ(after, image);
}

// A screen that keeps the stocks whose symbol is in a set, recording what it was asked.
class RecordingScreen : public StockScreen {
public:
    bool screening() const override { return on; }
    bool keepStock(const PriceSeries& daily, int32_t averageVolume) const override {
        asked.push_back(std::string(daily.symbol().data()) + ":" + std::to_string(daily.count()) + ":" +
                        std::to_string(averageVolume));
        const std::string symbol = daily.symbol().data();
        for (const std::string& k : keep) {
            if (k == symbol) return true;
        }
        return false;
    }
    bool on = true;
    std::vector<std::string> keep;
    // Mutable because keepStock is const and still has to note its calls.
    mutable std::vector<std::string> asked;
};

TEST_F(Database, ScreenSeesDailySeriesAndAverageVolume) {
    TestRecord a = stock("AAA", "", 7);
    a.averageVolume = 499999;
    TestRecord b = stock("BBB", "", 2);
    b.averageVolume = 500000;
    RecordingScreen screen;
    screen.keep = {"BBB"};
    // Set before adoption, since adoptImage already builds the list through the screen.
    db->setScreen(&screen);
    adopt({a, stock("_SPX", "", 4), b});
    EXPECT_EQ(screen.asked, (std::vector<std::string>{"AAA:7:499999", "BBB:2:500000"}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"BBB"}));
    EXPECT_EQ(db->recordsWalked(), 3);

    // A screen that drops everything leaves the image and the index series usable.
    screen.keep.clear();
    db->buildList(false);
    EXPECT_EQ(db->entries()->count(), 0);
    EXPECT_TRUE(db->scoresMissing());
    RefPtr<PriceSeries> spx = AdoptRef(db->seriesForSymbol("_SPX", false));
    ASSERT_NE(spx, nullptr);
    spx = nullptr;

    // Switched off, the screen is not asked and every stock is listed again in image order.
    screen.on = false;
    screen.asked.clear();
    db->buildList(false);
    EXPECT_TRUE(screen.asked.empty());
    EXPECT_EQ(listed(), (std::vector<std::string>{"AAA", "BBB"}));
}

TEST_F(Database, ScreenOfARecordWithoutBarsGetsAnEmptySeries) {
    TestRecord empty = stock("NONE", "", 0);
    RecordingScreen screen;
    screen.keep = {"NONE"};
    db->setScreen(&screen);
    adopt({stock("AAA", "", 2), empty, stock("CCC", "", 2)});
    // A record with no bars still reaches the screen, as a series of count 0, so a screen must
    // cope with having no bar to look at.
    EXPECT_EQ(screen.asked[1], "NONE:0:0");
    EXPECT_EQ(listed(), (std::vector<std::string>{"NONE"}));
}

TEST_F(Database, RebuildShowsProgressOverThePreviousBuild) {
    RecordingSink sink;
    db->setProgressSink(&sink);
    adopt({stock("AAA", ""), stock("_SPX", ""), stock("BBB", "")});
    EXPECT_TRUE(sink.events.empty()); // adoption builds without progress
    db->rebuild();
    // The range is 3 because the walk passes all three records, the unlisted _SPX too, but not the
    // terminator. The first position 0 resets the bar before it is shown.
    EXPECT_EQ(sink.events, (std::vector<std::string>{"message Rebuilding...", "range 3", "position 0", "progress on",
                                                     "position 0", "position 1", "position 2", "progress off",
                                                     "message Rebuild complete."}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"AAA", "BBB"}));

    // Without a sink a rebuild still rebuilds; without an image it yields an empty list.
    db->setProgressSink(nullptr);
    db->rebuild();
    EXPECT_EQ(db->entries()->count(), 2);
    RefPtr<StockDatabase> empty = AdoptRef(new StockDatabase());
    empty->setProgressSink(&sink);
    empty->rebuild();
    EXPECT_EQ(empty->entries()->count(), 0);
}

TEST_F(Database, ListObjectIsSharedAcrossBuilds) {
    // This reference is taken before any image exists and must stay good: a build refills the same
    // list, so the count is 2, not 3, after the second adoption.
    RefPtr<ObjectList> shared = db->entries();
    adopt({stock("AAA", "")});
    adopt({stock("BBB", ""), stock("CCC", "")});
    EXPECT_EQ(shared, db->entries());
    EXPECT_EQ(shared->count(), 2);
}

TEST_F(Database, AdoptingTheSameBlockAgainRebuildsFromItsNewContent) {
    MemHandle block = adopt({stock("AAA", ""), stock("BBB", "")});
    // A download refilling the image block, as the data feed does.
    const std::vector<uint8_t> next = packImage({stock("CCC", ""), stock("DDD", ""), stock("EEE", "")});
    // SetCount resizes the block under the same handle and returns it locked, hence the Unlock
    // after the copy.
    uint8_t* p = static_cast<uint8_t*>(mem::SetCount(block, static_cast<int32_t>(next.size())));
    std::memcpy(p, next.data(), next.size());
    mem::Unlock(block);
    // The handle is the one already held, so adopting it must not free it as the previous image.
    ASSERT_TRUE(db->adoptImage(block));
    EXPECT_EQ(db->image(), block);
    EXPECT_EQ(listed(), (std::vector<std::string>{"CCC", "DDD", "EEE"}));
}

TEST_F(Database, ARefillThatShrinksTheBlockIsNotReadBeforeItIsAdopted) {
    MemHandle block = adopt({stock("AAA", "", 40), stock("BBB", "", 40)});
    // The image took 1508 bytes, three records of 76 and 80 bars of 16; ten bytes cannot hold even
    // one record. The database has not been told, so lookups must go by the block's present size
    // and not by the one seen at adoption.
    mem::SetCount(block, 10);
    mem::Unlock(block);
    EXPECT_EQ(AdoptRef(db->seriesForSymbol("BBB", false)), nullptr);
    EXPECT_FALSE(db->findIndexEntry("AAA"));
    EXPECT_EQ(db->imageSize(), 0);
    // Handed over in that state it is rejected, and the database stops using it.
    EXPECT_FALSE(db->adoptImage(block));
    EXPECT_FALSE(db->loaded());
    EXPECT_EQ(db->entries()->count(), 0);
    EXPECT_EQ(db->image(), block); // still freed by the database
}

} // namespace
} // namespace vt
