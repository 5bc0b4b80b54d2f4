// The scoring pass and the composite score over a generated universe of 5000 stocks of 500
// daily bars, with the _SPX reference series in both forms.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/generated_universe.h"
#include "core/object_list.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "scoring/indicator_list.h"
#include "scoring/scoring_model.h"
#include "scoring/scoring_pass.h"

namespace vt {
namespace {

void BM_ScoringPass(benchmark::State& state) {
    BenchUniverse& u = benchUniverse();
    for (auto _ : state) {
        computeAllScores(*u.db, *u.model, nullptr);
        benchmark::ClobberMemory();
    }
    state.counters["stocks"] = static_cast<double>(u.db->entries()->count());
    state.SetItemsProcessed(state.iterations() * u.db->entries()->count());
}
BENCHMARK(BM_ScoringPass)->Unit(benchmark::kMillisecond);

void BM_CompositeScore(benchmark::State& state) {
    BenchUniverse& u = benchUniverse();
    const std::vector<PriceSeries*>& daily = benchDailySeries();
    for (auto _ : state) {
        double sum = 0.0;
        for (const PriceSeries* series : daily) sum += u.model->compositeScore(*series, 0, ShortTerm, false);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(daily.size()));
}
BENCHMARK(BM_CompositeScore)->Unit(benchmark::kMillisecond);

// One indicator over every stock at position 0: where the time of a score goes.
void BM_Indicator(benchmark::State& state) {
    BenchUniverse& u = benchUniverse();
    const std::vector<PriceSeries*>& daily = benchDailySeries();
    Indicator* indicator = createIndicator(static_cast<IndicatorId>(state.range(0)));
    indicator->setReferenceSeries(u.model->referenceSeries(ShortTerm));
    state.SetLabel(indicator->displayName().data());
    for (auto _ : state) {
        double sum = 0.0;
        for (const PriceSeries* series : daily) {
            indicator->compute(*series, 0, 10);
            sum += indicator->value();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(daily.size()));
    Release(indicator);
}
BENCHMARK(BM_Indicator)->DenseRange(0, kIndicatorCount - 1)->Unit(benchmark::kMicrosecond);

// Building the series the pass builds: the lookup, the conversion and the merge.
void BM_SeriesForSymbol(benchmark::State& state) {
    BenchUniverse& u = benchUniverse();
    const std::vector<PriceSeries*>& daily = benchDailySeries();
    for (auto _ : state) {
        for (const PriceSeries* series : daily) {
            PriceSeries* built = u.db->seriesForSymbol(series->symbol().data(), false);
            built->mergeThreeBars();
            benchmark::DoNotOptimize(built->count());
            Release(built);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(daily.size()));
}
BENCHMARK(BM_SeriesForSymbol)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vt

BENCHMARK_MAIN();
