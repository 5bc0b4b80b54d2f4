#pragma once
// A generated market for tests, benchmarks and a stand-in data server: stocks driven by a
// market factor, sector factors and their own noise, each with volatility that clusters
// (GARCH(1,1)), volumes that rise with large moves, invented names and unique symbols, and
// the three indices _SPX (cap-weighted, all stocks), _DJI (price-weighted, 30 large stocks)
// and _IXIC (cap-weighted, technology-heavy sectors) made from them. Trading days are
// weekdays ending at the end date. A few stocks are young (10 to 49 bars) and a few trade
// above 655.35, so their bars are stored in whole units. Scores are left 0.
// The same options give the same records on every machine.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "database/history_format.h"
#include "tools/veltrasco-feed/feed_record.h"

namespace vt::feed {

struct MarketOptions {
    int32_t stocks = 2000;
    int32_t bars = 300;
    int32_t endDate = history::packDate(2008, 10, 24);
    uint64_t seed = 1;
};

// Called after each stock with (stocks done, stocks in all).
using GenerateProgress = std::function<void(int32_t done, int32_t total)>;

// Stocks sorted by symbol, then _DJI, _IXIC and _SPX.
std::vector<FeedRecord> generateMarket(const MarketOptions& options, const GenerateProgress& progress = {});

// The same market packed as History.bin; false with a reason when it cannot be stored.
bool generateMarketImage(const MarketOptions& options, std::vector<uint8_t>& image, std::string& error,
                         const GenerateProgress& progress = {});

} // namespace vt::feed
