/*
 * Runs one weight search from start to finish: build the sample tables, evolve weight sets against
 * them, then write the best set into the search list or put the old weights back. runSearch takes
 * these steps in order and fills result_ as it goes, so lastResult also describes a search that
 * ended early. The order matters because building the tables overwrites the weights, which
 * therefore have to be copied first.
 */
#include "genetic/genetic_optimizer.h"

#include "core/object_list.h"
#include "core/progress_sink.h"
#include "core/ref_ptr.h"
#include "core/text_string.h"
#include "genetic/evolution.h"
#include "genetic/sample_table.h"
#include "io/app_settings.h"
#include "io/file_location.h"
#include "scoring/indicator.h"
#include "scoring/indicator_list.h"

namespace vt {

namespace {

constexpr const char* kPerformingMessage = "Performing genetics...";
constexpr const char* kComputedMessage = "Weights computed.";
constexpr const char* kStoppedMessage = "Search stopped.";

// The seed file holds no format yet: the starting set is all 1.0 and nothing is saved.
WeightSet seedWeightSet(const std::string& /*path*/, int32_t /*count*/) {
    return WeightSet::filled(1.0);
}

void saveWeightSet(const std::string& /*path*/, const WeightSet& /*best*/) {}

} // namespace

// Gives an empty string when the settings store, the location or its native path is missing, so a
// search can run without one. AdoptRef hands the returned references to the RefPtrs, which drop
// them on return.
std::string GeneticOptimizer::seedPath(TimeHorizon horizon) const {
    if (!settings_) return std::string();
    const char* name = horizon == LongTerm ? kLongTermSeedFile : kShortTermSeedFile;
    const RefPtr<FileLocation> location = AdoptRef(fileInDataFolder(*settings_, kDatabaseFolderSetting, name));
    if (!location) return std::string();
    const RefPtr<TextString> native = AdoptRef(location->nativePath(true, false));
    return native ? native->c_str() : "";
}

bool GeneticOptimizer::runSearch(const StockDatabase& db, const PriceSeries* reference, ObjectList& searchList,
                                 TimeHorizon horizon, int32_t generations) {
    if (generations < 0) generations = 0;
    random_.reset();
    // Cleared before the first early return, so lastResult cannot mix in values of an earlier
    // search.
    result_ = SearchResult();
    result_.horizon = horizon;
    result_.generations = generations;
    result_.best = WeightSet::filled(1.0);
    result_.seedPath = seedPath(horizon);

    // Building the tables sets the weights to 1.0; a stopped search puts these back.
    std::vector<double> before;
    for (int32_t i = 0; i < searchList.count(); ++i) before.push_back(indicatorAt(searchList, i)->weight(horizon));

    const std::vector<SampleTable> tables = buildSampleTables(db, reference, searchList, horizon, progress_, threads_, offsetShift_);
    for (const SampleTable& table : tables) result_.tableRows.push_back(table.rowCount);
    if (tables.empty()) return false;

    if (progress_) {
        progress_->SetMessage(kPerformingMessage);
        progress_->SetProgressRange(generations);
        progress_->SetProgress(0, false);
        progress_->SetProgressMode(true);
    }
    const WeightSet initial = seedWeightSet(result_.seedPath, kWeightCount);
    EvolveOptions options;
    options.threads = threads_;
    options.keepGoing = keepGoing_;
    const EvolveResult evolved = evolveWeights(initial, generations, tables, random_, options, progress_);
    // The list's weights are 1.0 at this point, so a stop copies the saved ones back by position.
    // The handler is not called and result_.best stays at 1.0.
    if (evolved.stopped) {
        result_.stopped = true;
        for (int32_t i = 0; i < searchList.count() && i < static_cast<int32_t>(before.size()); ++i)
            indicatorAt(searchList, i)->setWeight(horizon, before[static_cast<size_t>(i)]);
        if (progress_) {
            progress_->SetProgressMode(false);
            progress_->SetMessage(kStoppedMessage);
        }
        return false;
    }
    saveWeightSet(result_.seedPath, evolved.best);

    result_.computed = true;
    result_.best = evolved.best;
    result_.bestFitness = evolved.bestFitness;
    result_.threadsUsed = evolved.threadsUsed;
    result_.heapRankings = evolved.heapRankings;

    // Bounded by the list and by the weight array: with 12 indicators and 10 weights, the last two
    // keep the 1.0 from the table building.
    const int32_t count = searchList.count() < kWeightCount ? searchList.count() : kWeightCount;
    for (int32_t i = 0; i < count; ++i) indicatorAt(searchList, i)->setWeight(horizon, evolved.best.weight[i]);
    // Runs after result_ and the list's weights are final, so the handler can read either.
    if (weightsComputed_) weightsComputed_(horizon);
    if (progress_) {
        progress_->SetProgressMode(false);
        progress_->SetMessage(kComputedMessage);
    }
    return true;
}

} // namespace vt
