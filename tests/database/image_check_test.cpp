// Images from outside: every malformed one is refused with the check that failed, the
// previous image stays, and nothing is read beyond the block (run under the sanitizers).
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/ref_ptr.h"
#include "database/image_check.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "database/stock_screen.h"
#include "tests/database/test_image.h"
#include "tools/veltrasco-feed/market_generator.h"

namespace vt {
namespace {

using dbtest::blockOf;
using dbtest::packImage;
using dbtest::stock;

// AAA with 3 bars and BBB with 2: index 3 * 76 = 228 bytes, then 5 bars of 16.
std::vector<uint8_t> twoStocks() { return packImage({stock("AAA", "first", 3), stock("BBB", "second", 2)}); }

// A record is 76 bytes and its first-bar number fills the last 4, so record 1 of twoStocks has it
// at byte 148. Record 2 there is the terminator, whose number is the total of bars.
void setFirstBar(std::vector<uint8_t>& image, int record, int32_t value) {
    history::writeI32(image.data() + record * 76 + 72, value);
}

// Everything a loaded image offers, walked once; the sanitizers catch any stray read.
class KeepHalf : public StockScreen {
public:
    bool screening() const override { return true; }
    // Reads the newest close and a ten-bar average so that a screen pass touches the bars as well;
    // the count check covers a stock with no bars. It refuses a stock only when the sum or the
    // average is negative.
    bool keepStock(const PriceSeries& daily, int32_t averageVolume) const override {
        return (daily.count() > 0 ? daily.bar(0).close : 0.0) + averageVolume >= 0 && daily.averageVolume(10, 0) >= 0;
    }
};

// Reads series by cursor, then each listed stock's cells and its series by symbol. The total only
// gathers what was read; its callers drop it.
int64_t walkEverything(StockDatabase& db) {
    int64_t checksum = 0;
    int32_t cursor = 0;
    // seriesAt moves the cursor on by itself and returns null past the last series, which ends the
    // loop. The flag follows the cursor's parity, so the call is made both ways.
    while (RefPtr<PriceSeries> series = AdoptRef(db.seriesAt(cursor, (cursor & 1) != 0))) {
        checksum += series->count();
        for (int32_t p = 0; p < series->count(); p += 7) {
            checksum += static_cast<int64_t>(series->emaAt(10, p) + series->averageClose(10, p)) + series->averageVolume(10, p);
        }
    }
    for (BaseObject* item : *db.entries()) {
        auto* entry = static_cast<StockEntry*>(item);
        for (int32_t c = 0; c < kColumnCount; ++c) checksum += entry->formatCell(c).length();
        RefPtr<PriceSeries> series = AdoptRef(db.seriesForSymbol(entry->symbol, true));
        // The symbol of a damaged record may lead to no series, so null is allowed here.
        if (series) checksum += series->count();
    }
    return checksum;
}

// Apart from the first two, the cases damage twoStocks, 308 bytes whose first-bar numbers are 0, 3
// and a total of 5. The fault is checked on the bare bytes first, then through adoptImage on a
// database that already holds a good image.
TEST(ImageCheck, MalformedImagesAreRejectedWithTheirReason) {
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>()> make;
        ImageFault fault;
    };
    const Case cases[] = {
        {"empty", [] { return std::vector<uint8_t>(); }, ImageFault::TruncatedIndex},
        {"shorter than one record", [] { return std::vector<uint8_t>(50, 'A'); }, ImageFault::TruncatedIndex},
        {"cut inside the terminator",
         [] {
             auto image = twoStocks();
             // 182 bytes: two whole records and 30 bytes of the third.
             image.resize(2 * 76 + 30);
             return image;
         },
         ImageFault::TruncatedIndex},
        {"records without a terminator",
         [] {
             auto image = twoStocks();
             image.resize(2 * 76);
             return image;
         },
         ImageFault::NoTerminator},
        {"daily area not whole bars",
         [] {
             auto image = twoStocks();
             // 72 bytes of daily area make four and a half bars.
             image.resize(228 + 5 * 16 - 8);
             return image;
         },
         ImageFault::DailyAreaNotWholeBars},
        {"daily area shorter than the terminator's total",
         [] {
             auto image = twoStocks();
             image.resize(228 + 4 * 16);
             return image;
         },
         ImageFault::BarsOutOfRange},
        {"terminator total past the daily area",
         [] {
             auto image = twoStocks();
             setFirstBar(image, 2, 7);
             return image;
         },
         ImageFault::BarsOutOfRange},
        {"negative first bar",
         [] {
             auto image = twoStocks();
             setFirstBar(image, 0, -1);
             return image;
         },
         ImageFault::BarsOutOfRange},
        {"first bar past the daily area",
         [] {
             auto image = twoStocks();
             // 6 also passes the terminator's 5, yet the range is reported, not the order.
             setFirstBar(image, 1, 6);
             return image;
         },
         ImageFault::BarsOutOfRange},
        {"huge first bar",
         [] {
             auto image = twoStocks();
             // Times 16 bytes this number no longer fits 32 bits, so a byte offset worked out in
             // int32 could wrap into the block.
             setFirstBar(image, 1, INT32_MAX);
             return image;
         },
         ImageFault::BarsOutOfRange},
        {"decreasing first bars",
         [] {
             auto image = twoStocks();
             // 3 and 1 both lie within the 5 bars, so only their order is wrong.
             setFirstBar(image, 0, 3);
             setFirstBar(image, 1, 1);
             return image;
         },
         ImageFault::DecreasingFirstBars},
        {"terminator total below the last record",
         [] {
             auto image = twoStocks();
             // BBB starts at bar 3, so a total of 2 would give it a negative number of bars.
             setFirstBar(image, 2, 2);
             return image;
         },
         ImageFault::DecreasingFirstBars},
    };
    for (const Case& c : cases) {
        RefPtr<StockDatabase> db = AdoptRef(new StockDatabase());
        MemHandle previous = blockOf(packImage({stock("OLD", "kept", 4)}));
        ASSERT_TRUE(db->adoptImage(previous));
        const std::vector<uint8_t> bad = c.make();
        // For the empty case data() may be null, with a size of 0.
        EXPECT_EQ(checkHistoryImage(bad.data(), static_cast<int64_t>(bad.size())).fault, c.fault) << c.what;

        MemHandle block = blockOf(bad);
        EXPECT_FALSE(db->adoptImage(block)) << c.what;
        EXPECT_NE(std::string(db->lastError()).find(imageFaultName(c.fault)), std::string::npos)
            << c.what << ": " << db->lastError();
        // The very same handle, so a refusal neither swaps nor copies the image held before.
        EXPECT_EQ(db->image(), previous) << c.what;
        ASSERT_EQ(db->entries()->count(), 1) << c.what;
        EXPECT_STREQ(db->entries()->AtAs<StockEntry>(0)->symbol, "OLD");
        EXPECT_TRUE(db->loaded());
        RefPtr<PriceSeries> old = AdoptRef(db->seriesForSymbol("OLD", false));
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(old->count(), 4);
    }
}

TEST(ImageCheck, ReasonsNameTheRecord) {
    auto image = twoStocks();
    setFirstBar(image, 1, 99);
    const ImageCheck check = checkHistoryImage(image.data(), static_cast<int64_t>(image.size()));
    EXPECT_EQ(check.reason, "bars out of range: record 1 (BBB) starts at bar 99, the daily area holds 5 bars");
    EXPECT_EQ(std::string(imageFaultName(ImageFault::NoTerminator)), "no terminator");
    EXPECT_EQ(std::string(imageFaultName(ImageFault::TruncatedIndex)), "truncated index");
    EXPECT_EQ(std::string(imageFaultName(ImageFault::DecreasingFirstBars)), "decreasing first-bar values");
}

TEST(ImageCheck, SoundImagesPass) {
    const auto image = twoStocks();
    const ImageCheck check = checkHistoryImage(image.data(), static_cast<int64_t>(image.size()));
    EXPECT_TRUE(check.ok()) << check.reason;
    // Two stocks and the terminator.
    EXPECT_EQ(check.indexRecordCount, 3);
    EXPECT_EQ(check.totalBars, 5);
    // Bars beyond the terminator's total are unused but harmless.
    auto longer = image;
    // Room for two more bars of 16 bytes.
    longer.resize(image.size() + 32, 0);
    EXPECT_TRUE(checkHistoryImage(longer.data(), static_cast<int64_t>(longer.size())).ok());
}

TEST(ImageCheck, BlocksOfWiderElementsAreRefused) {
    RefPtr<StockDatabase> db = AdoptRef(new StockDatabase());
    // 2 is the element size, 200 the number of elements.
    MemHandle wide = mem::Alloc(2, 200, 0, true);
    EXPECT_FALSE(db->adoptImage(wide));
    EXPECT_NE(std::string(db->lastError()).find("not a byte block"), std::string::npos);
    EXPECT_FALSE(db->adoptImage(nullptr));
}

TEST(ImageCheck, EveryPrefixIsRefusedOrLoadsCleanly) {
    // Five records of 76 bytes and 12 bars of 16 make 572 bytes. Any shorter prefix cuts the
    // index, splits a bar or holds fewer bars than the terminator's 12, so just the last length
    // may load.
    const auto image = packImage({stock("AAA", "first", 5), stock("_SPX", "index", 3), stock("BBB", "", 0),
                                  stock("CCC", "third", 4)});
    int accepted = 0;
    KeepHalf screen;
    for (size_t length = 0; length <= image.size(); ++length) {
        RefPtr<StockDatabase> db = AdoptRef(new StockDatabase());
        db->setScreen(&screen);
        const std::vector<uint8_t> prefix(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
        MemHandle block = blockOf(prefix);
        if (db->adoptImage(block)) {
            ++accepted;
            walkEverything(*db);
        } else {
            // No earlier image here, so a refusal leaves the database unloaded.
            EXPECT_FALSE(db->loaded());
            EXPECT_NE(*db->lastError(), '\0');
        }
    }
    EXPECT_EQ(accepted, 1); // only the whole image
}

TEST(ImageCheck, FlippedBitsAreRefusedOrLoadCleanly) {
    feed::MarketOptions options;
    options.stocks = 12;
    options.bars = 40;
    options.seed = 99;
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(feed::generateMarketImage(options, image, error)) << error;
    std::mt19937 random(1234); // its raw output is fixed by the standard
    // 12 stocks, 3 indices and the terminator: 16 records, 1216 bytes.
    const int32_t indexBytes = (options.stocks + 4) * 76;
    KeepHalf screen;
    int accepted = 0, rejected = 0;
    for (int round = 0; round < 1500; ++round) {
        std::vector<uint8_t> flipped = image;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips; ++f) {
            // Mostly inside the index area, where the structure lives.
            const uint32_t span = (round % 3 == 0) ? static_cast<uint32_t>(flipped.size()) : static_cast<uint32_t>(indexBytes);
            // Every third round draws from the whole image, the others from the index. The
            // generator is seeded with a constant, so a failing round comes back on each run.
            const uint32_t at = random() % span;
            flipped[at] ^= static_cast<uint8_t>(1u << (random() % 8));
        }
        RefPtr<StockDatabase> db = AdoptRef(new StockDatabase());
        db->setScreen(round % 2 ? &screen : nullptr);
        MemHandle block = blockOf(flipped);
        if (db->adoptImage(block)) {
            ++accepted;
            walkEverything(*db);
        } else {
            ++rejected;
        }
    }
    // Both outcomes must occur, or one of the two branches would have gone untested.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(rejected, 0);
}

} // namespace
} // namespace vt
