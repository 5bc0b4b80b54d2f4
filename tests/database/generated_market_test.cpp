// A generated market loaded into the database: the list, the indices and the bar forms a
// real feed brings.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/ref_ptr.h"
#include "database/history_format.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "tests/database/test_image.h"
#include "tools/veltrasco-feed/market_generator.h"

namespace vt {
namespace {

TEST(GeneratedMarket, LoadsAndListsEveryStock) {
    feed::MarketOptions options;
    options.stocks = 60;
    options.bars = 80;
    options.seed = 5;
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(feed::generateMarketImage(options, image, error)) << error;

    RefPtr<StockDatabase> db = AdoptRef(new StockDatabase());
    ASSERT_TRUE(db->adoptImage(dbtest::blockOf(image))) << db->lastError();
    // 60 stocks in the list but 63 symbols in the index: the three indices, whose names begin with
    // an underscore, are left out of the list.
    EXPECT_EQ(db->entries()->count(), 60);
    EXPECT_EQ(db->symbolCount(), 63);
    EXPECT_TRUE(db->scoresMissing());

    std::set<std::string> symbols;
    int young = 0;
    for (BaseObject* item : *db->entries()) {
        auto* entry = static_cast<StockEntry*>(item);
        EXPECT_NE(entry->symbol[0], '_');
        EXPECT_TRUE(symbols.insert(entry->symbol).second) << entry->symbol;
        // AdoptRef takes over the reference the call returns, so the series is released at the end
        // of each round.
        RefPtr<PriceSeries> series = AdoptRef(db->seriesForSymbol(entry->symbol, false));
        ASSERT_NE(series, nullptr);
        // A stock may have fewer bars than options.bars asks for; at least one here must have
        // fewer than 50.
        if (series->count() < 50) ++young;
        // The record's close is the newest bar's, to the cent (whole units lose the cents).
        const double close = series->bar(0).close;
        // A record of 123.45 may come with a bar of 123.00 when the bar is in whole units: not
        // above the record and less than 1 below it. The 1e-9 absorbs rounding in the doubles.
        EXPECT_LE(close, entry->lastClose + 1e-9) << entry->symbol;
        EXPECT_GT(close, entry->lastClose - 1.0) << entry->symbol;
        EXPECT_EQ(series->bar(0).date, options.endDate);
    }
    EXPECT_GE(young, 1);
    for (const char* index : {"_SPX", "_DJI", "_IXIC"}) {
        RefPtr<PriceSeries> series = AdoptRef(db->seriesForSymbol(index, false));
        ASSERT_NE(series, nullptr) << index;
        EXPECT_EQ(series->count(), 80);
        EXPECT_GT(series->bar(0).close, 100.0);
    }
}

} // namespace
} // namespace vt
