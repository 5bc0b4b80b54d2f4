/*
 * Puts price histories into a StockDatabase for the search tests. Daily bars come from a small
 * seeded walk or from the feed tool's market generator; both are turned into a history image in
 * memory, and the database adopts those bytes. The same arguments give the same walk, so a test
 * can call again for equal records. The adopting helpers use ASSERT, which leaves only the helper
 * on failure, and the calling test runs on.
 */
#pragma once
// Databases for the search tests: hand-made stocks of a given length, and generated
// universes.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ref_ptr.h"
#include "database/history_format.h"
#include "database/stock_database.h"
#include "tests/core/recording_sink.h"
#include "tests/database/adopt_image.h"
#include "tools/veltrasco-feed/feed_record.h"
#include "tools/veltrasco-feed/history_builder.h"
#include "tools/veltrasco-feed/market_generator.h"

namespace vt::testing {

// Holds a database.
struct Database {
    NonnullRefPtr<StockDatabase> db = MakeRef<StockDatabase>();

    bool adopt(const std::vector<uint8_t>& bytes) { return adoptImageBytes(*db, bytes); }
};

// A random walk of count bars in cents, oldest first, on consecutive days.
inline feed::FeedRecord walkRecord(const std::string& symbol, int32_t count, uint32_t seed,
                                   int32_t startCents = 2500) {
    feed::FeedRecord record;
    record.symbol = symbol;
    record.name = symbol + " Inc";
    // Unsigned arithmetic wraps modulo 2^32, so each seed gives a fixed start on every platform;
    // seed 1 gives 2654435768.
    uint32_t state = seed * 2654435761u + 7u;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after few steps, so they are dropped and 23 bits
        // remain.
        return state >> 9;
    };
    int32_t cents = startCents;
    for (int32_t i = 0; i < count; ++i) {
        feed::FeedBar bar;
        // Each month has 25 bars and each year 300, so dates rise strictly and stay valid: bar 299
        // is 25 December 1990, bar 300 is 1 January 1991.
        bar.date = history::packDate(1990 + i / 300, 1 + (i / 25) % 12, 1 + i % 25);
        bar.open = cents;
        cents += static_cast<int32_t>(next() % 121) - 60;
        // A close that falls below 100 cents restarts between 100 and 199, and the low is at most
        // 29 below it, so prices stay positive.
        if (cents < 100) cents = 100 + static_cast<int32_t>(next() % 100);
        bar.close = cents;
        bar.high = (bar.open > bar.close ? bar.open : bar.close) + static_cast<int32_t>(next() % 30);
        bar.low = (bar.open < bar.close ? bar.open : bar.close) - static_cast<int32_t>(next() % 30);
        bar.volume = 10000 + static_cast<int32_t>(next() % 2000000);
        record.bars.push_back(bar);
    }
    return record;
}

inline void adoptRecords(Database& database, const std::vector<feed::FeedRecord>& records) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(feed::buildHistoryImage(records, bytes, error)) << error;
    ASSERT_TRUE(database.adopt(bytes)) << database.db->lastError();
}

inline void adoptGenerated(Database& database, int32_t stocks, int32_t bars, uint64_t seed) {
    feed::MarketOptions options;
    options.stocks = stocks;
    options.bars = bars;
    options.seed = seed;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(feed::generateMarketImage(options, bytes, error)) << error;
    ASSERT_TRUE(database.adopt(bytes)) << database.db->lastError();
}

} // namespace vt::testing
