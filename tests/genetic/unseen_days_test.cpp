// Searched weights tried on unseen days: the search on tables moved S bars into the past
// is the plain search on the same market with its newest S bars cut off, measured against
// the slow reference search; S = 0 is the plain search; a shift past every history leaves
// no table. The command line prints the same numbers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "genetic/genetic_optimizer.h"
#include "genetic/unseen_days.h"
#include "io/app_settings.h"
#include "scoring/indicator.h"
#include "scoring/indicator_list.h"
#include "scoring/scoring_model.h"
#include "tests/genetic/reference_search.h"
#include "tests/genetic/search_fixtures.h"
#include "tests/tools/run_tool.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

// Equality to the bit, so a result that is merely close fails.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The seed is fixed, so two calls with the same number of bars describe the same market. The tests
// count on this when they build the command line's file and their own database separately.
std::vector<feed::FeedRecord> market(int32_t bars) {
    feed::MarketOptions options;
    options.stocks = 60;
    options.bars = bars;
    options.seed = 12;
    return feed::generateMarket(options);
}

// The market as it stood cut bars ago: every record without its newest bars.
std::vector<feed::FeedRecord> cutNewest(std::vector<feed::FeedRecord> records, int32_t cut) {
    std::vector<feed::FeedRecord> kept;
    for (feed::FeedRecord& r : records) {
        // A stock with no bars left drops out of the market: with a cut of 50, a record of 50 bars
        // goes and one of 51 keeps its oldest bar.
        if (static_cast<int32_t>(r.bars.size()) <= cut) continue;
        // Bars are stored oldest first, so shortening the vector removes the newest.
        r.bars.resize(r.bars.size() - static_cast<size_t>(cut));
        kept.push_back(std::move(r));
    }
    return kept;
}

// A database with its reference series and a fresh indicator list for one search. The reference is
// looked up in the same database, so in a cut market it ends on the same day as the stocks.
struct Searched {
    testing::Database database;
    RefPtr<PriceSeries> reference;
    RefPtr<ObjectList> list = AdoptRef(buildIndicatorList(nullptr));
    Searched(const std::vector<feed::FeedRecord>& records, TimeHorizon horizon) {
        testing::adoptRecords(database, records);
        reference = AdoptRef(database.db->seriesForSymbol(kReferenceSymbol, horizon == LongTerm));
    }
};

WeightSet firstRunWeights(TimeHorizon horizon) {
    WeightSet set;
    for (int32_t i = 0; i < kWeightCount; ++i) {
        for (const FirstRunWeight& w : kFirstRunWeights) {
            if (std::strcmp(w.name, kIndicatorTable[i].settingsKey) == 0) {
                // The table holds whole numbers in units of 1/10000, so an entry of 2500 is a
                // weight of 0.25. Matching by settings key keeps the result independent of the
                // order of the first-run table.
                set.weight[i] = (horizon == LongTerm ? w.longTerm : w.shortTerm) * 0.0001;
            }
        }
    }
    return set;
}

reference::Weights asReference(const WeightSet& set) {
    reference::Weights w{};
    for (int32_t i = 0; i < kWeightCount; ++i) w[static_cast<size_t>(i)] = set.weight[i];
    return w;
}

TEST(UnseenDays, ShiftedSearchIsThePlainSearchOnTheCutMarket) {
    struct Case {
        TimeHorizon horizon;
        int32_t bars;
        int32_t shift;
        int32_t dailyCut; // the shift in daily bars
    };
    // The long-term shift counts merged bars of three days each, so 48 daily bars are 16 merged
    // ones. A cut by a multiple of three also leaves the borders between merged bars where they
    // were.
    const Case cases[] = {
        {ShortTerm, 140, unseenDaysShift(ShortTerm), 50},
        {LongTerm, 200, unseenDaysShift(LongTerm), 48},
        {ShortTerm, 140, 7, 7},
    };
    constexpr int32_t kGenerations = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        const std::vector<feed::FeedRecord> records = market(c.bars);
        Searched full(records, c.horizon);
        Searched cut(cutNewest(records, c.dailyCut), c.horizon);
        const WeightSet current = firstRunWeights(c.horizon);

        RefPtr<GeneticOptimizer> optimizer = AdoptRef(new GeneticOptimizer());
        optimizer->setThreadCount(2);
        const UnseenDaysResult result =
            tryOnUnseenDays(*optimizer, *full.database.db, full.reference.get(), current, c.horizon, kGenerations, c.shift);
        // The result is read after the optimizer is gone, so it has to hold its own copies of the
        // weights and fitnesses.
        optimizer = nullptr;
        ASSERT_TRUE(result.computed);

        const reference::Outcome twin =
            reference::runSearch(*cut.database.db, cut.reference.get(), *cut.list, c.horizon, kGenerations);
        ASSERT_TRUE(twin.computed);
        for (int32_t i = 0; i < kWeightCount; ++i) {
            EXPECT_TRUE(sameBits(result.best.weight[i], twin.best[static_cast<size_t>(i)])) << i;
        }
        // evaluate writes scores and ranks into the tables it is given, so it works on a copy of
        // the constant outcome. These tables come from the cut market, the days the weights were
        // searched on.
        std::vector<reference::Table> seen = twin.tables;
        EXPECT_TRUE(sameBits(result.inSample, reference::evaluate(seen, asReference(result.best))));
        // Built from the full market at the normal offsets, so these tables reach the newest days,
        // which the shifted search did not see.
        std::vector<reference::Table> unseen = reference::buildTables(*full.database.db, full.reference.get(), *full.list,
                                                                      c.horizon);
        EXPECT_TRUE(sameBits(result.outOfSample, reference::evaluate(unseen, asReference(result.best))));
        // The current weights are measured on the same unseen tables as the searched ones, which
        // makes the two fitnesses comparable.
        EXPECT_TRUE(sameBits(result.currentFitness, reference::evaluate(unseen, asReference(current))));
        EXPECT_NE(result.inSample, result.outOfSample);
    }
}

// With a shift of 0 both sets of tables are the same, so both fitnesses agree to the bit. The same
// optimizer ran a plain search just before, which must not change the weights found.
TEST(UnseenDays, NoShiftIsThePlainSearch) {
    for (const TimeHorizon horizon : {ShortTerm, LongTerm}) {
        Searched full(market(120), horizon);
        RefPtr<GeneticOptimizer> optimizer = AdoptRef(new GeneticOptimizer());
        ASSERT_TRUE(optimizer->runSearch(*full.database.db, full.reference.get(), *full.list, horizon, 3));
        const UnseenDaysResult result = tryOnUnseenDays(*optimizer, *full.database.db, full.reference.get(),
                                                        WeightSet::filled(1.0), horizon, 3, 0);
        optimizer = nullptr;
        ASSERT_TRUE(result.computed);
        for (int32_t i = 0; i < kWeightCount; ++i) {
            EXPECT_TRUE(sameBits(result.best.weight[i], indicatorAt(*full.list, i)->weight(horizon))) << i;
        }
        EXPECT_TRUE(sameBits(result.inSample, result.outOfSample));
    }
}

TEST(UnseenDays, AShiftPastEveryHistoryLeavesNoTable) {
    Searched full(market(120), ShortTerm);
    RefPtr<GeneticOptimizer> optimizer = AdoptRef(new GeneticOptimizer());
    // The newest offset, 10, moved to 120 is past the oldest bar of every stock.
    const UnseenDaysResult result =
        tryOnUnseenDays(*optimizer, *full.database.db, full.reference.get(), WeightSet::filled(0.5), ShortTerm, 3, 110);
    EXPECT_FALSE(result.computed);
    // The next plain search is not shifted.
    EXPECT_TRUE(optimizer->runSearch(*full.database.db, full.reference.get(), *full.list, ShortTerm, 1));
}

// Writes a generated market of 140 bars to a history file in a folder of its own and runs the
// command line tool on it. The expected numbers come from the library on an equal market in
// memory.
class CliShiftTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("cli_shift_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(feed::buildHistoryImage(market(140), bytes, error)) << error;
        db_ = (folder_ / "History.bin").string();
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before the tool opens it.
        std::ofstream(db_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    void TearDown() override { fs::remove_all(folder_); }

    tooltest::ToolRun run(const std::vector<std::string>& args) const {
        return tooltest::runTool(VELTRASCO_CLI_TOOL, args, folder_.string());
    }

    fs::path folder_;
    std::string db_;
};

// 17 significant digits are enough to tell any two doubles apart, so equal text means equal finite
// values.
std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

TEST_F(CliShiftTest, PrintsTheShiftedWeightsAndTheThreeFitnesses) {
    // Weights are given in units of 1/10000: -5000 is -0.5 and 2500 is 0.25. The key ending in L
    // belongs to the long term.
    std::ofstream(folder_ / "weights.txt") << "wMAT=-5000\nwMATL=2500\nwRSI=0\n";
    struct Case {
        TimeHorizon horizon;
        int32_t shift;
        bool weightsFile;
    };
    const Case cases[] = {{ShortTerm, 50, false}, {LongTerm, 16, true}, {ShortTerm, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        std::vector<std::string> args = {"optimize", db_, "--horizon", c.horizon == LongTerm ? "long" : "short",
                                         "--generations", "3", "--shift", std::to_string(c.shift)};
        if (c.weightsFile) {
            args.push_back("--weights");
            args.push_back((folder_ / "weights.txt").string());
        }
        const tooltest::ToolRun result = run(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;

        Searched full(market(140), c.horizon);
        // Indicators that the weights file does not name count as 1.0. For the long term that
        // includes the RSI, because the file sets only its short-term key.
        WeightSet current = c.weightsFile ? WeightSet::filled(1.0) : firstRunWeights(c.horizon);
        if (c.weightsFile) {
            current.weight[static_cast<int32_t>(IndicatorId::Matrix)] = c.horizon == LongTerm ? 0.25 : -0.5;
            if (c.horizon == ShortTerm) current.weight[static_cast<int32_t>(IndicatorId::Rsi)] = 0.0;
        }
        RefPtr<GeneticOptimizer> optimizer = AdoptRef(new GeneticOptimizer());
        const UnseenDaysResult expected =
            tryOnUnseenDays(*optimizer, *full.database.db, full.reference.get(), current, c.horizon, 3, c.shift);
        optimizer = nullptr;
        std::string lines;
        for (int32_t i = 0; i < kWeightCount; ++i) {
            lines += std::string(kIndicatorTable[i].displayName) + "\t" + number(expected.best.weight[i]) + "\n";
        }
        lines += "inSample=" + number(expected.inSample) + " outOfSample=" + number(expected.outOfSample) +
                 " current=" + number(expected.currentFitness) + "\n";
        EXPECT_EQ(result.out, lines);
        if (c.shift == 0) {
            // The plain command prints the same ten weights.
            const tooltest::ToolRun plain = run({"optimize", db_, "--horizon", "short", "--generations", "3"});
            // Searching backward from position 0 can match only at the start, so this asks whether
            // the plain output is a prefix: the weight lines without the fitness line.
            EXPECT_EQ(lines.rfind(plain.out, 0), 0u);
        }
    }
}

TEST_F(CliShiftTest, AShiftThatLeavesNoTableExitsWith3AndBadShiftsWith2) {
    // 140 daily bars merge into 46, and a shift of 40 moves the offset from 10 to 50, past the
    // oldest of them. That is a valid request without a result, so it has its own exit code and
    // prints nothing.
    const tooltest::ToolRun none = run({"optimize", db_, "--horizon", "long", "--generations", "2", "--shift", "40"});
    EXPECT_EQ(none.exitCode, 3);
    EXPECT_EQ(none.out, "");
    // A negative number, a word and a fraction are refused as arguments, which is kept apart from
    // a search that finds no table.
    for (const char* bad : {"-1", "x", "1.5"}) {
        const tooltest::ToolRun result = run({"optimize", db_, "--horizon", "short", "--generations", "2", "--shift", bad});
        EXPECT_EQ(result.exitCode, 2) << bad;
    }
}

} // namespace
} // namespace vt
