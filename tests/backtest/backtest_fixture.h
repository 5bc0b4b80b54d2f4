#pragma once
// Small databases for the back-test tests: hand-made stocks whose simulated days are given
// bar by bar, and generated markets.
#include <cstdint>
#include <string>
#include <vector>

#include "core/ref_ptr.h"
#include "tests/core/recording_sink.h"
#include "tools/veltrasco-feed/feed_record.h"

namespace vt {
class StockDatabase;
} // namespace vt

namespace vt::testing {

struct DayBar {
    double open = 10.0;
    double close = 10.0;
    int32_t volume = 100000;
};

// The packed date of the bar at a position (0 = the newest bar) of every hand-made stock:
// one a day, 28 days a month, so stocks line up by position.
int32_t barDate(int32_t position);

// days bars (oldest first) walking at random from 20.00, up to 4 % a day between closes and
// opens; the bars of days zeroFrom and zeroFrom + 1 are all zero (none when zeroFrom < 0).
std::vector<DayBar> randomWalk(uint32_t seed, int32_t days, int32_t zeroFrom = -1);

// A stock of padding bars at 10.00 followed by days (oldest first, the last one being the
// newest, position 0).
feed::FeedRecord handMadeStock(const std::string& symbol, int32_t padding, const std::vector<DayBar>& days);

// A database of these records in this order; null when rejected.
RefPtr<StockDatabase> databaseOf(const std::vector<feed::FeedRecord>& records);
// A generated market of stocks x bars (with _SPX, _DJI and _IXIC).
RefPtr<StockDatabase> generatedDatabase(int32_t stocks, int32_t bars, uint64_t seed);

} // namespace vt::testing
