// The scoring pass and the composite score over generated universes of 5000 (and 20000)
// stocks of 500 daily bars, with the _SPX reference series in both forms. The pass as it was
// first written (a scan of the index per stock, every indicator's compute with the curve
// walked level by level and MACD-X stepped through emaStep, one thread) is kept here as the
// twin the program's pass is measured against and checked with, bit for bit.
#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>
#include <typeinfo>
#include <vector>

#include "bench/generated_universe.h"
#include "core/mem_handle.h"
#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "scoring/indicator_list.h"
#include "scoring/score_math.h"
#include "scoring/scoring_model.h"
#include "scoring/scoring_pass.h"
#include "scoring/shape.h"
#include "scoring/trend_momentum.h"

namespace vt {
namespace {

// The index walked from the first record, as the look-up was first written.
history::IndexRecord scannedRecord(const StockDatabase& db, const char* symbol) {
    auto* bytes = static_cast<uint8_t*>(mem::ElementAt(db.image(), 0, false));
    const int32_t length = static_cast<int32_t>(std::strlen(symbol));
    // The bound leaves the last record out: with a count of 3, only records 0 and 1 are looked at.
    // The offset is computed in 64 bits, so a large index cannot overflow it.
    for (int32_t k = 0; k + 1 < db.indexRecordCount(); ++k) {
        const history::IndexRecord record(bytes + int64_t{k} * history::kIndexRecordSize);
        if (record.isTerminator()) break;
        if (record.symbolEquals(symbol, length)) return record;
    }
    // With no match the caller gets a default record, which firstScoringPass tests before it
    // writes any scores through it.
    return history::IndexRecord();
}

// Sums the weighted values of the list's indicators at position 0. Each indicator keeps the
// reference series and the value set here, so the list is working state: two calls on the same
// list must not overlap.
double firstComposite(const ObjectList& list, const PriceSeries* reference, const PriceSeries& series,
                      TimeHorizon horizon) {
    double sum = 0.0;
    for (BaseObject* item : list) {
        Indicator* indicator = static_cast<Indicator*>(item);
        indicator->setReferenceSeries(reference);
        // typeid compares the exact class, so an indicator derived from one of these two would go
        // to the compute branch instead.
        if (typeid(*indicator) == typeid(FractalIndicator)) {
            indicator->setValue(fractalDimension(series, 0));
        } else if (typeid(*indicator) == typeid(MacdXIndicator)) {
            MacdXState macd;
            // The state carries over from bar to bar, so the walk must run from the highest
            // position down to 0. With 3 bars q is 2, 1, 0, and the value is read after position
            // 0. An empty series takes no step and scores 0.0.
            for (int32_t q = series.count() - 1; q >= 0; --q) macdXStep(series, q, macd);
            indicator->setValue(series.count() > 0 ? macdXValue(macd) : 0.0);
        } else {
            indicator->compute(series, 0, kScoringWindow);
        }
        sum += indicator->weightedValue(horizon);
    }
    return sum;
}

// The pass as first written.
[[gnu::noinline]] void firstScoringPass(StockDatabase& db, const ScoringModel& model) {
    ObjectList& entries = *db.entries();
    for (int32_t i = 0; i < entries.count(); ++i) {
        StockEntry* entry = entries.AtAs<StockEntry>(i);
        // The index is scanned afresh for each entry, so the look-up cost grows with entries times
        // records.
        const history::IndexRecord record = scannedRecord(db, entry->symbol);
        // A stock with no series, or with fewer than kMinimumScoredBars bars, keeps these initial
        // scores, and they are still written to its entry below.
        StockScores scores;
        const RefPtr<PriceSeries> series = AdoptRef(db.seriesOfRecord(record, false));
        if (series && series->count() >= kMinimumScoredBars) {
            // The short-term score must come first: mergeThreeBars changes this same series in
            // place, and the long-term score is then taken from the merged bars.
            scores.shortTerm = firstComposite(model.indicators(), model.referenceSeries(ShortTerm), *series, ShortTerm);
            series->mergeThreeBars();
            scores.longTerm = firstComposite(model.indicators(), model.referenceSeries(LongTerm), *series, LongTerm);
        }
        entry->shortTermScore = scores.shortTerm;
        entry->longTermScore = scores.longTerm;
        // The entry gets the scores as they are, while the index record gets them scaled. An entry
        // whose symbol was not found has no record to write to.
        if (record) {
            record.setShortTermScore(scaledByTenThousand(scores.shortTerm));
            record.setLongTermScore(scaledByTenThousand(scores.longTerm));
        }
    }
}

// Lays the scores out flat in entry order: entry i has its short-term score at 2i and its
// long-term score at 2i + 1. Two results can be compared only if the entries kept their order in
// between.
std::vector<double> scoresOf(const StockDatabase& db) {
    std::vector<double> scores;
    for (BaseObject* item : *db.entries()) {
        const StockEntry* entry = static_cast<const StockEntry*>(item);
        scores.push_back(entry->shortTermScore);
        scores.push_back(entry->longTermScore);
    }
    return scores;
}

// Compares bits, not values: 0.0 and -0.0 count as different, and two NaNs with the same bits as
// equal. The sizes are checked first, so memcmp never reads past the shorter vector.
bool sameScores(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The twin's scores by universe size, once it has run.
std::vector<double>& firstScores(int32_t stocks) {
    static std::vector<double> small;
    static std::vector<double> large;
    // Only two sizes are told apart: 5000 uses small and 20000 uses large. Another size above 5000
    // would share large and overwrite its scores.
    return stocks > 5000 ? large : small;
}

void BM_FirstScoringPass(benchmark::State& state) {
    const int32_t stocks = static_cast<int32_t>(state.range(0));
    BenchUniverse& u = benchUniverse(stocks, 500);
    for (auto _ : state) {
        firstScoringPass(*u.db, *u.model);
        benchmark::ClobberMemory();
    }
    // Copied out after the timed loop, because BM_ScoringPass works on the same database and
    // overwrites the entries' scores.
    firstScores(stocks) = scoresOf(*u.db);
    state.counters["stocks"] = static_cast<double>(u.db->entries()->count());
    state.SetItemsProcessed(state.iterations() * u.db->entries()->count());
}
BENCHMARK(BM_FirstScoringPass)->Arg(5000)->Arg(20000)->ArgName("stocks")->Unit(benchmark::kMillisecond);

// threads 0: one per hardware thread.
void BM_ScoringPass(benchmark::State& state) {
    const int32_t stocks = static_cast<int32_t>(state.range(0));
    const int32_t threads = static_cast<int32_t>(state.range(1));
    BenchUniverse& u = benchUniverse(stocks, 500);
    for (auto _ : state) {
        computeAllScores(*u.db, *u.model, nullptr, threads);
        benchmark::ClobberMemory();
    }
    state.counters["stocks"] = static_cast<double>(u.db->entries()->count());
    state.counters["threads"] = threads > 0 ? threads : static_cast<double>(std::thread::hardware_concurrency());
    // The counter appears only when the twin has already run at this size, which the order of
    // registration provides unless a filter leaves it out.
    if (!firstScores(stocks).empty()) state.counters["matchesFirst"] = sameScores(scoresOf(*u.db), firstScores(stocks));
    state.SetItemsProcessed(state.iterations() * u.db->entries()->count());
}
// Real time is reported because the default CPU time covers the main thread alone and would miss
// work done on other threads.
BENCHMARK(BM_ScoringPass)
    ->ArgsProduct({{5000, 20000}, {1, 0}})
    ->ArgNames({"stocks", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
    const RefPtr<Indicator> indicator = AdoptRef(createIndicator(static_cast<IndicatorId>(state.range(0))));
    // Set once before the loop, since every series here is scored against the same short-term
    // reference.
    indicator->setReferenceSeries(u.model->referenceSeries(ShortTerm));
    state.SetLabel(indicator->displayName().data());
    for (auto _ : state) {
        double sum = 0.0;
        for (const PriceSeries* series : daily) {
            // compute leaves its result in the indicator, and value() reads it back before the
            // next series replaces it.
            indicator->compute(*series, 0, 10);
            sum += indicator->value();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(daily.size()));
}
// DenseRange includes its upper end, hence the minus one.
BENCHMARK(BM_Indicator)->DenseRange(0, kIndicatorCount - 1)->Unit(benchmark::kMicrosecond);

// Building the series the pass builds: the lookup, the conversion and the merge.
void BM_SeriesForSymbol(benchmark::State& state) {
    BenchUniverse& u = benchUniverse();
    const std::vector<PriceSeries*>& daily = benchDailySeries();
    for (auto _ : state) {
        for (const PriceSeries* series : daily) {
            // The shared daily series only lends its symbol. The built one is merged in place and
            // its reference dropped at the end of each turn, so that release is timed too.
            const RefPtr<PriceSeries> built = AdoptRef(u.db->seriesForSymbol(series->symbol().data(), false));
            built->mergeThreeBars();
            benchmark::DoNotOptimize(built->count());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(daily.size()));
}
BENCHMARK(BM_SeriesForSymbol)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vt

BENCHMARK_MAIN();
