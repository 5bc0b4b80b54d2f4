/*
 * Checks how CSV price files become feed records, from the smallest step to the largest.
 * parseDecimal turns text into millionths, splitCsvLine cuts a line into fields, readCsvPrices
 * yields the bars of one file's text, and readCsvFolder gathers a folder's files into records. Bad
 * input is expected back as text in a problems list that names the file and, where one applies,
 * the line. Most of those messages are compared word for word, so a change of wording in the
 * reader must be made here too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/history_format.h"
#include "tests/platform/scratch_folder.h"
#include "tools/veltrasco-feed/csv_feed.h"

namespace vt::feed {
namespace {

using history::packDate;
using platform::testing::ScratchFolder;

TEST(CsvFeed, Decimals) {
    struct Case {
        const char* text;
        bool ok;
        int64_t millionths;
    };
    // Six decimal places are kept and the rest is cut, not rounded: 1.23456789 gives 1234567,
    // where rounding would give 1234568. The row of nines fails by overflow, as about 1e17 times a
    // million is 1e23 and int64_t ends near 9.2e18.
    const Case cases[] = {
        {"26.07", true, 26070000},   {"60.625", true, 60625000}, {"63.4375", true, 63437500},
        {"1438.359985", true, 1438359985}, {"1.23456789", true, 1234567}, {"100", true, 100000000},
        {".5", true, 500000},        {"7.", true, 7000000},      {"-2.5", true, -2500000},
        {"+3", true, 3000000},       {"", false, 0},             {"NA", false, 0},
        {"1e9", false, 0},           {"1.2.3", false, 0},        {" 5", false, 0},
        {"5 ", false, 0},            {".", false, 0},            {"99999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        int64_t value = 0;
        EXPECT_EQ(parseDecimal(c.text, value), c.ok) << c.text;
        // A refused text is judged by the return value alone; the 0 in those rows is not compared.
        if (c.ok) {
            EXPECT_EQ(value, c.millionths) << c.text;
        }
    }
}

TEST(CsvFeed, FieldsOfALine) {
    struct Case {
        const char* line;
        std::vector<std::string> fields;
    };
    // Spaces are trimmed outside quotes but kept inside them, and a doubled quote stands for one.
    // A trailing comma adds an empty last field, and an empty line still has one field.
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {" a , b ,c ", {"a", "b", "c"}},
        {"MSFT,\"Microsoft, Inc\"", {"MSFT", "Microsoft, Inc"}},
        {"X,\"Say \"\"Hi\"\"\"", {"X", "Say \"Hi\""}},
        {"X, \" padded \" ", {"X", " padded "}},
        {"a,,c,", {"a", "", "c", ""}},
        {"", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitCsvLine(c.line), c.fields) << c.line;
}

TEST(CsvFeed, ColumnsFoundByTheirHeader) {
    // Adj Close differs from CLOSE in both rows, so a loose header match would show up as 2600
    // instead of 2607. The CRLF ends and the blank line must leave no trace in the bars.
    const std::string text =
        "volume,Adj Close,CLOSE,low,High,Open,date\r\n"
        "1000,26.00,26.07,25.5,26.5,26.01,2003-06-19\r\n"
        "\r\n"
        "2000,26.30,26.33,26.0,26.4,26.10,2003-06-20\r\n";
    std::vector<FeedBar> bars;
    std::vector<std::string> problems;
    ASSERT_TRUE(readCsvPrices("MSFT.csv", text, 1, bars, problems)) << problems[0];
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].date, packDate(2003, 6, 19));
    EXPECT_EQ(bars[0].open, 2601);
    EXPECT_EQ(bars[0].high, 2650);
    EXPECT_EQ(bars[0].low, 2550);
    EXPECT_EQ(bars[0].close, 2607); // exact cents, not 2606 from a binary fraction
    EXPECT_EQ(bars[0].volume, 1000);
    EXPECT_EQ(bars[1].close, 2633);
}

TEST(CsvFeed, NewestFirstFilesAreTurnedAround) {
    // The rows share their prices, so the volumes 10 and 20 tell which one came first.
    const std::string text =
        "Date,Open,High,Low,Close,Volume\n"
        "2003-06-20,2,3,1,2,20\n"
        "2003-06-19,2,3,1,2,10\n";
    std::vector<FeedBar> bars;
    std::vector<std::string> problems;
    ASSERT_TRUE(readCsvPrices("X.csv", text, 1, bars, problems));
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].volume, 10);
    EXPECT_EQ(bars[1].volume, 20);
}

TEST(CsvFeed, BadRowsAreReportedWithTheirLine) {
    const std::string header = "Date,Open,High,Low,Close,Volume\n";
    const std::string good = "2008-01-02,10,11,9,10.5,100\n";
    struct Case {
        std::string rows; // after the header and one good row (line 2)
        int64_t divisor;
        std::string problem;
    };
    const Case cases[] = {
        {"2008-01-03,10,x,9,10,100\n", 1, "F.csv:3: unparsable high \"x\""},
        {"2008-01-03,10,9,11,10,100\n", 1, "F.csv:3: high 9 below low 11"},
        {"2008-01-02,10,11,9,10,100\n", 1, "F.csv:3: date 2008-01-02 repeated"},
        {"2008-01-03,10,11,9,10,100\n2008-01-01,10,11,9,10,100\n", 1, "F.csv:4: date 2008-01-01 out of order"},
        {"2008-01-03,65535.01,65536,9,10,100\n", 1, "F.csv:3: open 65535.01 above 65535"},
        {"2008-01-03,10,11,9,10,4294967296\n", 1, "F.csv:3: volume 4294967296 beyond 32 bits"},
        {"2008-01-03,10,11,9,10,2147483648\n", 1, "F.csv:3: volume 2147483648 beyond 32 bits"},
        {"2008-01-03,10,11,9,10,-5\n", 1, "F.csv:3: volume -5 is negative"},
        {"2008-01-03,10,11,9,10,12.5\n", 1, "F.csv:3: unparsable volume \"12.5\""},
        {"2008-01-03,-1,11,9,10,100\n", 1, "F.csv:3: negative open -1"},
        {"2008-02-30,10,11,9,10,100\n", 1, "F.csv:3: unparsable date \"2008-02-30\""},
        {"2008-01-03,10,11,9\n", 1, "F.csv:3: only 4 fields"},
        {"\n\n2008-01-03,10,11,9,x,1\n", 1, "F.csv:5: unparsable close \"x\""},
    };
    for (const Case& c : cases) {
        std::vector<FeedBar> bars;
        std::vector<std::string> problems;
        // The good row does not save the file: one bad row makes the whole read return false.
        EXPECT_FALSE(readCsvPrices("F.csv", header + good + c.rows, c.divisor, bars, problems)) << c.problem;
        ASSERT_EQ(problems.size(), 1u) << c.problem;
        EXPECT_EQ(problems[0], c.problem);
    }
    // The divisor comes before the range test.
    std::vector<FeedBar> bars;
    std::vector<std::string> problems;
    // 5179990000 is beyond 32 bits as written, but divided by 1000 it is 5179990 and fits.
    EXPECT_TRUE(readCsvPrices("F.csv", header + good + "2008-01-03,10,11,9,10,5179990000\n", 1000, bars, problems));
    EXPECT_EQ(bars.back().volume, 5179990);
}

TEST(CsvFeed, FileLevelProblems) {
    struct Case {
        std::string text;
        std::string problem;
    };
    const Case cases[] = {
        {"", "F.csv: empty file"},
        {"Date,Open,High,Low,Close,Volume\n", "F.csv: no rows"},
        {"Date,Open,Close,Volume\n2008-01-01,1,1,1\n", "F.csv:1: header lacks High, Low"},
    };
    for (const Case& c : cases) {
        std::vector<FeedBar> bars;
        std::vector<std::string> problems;
        EXPECT_FALSE(readCsvPrices("F.csv", c.text, 1, bars, problems));
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0], c.problem);
    }
}

TEST(CsvFeed, FolderWithNamesIndicesAndDivisors) {
    ScratchFolder dir;
    const std::string header = "Date,Open,High,Low,Close,Volume\n";
    dir.write("msft.csv", header + "2001-09-14,1,2,1,2,10\n2001-09-17,50,53,49,52.91,100\n");
    dir.write("_SPX.csv", header + "2001-09-17,1000,1100,900,1038.77,5000000000\n");
    // The quoted comma must survive into the name, and NONE, which has no price file, must cause
    // no problem.
    dir.write("symbols.csv", "Symbol,Name\nMSFT,\"Microsoft, Corp\"\nNONE,Unused\n");
    dir.write("notes.txt", "not a price file");
    CsvFolderOptions options;
    // Divisors are keyed by the file name with its extension, not by the symbol.
    options.volumeDivisors["_SPX.csv"] = 10;
    const CsvFolderResult result = readCsvFolder(dir.path(), options);
    ASSERT_TRUE(result.ok()) << result.problems[0];
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.records[0].symbol, "MSFT");
    EXPECT_EQ(result.records[0].name, "Microsoft, Corp");
    EXPECT_EQ(result.records[0].bars.back().close, 5291);
    EXPECT_EQ(result.records[1].symbol, "_SPX");
    // None of the files written above holds this name, so the reader has to supply it for the
    // index.
    EXPECT_EQ(result.records[1].name, "S&P-500");
    EXPECT_EQ(result.records[1].bars[0].volume, 500000000);
    EXPECT_EQ(result.newestDate, packDate(2001, 9, 17));

    // Without the divisor the index's volume is a bad row, and no record is kept.
    const CsvFolderResult failed = readCsvFolder(dir.path(), CsvFolderOptions());
    // msft.csv is still fine here, but a problem in one file empties the whole result.
    EXPECT_TRUE(failed.records.empty());
    ASSERT_EQ(failed.problems.size(), 1u);
    EXPECT_EQ(failed.problems[0], "_SPX.csv:2: volume 5000000000 beyond 32 bits");

    // A divisor for a file that is not there is an error too.
    CsvFolderOptions stray;
    // This divisor stays so that the index volume fits and the stray name is the only problem
    // left.
    stray.volumeDivisors["_SPX.csv"] = 10;
    stray.volumeDivisors["_DJI.csv"] = 10;
    const CsvFolderResult strayResult = readCsvFolder(dir.path(), stray);
    ASSERT_EQ(strayResult.problems.size(), 1u);
    EXPECT_NE(strayResult.problems[0].find("_DJI.csv: named by --volume-divisor"), std::string::npos);
}

TEST(CsvFeed, FolderProblems) {
    ScratchFolder dir;
    dir.write("TOOLONGSYM.csv", "Date,Open,High,Low,Close,Volume\n2001-09-14,1,2,1,2,10\n");
    dir.write("ABC.csv", "Date,Open,High,Low,Close,Volume\n2001-09-14,1,2,1,2,10\n");
    // Symbols are compared in upper case and the extension in either case, so this file collides
    // with ABC.csv. The later file gets the blame.
    dir.write("abc.CSV", "Date,Open,High,Low,Close,Volume\n2001-09-14,1,2,1,2,10\n");
    const CsvFolderResult result = readCsvFolder(dir.path(), CsvFolderOptions());
    EXPECT_TRUE(result.records.empty());
    ASSERT_EQ(result.problems.size(), 2u);
    EXPECT_EQ(result.problems[0], "TOOLONGSYM.csv: the symbol must be 1 to 7 printable characters");
    EXPECT_EQ(result.problems[1], "abc.CSV: symbol ABC given twice");

    // A folder that cannot be found and one without CSV files both count as failures, not as empty
    // results.
    EXPECT_FALSE(readCsvFolder(dir / "missing", CsvFolderOptions()).ok());
    ScratchFolder empty;
    const CsvFolderResult none = readCsvFolder(empty.path(), CsvFolderOptions());
    ASSERT_EQ(none.problems.size(), 1u);
    EXPECT_NE(none.problems[0].find("no CSV files"), std::string::npos);
}

} // namespace
} // namespace vt::feed
