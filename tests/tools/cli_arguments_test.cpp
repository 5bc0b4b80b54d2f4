// What a shell user can hand both tools: options without values, twice or meant for another
// command, numbers in other spellings, databases that are not History.bin images, weights
// files from other editors, and a stdout that cannot take the output.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/ref_ptr.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "tests/platform/scratch_folder.h"
#include "tests/tools/run_tool.h"

namespace vt {
namespace {

using platform::testing::ScopedEnvironment;
using platform::testing::ScratchFolder;
using tooltest::readFile;
using tooltest::runTool;
using tooltest::ToolRun;
using Args = std::vector<std::string>;

// Runs the two built programs as child processes and judges them by exit status, output and the
// files they leave. The CliArguments fixture generates a small market before each test and reads
// one symbol from it; its tests then hand the client good and bad commands. runWith gives a
// command a stdout that cannot take output, and ServedFeed keeps a server running for the update
// command. The FeedGenerateArguments tests start without a market and look at what generate
// accepts. Status 2 goes with a refused command line or database, 1 with work that failed, and 3
// with an optimize that cannot search.
const std::string kFeed = VELTRASCO_FEED_TOOL;
const std::string kCli = VELTRASCO_CLI_TOOL;

enum class Stdout { File, Full, Closed };

// Like runTool, with stdout on /dev/full or closed instead of a file.
ToolRun runWith(const std::string& program, const Args& args, const std::string& scratch, Stdout where) {
    if (where == Stdout::File) return runTool(program, args, scratch);
    ToolRun run;
    const std::string errPath = scratch + "/.tool_stderr";
    Args all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv borrows the characters held by the strings in all, so all must not change between this
    // loop and the spawn. The null pointer added afterwards marks the end of the list.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Opening /dev/full succeeds and every write to it fails with no space left; with the
    // descriptor closed, a write fails as a bad descriptor.
    if (where == Stdout::Full) posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    else posix_spawn_file_actions_addclose(&actions, 1);
    // Actions run in the order they were added. With 1 closed, the open here may get that number
    // first, but the action moves it to 2 and frees it, so stdout stays closed.
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn returns an error number, 0 on success, and takes argv[0] as a path without
    // searching PATH. The child gets the current environment, including changes a test has made to
    // it.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return run;
    run.exitCode = tooltest::waitForExit(pid);
    run.err = readFile(errPath);
    return run;
}

// The brackets make blanks and empty arguments visible in a failure message: --at with an empty
// value is shown as " [--at] []".
std::string shown(const Args& args) {
    std::string line;
    for (const std::string& a : args) line += " [" + a + "]";
    return line;
}

// googletest builds a new fixture for each test, so each one gets its own folder and market and
// may write there without touching the others.
class CliArguments : public ::testing::Test {
protected:
    void SetUp() override {
        // With 70 bars the oldest one is at position 69, which the test of edge positions relies
        // on.
        const ToolRun gen = feed({"generate", "--out", dir / "feed", "--stocks", "12", "--bars", "70", "--seed", "7"});
        // A fatal failure in SetUp keeps the test body from running, so the tests may take db and
        // symbol as set.
        ASSERT_EQ(gen.exitCode, 0) << gen.err;
        db = dir / "feed/Tarnwell/History.bin";
        const NonnullRefPtr<StockDatabase> database = MakeRef<StockDatabase>();
        ASSERT_TRUE(database->loadFile(db)) << database->lastError();
        symbol = database->entries()->AtAs<StockEntry>(0)->symbol;
        dir.write("weights.txt", "wRSI=-2500\nwMATL=7000\nwOBV=0\n");
    }

    ToolRun feed(const Args& args) { return runTool(kFeed, args, dir.path()); }
    ToolRun cli(const Args& args, Stdout where = Stdout::File) { return runWith(kCli, args, dir.path(), where); }

    // A usage error: status 2, nothing on stdout, text in the reason.
    void expectRefused(const Args& args, const std::string& text) {
        // Non-fatal checks, so a loop over many bad commands goes on and reports each one that is
        // not refused.
        const ToolRun run = cli(args);
        EXPECT_EQ(run.exitCode, 2) << shown(args) << "\n" << run.err;
        EXPECT_TRUE(run.out.empty()) << shown(args);
        EXPECT_NE(run.err.find(text), std::string::npos) << shown(args) << ": " << run.err;
    }

    ScratchFolder dir;
    std::string db;
    std::string symbol;
};

TEST_F(CliArguments, EveryValueOptionWithoutItsValue) {
    const struct {
        Args before;
        std::vector<const char*> options;
    } commands[] = {
        {{"list", db}, {"--sort", "--min-volume"}},
        {{"indicators", db, symbol}, {"--at"}},
        {{"score", db}, {"--weights"}},
        {{"backtest", db},
         {"--weights", "--days", "--max-portfolio", "--price-above", "--price-below", "--volume-above", "--stock-min",
          "--market-min", "--sell-at-gain", "--trailing-stop", "--stop-loss", "--sell-market-below",
          "--sell-stock-below", "--threads"}},
        {{"optimize", db}, {"--horizon", "--generations", "--weights", "--threads"}},
        {{"update"}, {"--feed"}},
    };
    for (const auto& c : commands) {
        for (const char* option : c.options) {
            Args args = c.before;
            args.push_back(option);
            expectRefused(args, std::string(option) + " needs a value");
        }
    }
    expectRefused({"list", db, "--price"}, "--price needs LOW and HIGH");
    expectRefused({"list", db, "--price", "1"}, "--price needs LOW and HIGH");
}

TEST_F(CliArguments, OptionsOfAnotherCommandAreUnknown) {
    // Each option here is one that another command takes: --at belongs to indicators, --sort to
    // list, --write to score. The optimize case passes a horizon and generations as well, so that
    // --days is the only thing left to refuse.
    const struct {
        Args args;
        const char* option;
    } cases[] = {
        {{"list", db, "--long"}, "--long"},
        {{"list", db, "--weights", dir / "weights.txt"}, "--weights"},
        {{"matrix", db, symbol, "--at", "1"}, "--at"},
        {{"matrix", db, symbol, "--weights", dir / "weights.txt"}, "--weights"},
        {{"indicators", db, symbol, "--write"}, "--write"},
        {{"score", db, "--sort", "1"}, "--sort"},
        {{"score", db, "--long"}, "--long"},
        {{"backtest", db, "--horizon", "short"}, "--horizon"},
        {{"backtest", db, "--write"}, "--write"},
        {{"optimize", db, "--horizon", "short", "--generations", "1", "--days", "27"}, "--days"},
        {{"update", "--weights", dir / "weights.txt"}, "--weights"},
    };
    for (const auto& c : cases) expectRefused(c.args, std::string("unknown option ") + c.option);
}

// Whole-number options take plain decimal digits; real-number options take what the pages'
// edits read. Anything else is a usage error before the database is opened.
TEST_F(CliArguments, NumbersInOtherSpellingsAreRefused) {
    // Some values sit just past a limit: 1000000001 for --at, whose largest value 1000000000 is
    // accepted in the next test, and 2147483648, one more than an int32_t holds.
    // 99999999999999999999 does not fit 64 bits either, so an overflow has to end as a refusal,
    // not as a clamped or wrapped number.
    const struct {
        Args before;
        const char* option;
        std::vector<const char*> values;
        const char* text;
    } cases[] = {
        {{"indicators", db, symbol}, "--at", {"1e3", "0x10", "5 ", "nan", "inf", "", "1.5", "-1", "1000000001",
                                              "9999999999999", "99999999999999999999"}, "--at takes a whole number"},
        {{"backtest", db}, "--days", {"0", "26", "151", "1e3", "", "27.0", "27 "}, "--days takes"},
        {{"backtest", db}, "--days", {"28", "74", "76", "149"}, "--days takes 27, 75 or 150"},
        {{"backtest", db}, "--threads", {"-1", "1025", "0x10"}, "--threads takes a whole number"},
        {{"backtest", db}, "--max-portfolio", {"-1", "2147483648", "1e3"}, "--max-portfolio takes a whole number"},
        {{"backtest", db}, "--volume-above", {"-1", "2147483648", "5k"}, "--volume-above takes a whole number"},
        {{"backtest", db}, "--stock-min", {"nan", "inf", "-inf", "1e3", "0x10", " 5", "5 ", "+5", "", "-", ".", "1,5"},
         "--stock-min takes a number"},
        {{"backtest", db}, "--stop-loss", {"4%", "--", "1.2.3"}, "--stop-loss takes a number"},
        {{"optimize", db, "--horizon", "short"}, "--generations", {"-1", "1000001", "1e3", "0x10", "", "2.0"},
         "--generations takes a whole number"},
        {{"optimize", db, "--horizon", "short", "--generations", "1"}, "--threads", {"-1", "1025"},
         "--threads takes a whole number"},
        {{"list", db}, "--sort", {"-1", "8", "nan", "1.0"}, "--sort takes a whole number"},
        {{"list", db}, "--min-volume", {"-1", "2147483648", "1e3", "5 "}, "--min-volume takes a whole number"},
    };
    for (const auto& c : cases) {
        for (const char* value : c.values) {
            Args args = c.before;
            args.push_back(c.option);
            args.push_back(value);
            expectRefused(args, c.text);
        }
    }
    // Each bad spelling is tried in both places with a good number in the other, so both halves of
    // the pair have to be checked.
    for (const char* value : {"nan", "inf", "+5", " 5", "1e3", "0x10", ""}) {
        expectRefused({"list", db, "--price", value, "100"}, "--price takes two numbers");
        expectRefused({"list", db, "--price", "0", value}, "--price takes two numbers");
    }
    expectRefused({"optimize", db, "--horizon", "Short", "--generations", "1"}, "--horizon takes short or long");
    expectRefused({"optimize", db, "--horizon", "", "--generations", "1"}, "--horizon takes short or long");
}

TEST_F(CliArguments, NumbersAtTheEdgesMeanWhatTheySay) {
    // -0 is 0.
    const ToolRun zero = cli({"indicators", db, symbol, "--at", "0"});
    // Fatal, because two failed runs with empty output would otherwise compare as equal.
    ASSERT_EQ(zero.exitCode, 0) << zero.err;
    EXPECT_EQ(cli({"indicators", db, symbol, "--at", "-0"}).out, zero.out);
    const ToolRun marketZero = cli({"backtest", db, "--market-min", "0"});
    ASSERT_EQ(marketZero.exitCode, 0) << marketZero.err;
    EXPECT_EQ(cli({"backtest", db, "--market-min", "-0"}).out, marketZero.out);
    // A bar no stock reaches buys nothing; --max-portfolio 0 holds one position.
    const ToolRun none = cli({"backtest", db, "--stock-min", "9999999999999"});
    ASSERT_EQ(none.exitCode, 0) << none.err;
    // Without trades the average is printed as 0, not as the result of dividing 0 by 0. The bar of
    // 9999999999999 is accepted because --stock-min takes a real number, while --at refuses the
    // same digits.
    EXPECT_EQ(none.out, "tradesOpened=0 winners=0 losers=0 totalPortfolioGain=0 averageGain=0\n");
    EXPECT_EQ(cli({"backtest", db, "--max-portfolio", "0"}).out, cli({"backtest", db, "--max-portfolio", "1"}).out);
    // The documented defaults spelled out give the same run.
    const ToolRun defaults = cli({"backtest", db});
    ASSERT_EQ(defaults.exitCode, 0) << defaults.err;
    EXPECT_EQ(cli({"backtest", db, "--days", "27", "--max-portfolio", "10", "--trailing-stop", "4", "--stock-min",
                   "35", "--market-min", "0"})
                  .out,
              defaults.out);

    // Positions past the oldest bar, up to the largest one allowed, give ten finite values.
    for (const char* at : {"69", "70", "71", "1000000000"}) {
        // With 70 bars, 69 is the oldest position and 70 the first one past the end; both the
        // plain and the --long form have to cope with them.
        for (bool merged : {false, true}) {
            Args args = {"indicators", db, symbol, "--at", at};
            if (merged) args.push_back("--long");
            const ToolRun run = cli(args);
            ASSERT_EQ(run.exitCode, 0) << shown(args) << run.err;
            size_t lines = 0;
            for (size_t line = 0, end = run.out.find('\n'); end != std::string::npos;
                 line = end + 1, end = run.out.find('\n', line)) {
                const size_t tab = run.out.find('\t', line);
                // npos is the largest size_t, so this fails both when no tab follows and when the
                // next one belongs to a later line.
                ASSERT_LT(tab, end) << run.out;
                EXPECT_TRUE(std::isfinite(std::strtod(run.out.c_str() + tab + 1, nullptr))) << shown(args) << run.out;
                ++lines;
            }
            EXPECT_EQ(lines, 10u) << shown(args);
        }
    }
}

TEST_F(CliArguments, AnOptionGivenTwiceTakesItsLastValue) {
    // The first value would change the result or fail if it counted: nowhere.txt does not exist,
    // so that run succeeds only if the last name replaces it before a file is read. A repeated
    // --desc must stay on instead of switching back.
    const struct {
        Args twice;
        Args once;
    } cases[] = {
        {{"indicators", db, symbol, "--at", "5", "--at", "0"}, {"indicators", db, symbol}},
        {{"indicators", db, symbol, "--long", "--long"}, {"indicators", db, symbol, "--long"}},
        {{"backtest", db, "--days", "150", "--days", "27"}, {"backtest", db}},
        {{"backtest", db, "--hold", "--hold"}, {"backtest", db, "--hold"}},
        {{"list", db, "--sort", "2", "--sort", "1", "--desc", "--desc"}, {"list", db, "--sort", "1", "--desc"}},
        {{"list", db, "--price", "0", "1", "--price", "0", "100000"}, {"list", db, "--price", "0", "100000"}},
        {{"score", db, "--weights", dir / "nowhere.txt", "--weights", dir / "weights.txt"},
         {"score", db, "--weights", dir / "weights.txt"}},
    };
    for (const auto& c : cases) {
        const ToolRun once = cli(c.once);
        ASSERT_EQ(once.exitCode, 0) << shown(c.once) << once.err;
        const ToolRun twice = cli(c.twice);
        EXPECT_EQ(twice.exitCode, 0) << shown(c.twice) << twice.err;
        EXPECT_EQ(twice.out, once.out) << shown(c.twice);
    }
    // Shows that position 5 and position 0 print different values; without that, the first case
    // would pass whichever value won.
    EXPECT_NE(cli({"indicators", db, symbol, "--at", "5"}).out, cli({"indicators", db, symbol}).out);
}

TEST_F(CliArguments, SymbolsAreMatchedExactly) {
    std::string lower = symbol;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Appends eight letters and cuts to nine, so a symbol of up to eight characters becomes a
    // longer name that starts with it: AB gives ABXXXXXXX.
    const std::string longer = (symbol + "XXXXXXXX").substr(0, 9);
    for (const char* command : {"indicators", "matrix"}) {
        for (const std::string& wrong : {lower, longer, symbol + " ", std::string(), std::string("_spx"),
                                         std::string("_")}) {
            // The name is repeated in the message as given, so the empty one leaves two blanks in
            // a row between "symbol" and "in".
            expectRefused({command, db, wrong}, "no symbol " + wrong + " in the database");
        }
    }
    // An index is a symbol like any other here.
    const ToolRun index = cli({"indicators", db, "_SPX", "--long"});
    EXPECT_EQ(index.exitCode, 0) << index.err;
    EXPECT_EQ(std::count(index.out.begin(), index.out.end(), '\n'), 10);
    const ToolRun matrix = cli({"matrix", db, "_DJI"});
    EXPECT_EQ(matrix.exitCode, 0) << matrix.err;
    EXPECT_NE(matrix.out.find("\r\n\r\n"), std::string::npos);
}

TEST_F(CliArguments, ADatabaseThatIsNoImageIsRefusedByEveryCommand) {
    const std::string image = dir.read("feed/Tarnwell/History.bin");
    std::filesystem::create_directories(dir / "folder.bin");
    dir.write("empty.bin", "");
    dir.write("zeros.bin", std::string(4096, '\0'));
    // The three cut images keep an intact beginning, so only a check of the length against the
    // contents can tell that they are incomplete.
    dir.write("half.bin", image.substr(0, image.size() / 2));
    dir.write("lastbyte.bin", image.substr(0, image.size() - 1));
    dir.write("lastbar.bin", image.substr(0, image.size() - 16)); // whole bars, one missing
    dir.write("file", "x");
    const std::string databases[] = {
        dir / "folder.bin", dir / "empty.bin", dir / "zeros.bin", dir / "half.bin", dir / "lastbyte.bin",
        dir / "lastbar.bin", dir / "file/History.bin", dir / "missing.bin",
    };
    for (const std::string& bad : databases) {
        const Args commands[] = {
            {"list", bad},
            {"score", bad},
            {"score", bad, "--write"},
            {"indicators", bad, symbol},
            {"matrix", bad, symbol},
            {"backtest", bad},
            {"optimize", bad, "--horizon", "long", "--generations", "1"},
        };
        for (const Args& args : commands) expectRefused(args, "veltrasco-cli " + args[0] + ": ");
    }
    EXPECT_EQ(dir.read("file"), "x");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.bin"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder.bin"));

    // A path with blanks is one argument like any other.
    dir.write("a folder/His tory.bin", image);
    for (const char* command : {"list", "score"}) {
        const ToolRun plain = cli({command, db});
        ASSERT_EQ(plain.exitCode, 0) << plain.err;
        EXPECT_EQ(cli({command, dir / "a folder/His tory.bin"}).out, plain.out) << command;
    }
}

// A --write whose save fails after the scores were printed: the scores stand, the failure is
// the exit status, and nothing is left beside the file.
TEST_F(CliArguments, ScoreWriteThatCannotSaveFails) {
    const std::string path = dir / "gone/History.bin";
    dir.write("gone/History.bin", dir.read("feed/Tarnwell/History.bin"));
    // Readable through the descriptor, but its name leads nowhere any more.
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The open descriptor keeps the data alive after its name is gone, and the folder is now
    // empty, which the last check relies on.
    std::filesystem::remove(path);
    // The file was opened without O_CLOEXEC, so a child program inherits the descriptor under the
    // same number and can open the data through this path.
    const std::string byDescriptor = "/dev/fd/" + std::to_string(fd);
    const ToolRun plain = cli({"score", byDescriptor});
    const ToolRun run = cli({"score", byDescriptor, "--write"});
    ::close(fd);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, plain.out);
    EXPECT_NE(run.err.find("veltrasco-cli score: cannot write"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "gone"));
}

TEST_F(CliArguments, WeightsFilesFromOtherEditors) {
    const ToolRun reference = cli({"score", db, "--weights", dir / "weights.txt"});
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    // If these weights left the scores unchanged, a variant that was not read at all would still
    // match the reference.
    ASSERT_NE(reference.out, cli({"score", db}).out);
    const char* const same[] = {
        "wRSI=-2500\r\nwMATL=7000\r\nwOBV=0\r\n",
        "\n\nwRSI=-2500\n\nwMATL=7000\nwOBV=0\n\n\n",
        "wRSI=-2500\nwMATL=7000\nwOBV=0",
        "wRSI=1\nwOBV=5\nwMATL=7000\nwOBV=0\nwRSI=-2500\n", // the last line of a name counts
        "wRSI=-2500.0009\nwMATL=+7000\nwOBV= 0\n",         // read as the settings read numbers
        "wOBV=0\nwRSI=-2500\nwMATL=7000.\n",
    };
    for (const char* text : same) {
        dir.write("variant.txt", text);
        const ToolRun run = cli({"score", db, "--weights", dir / "variant.txt"});
        EXPECT_EQ(run.exitCode, 0) << text << run.err;
        EXPECT_EQ(run.out, reference.out) << text;
    }
    const struct {
        // A std::string and not a char pointer, because one text holds a zero byte: it is built
        // with its length of 8, as a plain literal would end after wRSI=1.
        std::string text;
        int line;
    } refused[] = {
        {"wRSI=1\n\nwrsi=2\n", 3},
        {"wRSI =1\n", 1},
        {" wRSI=1\n", 1},
        {"wRSI\n", 1},
        {"=5\n", 1},
        {"wMAT=1\nwNOPE=1\n", 2},
        {std::string("wRSI=1\0\n", 8), 1},
        {"wRSIL=1\nwRSILL=1\n", 2},
    };
    for (const auto& r : refused) {
        dir.write("bad.txt", r.text);
        expectRefused({"score", db, "--weights", dir / "bad.txt"},
                      dir / "bad.txt" + " line " + std::to_string(r.line) + " is not a weight NAME=VALUE");
    }
    // One byte more than 1 MiB, made of line ends alone. Blank lines are accepted, so only the
    // size can be the reason for the refusal.
    dir.write("big.txt", std::string((1 << 20) + 1, '\n'));
    expectRefused({"score", db, "--weights", dir / "big.txt"}, "is too large for a weights file");
    expectRefused({"score", db, "--weights", dir / "none.txt"}, "cannot read " + dir / "none.txt");
}

TEST_F(CliArguments, ACrLfWeightsFileMayHoldBlankLines) {
    const ToolRun reference = cli({"score", db, "--weights", dir / "weights.txt"});
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    // A blank line here still holds a carriage return, so the return has to be dropped before the
    // line is tested for being empty.
    dir.write("crlf.txt", "wRSI=-2500\r\n\r\nwMATL=7000\r\nwOBV=0\r\n\r\n");
    const ToolRun run = cli({"score", db, "--weights", dir / "crlf.txt"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, reference.out);
}

TEST_F(CliArguments, OutputThatCannotBeWrittenIsAFailure) {
    const Args commands[] = {
        {"list", db},
        {"score", db},
        {"indicators", db, symbol},
        {"matrix", db, symbol},
        {"backtest", db},
        {"optimize", db, "--horizon", "short", "--generations", "1"},
    };
    // Buffered output may reach the descriptor only at the final flush, so a tool has to check
    // that too before it ends with 0.
    for (Stdout where : {Stdout::Full, Stdout::Closed}) {
        for (const Args& args : commands) {
            const ToolRun run = cli(args, where);
            EXPECT_EQ(run.exitCode, 1) << shown(args) << (where == Stdout::Full ? " to /dev/full" : " closed");
            EXPECT_NE(run.err.find("veltrasco-cli " + args[0] + ": cannot write the output"), std::string::npos)
                << shown(args) << run.err;
        }
    }
}

TEST_F(CliArguments, HelpThatCannotBeWrittenIsAFailure) {
    const struct {
        const std::string& tool;
        Args args;
    } cases[] = {
        {kCli, {"--help"}},           {kCli, {"list", "--help"}},     {kCli, {"indicators", "--help"}},
        {kCli, {"score", "--help"}},  {kCli, {"matrix", "--help"}},   {kCli, {"backtest", "--help"}},
        {kCli, {"optimize", "--help"}}, {kCli, {"update", "--help"}}, {kFeed, {"--help"}},
        {kFeed, {"generate", "--help"}}, {kFeed, {"build", "--help"}}, {kFeed, {"serve", "--help"}},
    };
    for (const auto& c : cases) {
        // Proves first that the same help succeeds on a working stdout, so the failure below comes
        // from the stdout alone.
        ASSERT_EQ(runWith(c.tool, c.args, dir.path(), Stdout::File).exitCode, 0) << shown(c.args);
        EXPECT_NE(runWith(c.tool, c.args, dir.path(), Stdout::Full).exitCode, 0) << shown(c.args);
    }
}

// veltrasco-feed serve on a free port for as long as it lives.
class ServedFeed {
public:
    // Blocks until the server has announced its address. If anything fails on the way url() stays
    // empty, and the caller has to check that.
    ServedFeed(const std::string& folder, const std::string& scratch) {
        int out[2];
        // With O_CLOEXEC no extra copy of either end stays open in the child. Once the parent has
        // closed its write end, a server that dies ends the read loop with end of file.
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        // Port 0 lets the system choose a free port, so tests running side by side do not collide;
        // the line the server prints tells which one it got.
        pid_ = tooltest::spawnTool({kFeed, "serve", folder, "--port", "0"}, out[1], "", scratch + "/serve.log");
        ::close(out[1]);
        // "serving DIR on http://127.0.0.1:PORT/"
        std::string line;
        char ch = 0;
        while (pid_ > 0 && line.find('\n') == std::string::npos) {
            pollfd fds{out[0], POLLIN, 0};
            // Reads one byte at a time to stop at the line end, and waits at most ten seconds for
            // each, so a silent server cannot hang the test.
            if (::poll(&fds, 1, 10000) <= 0 || ::read(out[0], &ch, 1) != 1) break;
            line += ch;
        }
        ::close(out[0]);
        const size_t at = line.find(" on ");
        // Skips the four characters of " on " and drops the line end. For "x on U" with a line
        // end, at is 1 and the size 7, so one character, U, is taken from index 5.
        if (at != std::string::npos && line.back() == '\n') url_ = line.substr(at + 4, line.size() - at - 5);
    }
    ~ServedFeed() {
        // pid_ stays -1 when no server was started, and kill with -1 would signal every process
        // the user may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            // Waiting reaps the child, so the server is gone before the fixture removes the folder
            // it serves.
            tooltest::waitForExit(pid_);
        }
    }
    ServedFeed(const ServedFeed&) = delete;
    ServedFeed& operator=(const ServedFeed&) = delete;

    const std::string& url() const { return url_; }

private:
    pid_t pid_ = -1;
    std::string url_;
};

TEST_F(CliArguments, UpdateOutputThatCannotBeWrittenIsAFailure) {
    // Moves the settings and data folders into the scratch folder, and clears the proxies so that
    // the request goes straight to the local server.
    const ScopedEnvironment env({{"XDG_CONFIG_HOME", dir / "config"}, {"XDG_DATA_HOME", dir / "data"},
                                 {"http_proxy", std::nullopt}, {"HTTP_PROXY", std::nullopt},
                                 {"all_proxy", std::nullopt}, {"ALL_PROXY", std::nullopt}});
    const ServedFeed served(dir / "feed", dir.path());
    ASSERT_FALSE(served.url().empty());
    // A download, then a run that loads the local file: both print status lines.
    for (int run = 0; run < 2; ++run) {
        const ToolRun full = cli({"update", "--feed", served.url()}, Stdout::Full);
        EXPECT_NE(full.exitCode, 0) << "run " << run << ": " << full.err;
        // The data is stored even though the status lines could not be printed, so the second run
        // finds the local file.
        EXPECT_TRUE(std::filesystem::exists(dir / "data/KVR/Stock Data/History.bin"));
    }
}

// veltrasco-feed generate: what its options accept and what the folder then holds.
class FeedGenerateArguments : public ::testing::Test {
protected:
    ToolRun feed(const Args& args) { return runTool(kFeed, args, dir.path()); }
    ToolRun cli(const Args& args) { return runTool(kCli, args, dir.path()); }

    ScratchFolder dir;
};

TEST_F(FeedGenerateArguments, BadValuesAreUsageErrors) {
    // 100001 and 20001 are one past the largest values in the messages. 2007-02-29 is not a day,
    // as 2007 is no leap year, and 2008-10/24 mixes separators that are accepted when used alike.
    const struct {
        const char* option;
        std::vector<const char*> values;
        const char* text;
    } cases[] = {
        {"--stocks", {"-1", "100001", "1e3", "0x10", "5 ", "nan", "", "9999999999999"}, "--stocks takes 0 to 100000"},
        {"--bars", {"0", "-0", "20001", "1e3", "", "5x"}, "--bars takes 1 to 20000"},
        {"--seed", {"-0", "-5", "abc", "", "99999999999999999999", "5 "}, "--seed takes an unsigned number"},
        {"--end", {"2008-13-01", "2007-02-29", "0000-01-01", " 2008-10-24", "2008-10-24 ", "2008-10/24", "",
                   "24-10-2008"},
         "--end takes a date YYYY-MM-DD"},
    };
    for (const auto& c : cases) {
        for (const char* value : c.values) {
            const Args args = {"generate", "--out", dir / "out", c.option, value};
            const ToolRun run = feed(args);
            EXPECT_EQ(run.exitCode, 2) << shown(args) << run.err;
            EXPECT_NE(run.err.find(c.text), std::string::npos) << shown(args) << run.err;
        }
        const ToolRun missing = feed({"generate", "--out", dir / "out", c.option});
        EXPECT_EQ(missing.exitCode, 2);
        EXPECT_NE(missing.err.find(std::string(c.option) + " needs a value"), std::string::npos) << missing.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST_F(FeedGenerateArguments, ANegativeSeedAfterBlanksIsRefused) {
    // The C conversions to unsigned skip leading blanks and accept a minus sign, so -5 would wrap
    // to a huge number. Looking for the sign in the first character alone would not find it.
    for (const char* value : {" -5", "\t-1"}) {
        const ToolRun run = feed({"generate", "--out", dir / "out", "--stocks", "2", "--bars", "3", "--seed", value});
        EXPECT_EQ(run.exitCode, 2) << value;
        EXPECT_NE(run.err.find("--seed takes an unsigned number"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST_F(FeedGenerateArguments, SmallestMarketsMakeUsableDatabases) {
    // No stocks: the three indices alone; nothing to list, score or optimise.
    ASSERT_EQ(feed({"generate", "--out", dir / "none", "--stocks", "0", "--bars", "60"}).exitCode, 0);
    const std::string none = dir / "none/Tarnwell/History.bin";
    // The three indices count as stocks in Info.txt, although list leaves them out.
    EXPECT_NE(dir.read("none/Tarnwell/Info.txt").find("\r\nStocks\t3\r\n"), std::string::npos);
    const ToolRun header = cli({"list", none});
    EXPECT_EQ(header.exitCode, 0) << header.err;
    EXPECT_EQ(std::count(header.out.begin(), header.out.end(), '\n'), 1);
    const ToolRun noScores = cli({"score", none});
    EXPECT_EQ(noScores.exitCode, 0) << noScores.err;
    EXPECT_EQ(noScores.out, "");
    EXPECT_EQ(cli({"indicators", none, "_SPX"}).exitCode, 0);

    // One stock.
    ASSERT_EQ(feed({"generate", "--out", dir / "one", "--stocks", "1", "--bars", "60"}).exitCode, 0);
    const ToolRun one = cli({"list", dir / "one/Tarnwell/History.bin"});
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 2);

    // One bar: every stock too young to score; no search can run.
    ASSERT_EQ(feed({"generate", "--out", dir / "bar", "--stocks", "5", "--bars", "1"}).exitCode, 0);
    const std::string bar = dir / "bar/Tarnwell/History.bin";
    const ToolRun young = cli({"score", bar});
    EXPECT_EQ(young.exitCode, 0) << young.err;
    EXPECT_EQ(std::count(young.out.begin(), young.out.end(), '\n'), 5);
    size_t placeholders = 0;
    for (size_t at = young.out.find(",1.0000000000000001e-05"); at != std::string::npos;
         at = young.out.find(",1.0000000000000001e-05", at + 1))
        ++placeholders;
    // Two scores for each of the five stocks. The comma in the search text ties each match to the
    // start of a field.
    EXPECT_EQ(placeholders, 10u) << young.out;

    for (const std::string& db : {none, bar}) {
        for (const char* horizon : {"short", "long"}) {
            for (const char* generations : {"0", "2"}) {
                const ToolRun run = cli({"optimize", db, "--horizon", horizon, "--generations", generations});
                EXPECT_EQ(run.exitCode, 3) << db << " " << horizon << " " << generations;
                EXPECT_EQ(run.out, "");
            }
        }
        const ToolRun trades = cli({"backtest", db, "--days", "150"});
        EXPECT_EQ(trades.exitCode, 0) << trades.err;
        EXPECT_EQ(trades.out, "tradesOpened=0 winners=0 losers=0 totalPortfolioGain=0 averageGain=0\n");
    }
}

TEST_F(FeedGenerateArguments, AnEndOnAWeekendEndsOnTheFridayBefore) {
    // With stocks, bars and seed fixed, the end date is the only argument that could make the
    // generated files differ.
    const Args base = {"generate", "--stocks", "6", "--bars", "40", "--seed", "3"};
    auto generate = [&](const std::string& out, const char* end) {
        Args args = base;
        args.insert(args.end(), {"--out", dir / out, "--end", end});
        return feed(args).exitCode;
    };
    ASSERT_EQ(generate("friday", "2008-10-24"), 0);
    ASSERT_EQ(generate("saturday", "2008-10-25"), 0);
    ASSERT_EQ(generate("sunday", "20081026"), 0);
    ASSERT_EQ(generate("slashes", "2008/10/26"), 0);
    const std::string friday = dir.read("friday/Tarnwell/History.bin");
    EXPECT_NE(dir.read("friday/Tarnwell/Info.txt").find("\r\nDate\t20081024\r\n"), std::string::npos);
    for (const char* other : {"saturday", "sunday", "slashes"}) {
        EXPECT_EQ(dir.read(std::string(other) + "/Tarnwell/History.bin"), friday) << other;
        EXPECT_EQ(dir.read(std::string(other) + "/Tarnwell/Info.txt"), dir.read("friday/Tarnwell/Info.txt")) << other;
    }
    // Days before the year 1 cannot be stored: a failure, and no folder.
    const ToolRun early = feed({"generate", "--out", dir / "early", "--stocks", "2", "--bars", "5", "--end",
                                "0001-01-03"});
    // Status 1 and not 2, since the date itself is well formed and only the days before it cannot
    // be packed.
    EXPECT_EQ(early.exitCode, 1) << early.err;
    EXPECT_NE(early.err.find("does not pack"), std::string::npos) << early.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "early"));
}

TEST_F(FeedGenerateArguments, AnOutThatIsNoFolder) {
    dir.write("file", "keep");
    const ToolRun file = feed({"generate", "--out", dir / "file", "--stocks", "2", "--bars", "3"});
    EXPECT_EQ(file.exitCode, 1);
    EXPECT_NE(file.err.find("cannot create " + dir / "file/Tarnwell"), std::string::npos) << file.err;
    EXPECT_EQ(dir.read("file"), "keep");

    std::filesystem::create_directories(dir / "blocked/Tarnwell/History.bin");
    const ToolRun blocked = feed({"generate", "--out", dir / "blocked", "--stocks", "2", "--bars", "3"});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_NE(blocked.err.find("a folder is in the way"), std::string::npos) << blocked.err;
    // Info.txt must not describe an image that was never stored.
    EXPECT_FALSE(std::filesystem::exists(dir / "blocked/Tarnwell/Info.txt"));
}

// Stocks and bars each in range, together past what History.bin can hold.
TEST_F(FeedGenerateArguments, AMarketTooLargeToStoreIsRefusedBeforeItIsMade) {
    // 7000 * 20000 is 140 million bars; at 16 bytes each that is 2,240,000,000 bytes, more than
    // 2^31 = 2,147,483,648.
    const Args args = {"generate", "--out", dir / "huge", "--stocks", "7000", "--bars", "20000"};
    std::string command = kFeed;
    for (const std::string& a : args) command += " '" + a + "'";
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves far more address space than the limit below would allow, so no
    // limit is set here. exec replaces the shell, so the exit status is the tool's own.
    const ToolRun run = runTool("/bin/sh", {"-c", "exec " + command}, dir.path());
#else
    // Far less memory than the market would take: the refusal must come without it.
    const ToolRun run = runTool("/bin/sh", {"-c", "ulimit -v 400000 && exec " + command}, dir.path());
#endif
    // ulimit counts in KiB, so 400000 is about 0.4 GB; an attempt to build the market under it
    // would run out of memory instead of giving this message.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("exceed 2 GB"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "huge/Tarnwell/History.bin"));
}

} // namespace
} // namespace vt
