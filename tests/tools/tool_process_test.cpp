// Both tools run as processes: their exit codes, the feed folder they write, and the CSV
// bytes of veltrasco-cli list against the library's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/ref_ptr.h"
#include "core/text_string.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "io/app_settings.h"
#include "scoring/indicator.h"
#include "scoring/matrix.h"
#include "scoring/scoring_model.h"
#include "scoring/scoring_pass.h"
#include "tests/platform/scratch_folder.h"
#include "tests/tools/run_tool.h"
#include "views/listing_csv.h"
#include "views/listing_sort.h"
#include "views/screen_criteria.h"

namespace vt {
namespace {

using platform::testing::ScratchFolder;
using tooltest::runTool;
using tooltest::ToolRun;

// All three paths are fixed when the test is compiled, since they come from macros and not from
// the environment or a search at run time.
const std::string kFeed = VELTRASCO_FEED_TOOL;
const std::string kCli = VELTRASCO_CLI_TOOL;
const std::string kRealData = VELTRASCO_REAL_DATA_DIR;

// GoogleTest constructs this fixture anew for each test, so a database that one test generates is
// not in another test's dir. Each test that lists or scores must first generate or build its own.
// The tests compare what a process prints with what the library gives for the same file, so a
// difference points at the tool's own argument handling or output.
class Tools : public ::testing::Test {
protected:
    ToolRun feed(const std::vector<std::string>& args) { return runTool(kFeed, args, dir.path()); }
    ToolRun cli(const std::vector<std::string>& args) { return runTool(kCli, args, dir.path()); }

    // The CSV the library makes for a History.bin, sorted like veltrasco-cli list, listed
    // under a screen when one is given.
    static std::string libraryCsv(const std::string& path, int column, bool descending,
                                  const StockScreen* screen = nullptr) {
        // A new database per call keeps the screen and the sort order of one expectation out of
        // the next.
        const NonnullRefPtr<StockDatabase> db = MakeRef<StockDatabase>();
        db->setScreen(screen);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does not
        // compile in a function that returns a string.
        EXPECT_TRUE(db->loadFile(path)) << db->lastError();
        // A negative column skips the sort and keeps the order the load left. Callers pass -1 for
        // a list run without --sort.
        if (column >= 0) sortListing(*db->entries(), column, descending);
        const NonnullRefPtr<TextString> text = MakeRef<TextString>();
        appendListingCsv(*text, *db->entries());
        // The length is passed so that the comparison covers the whole buffer and would not stop
        // at a zero byte.
        return std::string(text->data(), static_cast<size_t>(text->length()));
    }

    ScratchFolder dir;
};

// Runs one process per row of a table. Exit code 0 goes with help on stdout, and 2 with a refused
// command line or an input that cannot be opened, explained on stderr.
TEST_F(Tools, HelpAndBadArguments) {
    struct Case {
        bool cliTool;
        std::vector<std::string> args;
        int exitCode;
        const char* text; // in stdout for help, in stderr otherwise
    };
    // Each text is a fragment, so wording around it may change without breaking the row. Some rows
    // differ from a valid call in one detail: 2008-02-30 has the form of a date but names a day
    // February lacks, and column 8 is one past the last allowed, 7.
    const Case cases[] = {
        {false, {"--help"}, 0, "Usage: veltrasco-feed COMMAND"},
        {false, {"generate", "--help"}, 0, "--stocks N"},
        {false, {"build", "--help"}, 0, "--volume-divisor N FILE"},
        {false, {}, 2, "a command is needed"},
        {false, {"serve"}, 2, "serve needs a DIR"},
        {false, {"generate"}, 2, "needs --out"},
        {false, {"generate", "--out"}, 2, "--out needs a value"},
        {false, {"generate", "--out", "x", "--stocks", "-1"}, 2, "--stocks takes"},
        {false, {"generate", "--out", "x", "--bars", "0"}, 2, "--bars takes"},
        {false, {"generate", "--out", "x", "--end", "2008-02-30"}, 2, "--end takes a date"},
        {false, {"generate", "--out", "x", "--seed", "abc"}, 2, "--seed takes"},
        {false, {"generate", "--out", "x", "--colour"}, 2, "unknown argument --colour"},
        {false, {"build", "--csv", "x"}, 2, "needs --csv DIR and --out DIR2"},
        {false, {"build", "--csv", "/no/such/folder", "--out", "y"}, 2, "is not a folder"},
        {false, {"build", "--csv", "x", "--out", "y", "--volume-divisor", "10"}, 2, "at least one file"},
        {false, {"build", "--csv", "x", "--out", "y", "--volume-divisor", "0", "_SPX.csv"}, 2, "--volume-divisor takes"},
        {true, {"--help"}, 0, "list"},
        {true, {"list", "--help"}, 0, "Usage: veltrasco-cli list DB"},
        {true, {}, 2, "a command is needed"},
        {true, {"frobnicate"}, 2, "unknown command frobnicate"},
        {true, {"list"}, 2, "needs exactly one DB"},
        {true, {"list", "a", "b"}, 2, "needs exactly one DB"},
        {true, {"list", "db", "--sort"}, 2, "--sort needs a value"},
        {true, {"list", "db", "--sort", "8"}, 2, "--sort takes a whole number from 0 to 7"},
        {true, {"list", "db", "--sort", "x"}, 2, "--sort takes"},
        {true, {"list", "db", "--desc"}, 2, "--desc needs --sort"},
        {true, {"list", "db", "--screen"}, 2, "unknown option --screen"},
        {true, {"list", "/no/such/History.bin"}, 2, "cannot open /no/such/History.bin"},
        {true, {"score", "db", "--weights", "."}, 2, "cannot read ."},  // a folder is no weights file
    };
    // The checks in the loop are not fatal, so one failing row does not hide the rows after it.
    for (const Case& c : cases) {
        const ToolRun run = c.cliTool ? cli(c.args) : feed(c.args);
        // Rebuilds the command line, for example "feed generate --out", because a failure inside
        // the loop would otherwise not tell which row it came from.
        std::string line = c.cliTool ? "cli" : "feed";
        for (const std::string& a : c.args) line += " " + a;
        EXPECT_EQ(run.exitCode, c.exitCode) << line << "\n" << run.err;
        // Searching only the stream that belongs to the exit code also fails a tool that prints
        // its error on stdout or its help on stderr.
        const std::string& where = c.exitCode == 0 ? run.out : run.err;
        EXPECT_NE(where.find(c.text), std::string::npos) << line << ": " << where;
    }
}

TEST_F(Tools, GenerateThenListMatchesTheLibrary) {
    const ToolRun gen = feed({"generate", "--out", dir / "feed", "--stocks", "40", "--bars", "70", "--seed", "9"});
    ASSERT_EQ(gen.exitCode, 0) << gen.err;
    EXPECT_TRUE(gen.err.empty()) << gen.err; // no progress when stderr is not a terminal
    const std::string db = dir / "feed/Tarnwell/History.bin";
    const std::string image = dir.read("feed/Tarnwell/History.bin");
    // The text is compared whole, with its CRLF line ends. Stocks reads 43 although 40 were asked
    // for, while the lists below have 40 rows, so the count includes three entries that are not
    // listed. The date is a constant although no --end is given, so the default end must not
    // follow the clock. Size must equal the byte count of the image just read.
    EXPECT_EQ(dir.read("feed/Tarnwell/Info.txt"),
              "Database\tTarnwell/History.bin\r\nStocks\t43\r\nDate\t20081024\r\nVersion\t1.4\r\n"
              "Notes\tdaily history, newest bar first\r\nSize\t" + std::to_string(image.size()) + "\r\n");

    struct Case {
        std::vector<std::string> options;
        int column;
        bool descending;
    };
    // Column -1 stands for a run without --sort. One row gives --desc before --sort, so the tool
    // must not depend on the order of the two.
    const Case cases[] = {
        {{}, -1, false}, {{"--sort", "2"}, 2, false}, {{"--sort", "1", "--desc"}, 1, true},
        {{"--desc", "--sort", "5"}, 5, true}, {{"--sort", "0"}, 0, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"list", db};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = cli(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, libraryCsv(db, c.column, c.descending)) << c.column;
        size_t lines = 0;
        // Counts line ends, stepping 2 past each match to get over the CRLF. The result is 41: one
        // header and 40 stocks.
        for (size_t at = run.out.find("\r\n"); at != std::string::npos; at = run.out.find("\r\n", at + 2)) ++lines;
        EXPECT_EQ(lines, 41u);
        EXPECT_EQ(run.out.find("_SPX"), std::string::npos);
    }
    // Closes ascending from the tool itself.
    const ToolRun sorted = cli({"list", db, "--sort", "2"});
    std::vector<double> closes;
    // Starts behind the header line, whose third field is a title and would make stod throw.
    size_t at = sorted.out.find("\r\n") + 2;
    while (at < sorted.out.size()) {
        const size_t end = sorted.out.find("\r\n", at);
        const std::string line = sorted.out.substr(at, end - at);
        // The close follows two quoted fields. In "GOOG","Google Inc",362.71 the first search
        // finds the quote that ends GOOG at index 5, and the second, starting at 7, finds the one
        // that ends the name at 18. Index 20 is then the 3 of 362.71, and stod stops at the next
        // comma. Searching for quote and comma together lets a name contain a plain comma.
        size_t comma = line.find("\",");
        comma = line.find("\",", comma + 2);
        closes.push_back(std::stod(line.substr(comma + 2)));
        at = end + 2;
    }
    EXPECT_TRUE(std::is_sorted(closes.begin(), closes.end()));

    // The same seed gives the same bytes; another seed other bytes.
    ASSERT_EQ(feed({"generate", "--out", dir / "again", "--stocks", "40", "--bars", "70", "--seed", "9"}).exitCode, 0);
    // The two runs write to different folders, so equal bytes also show that the output path does
    // not get into the image.
    EXPECT_EQ(dir.read("again/Tarnwell/History.bin"), image);
    ASSERT_EQ(feed({"generate", "--out", dir / "other", "--stocks", "40", "--bars", "70", "--seed", "10"}).exitCode, 0);
    EXPECT_NE(dir.read("other/Tarnwell/History.bin"), image);
}

// The screen options mean what the Screening page's controls mean: the same texts through
// the same number conversion give the same list.
TEST_F(Tools, ScreenedListsMatchThePagesCriteria) {
    ASSERT_EQ(feed({"generate", "--out", dir / "feed", "--stocks", "40", "--bars", "70", "--seed", "4"}).exitCode, 0);
    const std::string db = dir / "feed/Tarnwell/History.bin";
    // Holds the same screen twice: as command-line options, and as the control values the page
    // would have.
    struct Case {
        std::vector<std::string> options;
        ScreenControlValues page;
    };
    std::vector<Case> cases;
    // Starts from fresh control values for each case, so a control that set does not touch keeps
    // its default. The parameter is auto because each caller passes a lambda of its own type.
    auto add = [&](std::vector<std::string> options, auto set) {
        ScreenControlValues v;
        set(v);
        cases.push_back({std::move(options), v});
    };
    add({"--min-volume", "500"}, [](auto& v) { v.volume = true; v.minVolumeText = "500"; });
    add({"--above-average", "--oversold"}, [](auto& v) { v.aboveAverage = true; v.oversold = true; });
    add({"--overbought", "--breakout"}, [](auto& v) { v.overbought = true; v.breakout = true; });
    add({"--breakdown", "--price", "10.0005", "80.12345"},
        [](auto& v) { v.breakdown = true; v.price = true; v.priceLowText = "10.0005"; v.priceHighText = "80.12345"; });
    // Latest closes with digits beyond the third decimal as both bounds: the page's conversion
    // cuts them, so the stock whose close reads the same stays listed.
    const std::string all = libraryCsv(db, -1, false);
    // Steps from row to row and ends when at reaches the end of the text. This needs a CRLF after
    // the last row too: without one, find gives npos, npos + 2 wraps round to 1, and the loop
    // would start over.
    for (size_t at = all.find("\r\n") + 2; at < all.size(); at = all.find("\r\n", at) + 2) {
        const std::string line = all.substr(at, all.find("\r\n", at) - at);
        size_t comma = line.find("\",");
        comma = line.find("\",", comma + 2) + 2;
        // A listed close of 362.71 becomes the bound 362.7109, used as both low and high. If only
        // one side cut the extra digits, the two lists would differ.
        const std::string bound = line.substr(comma, line.find(',', comma) - comma) + "09";
        // Capturing bound by reference is sound because add calls the lambda before it returns and
        // does not store it.
        add({"--price", bound, bound}, [&](auto& v) { v.price = true; v.priceLowText = bound; v.priceHighText = bound; });
    }
    // Four cases are written by hand and the rest come from the listed rows, so this fails if the
    // listing gave fewer than 27 rows and the loop tested next to nothing.
    ASSERT_GT(cases.size(), 30u);
    for (const Case& c : cases) {
        std::vector<std::string> args = {"list", db};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = cli(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The screen is given the address of criteria, so criteria is a named local declared first
        // and therefore destroyed after it.
        const ScreenCriteria criteria = readScreenCriteria(c.page);
        const CriteriaScreen screen(&criteria);
        EXPECT_EQ(run.out, libraryCsv(db, -1, false, &screen)) << c.options.back();
    }
    // Letters after a number, an exponent, a second point and a lone minus must each be refused. A
    // plain strtod would accept 1e3 and would read 10 from 10abc. The first element spells out its
    // type because the type of the list is deduced from it.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--price", "10abc", "20"},
                                              {"--price", "1e3", "2000"}, {"--price", "1.2.3", "5"},
                                              {"--price", "-", "5"}}) {
        std::vector<std::string> args = {"list", db};
        args.insert(args.end(), bad.begin(), bad.end());
        const ToolRun run = cli(args);
        EXPECT_EQ(run.exitCode, 2) << bad[1];
        EXPECT_NE(run.err.find("--price takes two numbers"), std::string::npos) << run.err;
    }
}

// Like the tool's own number output.
std::string numberText(double v) {
    // The longest output has 24 characters, for a negative number with 17 digits and a three-digit
    // exponent, so 40 bytes hold it with its terminator.
    char buffer[40];
    // 17 significant digits tell any two different finite doubles apart, so equal texts mean equal
    // values. It also shows binary rounding: 0.00001 prints as 1.0000000000000001e-05.
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// indicators, matrix and score as processes against the library on the same file: the exact
// lines, with and without a weights file, and a --write that loads back scored.
TEST_F(Tools, ScoringCommandsPrintWhatTheLibraryComputes) {
    ASSERT_EQ(feed({"generate", "--out", dir / "feed", "--stocks", "30", "--bars", "90", "--seed", "5"}).exitCode, 0);
    const std::string db = dir / "feed/Tarnwell/History.bin";
    const NonnullRefPtr<StockDatabase> database = MakeRef<StockDatabase>();
    ASSERT_TRUE(database->loadFile(db)) << database->lastError();
    // The generated file must start without scores, or the check after --write that they are
    // present would prove nothing.
    ASSERT_TRUE(database->scoresMissing());

    // Stored weights, as the settings hold them; the rest read as 10000.
    const std::map<std::string, int32_t> fileWeights = {{"wRSI", -2500}, {"wMATL", 7000}, {"wOBV", 0}};
    // Becomes one name=value line per weight, such as wMATL=7000, in the key order of the map.
    std::string weightsText;
    for (const auto& [name, value] : fileWeights) weightsText += name + "=" + std::to_string(value) + "\n";
    dir.write("weights.txt", weightsText);

    // Scores the shared database with a new model and returns the lines the tool should print. The
    // scores stay in the entries of database, so each call overwrites those of the call before.
    auto expectedScores = [&](bool fromFile) {
        const NonnullRefPtr<ScoringModel> model = MakeRef<ScoringModel>(nullptr);
        for (BaseObject* item : model->indicators()) {
            auto* indicator = static_cast<Indicator*>(item);
            for (TimeHorizon h : {ShortTerm, LongTerm}) {
                const std::string name = std::string(indicator->settingsKey()) + (h == LongTerm ? kLongTermSuffix : "");
                // 10000 stands for a weight of 1. It remains in force for a name that the file or
                // the first-run table does not have, while a stored 0 is found and gives a true
                // zero weight.
                double stored = 10000;
                if (fromFile) {
                    if (auto f = fileWeights.find(name); f != fileWeights.end()) stored = f->second;
                } else {
                    for (const FirstRunWeight& w : kFirstRunWeights) {
                        if (name == w.name) stored = w.shortTerm;
                        if (name == std::string(w.name) + kLongTermSuffix) stored = w.longTerm;
                    }
                }
                // Turns 7000 into 0.7 and -2500 into -0.25. The results are compared to 17 digits,
                // so dividing by 10000 instead could change a last bit and break the match.
                indicator->setWeight(h, stored * 0.0001);
            }
        }
        model->rebuildReferenceSeries(*database);
        computeAllScores(*database, *model, nullptr);
        std::string lines;
        for (BaseObject* item : *database->entries()) {
            const auto* entry = static_cast<const StockEntry*>(item);
            lines += std::string(entry->symbol) + "," + numberText(entry->shortTermScore) + "," +
                     numberText(entry->longTermScore) + "\n";
        }
        return lines;
    };
    // The initialisers run from left to right, so database is left holding the weighted scores.
    // The comparison with the reloaded file at the end of the test relies on this, so the two must
    // not change places.
    const std::string firstRun = expectedScores(false), weighted = expectedScores(true);
    // If both sets of weights gave the same lines, the run with --weights could pass while
    // ignoring its file.
    EXPECT_NE(firstRun, weighted);
    EXPECT_NE(firstRun.find(",1.0000000000000001e-05,"), std::string::npos) << "a young stock gets the placeholder";
    const ToolRun plain = cli({"score", db});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out, firstRun);
    const ToolRun withFile = cli({"score", db, "--weights", dir / "weights.txt"});
    ASSERT_EQ(withFile.exitCode, 0) << withFile.err;
    EXPECT_EQ(withFile.out, weighted);

    // Ten indicator lines for a stock, daily and merged, at the newest bar and further back.
    const char* symbol = static_cast<const StockEntry*>(database->entries()->At(0))->symbol;
    for (bool merged : {false, true}) {
        for (int32_t at : {0, 7}) {
            // AdoptRef takes over the reference that seriesForSymbol returns, so no separate
            // release is needed here.
            const RefPtr<PriceSeries> series = AdoptRef(database->seriesForSymbol(symbol, merged));
            const RefPtr<PriceSeries> reference = AdoptRef(database->seriesForSymbol(kReferenceSymbol, merged));
            ASSERT_TRUE(series && reference);
            // A new model for each combination keeps values from another bar or another series out
            // of the result. It is declared after reference, so it is destroyed first and its
            // indicators do not outlive the series they were given.
            const NonnullRefPtr<ScoringModel> model = MakeRef<ScoringModel>(nullptr);
            std::string expected;
            for (BaseObject* item : model->indicators()) {
                auto* indicator = static_cast<Indicator*>(item);
                indicator->setReferenceSeries(reference.get());
                // The tool is not told the 10 on its command line, so its own default has to agree
                // with it.
                indicator->compute(*series, at, 10);
                expected += std::string(indicator->displayName().data()) + "\t" + numberText(indicator->value()) + "\n";
            }
            std::vector<std::string> args = {"indicators", db, symbol, "--at", std::to_string(at)};
            if (merged) args.push_back("--long");
            const ToolRun run = cli(args);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.out, expected) << "merged " << merged << " at " << at;

            std::vector<std::string> matrixArgs = {"matrix", db, symbol};
            if (merged) matrixArgs.push_back("--long");
            const ToolRun matrix = cli(matrixArgs);
            ASSERT_EQ(matrix.exitCode, 0) << matrix.err;
            // The matrix command gets no --at, so the expected text is taken at bar 0 in both
            // rounds of the inner loop.
            const RefPtr<TextString> text = AdoptRef(matrixText(*series, 0));
            EXPECT_EQ(matrix.out, std::string(text->data(), static_cast<size_t>(text->length())));
        }
    }
    EXPECT_EQ(cli({"indicators", db, "NOSUCH"}).exitCode, 2);
    EXPECT_EQ(cli({"matrix", db, "NOSUCH"}).exitCode, 2);

    // --write stores the scores: the file loads back with scores, and each stored score is the
    // printed one cut to four decimals.
    const ToolRun written = cli({"score", db, "--weights", dir / "weights.txt", "--write"});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    // Writing must not change what is printed: the same lines as the run without --write.
    EXPECT_EQ(written.out, weighted);
    const NonnullRefPtr<StockDatabase> reloaded = MakeRef<StockDatabase>();
    // --write names no other file, so it has replaced db itself. Checks that need the file without
    // scores have to come before it.
    ASSERT_TRUE(reloaded->loadFile(db)) << reloaded->lastError();
    EXPECT_FALSE(reloaded->scoresMissing());
    // Fatal, because the loop reads both lists by the same index and would run past the shorter
    // one.
    ASSERT_EQ(reloaded->entries()->count(), database->entries()->count());
    for (int32_t i = 0; i < reloaded->entries()->count(); ++i) {
        const auto* now = static_cast<const StockEntry*>(reloaded->entries()->At(i));
        const auto* was = static_cast<const StockEntry*>(database->entries()->At(i));
        // The cast cuts toward zero: 0.12349 becomes 1234 and reads back as 0.1234, and -0.12349
        // becomes -0.1234. The placeholder 0.00001 becomes 0. The expectation ends with the same
        // product with 0.0001 so that an exact comparison can hold.
        EXPECT_EQ(now->shortTermScore, static_cast<int32_t>(was->shortTermScore * 10000) * 0.0001) << now->symbol;
        EXPECT_EQ(now->longTermScore, static_cast<int32_t>(was->longTermScore * 10000) * 0.0001) << now->symbol;
    }
}

// The file is 152 equal bytes with no zero among them. Stdout must stay empty, so the tool may not
// print even the CSV header before it has accepted the image.
TEST_F(Tools, ListRefusesARejectedImage) {
    dir.write("bad.bin", std::string(152, 'A'));
    const ToolRun run = cli({"list", dir / "bad.bin"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("no terminator"), std::string::npos) << run.err;
}

TEST_F(Tools, BuildRejectsBadRowsAndWritesNothing) {
    const std::string header = "Date,Open,High,Low,Close,Volume\n";
    dir.write("csv/GOOD.csv", header + "2008-01-02,10,11,9,10,100\n");
    dir.write("csv/BAD.csv", header + "2008-01-02,10,11,9,10,100\n2008-01-03,10,1,2,10,100\n"
                                      "2008-01-02,10,11,9,10,100\n");
    const ToolRun run = feed({"build", "--csv", dir / "csv", "--out", dir / "out"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("BAD.csv:3: high 1 below low 2"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("BAD.csv:4: date 2008-01-02 repeated"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing written"), std::string::npos);
    // Not even an empty output folder may remain, so the tool has to check all rows before it
    // creates anything.
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST_F(Tools, BuildFromRealDailyFiles) {
    // Looks for one file to stand for the whole set. If another is absent, copy_file throws and
    // the test fails instead of being skipped.
    if (!std::filesystem::exists(kRealData + "/msft_2000_2001_timeSeries.csv")) GTEST_SKIP() << "no " << kRealData;
    std::filesystem::create_directories(dir / "csv");
    std::filesystem::copy_file(kRealData + "/msft_2000_2001_timeSeries.csv", dir / "csv/MSFT.csv");
    std::filesystem::copy_file(kRealData + "/goog_2004_2008_matplotlib.csv", dir / "csv/GOOG.csv");
    std::filesystem::copy_file(kRealData + "/sp500_2000_2020_vega.csv", dir / "csv/_SPX.csv");
    // Lies among the price files but must not be taken for a stock, as the count of 2 further down
    // shows. It has no row for _SPX, and the build has to accept that.
    dir.write("csv/symbols.csv", "Symbol,Name\nMSFT,Microsoft Corp\nGOOG,Google Inc\n");

    // The index's volumes pass 32 bits: refused with the line, then built with a divisor.
    const ToolRun refused = feed({"build", "--csv", dir / "csv", "--out", dir / "out"});
    // An unsigned 32-bit number ends at 4294967295, and the index has a volume of 5792140000.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("_SPX.csv:"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("beyond 32 bits"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));

    // The divisor applies to the files named after it, here only _SPX.csv, so the volumes of the
    // two stocks are stored as they are.
    const ToolRun built =
        feed({"build", "--csv", dir / "csv", "--out", dir / "out", "--volume-divisor", "100", "_SPX.csv"});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    // The date comes from the newest bar of all files. GOOG ends on 2008-10-14, so it is the index
    // that reaches 2020.
    EXPECT_NE(dir.read("out/Tarnwell/Info.txt").find("Date\t20200417\r\n"), std::string::npos);

    const NonnullRefPtr<StockDatabase> db = MakeRef<StockDatabase>();
    ASSERT_TRUE(db->loadFile(dir / "out/Tarnwell/History.bin")) << db->lastError();
    // The index is in the file, since its series is read further down, but it is not one of the
    // entries.
    ASSERT_EQ(db->entries()->count(), 2);
    // GOOG comes first although symbols.csv names MSFT first, so the entries do not follow that
    // file's order.
    EXPECT_STREQ(db->entries()->AtAs<StockEntry>(0)->symbol, "GOOG");
    EXPECT_STREQ(db->entries()->AtAs<StockEntry>(0)->name->data(), "Google Inc");
    // Written as a product because a price is read back as whole hundredths times 0.01, which may
    // differ from the literal 362.71 in the last bit.
    EXPECT_EQ(db->entries()->AtAs<StockEntry>(0)->lastClose, 36271 * 0.01); // 362.71 on 2008-10-14

    // Bars at a date, newest first.
    auto closeOn = [&](const char* symbol, int32_t date, int32_t* wholeFlag) {
        const RefPtr<PriceSeries> series = AdoptRef(db->seriesForSymbol(symbol, false));
        // No real close is negative, so -1 marks a date without a bar. An unknown symbol gives the
        // same answer, because the loop condition tests series before it is used.
        double close = -1;
        for (int32_t i = 0; series && i < series->count(); ++i) {
            if (series->bar(i).date == date) close = series->bar(i).close;
        }
        if (wholeFlag) *wholeFlag = close >= 0 && close == static_cast<int32_t>(close);
        return close;
    };
    EXPECT_EQ(closeOn("MSFT", history::packDate(2001, 9, 17), nullptr), 5291 * 0.01);
    EXPECT_EQ(closeOn("MSFT", history::packDate(2001, 9, 12), nullptr), -1.0); // markets closed after 9/11
    EXPECT_EQ(closeOn("MSFT", history::packDate(2000, 9, 27), nullptr), 6062 * 0.01); // 60.625 cut
    // The unit depends on the bar and not on the stock: GOOG keeps its hundredths at 100.34 in
    // 2004 and at 362.71 in 2008, but loses them at 741.79.
    EXPECT_EQ(closeOn("GOOG", history::packDate(2007, 11, 6), nullptr), 741.0); // 741.79 in whole units
    EXPECT_EQ(closeOn("GOOG", history::packDate(2004, 8, 19), nullptr), 10034 * 0.01);
    EXPECT_EQ(closeOn("_SPX", history::packDate(2020, 3, 23), nullptr), 2237.0);
    const RefPtr<PriceSeries> spx = AdoptRef(db->seriesForSymbol("_SPX", false));
    ASSERT_NE(spx, nullptr);
    EXPECT_EQ(spx->count(), 5105);
    EXPECT_EQ(spx->bar(0).volume, 57921400); // 5792140000 / 100

    const ToolRun list = cli({"list", dir / "out/Tarnwell/History.bin", "--sort", "2", "--desc"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // The expected text is the header followed by the rows the tool itself printed, so only the
    // header is checked here. The next check covers the first row.
    EXPECT_EQ(list.out, std::string("\"Symbol\",\"Name\",\"Close\",\"% Change\",\"Volume\",\"Ave. Vol\",\"Short-term\","
                                    "\"Long-term\"\r\n") +
                            list.out.substr(list.out.find("\r\n") + 2));
    // The row has to start right behind the header's CRLF, which puts GOOG before MSFT when closes
    // are sorted downwards.
    EXPECT_EQ(list.out.find("\"GOOG\",\"Google Inc\",362.71,"), list.out.find("\r\n") + 2);
}

} // namespace
} // namespace vt
