// CSV files as people download them (days without trading, an Adj Close column, US and
// eight-digit dates), and a build that adds stocks to a feed that exists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/history_format.h"
#include "tests/platform/scratch_folder.h"
#include "tests/tools/run_tool.h"
#include "tools/veltrasco-feed/csv_feed.h"
#include "tools/veltrasco-feed/feed_calendar.h"
#include "tools/veltrasco-feed/feed_merge.h"

namespace vt::feed {
namespace {

using history::packDate;
using platform::testing::ScratchFolder;
using tooltest::runTool;
using tooltest::ToolRun;

// Handed to posix_spawn as it stands, which does not search PATH, so the macro must give a path to
// the built tool and not just its name.
const std::string kFeed = VELTRASCO_FEED_TOOL;

// Writes one line per bar, so comparing two texts checks count, order and values at once. Month
// and day carry no leading zero, and prices are whole hundredths: a row of 2020-01-02 with open
// 10.5 starts "2020-1-2 1050".
std::string barsText(const std::vector<FeedBar>& bars) {
    std::string text;
    for (const FeedBar& b : bars) {
        text += std::to_string(history::dateYear(b.date)) + "-" + std::to_string(history::dateMonth(b.date)) + "-" +
                std::to_string(history::dateDay(b.date)) + " " + std::to_string(b.open) + " " +
                std::to_string(b.high) + " " + std::to_string(b.low) + " " + std::to_string(b.close) + " " +
                std::to_string(b.volume) + "\n";
    }
    return text;
}

TEST(CsvDownloads, EachVariantReadsAsItsBarsOrFailsWithItsLine) {
    // The adjusted rows scale by Adj Close over Close. 20,22,18,20 with Adj Close 10 halves to
    // 1000 1100 900 1000. 3,3,3,3 with Adj Close 1 must give 100 each: a third cut short before
    // the multiplication would end at 0.99 and lose a cent.
    const struct {
        const char* what;
        std::string text;
        bool adjusted;
        const char* bars;    // the bars read, or the first problem when it fails
        // Checked for failing cases too: a file of null rows only fails with "no rows" and still
        // counts its 1 skipped row.
        int32_t skipped;
    } cases[] = {
        {"null rows of a download are skipped",
         "Date,Open,High,Low,Close,Adj Close,Volume\n2020-01-02,10,11,9,10.5,10.5,100\n"
         "2020-01-03,null,null,null,null,null,null\n2020-01-06,11,12,10,11.5,11.5,200\n",
         false, "2020-1-2 1000 1100 900 1050 100\n2020-1-6 1100 1200 1000 1150 200\n", 1},
        {"empty price fields, volume 0, and NULL in capitals",
         "Date,Open,High,Low,Close,Volume\n2020-01-02,,,,,0\n2020-01-03,NULL,Null,null,,\n"
         "2020-01-06,11,12,10,11.5,200\n",
         false, "2020-1-6 1100 1200 1000 1150 200\n", 2},
        {"a file of null rows only has no rows", "Date,Open,High,Low,Close,Volume\n2020-01-02,null,null,null,null,0\n",
         false, "F.csv: no rows", 1},
        {"one price null among others is a bad row",
         "Date,Open,High,Low,Close,Volume\n2020-01-02,10,null,9,10,100\n", false,
         "F.csv:2: unparsable high \"null\"", 0},
        {"Adj Close is ignored without --adjusted",
         "Date,Open,High,Low,Close,Adj Close,Volume\n2020-01-02,20,22,18,20,10,100\n", false,
         "2020-1-2 2000 2200 1800 2000 100\n", 0},
        {"--adjusted scales open, high and low and takes Adj Close",
         "Date,Open,High,Low,Close,Adj Close,Volume\n2020-01-02,20,22,18,20,10,100\n"
         "2020-01-03,30,33,27,30.5,30.5,100\n",
         true, "2020-1-2 1000 1100 900 1000 100\n2020-1-3 3000 3300 2700 3050 100\n", 0},
        {"--adjusted rounds the scaled prices before the cents are cut",
         "Date,Open,High,Low,Close,Adj Close,Volume\n2020-01-02,3,3,3,3,1,100\n", true,
         "2020-1-2 100 100 100 100 100\n", 0},
        {"--adjusted reads the column however it is spelt",
         "Date,Open,High,Low,Close,Volume,Adj. Close*\n2020-01-02,20,22,18,20,100,5\n", true,
         "2020-1-2 500 550 450 500 100\n", 0},
        {"--adjusted without the column fails at the header",
         "Date,Open,High,Low,Close,Volume\n2020-01-02,20,22,18,20,100\n", true, "F.csv:1: header lacks Adj Close",
         0},
        {"--adjusted with a close of 0 cannot scale",
         "Date,Open,High,Low,Close,Adj Close,Volume\n2020-01-02,0,0,0,0,1,100\n", true,
         "F.csv:2: close 0 cannot be adjusted", 0},
        {"--adjusted with an unreadable Adj Close",
         "Date,Open,High,Low,Close,Adj Close,Volume\n2020-01-02,1,1,1,1,x,100\n", true,
         "F.csv:2: unparsable adj close \"x\"", 0},
        {"eight-digit dates", "Date,Open,High,Low,Close,Volume\n20200102,1,2,1,2,5\n20200103,2,3,2,3,6\n", false,
         "2020-1-2 100 200 100 200 5\n2020-1-3 200 300 200 300 6\n", 0},
        {"US dates, newest first, one-digit month and day",
         "Date,Open,High,Low,Close,Volume\n01/13/2020,2,3,2,3,6\n1/2/2020,1,2,1,2,5\n", false,
         "2020-1-2 100 200 100 200 5\n2020-1-13 200 300 200 300 6\n", 0},
        {"a US date that is no date", "Date,Open,High,Low,Close,Volume\n13/02/2020,1,2,1,2,5\n", false,
         "F.csv:2: unparsable date \"13/02/2020\"", 0},
        {"a two-digit year", "Date,Open,High,Low,Close,Volume\n01/02/20,1,2,1,2,5\n", false,
         "F.csv:2: unparsable date \"01/02/20\"", 0},
        {"a null row still needs its order",
         "Date,Open,High,Low,Close,Volume\n2020-01-03,1,2,1,2,5\n2020-01-06,null,null,null,null,null\n"
         "2020-01-02,1,2,1,2,5\n2020-01-07,1,2,1,2,5\n",
         false, "F.csv:5: date 2020-01-07 out of order", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CsvPriceOptions options;
        options.adjusted = c.adjusted;
        std::vector<FeedBar> bars;
        std::vector<std::string> problems;
        // Starts at a value no case expects, so a reader that leaves the count unset fails even
        // where 0 rows are skipped.
        int32_t skipped = -1;
        const bool ok = readCsvPrices("F.csv", c.text, options, bars, problems, &skipped);
        // One column serves both outcomes: the bars on success, the first problem on failure.
        // at(0) throws when a failure comes without a problem, which fails the test instead of
        // reading past an empty vector.
        EXPECT_EQ(ok ? barsText(bars) : problems.at(0), c.bars);
        // The return value and the problem list must agree: success with a problem noted fails
        // here, though the line above would let it pass.
        EXPECT_EQ(ok, problems.empty());
        EXPECT_EQ(skipped, c.skipped);
    }
}

TEST(CsvDownloads, UsDatesAreMonthFirst) {
    // 24 can be no month, so this date parses only when the month is read first.
    EXPECT_EQ(parseDate("10/24/2008"), packDate(2008, 10, 24));
    // A one-digit month is accepted, and 2000 is a leap year because it divides by 400; 1900, in
    // the list below, divides by 100 only and has no 29 February.
    EXPECT_EQ(parseDate("2/29/2000"), packDate(2000, 2, 29));
    // Besides the missing leap day, these break the shape: a year of two or five digits, an empty
    // or three-digit month or day, dashes as separators, letters for digits. Each must give -1 and
    // not a date read from the part that fits.
    for (const char* bad : {"2/29/1900", "10/24/08", "/24/2008", "10//2008", "100/24/2008", "10/240/2008",
                            "10/24/20089", "10-24-2008", "a/b/cdef"})
        EXPECT_EQ(parseDate(bad), -1) << bad;
}

// GoogleTest makes a new fixture for each test, so each starts with its own scratch folder, while
// the builds within one test share it and see each other's feeds.
class BuildDownloads : public ::testing::Test {
protected:
    // The capture files land in the scratch folder and are truncated by the next run. The returned
    // ToolRun holds its own copy of the output, so an earlier result stays valid.
    ToolRun feed(const std::vector<std::string>& args) { return runTool(kFeed, args, dir.path()); }
    // Reads the file anew on each call, so a result kept from before a build is a snapshot to
    // compare with.
    std::vector<uint8_t> image(const std::string& feedFolder) const {
        const std::string bytes = dir.read(feedFolder + "/Tarnwell/History.bin");
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    // Symbol and bar count of every record, in order.
    std::vector<std::string> records(const std::string& feedFolder) const {
        const std::vector<uint8_t> bytes = image(feedFolder);
        std::vector<std::string> out;
        // The index has no count: a record whose first byte is 0 ends it.
        for (size_t at = 0; at < bytes.size() && bytes[at] != 0; at += history::kIndexRecordSize) {
            // A record stores where its bars start, not how many it has, so the count is the next
            // record's start less its own. Starts of 0, 2 and 3 give 2 bars and 1 bar. The last
            // stock is measured against the terminator, which must therefore carry a start as
            // well.
            const int32_t bars = history::readI32(&bytes[at + history::kIndexRecordSize + history::kFirstBarOffset]) -
                                 history::readI32(&bytes[at + history::kFirstBarOffset]);
            // The symbol stands at the start of the record and is read up to its first zero byte.
            out.push_back(std::string(reinterpret_cast<const char*>(&bytes[at])) + ":" + std::to_string(bars));
        }
        return out;
    }
    ScratchFolder dir;
};

TEST_F(BuildDownloads, SkippedRowsAreCountedOnStderrAndTheRestIsBuilt) {
    dir.write("csv/AAA.csv", "Date,Open,High,Low,Close,Adj Close,Volume\n2020-01-02,10,11,9,10,10,100\n"
                             "2020-01-03,null,null,null,null,null,null\n2020-01-06,10,11,9,10,10,100\n"
                             "2020-01-07,null,null,null,null,null,null\n");
    // Has no Adj Close column, which a plain build accepts; the --adjusted build further down
    // fails on exactly that.
    dir.write("csv/BBB.csv", "Date,Open,High,Low,Close,Volume\n01/02/2020,10,11,9,10,100\n");
    const ToolRun run = feed({"build", "--csv", dir / "csv", "--out", dir / "out"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("AAA.csv: 2 rows without prices skipped\n"), std::string::npos) << run.err;
    // A file with nothing skipped gets no message.
    EXPECT_EQ(run.err.find("BBB.csv"), std::string::npos) << run.err;
    EXPECT_EQ(records("out"), (std::vector<std::string>{"AAA:2", "BBB:1"}));

    // Anything else wrong still fails the build, with its file and line, and writes nothing.
    dir.write("csv/BBB.csv", "Date,Open,High,Low,Close,Volume\n01/02/2020,10,11,9,10,100\n01/03/2020,1,x,1,1,1\n");
    const std::string before = dir.read("out/Tarnwell/History.bin");
    const ToolRun bad = feed({"build", "--csv", dir / "csv", "--out", dir / "out", "--adjusted"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("BBB.csv:1: header lacks Adj Close"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("nothing written"), std::string::npos) << bad.err;
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binary images on a mismatch.
    EXPECT_TRUE(dir.read("out/Tarnwell/History.bin") == before);
}

TEST_F(BuildDownloads, IntoAddsAndReplacesStocksAndKeepsTheOthers) {
    const std::string header = "Date,Open,High,Low,Close,Volume\n";
    dir.write("first/AAA.csv", header + "2020-01-02,10,11,9,10,100\n2020-01-03,10,11,9,10,100\n");
    dir.write("first/BBB.csv", header + "2020-01-02,20,21,19,20,100\n");
    // The underscore sorts after the capital letters in byte order, so this symbol comes last in
    // the record lists below.
    dir.write("first/_SPX.csv", header + "2020-01-02,3000,3010,2990,3005,100\n2020-01-03,3000,3010,2990,3005,100\n");
    dir.write("first/symbols.csv", "Symbol,Name\nAAA,Alpha Corp\n");
    ASSERT_EQ(feed({"build", "--csv", dir / "first", "--out", dir / "feed"}).exitCode, 0);
    const std::vector<uint8_t> old = image("feed");
    EXPECT_NE(dir.read("feed/Tarnwell/Info.txt").find("Date\t20200103\r\n"), std::string::npos);

    // BBB replaced by a longer history, CCC new, AAA and _SPX as they were.
    dir.write("second/BBB.csv", header + "2020-01-02,20,21,19,20,100\n2020-01-03,20,21,19,20,100\n"
                                         "2020-01-06,20,21,19,20,100\n");
    dir.write("second/CCC.csv", header + "2020-01-02,5,6,4,5,100\n");
    const ToolRun into = feed({"build", "--csv", dir / "second", "--into", dir / "feed"});
    ASSERT_EQ(into.exitCode, 0) << into.err;
    EXPECT_EQ(records("feed"), (std::vector<std::string>{"AAA:2", "BBB:3", "CCC:1", "_SPX:2"}));
    const std::vector<uint8_t> merged = image("feed");
    // AAA's record (its name included) and its bars are the old bytes.
    EXPECT_TRUE(std::equal(old.begin(), old.begin() + 72, merged.begin()));
    // AAA is the first record, so the offset within a record is also the offset in the file. The
    // second folder has no symbols.csv, so the name can only have come from the existing feed.
    EXPECT_NE(std::string(reinterpret_cast<const char*>(&merged[history::kNameOffset])), "");
    const std::string info = dir.read("feed/Tarnwell/Info.txt");
    EXPECT_NE(info.find("Stocks\t4\r\nDate\t20200106\r\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Size\t" + std::to_string(merged.size()) + "\r\n"), std::string::npos) << info;

    // Data no newer than the feed's still gets a new date, or the program would not fetch it.
    dir.write("third/CCC.csv", header + "2020-01-02,6,7,5,6,100\n");
    // The newest bar in the merged feed is still BBB's of 01-06, the date the feed already
    // carries, so the date moves on one day to 01-07.
    ASSERT_EQ(feed({"build", "--csv", dir / "third", "--into", dir / "feed"}).exitCode, 0);
    EXPECT_NE(dir.read("feed/Tarnwell/Info.txt").find("Date\t20200107\r\n"), std::string::npos);
    EXPECT_EQ(records("feed"), (std::vector<std::string>{"AAA:2", "BBB:3", "CCC:1", "_SPX:2"}));

    // No feed folder there, or a bad CSV: nothing written.
    const std::string before = dir.read("feed/Tarnwell/History.bin");
    const ToolRun none = feed({"build", "--csv", dir / "third", "--into", dir / "nowhere"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("is no feed folder"), std::string::npos) << none.err;
    dir.write("third/CCC.csv", header + "2020-01-02,6,7,5,x,100\n");
    EXPECT_EQ(feed({"build", "--csv", dir / "third", "--into", dir / "feed"}).exitCode, 1);
    EXPECT_TRUE(dir.read("feed/Tarnwell/History.bin") == before);
    // Exit code 2 marks a wrong command line, 1 a build that failed. The CSV in this folder is
    // still the bad one, so getting 2 shows that the clash of --into and --out is reported ahead
    // of the data.
    EXPECT_EQ(feed({"build", "--csv", dir / "third", "--into", dir / "feed", "--out", dir / "x"}).exitCode, 2);
}

// The first argument is the newest bar, the second the date the feed has now. The result must be
// later than the second, or an update would go unnoticed.
TEST(FeedMerge, TheNextDateIsTheNewestBarOrTheDayAfter) {
    EXPECT_EQ(nextFeedDate(packDate(2020, 1, 6), packDate(2020, 1, 3)), packDate(2020, 1, 6));
    // Equal dates are not enough, so the day after is taken. It is a calendar day and not a
    // trading day: 2020-01-04 is a Saturday.
    EXPECT_EQ(nextFeedDate(packDate(2020, 1, 3), packDate(2020, 1, 3)), packDate(2020, 1, 4));
    // A newest bar older than the feed's date is passed over, and the step of one day carries
    // across the year's end; the next check does the same for a leap day.
    EXPECT_EQ(nextFeedDate(packDate(2019, 1, 3), packDate(2020, 12, 31)), packDate(2021, 1, 1));
    EXPECT_EQ(nextFeedDate(packDate(2019, 1, 3), packDate(2020, 2, 28)), packDate(2020, 2, 29));
}

} // namespace
} // namespace vt::feed
