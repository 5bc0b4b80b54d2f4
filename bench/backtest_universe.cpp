/*
 * Generates one market on first request and keeps it for the rest of the process. The generated
 * bytes are copied into a memory block that the database adopts, the reference series are rebuilt
 * from that database, and the daily series are then gathered from it, so the steps depend on this
 * order. A failure to generate or adopt the image prints the reason and exits with status 1.
 */
#include "bench/backtest_universe.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/mem_handle.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "scoring/scoring_model.h"
#include "tools/veltrasco-feed/market_generator.h"

namespace vt {

namespace {

constexpr int32_t kStocks = 5000;
constexpr int32_t kBars = 500;

BenchUniverse* makeUniverse() {
    auto* u = new BenchUniverse();
    u->db = new StockDatabase();
    u->model = new ScoringModel(nullptr);
    feed::MarketOptions options;
    options.stocks = kStocks;
    options.bars = kBars;
    options.seed = 7;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!feed::generateMarketImage(options, bytes, error)) {
        std::fprintf(stderr, "cannot generate the universe: %s\n", error.c_str());
        std::exit(1);
    }
    MemHandle block = mem::Alloc(1, static_cast<int32_t>(bytes.size()), 0, false);
    std::memcpy(mem::Lock(block), bytes.data(), bytes.size());
    mem::Unlock(block);
    if (!u->db->adoptImage(block)) {
        std::fprintf(stderr, "the generated image was rejected: %s\n", u->db->lastError());
        std::exit(1);
    }
    u->model->rebuildReferenceSeries(*u->db);
    // The loop has no step of its own and relies on seriesAt to advance cursor.
    for (int32_t cursor = 0; cursor < u->db->symbolCount();) {
        PriceSeries* series = u->db->seriesAt(cursor, false);
        if (!series) continue;
        if (series->symbol().StartsWith("_")) {
            // Series left out are released here; those kept stay referenced by daily.
            Release(series);
            continue;
        }
        u->daily.push_back(series);
    }
    return u;
}

} // namespace

BenchUniverse& benchUniverse() {
    static BenchUniverse* u = makeUniverse();
    return *u;
}

} // namespace vt
