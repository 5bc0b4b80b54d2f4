// veltrasco-cli optimize run as a process: the weights it prints are the library's, bit for
// bit, and its exit status tells bad arguments (2) from a search without stocks (3).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "genetic/genetic_optimizer.h"
#include "scoring/indicator.h"
#include "scoring/indicator_list.h"
#include "scoring/scoring_model.h"
#include "tests/genetic/search_fixtures.h"
#include "tests/tools/run_tool.h"

namespace vt {
namespace {

namespace fs = std::filesystem;
using tooltest::runTool;
using tooltest::ToolRun;

// Gives each test its own folder for databases and weight files and runs the command line tool
// there. Tests are skipped when the tool does not know the optimize command.
class CliOptimizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder;
        // anything left there under the same id is removed first.
        folder_ = fs::temp_directory_path() / ("cli_optimize_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The probe looks only for the "unknown command" text and ignores the exit status, so the
        // help output may take any form.
        const ToolRun probe = run({"optimize", "--help"});
        if (probe.err.find("unknown command") != std::string::npos) {
            GTEST_SKIP() << "veltrasco-cli has no optimize command yet";
        }
    }
    void TearDown() override { fs::remove_all(folder_); }

    ToolRun run(const std::vector<std::string>& args) const { return runTool(VELTRASCO_CLI_TOOL, args, folder_.string()); }

    // The stream closes on return, so the whole file is written before a tool is started on the
    // returned path.
    std::string writeImage(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::string path = (folder_ / name).string();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // The options are fixed, so a failing comparison can be repeated with the same request to the
    // generator.
    std::string generatedDatabase() const {
        feed::MarketOptions options;
        options.stocks = 60;
        options.bars = 130;
        options.seed = 4;
        std::vector<uint8_t> bytes;
        std::string error;
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns a string. After a failure the test goes on with whatever bytes there are.
        EXPECT_TRUE(feed::generateMarketImage(options, bytes, error)) << error;
        return writeImage("History.bin", bytes);
    }

    fs::path folder_;
};

// What the library gives for the same file.
std::string libraryLines(const std::string& path, TimeHorizon horizon, int32_t generations) {
    testing::Database database;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(database.adopt(bytes));
    // The reference series is fetched with the long flag only for the long horizon, so both
    // horizons search against the matching series.
    RefPtr<PriceSeries> reference = AdoptRef(database.db->seriesForSymbol(kReferenceSymbol, horizon == LongTerm));
    RefPtr<ObjectList> list = AdoptRef(buildIndicatorList(nullptr));
    RefPtr<GeneticOptimizer> optimizer = AdoptRef(new GeneticOptimizer());
    // One thread here, while one case below passes --threads 3: equal output also shows that the
    // thread count does not change the result.
    optimizer->setThreadCount(1);
    EXPECT_TRUE(optimizer->runSearch(*database.db, reference.get(), *list, horizon, generations));
    std::string lines;
    for (int32_t i = 0; i < list->count(); ++i) {
        char number[64];
        // Seventeen significant digits tell any two doubles apart, so equal text means equal
        // weights, down to the last bit.
        std::snprintf(number, sizeof number, "%.17g", indicatorAt(*list, i)->weight(horizon));
        lines += std::string(indicatorAt(*list, i)->displayName().c_str()) + "\t" + number + "\n";
    }
    return lines;
}

TEST_F(CliOptimizeTest, PrintsTheLibrarysWeightsInListOrder) {
    const std::string db = generatedDatabase();
    // These weights are far from neutral, so a search that started from them would be likely to
    // print other numbers.
    std::ofstream(folder_ / "weights.txt") << "wMAT=-5000\nwMATL=2500\nwRSI=0\n";
    struct Case {
        std::vector<std::string> args;
        TimeHorizon horizon;
        int32_t generations;
    };
    // The cases cover both horizons, several threads, zero generations and the database path
    // placed after an option.
    const Case cases[] = {
        {{"optimize", db, "--horizon", "short", "--generations", "3"}, ShortTerm, 3},
        {{"optimize", db, "--horizon", "long", "--generations", "2", "--threads", "3"}, LongTerm, 2},
        {{"optimize", "--generations", "0", db, "--horizon", "short"}, ShortTerm, 0},
        // Starting weights do not change what the search finds.
        {{"optimize", db, "--horizon", "short", "--generations", "3", "--weights", (folder_ / "weights.txt").string()},
         ShortTerm, 3},
    };
    for (const Case& c : cases) {
        const ToolRun result = run(c.args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, libraryLines(db, c.horizon, c.generations));
        // One line for each indicator in the list. The next check pins which comes first, because
        // comparing with the library alone would accept a changed order in both.
        EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 10);
        EXPECT_EQ(result.out.rfind("Matrix\t", 0), 0u);
        EXPECT_EQ(result.err, ""); // no progress: stderr is not a terminal
    }
}

TEST_F(CliOptimizeTest, NoQualifyingStockExitsWith3) {
    std::vector<uint8_t> bytes;
    std::string error;
    // The image itself is valid, so the tool gets past loading it and the failure must come from
    // the search. AAA is the only record besides _SPX.
    ASSERT_TRUE(feed::buildHistoryImage({testing::walkRecord("AAA", 40, 1), testing::walkRecord("_SPX", 300, 2, 90000)},
                                        bytes, error))
        << error;
    const std::string db = writeImage("Young.bin", bytes);
    for (const char* horizon : {"short", "long"}) {
        const ToolRun result = run({"optimize", db, "--horizon", horizon, "--generations", "5"});
        EXPECT_EQ(result.exitCode, 3) << horizon;
        // Nothing may reach stdout, so a script reading the weights cannot take a failed search
        // for a result; the reason goes to stderr.
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err, "");
    }
}

TEST_F(CliOptimizeTest, BadArgumentsAndUnreadableDatabasesExitWith2) {
    const std::string db = generatedDatabase();
    std::ofstream(folder_ / "junk.bin") << "not a history file";
    std::ofstream(folder_ / "bad_weights.txt") << "wNOPE=5\n";
    // Each case departs from a good command in one respect: a required argument missing, a value
    // out of range or not a number, a second database, an unknown option, or a file that is absent
    // or cannot be used. A case with two mistakes would still pass if one of the checks were lost.
    const std::vector<std::vector<std::string>> cases = {
        {"optimize", db, "--generations", "3"},
        {"optimize", db, "--horizon", "medium", "--generations", "3"},
        {"optimize", db, "--horizon", "short"},
        {"optimize", db, "--horizon", "short", "--generations", "-1"},
        {"optimize", db, "--horizon", "short", "--generations", "ten"},
        {"optimize", db, "--horizon", "short", "--generations", "3", "--threads", "-2"},
        {"optimize", "--horizon", "short", "--generations", "3"},
        {"optimize", db, db, "--horizon", "short", "--generations", "3"},
        {"optimize", db, "--horizon", "short", "--generations", "3", "--bogus"},
        {"optimize", (folder_ / "missing.bin").string(), "--horizon", "short", "--generations", "3"},
        {"optimize", (folder_ / "junk.bin").string(), "--horizon", "short", "--generations", "3"},
        {"optimize", db, "--horizon", "short", "--generations", "3", "--weights", (folder_ / "bad_weights.txt").string()},
        {"optimize", db, "--horizon", "short", "--generations", "3", "--weights", (folder_ / "none.txt").string()},
    };
    // The arguments are printed with each failure, since all the cases share these three checks.
    for (const auto& args : cases) {
        const ToolRun result = run(args);
        EXPECT_EQ(result.exitCode, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(result.out, "") << ::testing::PrintToString(args);
        EXPECT_NE(result.err, "") << ::testing::PrintToString(args);
    }
}

} // namespace
} // namespace vt
