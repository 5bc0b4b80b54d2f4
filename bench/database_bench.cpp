// Loading, listing and series building on a generated 5000-stock, 500-bar History.bin, with
// one plain read of the same file for comparison.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/mem_handle.h"
#include "core/ref_ptr.h"
#include "core/text_string.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "platform/files.h"
#include "scoring/scoring_model.h"
#include "scoring/scoring_pass.h"
#include "tests/database/adopt_image.h"
#include "tools/veltrasco-feed/market_generator.h"
#include "views/listing_csv.h"
#include "views/listing_sort.h"

namespace {

// Times the stock database step by step: reading its file, building and sorting the list, writing
// it as CSV, walking the series. A generated market image is the common input. The unscored
// benchmarks take it from the file made here on the first call, whose path a function-local static
// keeps, so later calls return at once and generation falls outside their timed loops. The
// benchmarks that sort by score generate and score an image of their own first. A failure while
// preparing data aborts the process, so no figure comes from missing input.
const std::string& historyFile() {
    static const std::string path = [] {
        vt::feed::MarketOptions options;
        options.stocks = 5000;
        options.bars = 500;
        options.seed = 7;
        std::vector<uint8_t> image;
        std::string error;
        if (!vt::feed::generateMarketImage(options, image, error)) std::abort();
        // The process id in the name keeps two runs at the same time from writing to one file.
        const std::string file = "/tmp/veltrasco_bench_history_" + std::to_string(getpid()) + ".bin";
        if (!vt::platform::writeFileAtomically(
                file, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()))) {
            std::abort();
        }
        std::atexit([] { vt::platform::removeFile(historyFile()); });
        return file;
    }();
    return path;
}

// Each caller gets a database of its own, so sorting or rebuilding the list in one benchmark
// leaves the others' order alone.
vt::NonnullRefPtr<vt::StockDatabase> loadedDatabase() {
    vt::NonnullRefPtr<vt::StockDatabase> database = vt::MakeRef<vt::StockDatabase>();
    if (!database->loadFile(historyFile())) std::abort();
    return database;
}

void BM_PlainRead(benchmark::State& state) {
    const std::string& path = historyFile();
    std::vector<char> buffer;
    for (auto _ : state) {
        vt::platform::File file = vt::platform::File::open(path, vt::platform::FileMode::Read);
        // After the first pass the buffer already has this size, so resize does nothing and later
        // passes read into memory already in use. Opening the file is timed too.
        buffer.resize(static_cast<size_t>(file.size()));
        benchmark::DoNotOptimize(file.readAt(0, buffer.data(), buffer.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// The same read into a new block each time, as a load does.
void BM_PlainReadFreshBlock(benchmark::State& state) {
    const std::string& path = historyFile();
    int64_t size = 0;
    for (auto _ : state) {
        vt::platform::File file = vt::platform::File::open(path, vt::platform::FileMode::Read);
        size = file.size();
        // Allocating and freeing stay inside the timed loop, so the gap to BM_PlainRead is the
        // price of fresh memory. The size is narrowed to 32 bits, so the file must stay below 2
        // GiB.
        vt::MemHandle block = vt::mem::Alloc(1, static_cast<int32_t>(size), 0, false);
        benchmark::DoNotOptimize(file.readAt(0, vt::mem::Lock(block), static_cast<size_t>(size)));
        vt::mem::FreeLocked(block);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_PlainReadFreshBlock)->Unit(benchmark::kMillisecond);

// Read, check and build the list.
void BM_LoadAndList(benchmark::State& state) {
    const std::string& path = historyFile();
    // One database object takes every load, so from the second pass on loadFile works on an object
    // that is already filled.
    const vt::NonnullRefPtr<vt::StockDatabase> database = vt::MakeRef<vt::StockDatabase>();
    for (auto _ : state) {
        if (!database->loadFile(path)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(database->entries()->count());
    }
    state.counters["stocks"] = database->entries()->count();
}
BENCHMARK(BM_LoadAndList)->Unit(benchmark::kMillisecond);

// A second start's share of the engine at 5000 and 20000 scored stocks of 500 bars: read,
// check and list History.bin, then sort the listing by the short-term score, descending.
void BM_LoadListAndSort(benchmark::State& state) {
    const int32_t stocks = static_cast<int32_t>(state.range(0));
    // Both stock counts use this same path: each call writes the file before its loop and removes
    // it after.
    const std::string path = "/tmp/veltrasco_bench_scored_" + std::to_string(getpid()) + ".bin";
    {
        vt::feed::MarketOptions options;
        options.stocks = stocks;
        options.bars = 500;
        options.seed = 7;
        std::vector<uint8_t> image;
        std::string error;
        if (!vt::feed::generateMarketImage(options, image, error)) std::abort();
        const vt::NonnullRefPtr<vt::StockDatabase> scored = vt::MakeRef<vt::StockDatabase>();
        if (!vt::testing::adoptImageBytes(*scored, image)) std::abort();
        const vt::NonnullRefPtr<vt::ScoringModel> model = vt::MakeRef<vt::ScoringModel>(nullptr);
        // The reference series comes first because the model scores against it, and saving comes
        // last so that the file holds the finished scores.
        model->rebuildReferenceSeries(*scored);
        vt::computeAllScores(*scored, *model, nullptr);
        if (!scored->saveFile(path)) std::abort();
    }
    const vt::NonnullRefPtr<vt::StockDatabase> database = vt::MakeRef<vt::StockDatabase>();
    for (auto _ : state) {
        if (!database->loadFile(path)) state.SkipWithError("load failed");
        // Every pass loads again before it sorts, so the sort meets the list in load order and not
        // the result of the pass before.
        vt::sortListing(*database->entries(), vt::kColumnShortTerm, true);
        benchmark::DoNotOptimize(database->entries()->count());
    }
    state.counters["stocks"] = database->entries()->count();
    vt::platform::removeFile(path);
}
BENCHMARK(BM_LoadListAndSort)->Arg(5000)->Arg(20000)->ArgName("stocks")->Unit(benchmark::kMillisecond);

void BM_BuildList(benchmark::State& state) {
    const vt::NonnullRefPtr<vt::StockDatabase> database = loadedDatabase();
    for (auto _ : state) database->buildList(false);
}
BENCHMARK(BM_BuildList)->Unit(benchmark::kMillisecond);

void BM_SortByCloseDescending(benchmark::State& state) {
    const vt::NonnullRefPtr<vt::StockDatabase> database = loadedDatabase();
    for (auto _ : state) {
        state.PauseTiming();
        // Without this rebuild every pass after the first would sort a list already in order. The
        // timer is stopped around it, so only the sort counts.
        database->buildList(false);
        state.ResumeTiming();
        vt::sortListing(*database->entries(), vt::kColumnClose, true);
    }
}
BENCHMARK(BM_SortByCloseDescending)->Unit(benchmark::kMillisecond);

// A column click on the listing of 5000 or 20000 scored stocks (short-term score,
// descending), by the list's insertion sort (method 0) and by the listing sort (method 1),
// which gives the same order.
void BM_ListingSortMethods(benchmark::State& state) {
    const int32_t stocks = static_cast<int32_t>(state.range(0));
    const bool insertion = state.range(1) == 0;
    vt::feed::MarketOptions options;
    options.stocks = stocks;
    // Bars matter only to the scoring ahead of the loop; the work of the timed sort grows with the
    // number of stocks.
    options.bars = 60;
    options.seed = 7;
    std::vector<uint8_t> image;
    std::string error;
    if (!vt::feed::generateMarketImage(options, image, error)) std::abort();
    const vt::NonnullRefPtr<vt::StockDatabase> database = vt::MakeRef<vt::StockDatabase>();
    if (!vt::testing::adoptImageBytes(*database, image)) std::abort();
    {
        const vt::NonnullRefPtr<vt::ScoringModel> model = vt::MakeRef<vt::ScoringModel>(nullptr);
        model->rebuildReferenceSeries(*database);
        vt::computeAllScores(*database, *model, nullptr);
    }
    for (auto _ : state) {
        state.PauseTiming();
        database->buildList(false);
        state.ResumeTiming();
        if (insertion) {
            // An insertion sort makes about n * n / 4 comparisons on a list in random order: some
            // 6 million for 5000 stocks but 100 million for 20000, so four times the stocks cost
            // about sixteen times the work.
            database->entries()->Sort(vt::kColumnShortTerm, true, database->entries()->count());
        } else {
            vt::sortListing(*database->entries(), vt::kColumnShortTerm, true);
        }
    }
    state.counters["stocks"] = database->entries()->count();
}
// The product of the two lists gives four runs, each method at each size.
BENCHMARK(BM_ListingSortMethods)
    ->ArgsProduct({{5000, 20000}, {0, 1}})
    ->ArgNames({"stocks", "method"})
    ->Unit(benchmark::kMillisecond);

void BM_CsvText(benchmark::State& state) {
    const vt::NonnullRefPtr<vt::StockDatabase> database = loadedDatabase();
    int64_t bytes = 0;
    for (auto _ : state) {
        // A new text for each pass keeps the output from piling up and counts the cost of growing
        // it. The rate reported is in bytes of CSV produced.
        const vt::NonnullRefPtr<vt::TextString> text = vt::MakeRef<vt::TextString>();
        vt::appendListingCsv(*text, *database->entries());
        bytes = text->length();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
BENCHMARK(BM_CsvText)->Unit(benchmark::kMillisecond);

// Every series of the image, as the genetic search and the back-test walk them.
void BM_EverySeries(benchmark::State& state) {
    const vt::NonnullRefPtr<vt::StockDatabase> database = loadedDatabase();
    const bool merged = state.range(0) != 0;
    for (auto _ : state) {
        int64_t bars = 0;
        int32_t cursor = 0;
        // Nothing else here moves the cursor, so seriesAt has to advance it, and a null result
        // ends the walk. AdoptRef takes over the returned reference, so each series is released
        // before the next one is built.
        while (const vt::RefPtr<vt::PriceSeries> series = vt::AdoptRef(database->seriesAt(cursor, merged))) {
            bars += series->count();
        }
        // Using the sum keeps the compiler from dropping the walk as dead work.
        benchmark::DoNotOptimize(bars);
    }
}
BENCHMARK(BM_EverySeries)->Arg(0)->Arg(1)->ArgName("merged")->Unit(benchmark::kMillisecond);

// The scoring pass's lookups: one seriesForSymbol per listed stock.
void BM_SeriesForEverySymbol(benchmark::State& state) {
    const vt::NonnullRefPtr<vt::StockDatabase> database = loadedDatabase();
    for (auto _ : state) {
        for (vt::BaseObject* item : *database->entries()) {
            // The cast is unchecked: the list must hold nothing but StockEntry objects.
            auto* entry = static_cast<vt::StockEntry*>(item);
            const vt::RefPtr<vt::PriceSeries> series = vt::AdoptRef(database->seriesForSymbol(entry->symbol, false));
            benchmark::DoNotOptimize(series.get());
        }
    }
}
BENCHMARK(BM_SeriesForEverySymbol)->Unit(benchmark::kMillisecond);

// The generator itself, on the same universe.
void BM_GenerateMarket(benchmark::State& state) {
    vt::feed::MarketOptions options;
    options.stocks = 5000;
    options.bars = 500;
    for (auto _ : state) {
        std::vector<uint8_t> image;
        std::string error;
        benchmark::DoNotOptimize(vt::feed::generateMarketImage(options, image, error));
    }
}
// The count is fixed at three passes, in place of the library's own choice by elapsed time.
BENCHMARK(BM_GenerateMarket)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// This macro defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
