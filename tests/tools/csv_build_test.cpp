// Daily CSV files as they come from real downloads and spreadsheets, read by the library and
// built into a feed folder by veltrasco-feed build.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database/history_format.h"
#include "tests/platform/scratch_folder.h"
#include "tests/tools/run_tool.h"
#include "tools/veltrasco-feed/csv_feed.h"

namespace vt::feed {
namespace {

using history::packDate;
using platform::testing::ScratchFolder;
using tooltest::runTool;
using tooltest::ToolRun;

const std::string kFeed = VELTRASCO_FEED_TOOL;
const std::string kHeader = "Date,Open,High,Low,Close,Volume\n";

std::string barsText(const std::vector<FeedBar>& bars) {
    std::string text;
    for (const FeedBar& b : bars) {
        text += std::to_string(b.date) + " " + std::to_string(b.open) + " " + std::to_string(b.high) + " " +
                std::to_string(b.low) + " " + std::to_string(b.close) + " " + std::to_string(b.volume) + "\n";
    }
    return text;
}

struct Read {
    bool ok = false;
    std::vector<FeedBar> bars;
    std::vector<std::string> problems;
};

Read readText(const std::string& text) {
    Read r;
    r.ok = readCsvPrices("F.csv", text, 1, r.bars, r.problems);
    return r;
}

// The same two days written the ways real exports write them.
TEST(CsvInput, ExportVariantsReadTheSame) {
    const std::string plain = kHeader + "2008-01-02,10.5,11,9.25,10.75,1200\n2008-01-03,10.75,12,10,11.5,3400\n";
    const Read expected = readText(plain);
    ASSERT_TRUE(expected.ok) << expected.problems[0];
    ASSERT_EQ(expected.bars.size(), 2u);
    EXPECT_EQ(expected.bars[0].date, packDate(2008, 1, 2));
    const std::string variants[] = {
        // CR LF, and a trailing blank line or several.
        "Date,Open,High,Low,Close,Volume\r\n2008-01-02,10.5,11,9.25,10.75,1200\r\n"
        "2008-01-03,10.75,12,10,11.5,3400\r\n\r\n",
        kHeader + "\n  \n2008-01-02,10.5,11,9.25,10.75,1200\n\t\n2008-01-03,10.75,12,10,11.5,3400\n\n\n",
        // No line end after the last row.
        kHeader + "2008-01-02,10.5,11,9.25,10.75,1200\n2008-01-03,10.75,12,10,11.5,3400",
        // Every field quoted, the header too.
        "\"Date\",\"Open\",\"High\",\"Low\",\"Close\",\"Volume\"\n"
        "\"2008-01-02\",\"10.5\",\"11\",\"9.25\",\"10.75\",\"1200\"\n"
        "\"2008-01-03\",\"10.75\",\"12\",\"10\",\"11.5\",\"3400\"\n",
        // Header names in other case with blanks around; blanks around the values.
        " DATE , open ,HIGH,Low , cLoSe,VOLUME \n 2008-01-02 , 10.5,11 ,9.25,10.75, 1200\n"
        "2008-01-03,10.75,12,10,11.5,3400 \n",
        // Adjusted close and other columns, in front and behind.
        "Symbol,Date,Open,High,Low,Close,Adj Close,Volume,Dividends\n"
        "X,2008-01-02,10.5,11,9.25,10.75,10.1,1200,0\nX,2008-01-03,10.75,12,10,11.5,11.2,3400,0\n",
        // Newest first, eight-digit and slashed dates, volumes written with a fraction of zero.
        kHeader + "20080103,10.75,12,10,11.5,3400.0\n2008/01/02,10.500,11.00,9.250,10.75,1200.000\n",
        // Digits beyond the cent are cut, not rounded.
        kHeader + "2008-01-02,10.509999,11.001,9.2549,10.759,1200\n2008-01-03,10.75,12,10,11.5,3400\n",
    };
    for (const std::string& text : variants) {
        const Read r = readText(text);
        EXPECT_TRUE(r.ok) << text << (r.problems.empty() ? "" : r.problems[0]);
        EXPECT_EQ(barsText(r.bars), barsText(expected.bars)) << text;
    }
}

// Values real files carry where a number or a date should be: each is a bad row with its line.
TEST(CsvInput, NonNumbersAreBadRowsWithTheirLine) {
    struct Case {
        std::string row;
        std::string problem; // for line 4
    };
    const Case cases[] = {
        {"2008-01-04,10,null,9,10,100", "F.csv:4: unparsable high \"null\""},
        {"2008-01-04,NaN,11,9,10,100", "F.csv:4: unparsable open \"NaN\""},
        {"2008-01-04,10,11,9,,100", "F.csv:4: unparsable close \"\""},
        {"2008-01-04,10,11,9,10,", "F.csv:4: unparsable volume \"\""},
        {"2008-01-04,10,11,9,10,\"1,200\"", "F.csv:4: unparsable volume \"1,200\""},
        {"2008-01-04,\"1,010.5\",11,9,10,100", "F.csv:4: unparsable open \"1,010.5\""},
        {"2008-01-04,$10,11,9,10,100", "F.csv:4: unparsable open \"$10\""},
        {"2008-01-04,10,11,9,10,1.2M", "F.csv:4: unparsable volume \"1.2M\""},
        {"2008-01-04,10,11,9,10,1e3", "F.csv:4: unparsable volume \"1e3\""},
        {"2008-01-04,inf,11,9,10,100", "F.csv:4: unparsable open \"inf\""},
        {"2008-01-04,10,11,9,10,\"1 200\"", "F.csv:4: unparsable volume \"1 200\""},
        {std::string("2008-01-04,10,11,9,1") + '\0' + "0,100",
         std::string("F.csv:4: unparsable close \"1") + '\0' + "0\""},
        {"04/31/2008,10,11,9,10,100", "F.csv:4: unparsable date \"04/31/2008\""},
        {"4-Jan-08,10,11,9,10,100", "F.csv:4: unparsable date \"4-Jan-08\""},
        {"2008-1-4,10,11,9,10,100", "F.csv:4: unparsable date \"2008-1-4\""},
        {"2008-01-04 00:00:00,10,11,9,10,100", "F.csv:4: unparsable date \"2008-01-04 00:00:00\""},
        {"2008-01-04T00:00:00Z,10,11,9,10,100", "F.csv:4: unparsable date \"2008-01-04T00:00:00Z\""},
        {"2008-13-01,10,11,9,10,100", "F.csv:4: unparsable date \"2008-13-01\""},
        {"0000-01-04,10,11,9,10,100", "F.csv:4: unparsable date \"0000-01-04\""},
    };
    const std::string start = "Date,Open,High,Low,Close,Volume\r\n2008-01-02,10,11,9,10,100\r\n\r\n";
    for (const Case& c : cases) {
        const Read r = readText(start + c.row + "\r\n2008-01-07,10,11,9,10,100\r\n");
        EXPECT_FALSE(r.ok) << c.row;
        ASSERT_EQ(r.problems.size(), 1u) << c.row;
        EXPECT_EQ(r.problems[0], c.problem);
    }
}

// Files that are not price files at all: refused as a whole, quickly, and never read as rows.
TEST(CsvInput, FilesThatHoldNoRows) {
    struct Case {
        std::string text;
        const char* problem; // the start of the one problem; nullptr: any
    };
    const std::string huge(1 << 20, '7');
    const Case cases[] = {
        {"\r\n\r\n  \n\t\n", "F.csv: empty file"},
        {"Date,Open,High,Low,Close,Volume\r\n\r\n", "F.csv: no rows"},
        {"\n\nOpen,High,Low,Close,Volume\n", "F.csv:3: header lacks Date"},
        {"Adj Close,Date,Open,High,Low,Volume\n2008-01-02,1,1,1,1,1\n", "F.csv:1: header lacks Close"},
        {std::string("Date,Open,High,Low,Cl") + '\0' + "se,Volume\n2008-01-02,1,1,1,1,1\n",
         "F.csv:1: header lacks Close"},
        // CR alone does not end a line: one long header line, nothing read from it.
        {"Date,Open,High,Low,Close,Volume\r2008-01-02,10,11,9,10,100\r2008-01-03,10,11,9,10,100\r", nullptr},
        {"Date,Open,High,Low,Close,Volume,Adj Close\r2008-01-02,10,11,9,10,100,9\r", nullptr},
        {"<!DOCTYPE html>\n<html><body>Too many requests</body></html>\n", "F.csv:1: header lacks"},
        {"{\"error\":\"symbol not found\"}", "F.csv:1: header lacks"},
        {kHeader + "2008-01-02," + huge + ",11,9,10,100\n", "F.csv:2: unparsable open"},
        {kHeader + huge + "\n", "F.csv:2: only 1 fields"},
    };
    for (const Case& c : cases) {
        const Read r = readText(c.text);
        EXPECT_FALSE(r.ok) << c.text.substr(0, 80);
        EXPECT_TRUE(r.bars.empty());
        ASSERT_EQ(r.problems.size(), 1u) << c.text.substr(0, 80);
        if (c.problem) {
            EXPECT_EQ(r.problems[0].rfind(c.problem, 0), 0u) << r.problems[0].substr(0, 120);
        }
    }
}

TEST(CsvInput, ByteOrderMarkIsNotPartOfTheHeader) {
    // Spreadsheets saving "CSV UTF-8" put EF BB BF before the first header name.
    const std::string bom = "\xEF\xBB\xBF";
    const std::string rows = "2008-01-02,10,11,9,10,100\r\n";
    for (const std::string& header : {std::string("Date,Open,High,Low,Close,Volume\r\n"),
                                      std::string("\"Date\",\"Open\",\"High\",\"Low\",\"Close\",\"Volume\"\r\n")}) {
        const Read r = readText(bom + header + rows);
        EXPECT_TRUE(r.ok) << header << (r.problems.empty() ? "" : r.problems[0]);
        ASSERT_EQ(r.bars.size(), 1u);
        EXPECT_EQ(r.bars[0].close, 1000);
    }
    ScratchFolder dir;
    dir.write("A.csv", bom + kHeader + "2008-01-02,10,11,9,10,100\n");
    dir.write("symbols.csv", bom + "Symbol,Name\r\nA,Alpha Corp\r\n");
    const CsvFolderResult result = readCsvFolder(dir.path(), CsvFolderOptions());
    ASSERT_TRUE(result.ok()) << result.problems[0];
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].name, "Alpha Corp");
}

// A row with more fields than the header has columns is not the row the header describes:
// thousands separators without quotes, or two rows joined by a lone CR. Read by position, such
// a row gives other prices and volumes than the file holds.
TEST(CsvInput, RowsLongerThanTheHeaderAreBadRows) {
    struct Case {
        std::string text;
        const char* why;
    };
    const Case cases[] = {
        {kHeader + "2008-01-02,10,11,9,10,1,200,000\n", "volume 1,200,000 read as 1"},
        {kHeader + "2008-01-02,1,234.50,1,240.00,1,230.00,1,235.00,1000\n", "close 1,235.00 read as 240.00"},
        {"Date,Open,High,Low,Close,Volume,Adj Close\n2008-01-02,10,11,9,10,100,9.5\r2008-01-03,10,11,9,12,200,11\n",
         "the 2008-01-03 row lost after a lone CR"},
    };
    for (const Case& c : cases) {
        const Read r = readText(c.text);
        EXPECT_FALSE(r.ok) << c.why << ": " << barsText(r.bars);
        ASSERT_EQ(r.problems.size(), 1u) << c.why;
        EXPECT_EQ(r.problems[0].rfind("F.csv:2: ", 0), 0u) << r.problems[0];
    }
}

// Text after a closing quote was dropped: "10"5 read as 10, where a spreadsheet reads 105.
TEST(CsvInput, TextAfterAClosingQuoteIsABadRow) {
    for (const char* row : {"2008-01-02,\"10\"5,11,9,10,100\n", "2008-01-02,10,11,9,10,\"1\"200\n",
                            "\"2008-01-02\"x,10,11,9,10,100\n"}) {
        const Read r = readText(kHeader + row);
        EXPECT_FALSE(r.ok) << row << barsText(r.bars);
        ASSERT_EQ(r.problems.size(), 1u) << row;
        EXPECT_EQ(r.problems[0].rfind("F.csv:2: ", 0), 0u) << r.problems[0];
    }
}

TEST(CsvInput, DecimalsAtTheEdgeOfTheRange) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"9223372036854", true},          {"9223372036854.775807", true}, {"-9223372036854.775807", true},
        {"9223372036854.775808", false},  {"9223372036855", false},       {"9223372036859", false},
        {"-9223372036859", false},        {"9223372036859.999999", false},
    };
    for (const Case& c : cases) {
        int64_t value = 0;
        EXPECT_EQ(parseDecimal(c.text, value), c.ok) << c.text;
    }
    const Read r = readText(kHeader + "2008-01-02,9223372036855,11,9,10,100\n");
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].find("negative"), std::string::npos) << r.problems[0];
}

// File names that cannot be symbols are refused by name; the others become the name in capitals.
TEST(CsvFolder, FileNamesAndSymbols) {
    const std::string row = kHeader + "2008-01-02,10,11,9,10,100\n";
    struct Case {
        std::string file;
        const char* symbol; // nullptr: refused
    };
    const Case cases[] = {
        {"brk.b.csv", "BRK.B"},   {"a.CSV", "A"},           {"1234567.csv", "1234567"}, {"_spx.csv", "_SPX"},
        {"A B.csv", nullptr},     {"A,B.csv", nullptr},     {"A\"B.csv", nullptr},      {"\xC3\x84" "B.csv", nullptr},
        {"A\tB.csv", nullptr},    {"A\x7F.csv", nullptr},   {".csv", nullptr},          {"ABCDEFGH.csv", nullptr},
        {"A\rB.csv", nullptr},    {"ab\xFF.csv", nullptr},
    };
    for (const Case& c : cases) {
        ScratchFolder dir;
        dir.write(c.file, row);
        const CsvFolderResult result = readCsvFolder(dir.path(), CsvFolderOptions());
        if (c.symbol) {
            ASSERT_TRUE(result.ok()) << c.file << ": " << result.problems[0];
            ASSERT_EQ(result.records.size(), 1u);
            EXPECT_EQ(result.records[0].symbol, c.symbol);
        } else {
            EXPECT_TRUE(result.records.empty()) << c.file;
            ASSERT_EQ(result.problems.size(), 1u) << c.file;
            EXPECT_EQ(result.problems[0], c.file + ": the symbol must be 1 to 7 printable characters");
        }
    }
    // Not CSV by name, or a folder named like one: left alone.
    ScratchFolder dir;
    dir.write("A.csv", row);
    dir.write("B.csv.bak", "junk");
    dir.write(".~lock.A.csv#", "junk");
    dir.write("C.csv/inner.csv", "junk");
    const CsvFolderResult result = readCsvFolder(dir.path(), CsvFolderOptions());
    ASSERT_TRUE(result.ok()) << result.problems[0];
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].symbol, "A");
}

TEST(CsvFolder, NamesFile) {
    ScratchFolder dir;
    const std::string row = kHeader + "2008-01-02,10,11,9,10,100\n";
    for (const char* file : {"Q.csv", "LONG.csv", "NUL.csv", "LOW.csv", "_DJI.csv", "BARE.csv"}) dir.write(file, row);
    const std::string longName = "A name far longer than the thirty-one bytes a record holds";
    dir.write("symbols.csv", "Exchange,Name,Symbol\r\n"
                             "X,\"Say \"\"Q\"\", Inc.\",Q\r\n"
                             "\r\n"
                             "X," + longName + ",LONG\r\n"
                             "X,\"Nul" + std::string(1, '\0') + "Hidden\",NUL\r\n"
                             "X,Lower Case Ltd,low\r\n"
                             "X,Dow Jones Industrial Average,_dji\r\n"
                             "X,Nobody,ABSENT\r\n");
    const CsvFolderResult result = readCsvFolder(dir.path(), CsvFolderOptions());
    ASSERT_TRUE(result.ok()) << result.problems[0];
    std::vector<std::string> names;
    for (const FeedRecord& r : result.records) names.push_back(r.symbol + "=" + r.name);
    const std::vector<std::string> expected = {"BARE=", "LONG=" + longName.substr(0, 31), "LOW=Lower Case Ltd",
                                               "NUL=Nul", "Q=Say \"Q\", Inc.", "_DJI=Dow Jones Industrial Average"};
    EXPECT_EQ(names, expected);

    // A short row in the names file is a bad row like any other.
    dir.write("symbols.csv", "Symbol,Name\nQ\n");
    const CsvFolderResult bad = readCsvFolder(dir.path(), CsvFolderOptions());
    EXPECT_TRUE(bad.records.empty());
    ASSERT_EQ(bad.problems.size(), 1u);
    EXPECT_EQ(bad.problems[0], "symbols.csv:2: only 1 fields");
}

TEST(CsvFolder, TwoNamesFilesAreReported) {
    // Price files differing in case are refused as the same symbol given twice; names files
    // differing in case must not silently lose one of them either.
    ScratchFolder dir;
    dir.write("A.csv", kHeader + "2008-01-02,10,11,9,10,100\n");
    dir.write("B.csv", kHeader + "2008-01-02,10,11,9,10,100\n");
    dir.write("SYMBOLS.CSV", "Symbol,Name\nA,Alpha\n");
    dir.write("symbols.csv", "Symbol,Name\nB,Beta\n");
    const CsvFolderResult result = readCsvFolder(dir.path(), CsvFolderOptions());
    EXPECT_FALSE(result.ok()) << result.records[0].name << "/" << result.records[1].name;
}

class Build : public ::testing::Test {
protected:
    ToolRun feed(const std::vector<std::string>& args) { return runTool(kFeed, args, dir.path()); }
    ToolRun build() { return feed({"build", "--csv", dir / "csv", "--out", dir / "out"}); }
    // Names in the feed folder other than the two files: leftovers of a write.
    std::vector<std::string> strays() const {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(dir / "out/Tarnwell")) {
            const std::string name = e.path().filename().string();
            if (name != "History.bin" && name != "Info.txt") found.push_back(name);
        }
        return found;
    }

    ScratchFolder dir;
};

// A feed already in --out stays byte for byte when the next build fails, and is replaced
// whole, with an Info.txt describing the new file, when it succeeds.
TEST_F(Build, ExistingFeedIsReplacedOnlyByACompleteOne) {
    dir.write("csv/A.csv", kHeader + "2008-01-02,10,11,9,10,100\n");
    dir.write("csv/B.csv", kHeader + "2008-01-02,10,11,9,10,100\n");
    ASSERT_EQ(build().exitCode, 0);
    const std::string oldImage = dir.read("out/Tarnwell/History.bin"), oldInfo = dir.read("out/Tarnwell/Info.txt");

    dir.write("csv/A.csv", kHeader + "2008-01-02,10,11,9,10,100\n2008-01-03,10,11,9,NaN,100\n");
    dir.write("csv/C.csv", kHeader + "2008-01-04,10,11,9,10,100\n");
    const ToolRun failed = build();
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("A.csv:3: unparsable close \"NaN\""), std::string::npos) << failed.err;
    EXPECT_TRUE(dir.read("out/Tarnwell/History.bin") == oldImage) << "History.bin was replaced";
    EXPECT_EQ(dir.read("out/Tarnwell/Info.txt"), oldInfo);
    EXPECT_TRUE(strays().empty());

    dir.write("csv/A.csv", kHeader + "2008-01-02,10,11,9,10,100\n2008-01-03,10,11,9,10.5,100\n");
    std::filesystem::remove(dir / "csv/B.csv");
    const ToolRun built = build();
    ASSERT_EQ(built.exitCode, 0) << built.err;
    const std::string image = dir.read("out/Tarnwell/History.bin");
    EXPECT_TRUE(image != oldImage);
    // A, C and the terminator, then three bars.
    EXPECT_EQ(image.size(), 3u * history::kIndexRecordSize + 3u * history::kDailyBarSize);
    const std::string info = dir.read("out/Tarnwell/Info.txt");
    EXPECT_NE(info.find("Stocks\t2\r\nDate\t20080104\r\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Size\t" + std::to_string(image.size()) + "\r\n"), std::string::npos) << info;
    EXPECT_TRUE(strays().empty());
}

TEST_F(Build, OutThatCannotBeWritten) {
    dir.write("csv/A.csv", kHeader + "2008-01-02,10,11,9,10,100\n");
    dir.write("file", "x");
    for (const std::string& out : {dir / "file", dir / "file/below"}) {
        const ToolRun run = feed({"build", "--csv", dir / "csv", "--out", out});
        EXPECT_EQ(run.exitCode, 1) << out;
        EXPECT_NE(run.err.find("cannot create " + out + "/Tarnwell"), std::string::npos) << run.err;
    }
    EXPECT_EQ(dir.read("file"), "x");
    // A folder where History.bin goes: refused, and no Info.txt naming it is written.
    std::filesystem::create_directories(dir / "out/Tarnwell/History.bin/inner");
    const ToolRun run = build();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out/Tarnwell/Info.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "out/Tarnwell/History.bin/inner"));
}

// When Info.txt cannot be replaced (here a folder stands in its way; a full disk does the
// same), the build fails, but History.bin has already been replaced under the old Info.txt.
TEST_F(Build, FailedInfoWriteLeavesHistoryAsItWas) {
    dir.write("csv/A.csv", kHeader + "2008-01-02,10,11,9,10,100\n");
    ASSERT_EQ(build().exitCode, 0);
    const std::string oldImage = dir.read("out/Tarnwell/History.bin");
    std::filesystem::remove(dir / "out/Tarnwell/Info.txt");
    std::filesystem::create_directories(dir / "out/Tarnwell/Info.txt/inner");

    dir.write("csv/A.csv", kHeader + "2008-01-02,10,11,9,10,100\n2008-01-03,10,11,9,12,100\n");
    const ToolRun run = build();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    EXPECT_TRUE(dir.read("out/Tarnwell/History.bin") == oldImage) << "History.bin was replaced";
}

} // namespace
} // namespace vt::feed
