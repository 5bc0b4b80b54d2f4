// veltrasco-cli backtest run as a process: its trades and figures are the library's for the same
// settings, its options read numbers as the panel's edits do, and bad ones exit with 2.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backtest/backtest_settings.h"
#include "backtest/backtest_simulation.h"
#include "backtest/backtest_trade.h"
#include "backtest/trade_details.h"
#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "database/stock_database.h"
#include "scoring/indicator.h"
#include "scoring/scoring_model.h"
#include "tests/tools/run_tool.h"
#include "tools/veltrasco-feed/market_generator.h"

namespace vt {
namespace {

namespace fs = std::filesystem;
using tooltest::runTool;
using tooltest::ToolRun;

// Seventeen significant digits tell any two different finite doubles apart, so comparing the text
// compares the values to the last bit.
std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// Unpacks the year from bit 16 up, the month from bits 8 to 15 and the day from bits 0 to 7:
// 0x07D50C0D prints as 2005-12-13.
std::string date(int32_t packed) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", packed >> 16, (packed >> 8) & 0xFF, packed & 0xFF);
    return text;
}

// Stored weights (weight x 10000) of the weights file the tests pass; other names read 10000.
const std::map<std::string, int> kStoredWeights = {{"wMAT", 7000}, {"wMACDXL", -2500}, {"wRSI", 15000}, {"wTRENDL", 0}};

// The lines the tool should print: the library's run, in the details dialog's order.
std::string libraryLines(const std::string& path, const BacktestSettings& settings) {
    RefPtr<StockDatabase> db = AdoptRef(new StockDatabase());
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
    // a string. After a failed load the run goes on, with the test already marked as failed.
    EXPECT_TRUE(db->loadFile(path)) << db->lastError();
    RefPtr<ScoringModel> model = AdoptRef(new ScoringModel(nullptr));
    // Turns a stored weight into the model's scale: 7000 gives 0.7, -2500 gives -0.25, and a name
    // missing from the map gives 1.0.
    auto weightOf = [](const std::string& name) {
        const auto found = kStoredWeights.find(name);
        return (found != kStoredWeights.end() ? found->second : 10000) * 0.0001;
    };
    for (BaseObject* item : model->indicators()) {
        auto* indicator = static_cast<Indicator*>(item);
        indicator->setWeight(ShortTerm, weightOf(indicator->settingsKey()));
        // The long-term weight is looked up under the key with an L added, so wTRENDL sets the
        // long-term weight of an indicator keyed wTREND to 0 and leaves its short-term weight at
        // 1.0.
        indicator->setWeight(LongTerm, weightOf(std::string(indicator->settingsKey()) + "L"));
    }
    model->rebuildReferenceSeries(*db);
    BacktestSimulation simulation;
    simulation.setThreadCount(1);
    simulation.run(settings, *db, *model);
    std::string lines;
    RefPtr<ObjectList> trades = AdoptRef(buildDetailsList(simulation.openPositions(), simulation.closedTrades()));
    for (BaseObject* item : *trades) {
        const auto* t = static_cast<const BacktestTrade*>(item);
        // A sellDate of 0 marks a position still open, printed as the word open in place of a
        // date.
        lines += date(t->buyDate) + "," + (t->sellDate == 0 ? std::string("open") : date(t->sellDate)) + "," +
                 t->symbol->c_str() + "," + number(t->buyPrice) + "," + number(t->price) + "," + number(t->gain()) +
                 "\n";
    }
    const BacktestResults& r = simulation.results();
    lines += "tradesOpened=" + std::to_string(r.tradesOpened) + " winners=" + std::to_string(r.winners) +
             " losers=" + std::to_string(r.losers) + " totalPortfolioGain=" + number(r.totalPortfolioGain) +
             " averageGain=" + number(r.averageGain) + "\n";
    return lines;
}

// Gives each test a fresh folder with a generated database and a weights file, and runs the tool
// on both. The same kStoredWeights map fills the file and sets the library's model, so a weight
// changed there reaches both sides.
class CliBacktestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart; clearing the folder
        // first drops what an earlier process with the same id left behind.
        folder_ = fs::temp_directory_path() / ("cli_backtest_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        feed::MarketOptions options;
        options.stocks = 60;
        options.bars = 130;
        options.seed = 11;
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(feed::generateMarketImage(options, bytes, error)) << error;
        db_ = (folder_ / "History.bin").string();
        // Both streams close when SetUp returns, which flushes the files before a test starts the
        // tool.
        std::ofstream out(db_, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::ofstream weights(folder_ / "weights.txt");
        for (const auto& [name, stored] : kStoredWeights) weights << name << "=" << stored << "\n";
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Takes args by value because the fixed arguments are inserted in front, leaving the case's
    // own list unchanged.
    ToolRun run(std::vector<std::string> args) const {
        args.insert(args.begin(), {"backtest", db_, "--weights", (folder_ / "weights.txt").string()});
        return runTool(VELTRASCO_CLI_TOOL, args, folder_.string());
    }

    fs::path folder_;
    std::string db_;
};

// Runs the tool and the library on the same database file and compares the whole output as text,
// so a difference in a trade, in the order or in the last digit fails.
TEST_F(CliBacktestTest, PrintsTheLibrarysTradesForTheSettings) {
    const struct {
        std::vector<std::string> options;
        // Changes just what the options should change; the other settings keep their
        // BacktestSettings defaults.
        std::function<void(BacktestSettings&)> set;
    } cases[] = {
        {{}, [](BacktestSettings&) {}},
        {{"--days", "75", "--max-portfolio", "3", "--no-presort"},
         [](BacktestSettings& s) { s.days = 75; s.maxPortfolio = 3; s.preSort = 0; }},
        {{"--long-term", "--stock-min", "10", "--hold"},
         [](BacktestSettings& s) { s.longTermModel = 1; s.stockScoreMin = 10; s.trailingStopOn = 0; }},
        {{"--sell-at-gain", "2.5", "--stop-loss", "3", "--market-min", "-20"},
         [](BacktestSettings& s) {
             s.sellAtGainOn = 1;
             s.sellAtGainPercent = 2.5;
             // No option of this case names the trailing stop, yet it is expected to be off: these
             // exits replace it.
             s.trailingStopOn = 0;
             s.stopLossOn = 1;
             s.stopLossPercent = 3;
             s.marketScoreMin = -20;
         }},
        {{"--price-above", "20", "--price-below", "90", "--volume-above", "500000", "--sell-stock-below", "15",
          "--sell-market-below", "-5", "--market-min", "-50"},
         [](BacktestSettings& s) {
             s.priceAboveOn = 1;
             s.priceAbove = 20;
             s.priceBelowOn = 1;
             s.priceBelow = 90;
             s.volumeAboveOn = 1;
             s.volumeAbove = 500000;
             s.sellStockScoreOn = 1;
             s.sellStockScoreMin = 15;
             s.sellMarketScoreOn = 1;
             s.sellMarketScoreMin = -5;
             s.marketScoreMin = -50;
         }},
        // Numbers are read as the panel reads its edits: three decimals, the rest cut.
        {{"--trailing-stop", "2.50099", "--stock-min", "20.0009", "--market-min", "-50"},
         [](BacktestSettings& s) { s.trailingStopPercent = 2.5; s.stockScoreMin = 20; s.marketScoreMin = -50; }},
    };
    for (const auto& c : cases) {
        const ToolRun tool = run(c.options);
        const std::string shown = c.options.empty() ? "defaults" : c.options.front() + " ...";
        ASSERT_EQ(tool.exitCode, 0) << shown << ": " << tool.err;
        BacktestSettings settings;
        c.set(settings);
        EXPECT_EQ(tool.out, libraryLines(db_, settings)) << shown;
    }
}

TEST_F(CliBacktestTest, BadOptionsExitWith2) {
    // The number cases are near misses: 1e1 and 4% begin with a valid number, and a lone point has
    // no digits. The exits refused here clash as pairs, whereas --sell-at-gain with --stop-loss is
    // accepted in the test above.
    const struct {
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {{"--days", "30"}, "--days takes 27, 75 or 150"},
        {{"--stock-min", "1e1"}, "--stock-min takes a number"},
        {{"--stop-loss", "4%"}, "--stop-loss takes a number"},
        {{"--price-above", "."}, "--price-above takes a number"},
        {{"--hold", "--sell-at-gain", "5"}, "exclude each other"},
        {{"--stop-loss", "4", "--trailing-stop", "3"}, "exclude each other"},
        {{"--max-portfolio", "-1"}, "--max-portfolio takes a whole number"},
    };
    for (const auto& c : cases) {
        const ToolRun tool = run(c.options);
        EXPECT_EQ(tool.exitCode, 2) << c.options.front();
        // A refused command must leave standard output empty, so that its output can't be taken
        // for a run without trades.
        EXPECT_TRUE(tool.out.empty()) << c.options.front();
        EXPECT_NE(tool.err.find(c.message), std::string::npos) << tool.err;
    }
}

} // namespace
} // namespace vt
