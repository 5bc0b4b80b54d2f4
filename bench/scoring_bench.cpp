// The scoring pass and the composite score over a generated universe of 5000 stocks of 500
// daily bars, with the _SPX reference series in both forms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/mem_handle.h"
#include "core/object_list.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "scoring/indicator_list.h"
#include "scoring/scoring_model.h"
#include "scoring/scoring_pass.h"
#include "tools/veltrasco-feed/market_generator.h"

namespace vt {
namespace {

constexpr int32_t kStocks = 5000;
constexpr int32_t kBars = 500;

struct Universe {
    StockDatabase* db = new StockDatabase();
    ScoringModel* model = new ScoringModel(nullptr);
    std::vector<PriceSeries*> daily;

    Universe() {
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
        auto* p = static_cast<uint8_t*>(mem::Lock(block));
        for (size_t i = 0; i < bytes.size(); ++i) p[i] = bytes[i];
        mem::Unlock(block);
        if (!db->adoptImage(block)) {
            std::fprintf(stderr, "the generated image was rejected: %s\n", db->lastError());
            std::exit(1);
        }
        model->rebuildReferenceSeries(*db);
        int32_t cursor = 0;
        while (PriceSeries* series = db->seriesAt(cursor, false)) {
            if (series->symbol().StartsWith("_")) {
                Release(series);
                continue;
            }
            daily.push_back(series);
        }
    }
};

Universe& universe() {
    static Universe* u = new Universe();
    return *u;
}

void BM_ScoringPass(benchmark::State& state) {
    Universe& u = universe();
    for (auto _ : state) {
        computeAllScores(*u.db, *u.model, nullptr);
        benchmark::ClobberMemory();
    }
    state.counters["stocks"] = static_cast<double>(u.db->entries()->count());
    state.SetItemsProcessed(state.iterations() * u.db->entries()->count());
}
BENCHMARK(BM_ScoringPass)->Unit(benchmark::kMillisecond);

void BM_CompositeScore(benchmark::State& state) {
    Universe& u = universe();
    for (auto _ : state) {
        double sum = 0.0;
        for (const PriceSeries* series : u.daily) sum += u.model->compositeScore(*series, 0, ShortTerm, false);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(u.daily.size()));
}
BENCHMARK(BM_CompositeScore)->Unit(benchmark::kMillisecond);

// One indicator over every stock at position 0: where the time of a score goes.
void BM_Indicator(benchmark::State& state) {
    Universe& u = universe();
    Indicator* indicator = createIndicator(static_cast<IndicatorId>(state.range(0)));
    indicator->setReferenceSeries(u.model->referenceSeries(ShortTerm));
    state.SetLabel(indicator->displayName().data());
    for (auto _ : state) {
        double sum = 0.0;
        for (const PriceSeries* series : u.daily) {
            indicator->compute(*series, 0, 10);
            sum += indicator->value();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(u.daily.size()));
    Release(indicator);
}
BENCHMARK(BM_Indicator)->DenseRange(0, kIndicatorCount - 1)->Unit(benchmark::kMicrosecond);

// Building the series the pass builds: the lookup, the conversion and the merge.
void BM_SeriesForSymbol(benchmark::State& state) {
    Universe& u = universe();
    for (auto _ : state) {
        for (const PriceSeries* series : u.daily) {
            PriceSeries* built = u.db->seriesForSymbol(series->symbol().data(), false);
            built->mergeThreeBars();
            benchmark::DoNotOptimize(built->count());
            Release(built);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(u.daily.size()));
}
BENCHMARK(BM_SeriesForSymbol)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vt

BENCHMARK_MAIN();
