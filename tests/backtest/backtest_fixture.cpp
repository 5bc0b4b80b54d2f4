/*
 * Builds test databases from hand-written bars or from a seeded market generator. Both routes
 * produce the bytes of a history image, which one helper loads into a new database. Hand-made
 * prices become whole cents on the way. A failed build or load comes back as null, so callers
 * check the pointer before use.
 */
#include "tests/backtest/backtest_fixture.h"

#include <cmath>
#include <random>

#include "core/ref_ptr.h"

#include "database/history_format.h"
#include "database/stock_database.h"
#include "tests/database/adopt_image.h"
#include "tools/veltrasco-feed/history_builder.h"
#include "tools/veltrasco-feed/market_generator.h"

namespace vt::testing {

namespace {

// Rounds rather than truncates: 0.29 * 100.0 is 28.999999999999996 as a double, which a plain cast
// would make 28.
int32_t cents(double price) { return static_cast<int32_t>(std::lround(price * 100.0)); }

RefPtr<StockDatabase> adopt(const std::vector<uint8_t>& bytes) {
    RefPtr<StockDatabase> db = AdoptRef(new StockDatabase());
    if (!adoptImageBytes(*db, bytes)) db = nullptr;
    return db;
}

} // namespace

int32_t barDate(int32_t position) {
    // Counts days from 2000-01-01, which is position 2000; position 0 gives 2005-12-13 (2000 / 336
    // = 5, 71 % 12 = 11, 2000 % 28 = 12). Past position 2000 day turns negative and the parts no
    // longer form a date.
    const int32_t day = 2000 - position;
    return history::packDate(2000 + day / 336, 1 + (day / 28) % 12, 1 + day % 28);
}

std::vector<DayBar> randomWalk(uint32_t seed, int32_t days, int32_t zeroFrom) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> move(-0.04, 0.04);
    std::vector<DayBar> bars;
    double close = 20.0;
    for (int32_t i = 0; i < days; ++i) {
        const double open = std::round(close * (1.0 + move(rng)) * 100.0) / 100.0;
        close = std::round(close * (1.0 + move(rng)) * 100.0) / 100.0;
        // Zero bars still draw their moves and advance close, so a seed gives the same other bars
        // whatever zeroFrom is.
        const bool zero = zeroFrom >= 0 && (i == zeroFrom || i == zeroFrom + 1);
        bars.push_back({zero ? 0.0 : open, zero ? 0.0 : close, 100000 + static_cast<int32_t>(rng() % 50000)});
    }
    return bars;
}

feed::FeedRecord handMadeStock(const std::string& symbol, int32_t padding, const std::vector<DayBar>& days) {
    feed::FeedRecord record;
    record.symbol = symbol;
    record.name = symbol + " Corp";
    // With padding 2 and three days this starts at 5, and the bars get positions 4 down to 0.
    int32_t position = padding + static_cast<int32_t>(days.size());
    auto add = [&](const DayBar& d) {
        feed::FeedBar bar;
        bar.date = barDate(--position);
        bar.open = cents(d.open);
        bar.close = cents(d.close);
        bar.high = std::max(bar.open, bar.close);
        bar.low = std::min(bar.open, bar.close);
        bar.volume = d.volume;
        record.bars.push_back(bar);
    };
    for (int32_t p = 0; p < padding; ++p) add(DayBar{});
    for (const DayBar& d : days) add(d);
    return record;
}

RefPtr<StockDatabase> databaseOf(const std::vector<feed::FeedRecord>& records) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!feed::buildHistoryImage(records, bytes, error)) return nullptr;
    return adopt(bytes);
}

RefPtr<StockDatabase> generatedDatabase(int32_t stocks, int32_t bars, uint64_t seed) {
    feed::MarketOptions options;
    options.stocks = stocks;
    options.bars = bars;
    options.seed = seed;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!feed::generateMarketImage(options, bytes, error)) return nullptr;
    return adopt(bytes);
}

} // namespace vt::testing
