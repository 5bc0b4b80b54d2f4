// veltrasco-cli explain and backtest --equity as processes: the explanation's total is the
// score command's score, its lines are the indicators command's values times the weights;
// the day lines end at the run's total portfolio gain, the summary is the plain run's.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/scratch_folder.h"
#include "tests/tools/run_tool.h"

namespace vt {
namespace {

using platform::testing::ScratchFolder;
using tooltest::runTool;
using tooltest::ToolRun;

const std::string kFeed = VELTRASCO_FEED_TOOL;
const std::string kCli = VELTRASCO_CLI_TOOL;

// Keeps empty parts between two separators but yields none after a final one, so "a\nb\n" gives
// two lines and back() is the last printed line. Empty text gives no parts, which the size
// assertions then catch.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// Text that is no number reads as 0 with no error, so callers check the number of cells first.
double numberOf(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

// Each test gets its own generated market, made with a fixed seed so that runs can be repeated. A
// failed assertion in SetUp keeps the test body from running.
class CliExplainEquity : public ::testing::Test {
protected:
    void SetUp() override {
        const ToolRun made = runTool(kFeed, {"generate", "--out", dir.path(), "--stocks", "70", "--bars", "160",
                                             "--seed", "9"}, dir.path());
        ASSERT_EQ(made.exitCode, 0) << made.err;
        db = dir.path() + "/Tarnwell/History.bin";
    }
    ToolRun cli(const std::vector<std::string>& args) { return runTool(kCli, args, dir.path()); }

    ScratchFolder dir;
    std::string db;
};

TEST_F(CliExplainEquity, ExplainAddsUpToTheScoreCommandsScores) {
    // The temporary stream closes at the end of this statement, so the weights are on disk before
    // the tool starts. They are written in ten-thousandths: -5000 comes back as -0.5 and 2500 as
    // 0.25, checked at the end of the loop.
    std::ofstream(dir.path() + "/weights.txt") << "wMAT=-5000\nwMATL=2500\nwRSI=0\nwTRENDL=12345\n";
    const std::string weights = dir.path() + "/weights.txt";
    const ToolRun scored = cli({"score", db, "--weights", weights});
    ASSERT_EQ(scored.exitCode, 0) << scored.err;
    int checked = 0;
    for (const std::string& line : split(scored.out, '\n')) {
        // The fields are the stock, its short-term score and its long-term score.
        const std::vector<std::string> fields = split(line, ',');
        ASSERT_EQ(fields.size(), 3u);
        if (fields[1] == "1.0000000000000001e-05") continue; // too young to be scored
        // Six stocks are enough, as each one costs four processes: explain and indicators, for
        // both terms.
        if (++checked > 6) break;
        for (const bool longTerm : {false, true}) {
            std::vector<std::string> args = {"explain", db, fields[0], "--weights", weights};
            if (longTerm) args.push_back("--long");
            const ToolRun explained = cli(args);
            ASSERT_EQ(explained.exitCode, 0) << explained.err;
            const std::vector<std::string> lines = split(explained.out, '\n');
            // Ten indicator lines, then the total at index 10.
            ASSERT_EQ(lines.size(), 11u);
            EXPECT_EQ(lines[10], "total\t" + fields[longTerm ? 2 : 1]) << fields[0];

            // Each line: the indicators command's value, and weight x value.
            std::vector<std::string> valueArgs = {"indicators", db, fields[0]};
            if (longTerm) valueArgs.push_back("--long");
            const std::vector<std::string> values = split(cli(valueArgs).out, '\n');
            ASSERT_EQ(values.size(), 10u);
            for (size_t i = 0; i < 10; ++i) {
                const std::vector<std::string> cells = split(lines[i], '\t');
                ASSERT_EQ(cells.size(), 4u) << lines[i];
                EXPECT_EQ(cells[0] + "\t" + cells[1], values[i]);
                char product[64];
                // Seventeen significant digits bring a double back exactly, so multiplying the
                // printed numbers gives the tool's own product and the texts can be compared. The
                // sign of zero counts too: weight 0 times a negative value prints as "-0".
                std::snprintf(product, sizeof product, "%.17g", numberOf(cells[2]) * numberOf(cells[1]));
                EXPECT_EQ(cells[3], product) << lines[i];
            }
            EXPECT_EQ(split(lines[0], '\t')[2], longTerm ? "0.25" : "-0.5");
        }
    }
    // Without this the test would pass if the score output were empty or held only stocks too
    // young to be scored.
    EXPECT_GT(checked, 0);
}

TEST_F(CliExplainEquity, ExplainAtAnOlderPositionAndItsErrors) {
    const ToolRun older = cli({"explain", db, "_SPX", "--at", "12"});
    ASSERT_EQ(older.exitCode, 0) << older.err;
    const std::vector<std::string> lines = split(older.out, '\n');
    ASSERT_EQ(lines.size(), 11u);
    // The market against itself: its relative strength is 0.
    EXPECT_EQ(split(lines[3], '\t')[0], "Relative strength");
    EXPECT_EQ(split(lines[3], '\t')[3], "0");
    // Exit code 2 is expected for an unknown stock, a missing stock, a negative position and a
    // folder given as the weights file.
    EXPECT_EQ(cli({"explain", db, "NOSUCH"}).exitCode, 2);
    EXPECT_EQ(cli({"explain", db}).exitCode, 2);
    EXPECT_EQ(cli({"explain", db, "_SPX", "--at", "-1"}).exitCode, 2);
    EXPECT_EQ(cli({"explain", db, "_SPX", "--weights", dir.path()}).exitCode, 2);
}

TEST_F(CliExplainEquity, EquityLinesEndAtTheRunsTotalGain) {
    const std::vector<std::vector<std::string>> settings = {
        {"--stock-min", "0"},
        {"--days", "75", "--long-term", "--hold", "--stock-min", "0", "--market-min", "-1000"},
    };
    for (const std::vector<std::string>& extra : settings) {
        std::vector<std::string> args = {"backtest", db};
        args.insert(args.end(), extra.begin(), extra.end());
        const ToolRun plain = cli(args);
        ASSERT_EQ(plain.exitCode, 0) << plain.err;
        // Added only after the plain run, so the two runs differ in this option alone.
        args.push_back("--equity");
        const ToolRun equity = cli(args);
        ASSERT_EQ(equity.exitCode, 0) << equity.err;
        const std::vector<std::string> lines = split(equity.out, '\n');
        const std::vector<std::string> plainLines = split(plain.out, '\n');
        // Tells the settings apart by their length: the first has 2 arguments, the second 8. A new
        // entry, or more options in the first, needs this and the day count below looked at again.
        const bool longTerm = extra.size() > 2;
        const size_t days = longTerm ? 25 : 27;
        ASSERT_EQ(lines.size(), days + 1);
        const std::string summary = lines.back();
        const size_t drawdownAt = summary.find(" maxDrawdown=");
        ASSERT_NE(drawdownAt, std::string::npos);
        // With the drawdown cut off, the summary must equal the plain run's last line character
        // for character.
        EXPECT_EQ(summary.substr(0, drawdownAt), plainLines.back());

        // The peak starts at 0, so a run that only loses is measured from no gain at all. Gains of
        // 5, 2, 7, 3 give falls of 3 and then 4, so the drawdown is 4.
        double peak = 0.0, drawdown = 0.0, equityValue = 0.0;
        std::string previousDate;
        for (size_t i = 0; i < days; ++i) {
            const std::vector<std::string> cells = split(lines[i], ',');
            ASSERT_EQ(cells.size(), 3u) << lines[i];
            EXPECT_EQ(cells[0].size(), 10u);
            // Year-first dates of equal length sort as text, and the empty start value is below
            // them all. The strict comparison also rejects a repeated day.
            EXPECT_LT(previousDate, cells[0]); // oldest first
            previousDate = cells[0];
            if (i == 0) {
                EXPECT_EQ(cells[2], "0");
            }
            equityValue = numberOf(cells[1]);
            // The peak moves up before the fall is taken, so a new high counts as a fall of 0.
            if (equityValue > peak) peak = equityValue;
            if (peak - equityValue > drawdown) drawdown = peak - equityValue;
        }
        EXPECT_EQ(split(lines[days - 1], ',')[0], "2008-10-24");
        // 19 is the length of "totalPortfolioGain="; the value runs to the next space.
        const std::string total = summary.substr(summary.find("totalPortfolioGain=") + 19);
        EXPECT_EQ(split(lines[days - 1], ',')[1], total.substr(0, total.find(' ')));
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.17g", drawdown);
        // 13 is the length of " maxDrawdown=" with its leading space. Everything after it is
        // compared, so the drawdown has to be the last field of the summary.
        EXPECT_EQ(summary.substr(drawdownAt + 13), expected);
    }
}

TEST_F(CliExplainEquity, EquityWithoutTheMarketSeries) {
    // A market of one hand-made stock and no _SPX: dashes for dates, 0 for the market.
    const std::string folder = dir.path() + "/csv";
    std::filesystem::create_directories(folder);
    std::ofstream csv(folder + "/AAA.csv");
    csv << "Date,Open,High,Low,Close,Volume\n";
    for (int i = 0; i < 60; ++i) {
        char line[96];
        // Months of 28 days keep every date valid and rising: i = 0 is 2008-01-01, i = 59 is
        // 2008-03-04. Prices repeat every seven bars, the close climbing from 10.25 to 16.25 and
        // dropping back, always between low and high.
        std::snprintf(line, sizeof line, "2008-%02d-%02d,%d.00,%d.50,%d.00,%d.25,100000\n", 1 + i / 28, 1 + i % 28,
                      10 + i % 7, 11 + i % 7, 9 + i % 7, 10 + i % 7);
        csv << line;
    }
    // Flushes the rows to disk; the stream is still in scope, so the build could otherwise read a
    // file cut short.
    csv.close();
    const ToolRun built = runTool(kFeed, {"build", "--csv", folder, "--out", dir.path() + "/solo"}, dir.path());
    ASSERT_EQ(built.exitCode, 0) << built.err;
    const std::string solo = dir.path() + "/solo/Tarnwell/History.bin";
    const ToolRun equity = cli({"backtest", solo, "--equity", "--stock-min", "-1000", "--market-min", "-1000"});
    ASSERT_EQ(equity.exitCode, 0) << equity.err;
    const std::vector<std::string> lines = split(equity.out, '\n');
    // 27 day lines and the summary, the same count as the short-term run on the generated market.
    ASSERT_EQ(lines.size(), 28u);
    for (size_t i = 0; i < 27; ++i) {
        const std::vector<std::string> cells = split(lines[i], ',');
        ASSERT_EQ(cells.size(), 3u);
        EXPECT_EQ(cells[0], "-");
        EXPECT_EQ(cells[2], "0");
    }
    EXPECT_EQ(lines.back().find("tradesOpened=0 "), std::string::npos) << lines.back(); // it did trade
}

} // namespace
} // namespace vt
