// The 150-day back-test over a generated universe of 5000 stocks of 500 daily bars: the
// literal reference run (every series rebuilt and rescored from its oldest bar at every
// simulated day, candidates sorted with the list's insertion sort) beside the engine on 1, 2,
// 4, ... threads, each checked against the reference's trades and figures. Then where the
// time goes: the scores alone, literal and per position.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "backtest/backtest_simulation.h"
#include "backtest/backtest_trade.h"
#include "backtest/day_table.h"
#include "bench/generated_universe.h"
#include "core/object_list.h"
#include "core/object_map.h"
#include "database/price_series.h"
#include "scoring/position_scorer.h"
#include "scoring/scoring_model.h"
#include "tests/backtest/reference_backtest.h"

namespace vt {
namespace {

constexpr int32_t kDays = 150;

BacktestSettings benchSettings() {
    BacktestSettings s; // the panel's defaults, over six months
    s.days = kDays;
    return s;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameTrade(const BacktestTrade& t, const reference::ReferenceTrade& r) {
    return r.symbol == t.symbol->c_str() && sameBits(t.buyPrice, r.buyPrice) && sameBits(t.price, r.price) &&
           sameBits(t.stopPrice, r.stopPrice) && t.buyDate == r.buyDate && t.sellDate == r.sellDate;
}

bool sameResults(const BacktestResults& a, const BacktestResults& b) {
    return a.tradesOpened == b.tradesOpened && a.winners == b.winners && a.losers == b.losers &&
           sameBits(a.totalPortfolioGain, b.totalPortfolioGain) && sameBits(a.sumOfGains, b.sumOfGains) &&
           sameBits(a.averageGain, b.averageGain);
}

bool matches(const BacktestSimulation& sim, const reference::ReferenceOutcome& ref) {
    if (sim.openPositions().count() != static_cast<int32_t>(ref.open.size())) return false;
    if (sim.closedTrades().count() != static_cast<int32_t>(ref.closed.size())) return false;
    for (size_t i = 0; i < ref.open.size(); ++i) {
        if (!sameTrade(*static_cast<const BacktestTrade*>(sim.openPositions().At(static_cast<int32_t>(i))), ref.open[i]))
            return false;
    }
    for (size_t i = 0; i < ref.closed.size(); ++i) {
        if (!sameTrade(*sim.closedTrades().AtAs<BacktestTrade>(static_cast<int32_t>(i)), ref.closed[i])) return false;
    }
    return sameResults(sim.results(), ref.results);
}

reference::ReferenceOutcome* referenceOutcome = nullptr;

// The literal run is slow: measured once.
void BM_ReferenceBacktest(benchmark::State& state) {
    BenchUniverse& u = benchUniverse();
    const BacktestSettings s = benchSettings();
    for (auto _ : state) {
        auto* outcome = new reference::ReferenceOutcome(reference::referenceBacktest(s, *u.db, *u.model));
        delete referenceOutcome;
        referenceOutcome = outcome;
    }
    state.counters["trades"] = referenceOutcome->results.tradesOpened;
    state.counters["closed"] = static_cast<double>(referenceOutcome->closed.size());
}
BENCHMARK(BM_ReferenceBacktest)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Backtest(benchmark::State& state) {
    BenchUniverse& u = benchUniverse();
    const BacktestSettings s = benchSettings();
    BacktestSimulation sim;
    sim.setThreadCount(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) sim.run(s, *u.db, *u.model);
    state.counters["threads"] = static_cast<double>(resolveThreadCount(static_cast<int32_t>(state.range(0))));
    state.counters["trades"] = sim.results().tradesOpened;
    if (referenceOutcome) state.counters["matchesReference"] = matches(sim, *referenceOutcome) ? 1 : 0;
}
BENCHMARK(BM_Backtest)
    ->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)
    ->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The same run over 20000 stocks of 2500 bars, on 1 and on every hardware thread.
void BM_BacktestAtScale(benchmark::State& state) {
    BenchUniverse& u = benchUniverse(20000, 2500);
    const BacktestSettings s = benchSettings();
    BacktestSimulation sim;
    sim.setThreadCount(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) sim.run(s, *u.db, *u.model);
    state.counters["threads"] = static_cast<double>(resolveThreadCount(static_cast<int32_t>(state.range(0))));
    state.counters["trades"] = sim.results().tradesOpened;
}
BENCHMARK(BM_BacktestAtScale)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// A 16-bit digest (a counter shows five digits) of every trade's symbol, dates and prices, to
// tell two builds' runs apart.
double tradesHash(const BacktestSimulation& sim) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    };
    auto add = [&](const BacktestTrade& t) {
        mix(t.symbol->c_str(), std::strlen(t.symbol->c_str()));
        mix(&t.buyDate, sizeof t.buyDate);
        mix(&t.sellDate, sizeof t.sellDate);
        mix(&t.buyPrice, sizeof t.buyPrice);
        mix(&t.price, sizeof t.price);
        mix(&t.stopPrice, sizeof t.stopPrice);
    };
    for (int32_t i = 0; i < sim.openPositions().count(); ++i) {
        add(*static_cast<const BacktestTrade*>(sim.openPositions().At(i)));
    }
    for (int32_t i = 0; i < sim.closedTrades().count(); ++i) add(*sim.closedTrades().AtAs<BacktestTrade>(i));
    return static_cast<double>(h & 0xFFFFu);
}

// The day-by-day part of that run alone, on all hardware threads: from the first day's stop
// check to the last day's end, the table built before it left out. Settings 0 are the
// panel's; 1 holds up to 300 stocks, sells at a 5% gain or a 3% loss and buys above a score
// of 20 only while the market scores above 10, so that many days buy many; 2 and 3 are 0
// and 1 without the pre-sort, the stocks offered in database order.
void BM_SimulatedDaysAtScale(benchmark::State& state) {
    BenchUniverse& u = benchUniverse(20000, 2500);
    BacktestSettings s = benchSettings();
    if (state.range(0) >= 2) s.preSort = 0;
    if (state.range(0) % 2 == 1) {
        s.maxPortfolio = 300;
        s.trailingStopOn = 0;
        s.sellAtGainOn = 1;
        s.sellAtGainPercent = 5.0;
        s.stopLossOn = 1;
        s.stopLossPercent = 3.0;
        s.stockScoreMin = 20.0;
        s.marketScoreMin = 10.0;
    }
    BacktestSimulation sim;
    sim.setThreadCount(0);
    std::chrono::steady_clock::time_point first;
    std::chrono::steady_clock::time_point last;
    bool started = false;
    sim.setStopCheck([&] {
        if (!started) first = std::chrono::steady_clock::now();
        started = true;
        return true;
    });
    sim.setDayEnd([&](int32_t) { last = std::chrono::steady_clock::now(); });
    for (auto _ : state) {
        started = false;
        sim.run(s, *u.db, *u.model);
        state.SetIterationTime(std::chrono::duration<double>(last - first).count());
    }
    state.counters["trades"] = sim.results().tradesOpened;
    state.counters["closed"] = sim.closedTrades().count();
    state.counters["tradesHash"] = tradesHash(sim);
}
BENCHMARK(BM_SimulatedDaysAtScale)
    ->Arg(0)->Arg(1)->Arg(2)->Arg(3)->ArgName("settings")
    ->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// Where the time of the run at scale goes: the table (series and scores, on 1 and on every
// hardware thread) and the market scores the table takes on the caller's thread; the rest of
// BM_BacktestAtScale is the day-by-day simulation, on the caller's thread too.
void BM_DayTableAtScale(benchmark::State& state) {
    BenchUniverse& u = benchUniverse(20000, 2500);
    DayTable table;
    for (auto _ : state) {
        buildDayTable(*u.db, *u.model, ShortTerm, kDays, static_cast<int32_t>(state.range(0)), table);
        benchmark::DoNotOptimize(table.stocks.data());
    }
    state.counters["threads"] = static_cast<double>(resolveThreadCount(static_cast<int32_t>(state.range(0))));
}
BENCHMARK(BM_DayTableAtScale)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_MarketScoresAtScale(benchmark::State& state) {
    BenchUniverse& u = benchUniverse(20000, 2500);
    for (auto _ : state) {
        double sum = 0.0;
        for (int32_t k = 0; k < kDays; ++k) sum += u.model->marketScore(k, ShortTerm);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MarketScoresAtScale)->Unit(benchmark::kMillisecond)->Iterations(2);

// The engine's precomputed table alone (series, scores, bars), against the literal scores.
void BM_DayTable(benchmark::State& state) {
    BenchUniverse& u = benchUniverse();
    DayTable table;
    for (auto _ : state) {
        buildDayTable(*u.db, *u.model, ShortTerm, kDays, static_cast<int32_t>(state.range(0)), table);
        benchmark::DoNotOptimize(table.stocks.data());
    }
    state.counters["stocks"] = static_cast<double>(table.stocks.size());
}
BENCHMARK(BM_DayTable)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// compositeScore at every candidate position of every stock, as the literal run computes
// them (the series already built).
void BM_LiteralScores(benchmark::State& state) {
    BenchUniverse& u = benchUniverse();
    const std::vector<PriceSeries*>& daily = benchDailySeries();
    for (auto _ : state) {
        double sum = 0.0;
        for (const PriceSeries* series : daily) {
            for (int32_t k = 0; k < kDays && k < series->count() - 16; ++k) {
                sum += u.model->compositeScore(*series, k, ShortTerm, false);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_LiteralScores)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PositionScores(benchmark::State& state) {
    BenchUniverse& u = benchUniverse();
    const std::vector<PriceSeries*>& daily = benchDailySeries();
    const PositionScorer scorer(u.model->indicators(), u.model->referenceSeries(ShortTerm), ShortTerm, false);
    PositionScratch scratch;
    std::vector<double> out(kDays);
    for (auto _ : state) {
        for (const PriceSeries* series : daily) {
            const int32_t last = std::min(kDays - 1, series->count() - 17);
            if (last < 0) continue;
            scorer.scoreSeries(*series, last, out.data(), scratch);
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(BM_PositionScores)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vt

BENCHMARK_MAIN();
