// The genetic search over a generated universe of 5000 stocks of 500 daily bars: building
// the tables, and the whole 250-generation short-term search of the literal twin (every
// table ranked whole with the heap steps for every candidate) beside the program's own on
// one thread and on every hardware thread. Each search runs once; the fast runs report
// whether their weights and fitness equal the twin's to the bit.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/generated_universe.h"
#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "database/stock_database.h"
#include "genetic/evaluation_pool.h"
#include "genetic/genetic_optimizer.h"
#include "genetic/heap_rank.h"
#include "genetic/sample_table.h"
#include "scoring/indicator.h"
#include "scoring/indicator_list.h"
#include "scoring/matrix.h"
#include "scoring/scoring_model.h"
#include "tests/genetic/reference_search.h"

namespace vt {
namespace {

constexpr int32_t kGenerations = 250;

// The twin's result, once it has run.
struct LiteralResult {
    bool done = false;
    reference::Weights best{};
    double fitness = 0.0;
};
LiteralResult& literal() {
    static LiteralResult result;
    return result;
}

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void BM_BuildTables(benchmark::State& state) {
    BenchUniverse& u = benchUniverse();
    const TimeHorizon horizon = static_cast<TimeHorizon>(state.range(0));
    const int32_t threads = static_cast<int32_t>(state.range(1));
    const RefPtr<ObjectList> list = AdoptRef(buildIndicatorList(nullptr));
    int64_t rows = 0;
    for (auto _ : state) {
        const std::vector<SampleTable> tables =
            buildSampleTables(*u.db, u.model->referenceSeries(horizon), *list, horizon, nullptr, threads);
        rows = 0;
        for (const SampleTable& t : tables) rows += t.rowCount;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_BuildTables)
    ->ArgsProduct({{ShortTerm, LongTerm}, {1, EvaluationPool::hardwareThreads()}})
    ->ArgNames({"horizon", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_LiteralSearch(benchmark::State& state) {
    BenchUniverse& u = benchUniverse();
    const RefPtr<ObjectList> list = AdoptRef(buildIndicatorList(nullptr));
    for (auto _ : state) {
        const reference::Outcome outcome =
            reference::runSearch(*u.db, u.model->referenceSeries(ShortTerm), *list, ShortTerm, kGenerations);
        literal().done = outcome.computed;
        literal().best = outcome.best;
        literal().fitness = outcome.fitness;
    }
    state.counters["fitness"] = literal().fitness;
}
BENCHMARK(BM_LiteralSearch)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FastSearch(benchmark::State& state) {
    BenchUniverse& u = benchUniverse();
    const RefPtr<ObjectList> list = AdoptRef(buildIndicatorList(nullptr));
    const NonnullRefPtr<GeneticOptimizer> optimizer = MakeRef<GeneticOptimizer>();
    optimizer->setThreadCount(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        optimizer->runSearch(*u.db, u.model->referenceSeries(ShortTerm), *list, ShortTerm, kGenerations);
    }
    const SearchResult& result = optimizer->lastResult();
    bool identical = literal().done && sameBits(result.bestFitness, literal().fitness);
    for (int32_t i = 0; i < kWeightCount && identical; ++i) {
        identical = sameBits(result.best.weight[i], literal().best[i]) &&
                    sameBits(indicatorAt(*list, i)->weight(ShortTerm), literal().best[i]);
    }
    state.counters["threads"] = result.threadsUsed;
    state.counters["fitness"] = result.bestFitness;
    state.counters["identical"] = identical ? 1 : 0;
    state.counters["heapRankings"] = static_cast<double>(result.heapRankings);
}
BENCHMARK(BM_FastSearch)
    ->Arg(1)
    ->Arg(4)
    ->Arg(EvaluationPool::hardwareThreads())
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Computes as the Matrix indicator does, but is not of its class: the tables are then built
// as they first were, a walk per table with the list's own indicators.
class SameMatrix : public MatrixIndicator {};

// 50 generations on one thread over 20000 stocks of 2500 bars (the tables built as first
// written: method 0, or in one walk: method 1), to see what the tables cost at scale.
void BM_SearchAtScale(benchmark::State& state) {
    BenchUniverse& u = benchUniverse(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    const RefPtr<ObjectList> list = AdoptRef(buildIndicatorList(nullptr));
    if (state.range(2) == 0) {
        list->RemoveAt(0);
        list->InsertAt(MakeRef<SameMatrix>().get(), 0);
    }
    const NonnullRefPtr<GeneticOptimizer> optimizer = MakeRef<GeneticOptimizer>();
    optimizer->setThreadCount(1);
    for (auto _ : state) optimizer->runSearch(*u.db, u.model->referenceSeries(ShortTerm), *list, ShortTerm, 50);
    state.counters["fitness"] = optimizer->lastResult().bestFitness;
    state.counters["heapRankings"] = static_cast<double>(optimizer->lastResult().heapRankings);
}
BENCHMARK(BM_SearchAtScale)
    ->Args({20000, 2500, 0})
    ->Args({20000, 2500, 1})
    ->ArgNames({"stocks", "bars", "method"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// heapRank of a table's worth of scores (19393 rows, as at 20000 stocks), distinct or with
// every value four times over.
void BM_HeapRank(benchmark::State& state) {
    const int32_t count = 19393;
    std::vector<double> values(static_cast<size_t>(count));
    uint64_t x = 12345;
    for (int32_t i = 0; i < count; ++i) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        const int32_t v = static_cast<int32_t>(x >> 40);
        values[static_cast<size_t>(i)] = (state.range(0) ? v % (count / 4) : v) / 8192.0;
    }
    std::vector<int32_t> order(values.size()), rank(values.size());
    for (auto _ : state) {
        heapRank(values.data(), count, order.data(), rank.data());
        benchmark::DoNotOptimize(rank.data());
    }
    state.counters["matchesReference"] = rank == reference::heapRank(values) ? 1 : 0;
}
BENCHMARK(BM_HeapRank)->Arg(0)->Arg(1)->ArgName("ties")->Unit(benchmark::kMicrosecond);

// A 16-bit digest (a counter shows five digits) of the best weights' and the fitness' bits,
// to tell two builds' searches apart.
double resultHash(const SearchResult& result) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int32_t i = 0; i < 8; ++i) h = (h ^ ((bits >> (8 * i)) & 0xFF)) * 1099511628211ull;
    };
    for (double w : result.best.weight) mix(w);
    mix(result.bestFitness);
    return static_cast<double>(h & 0xFFFFu);
}

// The search on one thread at 20000 stocks of 2500 and of 6700 bars, with 0 generations (the
// tables alone) and with 50: the difference over 50 is the time of one generation.
void BM_GenerationsAtScale(benchmark::State& state) {
    BenchUniverse& u = benchUniverse(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    const int32_t generations = static_cast<int32_t>(state.range(2));
    const RefPtr<ObjectList> list = AdoptRef(buildIndicatorList(nullptr));
    const NonnullRefPtr<GeneticOptimizer> optimizer = MakeRef<GeneticOptimizer>();
    optimizer->setThreadCount(1);
    for (auto _ : state)
        optimizer->runSearch(*u.db, u.model->referenceSeries(ShortTerm), *list, ShortTerm, generations);
    state.counters["fitness"] = optimizer->lastResult().bestFitness;
    state.counters["resultHash"] = resultHash(optimizer->lastResult());
    state.counters["heapRankings"] = static_cast<double>(optimizer->lastResult().heapRankings);
    int64_t rows = 0;
    for (int32_t r : optimizer->lastResult().tableRows) rows += r;
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_GenerationsAtScale)
    ->Args({20000, 2500, 0})
    ->Args({20000, 2500, 50})
    ->Args({20000, 6700, 0})
    ->Args({20000, 6700, 50})
    ->ArgNames({"stocks", "bars", "generations"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
} // namespace vt

BENCHMARK_MAIN();
