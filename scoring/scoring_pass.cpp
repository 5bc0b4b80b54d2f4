#include "scoring/scoring_pass.h"

#include <algorithm>
#include <vector>

#include "core/object_list.h"
#include "core/progress_sink.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "database/history_format.h"
#include "io/app_settings.h"
#include "scoring/score_math.h"
#include "scoring/scoring_model.h"

namespace vt {

StockScores scoreSeries(const ScoringModel& model, PriceSeries& daily) {
    StockScores scores;
    if (daily.count() < kMinimumScoredBars) return scores;
    scores.shortTerm = model.compositeScore(daily, 0, ShortTerm, false);
    daily.mergeThreeBars();
    scores.longTerm = model.compositeScore(daily, 0, LongTerm, false);
    return scores;
}

void computeAllScores(StockDatabase& db, const ScoringModel& model, ProgressSink* progress) {
    (void)computeAllScores(db, model, progress, {});
}

Status computeAllScores(StockDatabase& db, const ScoringModel& model, ProgressSink* progress,
                        const std::function<bool()>& keepGoing) {
    ObjectList& entries = *db.entries();
    const int32_t stockCount = entries.count();
    if (progress) {
        progress->SetMessage("Computing stock scores...");
        progress->SetProgressRange(stockCount);
        progress->SetProgress(0, false);
        progress->SetProgressMode(true);
    }
    for (int32_t i = 0; i < stockCount; ++i) {
        if (keepGoing && !keepGoing()) {
            if (progress) {
                progress->SetProgressMode(false);
                progress->SetMessage("Scoring stopped.");
            }
            return Status::Error(kScoringStoppedReason);
        }
        StockEntry* entry = entries.AtAs<StockEntry>(i);
        // One look-up serves both the series and the score fields.
        const history::IndexRecord record = db.findIndexEntry(entry->symbol);
        StockScores scores;
        PriceSeries* series = db.seriesOfRecord(record, false);
        if (series) scores = scoreSeries(model, *series);
        Release(series);
        entry->shortTermScore = scores.shortTerm;
        entry->longTermScore = scores.longTerm;
        if (record) {
            record.setShortTermScore(scaledByTenThousand(scores.shortTerm));
            record.setLongTermScore(scaledByTenThousand(scores.longTerm));
        }
        if (progress) progress->SetProgress(i, false);
    }
    if (progress) {
        progress->SetProgressMode(false);
        progress->SetMessage("Ready.");
    }
    return Status::Ok();
}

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

    const int32_t shared = std::min(scoring.count(), searchList.count());
    for (int32_t i = 0; i < shared; ++i) {
        scoring.AtAs<Indicator>(i)->setWeight(horizon, searchList.AtAs<Indicator>(i)->weight(horizon));
    }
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
    if (settings) {
        for (BaseObject* item : scoring) {
            const Indicator* indicator = static_cast<const Indicator*>(item);
            writeWeightPair(*settings, indicator->settingsKey(), indicator->weight(ShortTerm),
                            indicator->weight(LongTerm));
        }
        settings->flush();
    }
    const bool saved = db.save();
    if (progress) progress->SetMessage("Scoring complete.");
    if (!saved) return Status::Error(db.lastError());
    return Status::Ok();
}

bool acceptWeights(StockDatabase& db, ScoringModel& model, SettingsStore* settings, ProgressSink* progress,
                   TimeHorizon horizon, const ObjectList& searchList) {
    ObjectList& scoring = model.indicators();
    const int32_t shared = std::min(scoring.count(), searchList.count());
    for (int32_t i = 0; i < shared; ++i) {
        scoring.AtAs<Indicator>(i)->setWeight(horizon, searchList.AtAs<Indicator>(i)->weight(horizon));
    }
    if (settings) {
        for (BaseObject* item : scoring) {
            const Indicator* indicator = static_cast<const Indicator*>(item);
            writeWeightPair(*settings, indicator->settingsKey(), indicator->weight(ShortTerm),
                            indicator->weight(LongTerm));
        }
        settings->flush();
    }
    computeAllScores(db, model, progress);
    const bool saved = db.save();
    if (progress) progress->SetMessage("Scoring complete.");
    return saved;
}

} // namespace vt
