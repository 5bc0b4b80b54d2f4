#pragma once
// The scoring pass over the listed stocks, and adopting weights found by the search.
#include <cstdint>
#include <functional>

#include "core/status.h"

#include "scoring/time_horizon.h"

namespace vt {

class ObjectList;
class PriceSeries;
class ProgressSink;
class ScoringModel;
class SettingsStore;
class StockDatabase;

// Stocks with fewer daily bars than this are not scored but get the placeholder, which
// stores as 0.
constexpr int32_t kMinimumScoredBars = 50;
constexpr double kScorePlaceholder = 0.00001;
// The reason of a scoring pass that keepGoing stopped.
inline constexpr const char* kScoringStoppedReason = "the scoring was stopped";

struct StockScores {
    double shortTerm = kScorePlaceholder;
    double longTerm = kScorePlaceholder;
};

// Both scores of one stock from its daily series: the short-term score at position 0, then
// the series merged into three-bar form in place and the long-term score at position 0.
// Placeholders (series untouched) below kMinimumScoredBars.
StockScores scoreSeries(const ScoringModel& model, PriceSeries& daily);

// Rescores every stock of db's list, in list order: the entries' two scores, and their
// stored forms (trunc(score * 10000)) in the image's index records. Status "Computing stock
// scores..." with progress over the list, then "Ready."; progress may be null. The image
// is changed in memory only; callers save it. The stocks are shared out among threads (0:
// one per hardware thread); the result never depends on their number.
void computeAllScores(StockDatabase& db, const ScoringModel& model, ProgressSink* progress, int32_t threads = 0);
// The same, asking keepGoing (when given) now and then on the calling thread; false stops the
// pass with the stocks so far rescored in memory, the status "Scoring stopped." and a failed
// result: the caller must not save such an image.
Status computeAllScores(StockDatabase& db, const ScoringModel& model, ProgressSink* progress,
                        const std::function<bool()>& keepGoing, int32_t threads = 0);

// Copies weight[horizon] of every search-list indicator into the scoring list, writes
// both weights of every indicator to the settings and flushes them, rescores, saves
// History.bin and ends with "Scoring complete.". False when the save failed.
bool acceptWeights(StockDatabase& db, ScoringModel& model, SettingsStore* settings, ProgressSink* progress,
                   TimeHorizon horizon, const ObjectList& searchList);
// The same, with the scoring pass asking keepGoing before each stock. Stopped, nothing is
// changed: the scoring list's weights, the scores and the settings are as they were, the status
// says "Scoring stopped: the weights were not changed." and the result is a failure. A failed
// save is a failure with its reason.
Status acceptWeights(StockDatabase& db, ScoringModel& model, SettingsStore* settings, ProgressSink* progress,
                     TimeHorizon horizon, const ObjectList& searchList, const std::function<bool()>& keepGoing);

} // namespace vt
