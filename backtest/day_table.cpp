#include "backtest/day_table.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "scoring/position_scorer.h"
#include "scoring/scoring_model.h"

namespace vt {

namespace {

// A whole word of every row's `above` bits, so that no two threads write the same word.
constexpr int32_t kRecordsPerTake = 64;

struct TableBuild {
    const StockDatabase& db;
    const ScoringModel& model;
    const PositionScorer& scorer;
    TimeHorizon horizon;
    int32_t steps;
    DayTable& table;
    std::atomic<int32_t> next{0};
    std::mutex nanLock; // guards table.nanScore while a thread adds its days to it

    TableBuild(const StockDatabase& database, const ScoringModel& scoring, const PositionScorer& positions,
               TimeHorizon h, int32_t positionCount, DayTable& out)
        : db(database), model(scoring), scorer(positions), horizon(h), steps(positionCount), table(out) {}

    void fillStock(const PriceSeries& series, int32_t r, PositionScratch& scratch, std::vector<double>& scores,
                   std::vector<char>& nanScore) {
        const int32_t last = std::min(steps - 1, series.count() - kCandidateSpareBars - 1);
        if (last < 0) return;
        table.last[static_cast<size_t>(r)] = last;
        BacktestStock& stock = table.stocks[static_cast<size_t>(r)];
        stock.symbolLength = std::min<int32_t>(series.symbol().length(), 8);
        std::copy(series.symbol().data(), series.symbol().data() + stock.symbolLength, stock.symbol);
        stock.name.assign(series.name().data(), static_cast<size_t>(series.name().length()));
        scores.resize(static_cast<size_t>(last) + 1);
        if (scorer.knowsEveryIndicator()) {
            scorer.scoreSeries(series, last, scores.data(), scratch);
        } else {
            for (int32_t p = 0; p <= last; ++p) scores[static_cast<size_t>(p)] = model.compositeScore(series, p, horizon, false);
        }
        const size_t records = table.stocks.size();
        const uint64_t bit = uint64_t{1} << (r % 64);
        for (int32_t p = 0; p <= last; ++p) {
            const SeriesBar& bar = series.bar(p);
            const size_t slot = size_t(p) * records + static_cast<size_t>(r);
            StockDay& day = table.days[slot];
            day.close = bar.close;
            day.open = bar.open;
            day.date = bar.date;
            day.meanVolume = series.averageVolume(kCandidateVolumeBars, p);
            const double score = scores[static_cast<size_t>(p)];
            table.scores[slot] = score;
            if (std::isnan(score)) nanScore[static_cast<size_t>(p)] = 1;
            if (score > table.scoreFloor) table.above[size_t(p) * table.aboveWords + size_t(r) / 64] |= bit;
        }
    }

    void work() {
        PositionScratch scratch;
        std::vector<double> scores;
        // This thread's NaN days, added to the table's at the end rather than shared while
        // the threads write.
        std::vector<char> nanScore(static_cast<size_t>(steps), 0);
        const int32_t records = table.recordCount();
        for (;;) {
            // Runs of neighbouring records, so that threads rarely write the same cache line
            // of a day's row.
            const int32_t first = next.fetch_add(kRecordsPerTake);
            if (first >= records) break;
            const int32_t end = std::min(records, first + kRecordsPerTake);
            for (int32_t r = first; r < end; ++r) {
                // Building a series only reads the image, so threads build theirs side by side.
                int32_t cursor = r;
                const RefPtr<PriceSeries> series = AdoptRef(db.seriesAt(cursor, horizon == LongTerm));
                if (series && !series->symbol().StartsWith("_")) fillStock(*series, r, scratch, scores, nanScore);
                // The positions at which the record is no candidate, cleared.
                const size_t records = table.stocks.size();
                for (int32_t p = table.last[static_cast<size_t>(r)] + 1; p < steps; ++p) {
                    table.days[size_t(p) * records + static_cast<size_t>(r)] = StockDay{};
                    table.scores[size_t(p) * records + static_cast<size_t>(r)] = 0.0;
                }
            }
        }
        const std::lock_guard<std::mutex> hold(nanLock);
        for (size_t p = 0; p < nanScore.size(); ++p) table.nanScore[p] |= nanScore[p];
    }
};

} // namespace

int32_t resolveThreadCount(int32_t requested) {
    if (requested > 0) return requested;
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? static_cast<int32_t>(hardware) : 1;
}

void buildDayTable(const StockDatabase& db, const ScoringModel& model, TimeHorizon horizon, int32_t steps,
                   int32_t threads, DayTable& table, double scoreFloor) {
    table.steps = std::max(steps, 0);
    const size_t records = static_cast<size_t>(db.symbolCount());
    table.stocks.assign(steps > 0 ? records : 0, BacktestStock());
    table.last.assign(table.stocks.size(), -1);
    table.days = std::make_unique_for_overwrite<StockDay[]>(table.stocks.size() * static_cast<size_t>(table.steps));
    table.scores = std::make_unique_for_overwrite<double[]>(table.stocks.size() * static_cast<size_t>(table.steps));
    table.market.clear();
    table.nanScore.assign(static_cast<size_t>(table.steps), 0);
    table.scoreFloor = scoreFloor;
    table.aboveWords = (table.stocks.size() + 63) / 64;
    table.above.assign(table.aboveWords * static_cast<size_t>(table.steps), 0);
    if (steps <= 0) return;
    // The market score walks the indicators themselves, here on the caller's thread only.
    table.market.resize(static_cast<size_t>(steps));
    for (int32_t k = 0; k < steps; ++k) table.market[static_cast<size_t>(k)] = model.marketScore(k, horizon);

    const PositionScorer scorer(model.indicators(), model.referenceSeries(horizon), horizon, false);
    TableBuild build(db, model, scorer, horizon, steps, table);
    // compositeScore on the list itself changes the indicators: one thread only then.
    int32_t workers = scorer.knowsEveryIndicator() ? resolveThreadCount(threads) : 1;
    workers = std::max(1, std::min<int32_t>(workers, table.recordCount()));
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<size_t>(workers - 1));
    for (int32_t i = 1; i < workers; ++i) {
        // A thread that cannot be had leaves its share to the others.
        try {
            helpers.emplace_back([&build] { build.work(); });
        } catch (const std::system_error&) {
            break;
        }
    }
    build.work();
    for (std::thread& helper : helpers) helper.join();
}

} // namespace vt
