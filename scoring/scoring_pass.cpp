#include "scoring/scoring_pass.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "core/object_list.h"
#include "core/progress_sink.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "database/history_format.h"
#include "io/app_settings.h"
#include "scoring/position_scorer.h"
#include "scoring/score_math.h"
#include "scoring/scoring_model.h"
#include "scoring/trend_momentum.h"

namespace vt {

namespace {

// Stocks a thread takes at a time; their MACD-X walks run side by side.
constexpr int32_t kStocksPerBlock = 16;

// The pass over the list in blocks, on several threads. Threads only read the image; every
// entry and index record is written by the calling thread, in list order, as the blocks
// before it are done, so the result and the progress reports are those of one thread. The
// entries are held from the start: a progress report lets messages through, and one may
// reorder the list meanwhile.
class ScoringRun {
public:
    ScoringRun(StockDatabase& db, const ScoringModel& model, ProgressSink* progress,
               const std::function<bool()>* keepGoing = nullptr)
        : db_(db), progress_(progress), keepGoing_(keepGoing),
          daily_(model.indicators(), model.referenceSeries(ShortTerm), ShortTerm, false),
          merged_(model.indicators(), model.referenceSeries(LongTerm), LongTerm, false),
          stocks_(db.entries()->count()), blocks_((stocks_ + kStocksPerBlock - 1) / kStocksPerBlock),
          records_(static_cast<size_t>(stocks_)), scores_(static_cast<size_t>(stocks_)),
          done_(std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(blocks_))) {
        entries_.reserve(static_cast<size_t>(stocks_));
        for (int32_t i = 0; i < stocks_; ++i) entries_.emplace_back(db.entries()->AtAs<StockEntry>(i));
    }
    ScoringRun(const ScoringRun&) = delete;
    ScoringRun& operator=(const ScoringRun&) = delete;

    bool usable() const { return daily_.knowsEveryIndicator() && merged_.knowsEveryIndicator(); }

    void run(int32_t threads) {
        if (threads <= 0) threads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
        threads = std::max(1, std::min(threads, blocks_));
        std::vector<std::thread> helpers;
        for (int32_t i = 1; i < threads; ++i) {
            // A thread that cannot be had leaves its share to the others.
            try {
                helpers.emplace_back([this] { work(false); });
            } catch (const std::system_error&) {
                break;
            }
        }
        work(true);
        for (std::thread& helper : helpers) helper.join();
        writeFinished();
    }

    // keepGoing said no: the blocks written so far stay, the rest were not scored.
    bool stopped() const { return stop_.load(); }

private:
    void work(bool writes) {
        PositionScratch scratch;
        for (;;) {
            // Asked on the calling thread only: it may let the window's messages through.
            if (writes && keepGoing_ && *keepGoing_ && !(*keepGoing_)()) stop_.store(true);
            if (stop_.load()) return;
            const int32_t block = next_.fetch_add(1);
            if (block >= blocks_) return;
            scoreBlock(block, scratch);
            done_[static_cast<size_t>(block)].store(true, std::memory_order_release);
            if (writes) writeFinished();
        }
    }

    void scoreBlock(int32_t block, PositionScratch& scratch) {
        const int32_t first = block * kStocksPerBlock;
        const int32_t n = std::min(kStocksPerBlock, stocks_ - first);
        // held owns the block's series; series borrows them for the side-by-side walks.
        RefPtr<PriceSeries> held[kStocksPerBlock];
        PriceSeries* series[kStocksPerBlock] = {};
        for (int32_t j = 0; j < n; ++j) {
            const StockEntry* entry = entries_[static_cast<size_t>(first + j)].get();
            // One look-up serves both the series and the score fields.
            const history::IndexRecord record = db_.findIndexEntry(entry->symbol);
            records_[static_cast<size_t>(first + j)] = record;
            held[j] = AdoptRef(db_.seriesOfRecord(record, false));
            if (held[j] && held[j]->count() < kMinimumScoredBars) held[j] = nullptr;
            series[j] = held[j].get();
        }
        double macdX[kStocksPerBlock] = {};
        if (daily_.usesMacdX()) macdXNewest(series, n, macdX);
        for (int32_t j = 0; j < n; ++j) {
            if (!series[j]) continue;
            scores_[static_cast<size_t>(first + j)].shortTerm = daily_.scoreNewest(*series[j], macdX[j], scratch);
            series[j]->mergeThreeBars();
        }
        if (merged_.usesMacdX()) macdXNewest(series, n, macdX);
        for (int32_t j = 0; j < n; ++j) {
            if (!series[j]) continue;
            scores_[static_cast<size_t>(first + j)].longTerm = merged_.scoreNewest(*series[j], macdX[j], scratch);
            series[j] = nullptr;
            held[j] = nullptr;
        }
    }

    // Entries and records of the blocks done so far without a gap, on the calling thread.
    void writeFinished() {
        for (; written_ < blocks_ && done_[static_cast<size_t>(written_)].load(std::memory_order_acquire); ++written_) {
            const int32_t first = written_ * kStocksPerBlock;
            const int32_t end = std::min(stocks_, first + kStocksPerBlock);
            for (int32_t i = first; i < end; ++i) {
                const StockScores& scores = scores_[static_cast<size_t>(i)];
                StockEntry* entry = entries_[static_cast<size_t>(i)].get();
                entry->shortTermScore = scores.shortTerm;
                entry->longTermScore = scores.longTerm;
                const history::IndexRecord& record = records_[static_cast<size_t>(i)];
                if (record) {
                    record.setShortTermScore(scaledByTenThousand(scores.shortTerm));
                    record.setLongTermScore(scaledByTenThousand(scores.longTerm));
                }
                if (progress_) progress_->SetProgress(i, false);
            }
        }
    }

    StockDatabase& db_;
    ProgressSink* progress_;
    const std::function<bool()>* keepGoing_;
    std::atomic<bool> stop_{false};
    std::vector<RefPtr<StockEntry>> entries_;
    const PositionScorer daily_;
    const PositionScorer merged_;
    const int32_t stocks_;
    const int32_t blocks_;
    std::vector<history::IndexRecord> records_;
    std::vector<StockScores> scores_;
    std::unique_ptr<std::atomic<bool>[]> done_;
    std::atomic<int32_t> next_{0};
    int32_t written_ = 0;
};

} // namespace

StockScores scoreSeries(const ScoringModel& model, PriceSeries& daily) {
    StockScores scores;
    if (daily.count() < kMinimumScoredBars) return scores;
    scores.shortTerm = model.compositeScore(daily, 0, ShortTerm, false);
    // Merging replaces the daily bars, so the short-term score has to be taken before it.
    daily.mergeThreeBars();
    scores.longTerm = model.compositeScore(daily, 0, LongTerm, false);
    return scores;
}

void computeAllScores(StockDatabase& db, const ScoringModel& model, ProgressSink* progress, int32_t threads) {
    (void)computeAllScores(db, model, progress, std::function<bool()>(), threads);
}

Status computeAllScores(StockDatabase& db, const ScoringModel& model, ProgressSink* progress,
                        const std::function<bool()>& keepGoing, int32_t threads) {
    ObjectList& entries = *db.entries();
    const int32_t stockCount = entries.count();
    if (progress) {
        progress->SetMessage("Computing stock scores...");
        progress->SetProgressRange(stockCount);
        progress->SetProgress(0, false);
        progress->SetProgressMode(true);
    }
    ScoringRun run(db, model, progress, &keepGoing);
    bool stopped = false;
    // A list with an indicator of another class is scored by the indicators themselves.
    for (int32_t i = run.usable() ? stockCount : 0; i < stockCount; ++i) {
        if (keepGoing && !keepGoing()) {
            stopped = true;
            break;
        }
        StockEntry* entry = entries.AtAs<StockEntry>(i);
        // One look-up serves both the series and the score fields.
        const history::IndexRecord record = db.findIndexEntry(entry->symbol);
        StockScores scores;
        if (const RefPtr<PriceSeries> series = AdoptRef(db.seriesOfRecord(record, false))) {
            scores = scoreSeries(model, *series);
        }
        entry->shortTermScore = scores.shortTerm;
        entry->longTermScore = scores.longTerm;
        if (record) {
            record.setShortTermScore(scaledByTenThousand(scores.shortTerm));
            record.setLongTermScore(scaledByTenThousand(scores.longTerm));
        }
        if (progress) progress->SetProgress(i, false);
    }
    if (run.usable()) {
        run.run(threads);
        stopped = run.stopped();
    }
    if (progress) {
        progress->SetProgressMode(false);
        progress->SetMessage(stopped ? "Scoring stopped." : "Ready.");
    }
    if (stopped) return Status::Error(kScoringStoppedReason);
    return Status::Ok();
}

namespace {

// The search list's weights of the horizon, as far as both lists go.
void takeSearchWeights(ObjectList& scoring, const ObjectList& searchList, TimeHorizon horizon) {
    const int32_t shared = std::min(scoring.count(), searchList.count());
    for (int32_t i = 0; i < shared; ++i) {
        scoring.AtAs<Indicator>(i)->setWeight(horizon, searchList.AtAs<Indicator>(i)->weight(horizon));
    }
}

// Both horizons' weights of every indicator, flushed.
void storeWeights(SettingsStore* settings, const ObjectList& scoring) {
    if (!settings) return;
    for (BaseObject* item : scoring) {
        const Indicator* indicator = static_cast<const Indicator*>(item);
        writeWeightPair(*settings, indicator->settingsKey(), indicator->weight(ShortTerm), indicator->weight(LongTerm));
    }
    settings->flush();
}

// History.bin with the new scores, and what the status line says of it.
bool saveScores(StockDatabase& db, ProgressSink* progress) {
    const bool saved = db.save();
    if (progress) progress->SetMessage(db.saveNotice().empty() ? "Scoring complete." : db.saveNotice().c_str());
    return saved;
}

} // namespace

Status acceptWeights(StockDatabase& db, ScoringModel& model, SettingsStore* settings, ProgressSink* progress,
                     TimeHorizon horizon, const ObjectList& searchList, const std::function<bool()>& keepGoing) {
    if (!keepGoing) {
        if (acceptWeights(db, model, settings, progress, horizon, searchList)) return Status::Ok();
        return Status::Error(db.lastError());
    }
    // What a stop puts back: the horizon's weights and every stock's scores.
    ObjectList& scoring = model.indicators();
    std::vector<double> oldWeights;
    for (BaseObject* item : scoring) oldWeights.push_back(static_cast<const Indicator*>(item)->weight(horizon));
    struct Kept {
        double shortTerm, longTerm;
        int32_t storedShort, storedLong;
    };
    std::vector<Kept> kept;
    ObjectList& entries = *db.entries();
    for (int32_t i = 0; i < entries.count(); ++i) {
        const StockEntry* entry = entries.AtAs<StockEntry>(i);
        const history::IndexRecord record = db.findIndexEntry(entry->symbol);
        kept.push_back({entry->shortTermScore, entry->longTermScore, record ? record.shortTermScore() : 0,
                        record ? record.longTermScore() : 0});
    }

    takeSearchWeights(scoring, searchList, horizon);
    const Status scored = computeAllScores(db, model, progress, keepGoing);
    if (!scored.ok()) {
        for (int32_t i = 0; i < scoring.count(); ++i)
            scoring.AtAs<Indicator>(i)->setWeight(horizon, oldWeights[static_cast<size_t>(i)]);
        for (int32_t i = 0; i < entries.count() && i < static_cast<int32_t>(kept.size()); ++i) {
            StockEntry* entry = entries.AtAs<StockEntry>(i);
            const Kept& k = kept[static_cast<size_t>(i)];
            entry->shortTermScore = k.shortTerm;
            entry->longTermScore = k.longTerm;
            if (const history::IndexRecord record = db.findIndexEntry(entry->symbol)) {
                record.setShortTermScore(k.storedShort);
                record.setLongTermScore(k.storedLong);
            }
        }
        if (progress) progress->SetMessage("Scoring stopped: the weights were not changed.");
        return scored;
    }
    storeWeights(settings, scoring);
    if (!saveScores(db, progress)) return Status::Error(db.lastError());
    return Status::Ok();
}

bool acceptWeights(StockDatabase& db, ScoringModel& model, SettingsStore* settings, ProgressSink* progress,
                   TimeHorizon horizon, const ObjectList& searchList) {
    ObjectList& scoring = model.indicators();
    takeSearchWeights(scoring, searchList, horizon);
    storeWeights(settings, scoring);
    computeAllScores(db, model, progress);
    return saveScores(db, progress);
}

} // namespace vt
