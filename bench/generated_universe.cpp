/*
 * Generates synthetic markets and keeps each on the heap until the process ends. makeUniverse
 * turns the sizes into image bytes, has a database adopt them and then builds the model's
 * reference series from that database. The accessors keep what they build in function-local
 * statics, so a later call gets the same objects. The daily series come from the default universe,
 * so asking for them builds that first.
 */
#include "bench/generated_universe.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "database/price_series.h"
#include "database/stock_database.h"
#include "scoring/scoring_model.h"
#include "tests/database/adopt_image.h"
#include "tools/veltrasco-feed/market_generator.h"

namespace vt {

namespace {

constexpr int32_t kStocks = 5000;
constexpr int32_t kBars = 500;

BenchUniverse* makeUniverse(int32_t stocks, int32_t bars) {
    auto* u = new BenchUniverse();
    u->db = MakeRef<StockDatabase>();
    u->model = MakeRef<ScoringModel>(nullptr);
    feed::MarketOptions options;
    options.stocks = stocks;
    options.bars = bars;
    options.seed = 7;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!feed::generateMarketImage(options, bytes, error)) {
        std::fprintf(stderr, "cannot generate the universe: %s\n", error.c_str());
        std::exit(1);
    }
    if (!testing::adoptImageBytes(*u->db, bytes)) {
        std::fprintf(stderr, "the generated image was rejected: %s\n", u->db->lastError());
        std::exit(1);
    }
    u->model->rebuildReferenceSeries(*u->db);
    return u;
}

struct DailySeries {
    std::vector<RefPtr<PriceSeries>> held;
    // The same series for the benchmarks' loops, which borrow them.
    std::vector<PriceSeries*> borrowed;
};

DailySeries* makeDailySeries() {
    auto* daily = new DailySeries();
    const StockDatabase& db = *benchUniverse().db;
    int32_t cursor = 0;
    // The loop never changes cursor itself: seriesAt moves it on, and a null series ends the walk.
    while (RefPtr<PriceSeries> series = AdoptRef(db.seriesAt(cursor, false))) {
        if (series->symbol().StartsWith("_")) continue;
        // The plain pointer is taken before the move, which leaves series empty.
        daily->borrowed.push_back(series.get());
        daily->held.push_back(std::move(series));
    }
    return daily;
}

} // namespace

BenchUniverse& benchUniverse() {
    static BenchUniverse* u = makeUniverse(kStocks, kBars);
    return *u;
}

BenchUniverse& benchUniverse(int32_t stocks, int32_t bars) {
    if (stocks == kStocks && bars == kBars) return benchUniverse();
    static std::map<std::pair<int32_t, int32_t>, BenchUniverse*> others;
    // A new size gets a null slot from the map, which the next line fills through the reference.
    BenchUniverse*& u = others[{stocks, bars}];
    if (!u) u = makeUniverse(stocks, bars);
    return *u;
}

const std::vector<PriceSeries*>& benchDailySeries() {
    static DailySeries* daily = makeDailySeries();
    return daily->borrowed;
}

} // namespace vt
