// The whole search on databases: which stocks enter which table, the status texts, the
// weights written into the search list, determinism, and the fast search against the
// literal twin on generated universes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "genetic/genetic_optimizer.h"
#include "genetic/sample_table.h"
#include "io/app_settings.h"
#include "io/settings_store.h"
#include "platform/registry.h"
#include "scoring/indicator.h"
#include "scoring/indicator_list.h"
#include "scoring/scoring_model.h"
#include "tests/genetic/reference_search.h"
#include "tests/genetic/search_fixtures.h"

namespace vt {
namespace {

using testing::Database;
using testing::RecordingSink;
using testing::walkRecord;

// Compares the stored bytes, which is stricter than == for zeros: 0.0 and -0.0 differ here, while
// a NaN equals a NaN of the same bits.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A search list whose weights are not 1.0, so that writing them shows.
RefPtr<ObjectList> searchList() {
    RefPtr<ObjectList> list = AdoptRef(buildIndicatorList(nullptr));
    for (int32_t i = 0; i < list->count(); ++i) {
        // The two horizons get opposite signs, for example 0.4 and -0.4 for item 3, so a write to
        // the wrong horizon shows up at once.
        indicatorAt(*list, i)->setWeight(ShortTerm, 0.1 * (i + 1));
        indicatorAt(*list, i)->setWeight(LongTerm, -0.1 * (i + 1));
    }
    return list;
}

// Element i belongs to the indicator at place i of the list, the same order as best.weight in a
// search result, so the two can be compared index by index.
std::vector<double> weightsOf(const ObjectList& list, TimeHorizon horizon) {
    std::vector<double> out;
    for (int32_t i = 0; i < list.count(); ++i) out.push_back(indicatorAt(list, i)->weight(horizon));
    return out;
}

// Holds the model that supplies the reference series. rebuildReferenceSeries has to run after the
// database has adopted its bars and before referenceSeries is asked for. The series is handed out
// as a plain pointer, so this object must outlive its use.
struct ReferencePair {
    NonnullRefPtr<ScoringModel> model = MakeRef<ScoringModel>(nullptr);
};

// Which stocks a table takes: an index never, a short-term stock from 50 bars, offset 40
// only from 51 bars, a long-term stock from 28 merged bars (84 daily bars).
TEST(SampleTablesTest, QualifyingStocksPerOffset) {
    struct Case {
        const char* name;
        TimeHorizon horizon;
        std::vector<int32_t> barCounts; // stocks S0, S1, ...
        std::vector<std::vector<int32_t>> rowsPerTable; // stock numbers per kept table
        std::vector<int32_t> offsets;
    };
    // Tables run from the oldest offset to the newest, and one without rows is left out: the
    // 50-bar stock has no table at 40, so its list starts at 30. Three daily bars make one
    // long-term bar and a remainder does not count, so 83 bars give 27 and 84 give 28.
    const Case cases[] = {
        {"50 bars: not at offset 40", ShortTerm, {50}, {{0}, {0}, {0}}, {30, 20, 10}},
        {"51 bars: every offset", ShortTerm, {51}, {{0}, {0}, {0}, {0}}, {40, 30, 20, 10}},
        {"49 bars: none", ShortTerm, {49}, {}, {}},
        {"database order kept", ShortTerm, {60, 50, 120}, {{0, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}}, {40, 30, 20, 10}},
        {"80 daily bars merge into 26", LongTerm, {80}, {}, {}},
        {"83 daily bars merge into 27", LongTerm, {83}, {}, {}},
        {"84 daily bars merge into 28", LongTerm, {84}, {{0}}, {10}},
        {"long-term mix", LongTerm, {84, 80, 300}, {{0, 2}}, {10}},
    };
    for (const Case& c : cases) {
        Database database;
        std::vector<feed::FeedRecord> records;
        for (size_t s = 0; s < c.barCounts.size(); ++s) {
            // Every stock gets a seed of its own, so the walks differ and a gain can show which
            // stock a row came from.
            records.push_back(walkRecord("S" + std::to_string(s), c.barCounts[s], static_cast<uint32_t>(s + 1)));
        }
        records.push_back(walkRecord("_SPX", 400, 77, 90000)); // long enough, but an index
        testing::adoptRecords(database, records);
        ReferencePair reference;
        reference.model->rebuildReferenceSeries(*database.db);
        RefPtr<ObjectList> list = searchList();
        const std::vector<SampleTable> tables = buildSampleTables(
            *database.db, reference.model->referenceSeries(c.horizon), *list, c.horizon, nullptr);
        // A wrong number of tables has to end the test here, because the loop below indexes the
        // expected offsets and rows by table number.
        ASSERT_EQ(tables.size(), c.rowsPerTable.size()) << c.name;
        for (size_t t = 0; t < tables.size(); ++t) {
            EXPECT_EQ(tables[t].offset, c.offsets[t]) << c.name;
            ASSERT_EQ(tables[t].rowCount, static_cast<int32_t>(c.rowsPerTable[t].size())) << c.name << " table " << t;
            // Each row's gain is that of the stock expected in that place.
            for (size_t r = 0; r < c.rowsPerTable[t].size(); ++r) {
                // For the long term the merged series is asked for, since the offset then counts
                // merged bars and not days.
                RefPtr<PriceSeries> series = AdoptRef(database.db->seriesForSymbol(
                    ("S" + std::to_string(c.rowsPerTable[t][r])).c_str(), c.horizon == LongTerm));
                ASSERT_NE(series, nullptr);
                EXPECT_EQ(tables[t].gain[r], sampleGain(*series, tables[t].offset)) << c.name;
            }
        }
    }
}

// Recomputes every cell and gain of a one-stock universe by hand. The index record supplies the
// reference series but no row, so row 0 of each table is AAA.
TEST(SampleTablesTest, RowsAreTheQuantizedValuesAndGain) {
    Database database;
    testing::adoptRecords(database, {walkRecord("AAA", 90, 4), walkRecord("_SPX", 90, 5, 90000)});
    ReferencePair reference;
    reference.model->rebuildReferenceSeries(*database.db);
    RefPtr<ObjectList> list = searchList();
    const std::vector<SampleTable> tables =
        buildSampleTables(*database.db, reference.model->referenceSeries(ShortTerm), *list, ShortTerm, nullptr);
    // 90 bars are more than the 51 that offset 40 needs, so all four short-term tables exist.
    ASSERT_EQ(tables.size(), 4u);
    RefPtr<PriceSeries> series = AdoptRef(database.db->seriesForSymbol("AAA", false));
    ASSERT_NE(series, nullptr);
    for (const SampleTable& table : tables) {
        for (int32_t j = 0; j < kWeightCount; ++j) {
            // A new indicator for every cell keeps values from another offset out of the
            // expectation. Column j must hold the indicator whose id is j, so the order of the ids
            // is also the order of the weights.
            RefPtr<Indicator> fresh = AdoptRef(createIndicator(static_cast<IndicatorId>(j)));
            fresh->setReferenceSeries(reference.model->referenceSeries(ShortTerm));
            fresh->compute(*series, table.offset, 10);
            // Values are kept in steps of 1/8192: add a half, then cut toward zero. 0.3 becomes
            // 2457.6, then 2458.1, then 2458/8192. The cut goes toward zero for negatives too, so
            // -0.3 becomes -2457/8192 and not -2458/8192. Dividing by a power of two is exact,
            // which allows the plain == below.
            const double expected = std::trunc(fresh->value() * 8192 + 0.5) / 8192;
            EXPECT_EQ(table.value(0, j), expected) << table.offset << " indicator " << j;
        }
        // Positions count back from the newest bar, so offset - 10 lies ten bars later. The gain
        // is the change between the two closes in per cent: from 20.00 to 21.00 it is 5.
        const double close = series->bar(table.offset).close;
        const double later = series->bar(table.offset - 10).close;
        EXPECT_EQ(table.gain[0], std::trunc((later / close * 100 - 100) * 8192 + 0.5) / 8192);
    }
    // Building set weight[horizon] of the search list to 1.0 and left the other horizon.
    for (double w : weightsOf(*list, ShortTerm)) EXPECT_EQ(w, 1.0);
    EXPECT_EQ(weightsOf(*list, LongTerm)[0], -0.1);
}

// An indicator of a class of its own cannot be made again for other threads: the walk then
// stays with the search list's objects, whatever the thread count.
TEST(SampleTablesTest, IndicatorsOfOtherClassesAreComputedByTheListItself) {
    class HalfIndicator : public Indicator {
    public:
        // It carries the id of a built-in indicator. If the search made a new object from the id
        // alone, column 0 would hold that indicator's values instead of 0.5.
        HalfIndicator() : Indicator(IndicatorId::Matrix) {}
        // 0.5 is a whole multiple of 1/8192 (4096 steps), so quantizing leaves it as it is.
        void compute(const PriceSeries&, int32_t, int32_t) override { setValue(0.5); }
    };
    std::vector<feed::FeedRecord> records;
    for (int32_t s = 0; s < 100; ++s) records.push_back(walkRecord("S" + std::to_string(s), 70, static_cast<uint32_t>(s + 1)));
    Database database;
    testing::adoptRecords(database, records);
    RefPtr<ObjectList> plain = searchList();
    // The baseline uses the built-in indicators on one thread. Columns 1 and up have to agree with
    // it whatever stands in column 0.
    const std::vector<SampleTable> expected = buildSampleTables(*database.db, nullptr, *plain, ShortTerm, nullptr, 1);
    for (int32_t threads : {1, 4}) {
        RefPtr<ObjectList> list = searchList();
        RefPtr<Indicator> half = AdoptRef(new HalfIndicator());
        list->RemoveAt(0);
        list->InsertAt(half.get(), 0);
        // The local reference is dropped, so from here on the list is what keeps the indicator
        // alive while the tables are built.
        half = nullptr;
        const std::vector<SampleTable> tables = buildSampleTables(*database.db, nullptr, *list, ShortTerm, nullptr, threads);
        ASSERT_EQ(tables.size(), expected.size());
        for (size_t t = 0; t < tables.size(); ++t) {
            ASSERT_EQ(tables[t].rowCount, 100);
            for (int32_t i = 0; i < tables[t].rowCount; ++i) {
                EXPECT_EQ(tables[t].value(i, 0), 0.5);
                for (int32_t j = 1; j < kWeightCount; ++j) ASSERT_EQ(tables[t].value(i, j), expected[t].value(i, j));
            }
        }
    }
}

// A close of zero would make the gain a division by zero. The base used in its place is 0.0001,
// and the huge gain that follows is limited to the largest 32-bit count of 1/8192 steps.
TEST(SampleTablesTest, ZeroCloseAtTheOffsetUsesATinyBase) {
    feed::FeedRecord record = walkRecord("AAA", 60, 9);
    // Bars are oldest first here: position p is bars[size - 1 - p].
    record.bars[record.bars.size() - 1 - 10].close = 0;
    Database database;
    testing::adoptRecords(database, {record});
    RefPtr<ObjectList> list = searchList();
    const std::vector<SampleTable> tables = buildSampleTables(*database.db, nullptr, *list, ShortTerm, nullptr);
    // Offset 10 comes last, and it is the table whose base is the zeroed close.
    ASSERT_EQ(tables.back().offset, 10);
    // A gain of some 10^7 per cent: beyond what 32 bits of 1/8192 hold, so it saturates.
    const double later = record.bars.back().close * 0.01;
    // Makes sure the case really overflows. The walk never closes below 1.00, and even that gives
    // 999900 per cent, about 8.2 thousand million steps, well over 2147483647.
    ASSERT_GT((later / 0.0001 * 100 - 100) * 8192, 2147483647.0);
    EXPECT_EQ(tables.back().gain[0], 2147483647.0 / 8192);
}

// A generated universe of 60 stocks with 130 bars each, long enough for all four short-term
// offsets and, at 43 merged bars, for the long-term one. Every test gets a fresh instance, so no
// weights or settings pass from one to the next.
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::adoptGenerated(database_, 60, 130, 21);
        // The reference series are taken from the database, so this has to follow the adoption.
        reference_.model->rebuildReferenceSeries(*database_.db);
    }
    const PriceSeries* referenceSeries(TimeHorizon h) const { return reference_.model->referenceSeries(h); }

    Database database_;
    ReferencePair reference_;
};

TEST_F(SearchTest, StatusTextsProgressAndTheHook) {
    RefPtr<GeneticOptimizer> optimizer = AdoptRef(new GeneticOptimizer());
    RecordingSink sink;
    optimizer->setProgressSink(&sink);
    optimizer->setThreadCount(1);
    // A copy of the events as they stood when the handler ran. Comparing it with the full list
    // later fixes the moment of the call, not just the fact that it happened.
    std::vector<std::string> hookSaw;
    RefPtr<ObjectList> list = searchList();
    optimizer->setWeightsComputedHandler([&](TimeHorizon h) {
        hookSaw = sink.events;
        EXPECT_EQ(h, ShortTerm);
        // The weights are in the list when the panel is told.
        EXPECT_EQ(weightsOf(*list, ShortTerm)[0], optimizer->lastResult().best.weight[0]);
    });
    ASSERT_TRUE(optimizer->runSearch(*database_.db, referenceSeries(ShortTerm), *list, ShortTerm, 3));
    // The first range has a step for each of the four offsets, the second a step for each of the
    // three generations. The display is switched on after each position 0 and off just once, at
    // the end.
    const std::vector<std::string> expected = {
        "message Building initial tables...", "range 4", "position 0", "progress on",
        "position 1", "position 2", "position 3", "position 4",
        "message Performing genetics...", "range 3", "position 0", "progress on",
        "position 1", "position 2", "position 3",
        "progress off", "message Weights computed.",
    };
    EXPECT_EQ(sink.events, expected);
    // All but the last two events were there already, so the handler runs after the last
    // generation but before the display goes off and the final message appears.
    EXPECT_EQ(hookSaw, std::vector<std::string>(expected.begin(), expected.end() - 2));

    const SearchResult& result = optimizer->lastResult();
    EXPECT_TRUE(result.computed);
    EXPECT_EQ(result.tableRows.size(), 4u);
    double largest = 0;
    for (int32_t i = 0; i < kWeightCount; ++i) {
        EXPECT_EQ(weightsOf(*list, ShortTerm)[i], result.best.weight[i]);
        largest = std::max(largest, std::fabs(result.best.weight[i]));
    }
    // The winning weights are scaled so that the largest magnitude is 1, whether that weight is
    // positive or negative.
    EXPECT_DOUBLE_EQ(largest, 1.0);
    EXPECT_EQ(weightsOf(*list, LongTerm)[3], -0.4); // the other horizon is untouched
}

// The long term has a single offset, so the table phase reports range 1. Only the first five
// events are compared, as the genetics phase that follows is covered by the short-term test.
TEST_F(SearchTest, LongTermBuildsOneTable) {
    RefPtr<GeneticOptimizer> optimizer = AdoptRef(new GeneticOptimizer());
    RecordingSink sink;
    optimizer->setProgressSink(&sink);
    RefPtr<ObjectList> list = searchList();
    ASSERT_TRUE(optimizer->runSearch(*database_.db, referenceSeries(LongTerm), *list, LongTerm, 1));
    EXPECT_EQ(std::vector<std::string>(sink.events.begin(), sink.events.begin() + 5),
              (std::vector<std::string>{"message Building initial tables...", "range 1", "position 0", "progress on",
                                        "position 1"}));
    EXPECT_EQ(optimizer->lastResult().tableRows.size(), 1u);
    // 0.2 is what searchList gave item 1 for the short term, so a long-term search left that
    // horizon alone.
    EXPECT_EQ(weightsOf(*list, ShortTerm)[1], 0.2);
}

// With no generation to run the result is the starting point, all weights 1.0, and the search
// still counts as computed because there were tables to work on.
TEST_F(SearchTest, NoGenerationsGiveAllOnes) {
    RefPtr<GeneticOptimizer> optimizer = AdoptRef(new GeneticOptimizer());
    RefPtr<ObjectList> list = searchList();
    ASSERT_TRUE(optimizer->runSearch(*database_.db, referenceSeries(ShortTerm), *list, ShortTerm, 0));
    for (double w : weightsOf(*list, ShortTerm)) EXPECT_EQ(w, 1.0);
}

TEST_F(SearchTest, RepeatableAndTheSameOnAnyNumberOfThreads) {
    std::vector<double> first;
    double firstFitness = 0;
    // The two runs on one thread check plain repeatability, and the other counts check that
    // sharing out the work changes no bit. The first pass only records the values the later ones
    // are measured against.
    for (int32_t threads : {1, 1, 4, 0}) {
        RefPtr<GeneticOptimizer> optimizer = AdoptRef(new GeneticOptimizer());
        optimizer->setThreadCount(threads);
        RefPtr<ObjectList> list = searchList();
        // A state left over from other draws does not matter: every search starts from 1.
        optimizer->random().nextRandom();
        ASSERT_TRUE(optimizer->runSearch(*database_.db, referenceSeries(ShortTerm), *list, ShortTerm, 4));
        const std::vector<double> weights = weightsOf(*list, ShortTerm);
        if (first.empty()) {
            first = weights;
            firstFitness = optimizer->lastResult().bestFitness;
            continue;
        }
        for (size_t i = 0; i < weights.size(); ++i) EXPECT_TRUE(sameBits(weights[i], first[i])) << threads << " threads";
        EXPECT_TRUE(sameBits(optimizer->lastResult().bestFitness, firstFitness));
        // And again with the same optimizer.
        ASSERT_TRUE(optimizer->runSearch(*database_.db, referenceSeries(ShortTerm), *list, ShortTerm, 4));
        EXPECT_EQ(weightsOf(*list, ShortTerm), first);
    }
}

// AAA has 49 bars, one short of the short-term minimum, and merges into 16 of the 28 long-term
// bars needed. The index is long enough but never enters a table, so no table is left for either
// horizon.
TEST(SearchWithoutStocksTest, StopsAfterTheTablesWithWeightsAtOne) {
    Database database;
    testing::adoptRecords(database, {walkRecord("AAA", 49, 1), walkRecord("_SPX", 400, 2, 90000)});
    for (TimeHorizon horizon : {ShortTerm, LongTerm}) {
        RefPtr<GeneticOptimizer> optimizer = AdoptRef(new GeneticOptimizer());
        RecordingSink sink;
        optimizer->setProgressSink(&sink);
        bool told = false;
        optimizer->setWeightsComputedHandler([&](TimeHorizon) { told = true; });
        RefPtr<ObjectList> list = searchList();
        EXPECT_FALSE(optimizer->runSearch(*database.db, nullptr, *list, horizon, 10));
        EXPECT_FALSE(told);
        EXPECT_FALSE(optimizer->lastResult().computed);
        // Building the tables sets the weights of the horizon to 1.0 before it turns out that no
        // table has rows, and they are not put back here. A stopped search differs: it restores
        // the old weights.
        for (double w : weightsOf(*list, horizon)) EXPECT_EQ(w, 1.0);
        // The status line keeps the building text and the progress display stays shown.
        EXPECT_EQ(sink.events.front(), "message Building initial tables...");
        // Offsets without any row still count as steps, so the position reaches the end of its
        // range, 4 or 1.
        EXPECT_EQ(sink.events.back(), horizon == ShortTerm ? "position 4" : "position 1");
        EXPECT_EQ(std::count(sink.events.begin(), sink.events.end(), "progress off"), 0);
    }
}

// The search works out a path for a seed file and reports it in its result, but must not create
// the file. Both stocks have 90 bars, or 30 merged ones, so the search computes for either
// horizon.
TEST(SeedPathTest, FormedInTheDataFolderAndNeverTouched) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("genetic_seed_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The registry file is redirected before the store is opened, so that the settings below land
    // in the test's own folder.
    platform::setRegistryFilePath((folder / "registry").string());
    RefPtr<SettingsStore> store = AdoptRef(new SettingsStore(kSettingsKeyPath, kSettingsVersion));
    store->setText(kDatabaseFolderSetting, (folder.string() + "/").c_str());

    Database database;
    testing::adoptRecords(database, {walkRecord("AAA", 90, 3), walkRecord("BBB", 90, 4)});
    for (TimeHorizon horizon : {ShortTerm, LongTerm}) {
        RefPtr<GeneticOptimizer> optimizer = AdoptRef(new GeneticOptimizer());
        optimizer->setSettingsStore(store.get());
        RefPtr<ObjectList> list = searchList();
        ASSERT_TRUE(optimizer->runSearch(*database.db, nullptr, *list, horizon, 2));
        const std::string name = horizon == ShortTerm ? "GeneticSeedST.txt" : "GeneticSeedLT.txt";
        EXPECT_EQ(optimizer->lastResult().seedPath, (folder / name).string());
        EXPECT_FALSE(std::filesystem::exists(folder / name));
    }
    // Without a settings store there is no data folder to build a path from. The search must still
    // run and leave the path empty.
    RefPtr<GeneticOptimizer> withoutStore = AdoptRef(new GeneticOptimizer());
    RefPtr<ObjectList> list = searchList();
    ASSERT_TRUE(withoutStore->runSearch(*database.db, nullptr, *list, ShortTerm, 1));
    EXPECT_EQ(withoutStore->lastResult().seedPath, "");

    // The store is let go before the registry path is reset and the folder removed, so it cannot
    // outlive the file it was opened on.
    store = nullptr;
    platform::setRegistryFilePath("");
    std::filesystem::remove_all(folder);
}

// Compares the twin's tables with tables built directly by the caller, because a search result
// keeps only the row counts. The size checks use ASSERT since the loops index all three by the
// same numbers.
void expectTablesMatch(const std::vector<reference::Table>& twins, const SearchResult& result,
                       const std::vector<SampleTable>& tables) {
    ASSERT_EQ(twins.size(), tables.size());
    ASSERT_EQ(result.tableRows.size(), tables.size());
    for (size_t t = 0; t < tables.size(); ++t) {
        const SampleTable& table = tables[t];
        const reference::Table& twin = twins[t];
        ASSERT_EQ(table.offset, twin.offset);
        ASSERT_EQ(static_cast<size_t>(table.rowCount), twin.rows.size());
        EXPECT_EQ(result.tableRows[t], table.rowCount);
        for (int32_t i = 0; i < table.rowCount; ++i) {
            for (int32_t j = 0; j < kWeightCount; ++j) ASSERT_TRUE(sameBits(table.value(i, j), twin.rows[i][j]));
            ASSERT_TRUE(sameBits(table.gain[i], twin.gain[i]));
        }
        // Equal gains must get their ranks in the same order on both sides, so the rank arrays are
        // compared whole.
        EXPECT_EQ(table.gainRank, twin.gainRank);
    }
}

// The program's search and the literal twin on generated universes, both horizons: the
// same tables, weights and fitness to the bit.
TEST(SearchAgainstTwinTest, GeneratedUniverses) {
    struct Case {
        int32_t stocks, bars;
        uint64_t seed;
        TimeHorizon horizon;
        int32_t generations;
    };
    const Case cases[] = {
        {300, 120, 1, ShortTerm, 3},
        {300, 120, 2, LongTerm, 3},
        {120, 60, 3, ShortTerm, 2}, // young stocks: some tables shorter than others
    };
    for (const Case& c : cases) {
        Database database;
        testing::adoptGenerated(database, c.stocks, c.bars, c.seed);
        ReferencePair reference;
        reference.model->rebuildReferenceSeries(*database.db);
        const PriceSeries* spx = reference.model->referenceSeries(c.horizon);
        ASSERT_NE(spx, nullptr);

        // The slow twin runs once per case, outside the loop over thread counts, as it always
        // works on one thread. It gets a list of its own because a search writes into the list it
        // is given.
        RefPtr<ObjectList> twinList = searchList();
        const reference::Outcome twin = reference::runSearch(*database.db, spx, *twinList, c.horizon, c.generations);
        ASSERT_TRUE(twin.computed);

        for (int32_t threads : {1, 3}) {
            // Building tables sets weights to 1.0, so it too works on a separate list and cannot
            // disturb the one the optimizer is judged by.
            RefPtr<ObjectList> tableList = searchList();
            const std::vector<SampleTable> tables =
                buildSampleTables(*database.db, spx, *tableList, c.horizon, nullptr, threads);
            RefPtr<GeneticOptimizer> optimizer = AdoptRef(new GeneticOptimizer());
            optimizer->setThreadCount(threads);
            RefPtr<ObjectList> list = searchList();
            ASSERT_TRUE(optimizer->runSearch(*database.db, spx, *list, c.horizon, c.generations));
            expectTablesMatch(twin.tables, optimizer->lastResult(), tables);
            const std::vector<double> weights = weightsOf(*list, c.horizon);
            for (int32_t i = 0; i < kWeightCount; ++i) {
                EXPECT_TRUE(sameBits(weights[i], twin.best[i]))
                    << c.stocks << "x" << c.bars << " weight " << i << ": " << weights[i] << " vs " << twin.best[i];
            }
            EXPECT_TRUE(sameBits(optimizer->lastResult().bestFitness, twin.fitness));
        }
    }
}

// More stocks than the 4095 rows the ranking arrays once held: every one of them enters.
TEST(SearchAgainstTwinTest, MoreThan4095QualifyingStocks) {
    Database database;
    testing::adoptGenerated(database, 4400, 90, 8);
    ReferencePair reference;
    reference.model->rebuildReferenceSeries(*database.db);
    const PriceSeries* spx = reference.model->referenceSeries(LongTerm);

    RefPtr<ObjectList> twinList = searchList();
    const reference::Outcome twin = reference::runSearch(*database.db, spx, *twinList, LongTerm, 1);
    ASSERT_TRUE(twin.computed);
    // Proves that the case is what its name says: if too few of the 4400 stocks qualified, the
    // test would pass without reaching the limit. Their 90 daily bars merge into 30, above the 28
    // needed.
    ASSERT_GT(twin.tables[0].rows.size(), 4095u);

    RefPtr<GeneticOptimizer> optimizer = AdoptRef(new GeneticOptimizer());
    optimizer->setThreadCount(2);
    RefPtr<ObjectList> list = searchList();
    ASSERT_TRUE(optimizer->runSearch(*database.db, spx, *list, LongTerm, 1));
    EXPECT_EQ(optimizer->lastResult().tableRows[0], static_cast<int32_t>(twin.tables[0].rows.size()));
    const std::vector<double> weights = weightsOf(*list, LongTerm);
    for (int32_t i = 0; i < kWeightCount; ++i) EXPECT_TRUE(sameBits(weights[i], twin.best[i])) << i;
    EXPECT_TRUE(sameBits(optimizer->lastResult().bestFitness, twin.fitness));
}

TEST_F(SearchTest, AStopLeavesTheListsWeightsAndANeverStoppedSearchIsUnchanged) {
    // Stopped before the first generation, part way, and never (against no stop check at all).
    RefPtr<GeneticOptimizer> plain = AdoptRef(new GeneticOptimizer());
    plain->setThreadCount(2);
    RefPtr<ObjectList> plainList = searchList();
    ASSERT_TRUE(plain->runSearch(*database_.db, referenceSeries(ShortTerm), *plainList, ShortTerm, 6));
    const std::vector<double> plainWeights = weightsOf(*plainList, ShortTerm);

    for (int32_t stopAt : {0, 3, -1}) {
        SCOPED_TRACE(stopAt);
        RefPtr<GeneticOptimizer> optimizer = AdoptRef(new GeneticOptimizer());
        optimizer->setThreadCount(2);
        RecordingSink sink;
        optimizer->setProgressSink(&sink);
        int32_t asked = 0;
        // True means go on. With stopAt 3 the first three questions are answered with true and the
        // fourth with false; with 0 the first answer is already false; with -1 the count is never
        // looked at and the search runs to its end.
        optimizer->setStopCheck([&] { return stopAt < 0 || asked++ < stopAt; });
        bool told = false;
        optimizer->setWeightsComputedHandler([&](TimeHorizon) { told = true; });
        RefPtr<ObjectList> list = searchList();
        // Taken before the search, since building the tables overwrites these weights and a stop
        // has to bring them back.
        const std::vector<double> before = weightsOf(*list, ShortTerm);
        const bool computed = optimizer->runSearch(*database_.db, referenceSeries(ShortTerm), *list, ShortTerm, 6);
        if (stopAt >= 0) {
            EXPECT_FALSE(computed);
            EXPECT_TRUE(optimizer->lastResult().stopped);
            EXPECT_FALSE(told);
            EXPECT_EQ(sink.lastMessage(), "Search stopped.");
            EXPECT_FALSE(sink.showing());
            // Not even the 1.0 that building the tables writes stays behind.
            EXPECT_EQ(weightsOf(*list, ShortTerm), before);
            continue;
        }
        ASSERT_TRUE(computed);
        EXPECT_TRUE(told);
        EXPECT_FALSE(optimizer->lastResult().stopped);
        const std::vector<double> weights = weightsOf(*list, ShortTerm);
        // A stop check that never stops must not shift the random draws or the results, so the
        // weights match the run without a check to the bit.
        for (size_t i = 0; i < weights.size(); ++i) EXPECT_TRUE(sameBits(weights[i], plainWeights[i])) << i;
    }
}


} // namespace
} // namespace vt

