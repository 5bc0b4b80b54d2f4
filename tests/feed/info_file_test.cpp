/*
 * Checks the text handling of the feed update: an info text read by line position, a data server
 * URL taken apart, a date put into words and a receive growth held to a limit. Each test runs a
 * table of inputs through one function, so a new rule usually means a new row. The two parsers
 * fill an object owned by the caller, and each row gets a fresh one. The info parser has no
 * failure result and leaves missing values empty or zero, while the URL parser answers true or
 * false and gives its reason as text.
 */
#include "database/info_file.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "database/feed_update.h"

namespace vt {
namespace {

// Uses the stored length, so a NUL inside a value would make a comparison fail instead of cutting
// the value short unseen.
std::string text(const TextString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

// A literal with its NUL bytes.
template <size_t N>
std::string withNul(const char (&literal)[N]) {
    // N counts the closing NUL, so N - 1 drops that one and keeps those inside. A string built
    // from the pointer alone would end at the first NUL.
    return std::string(literal, N - 1);
}

TEST(InfoFile, LinesAreReadByPosition) {
    const std::string standard = "Database\tTarnwell/History.bin\nStocks\t2003\nDate\t20081024\nVersion\t1.5m\n"
                                 "Notes\tanything\nSize\t9617200\n";
    const struct {
        const char* what;
        // A std::string and not a pointer, because one input holds NUL bytes that must count
        // towards its length.
        std::string input;
        const char* path;
        const char* date;
        const char* version;
        int32_t size;
    } cases[] = {
        {"line feeds", standard, "Tarnwell/History.bin", "20081024", "1.5m", 9617200},
        {"carriage return and line feed",
         "Database\tTarnwell/History.bin\r\nStocks\t2003\r\nDate\t20081024\r\nVersion\t1.5m\r\n"
         "Notes\tanything\r\nSize\t9617200\r\n",
         "Tarnwell/History.bin", "20081024", "1.5m", 9617200},
        {"no line end after the last line",
         "Database\tdb.bin\nStocks\t1\nDate\t20081024\nVersion\t1.4\nNotes\tx\nSize\t123", "db.bin", "20081024",
         "1.4", 123},
        {"missing lines", "Database\tdb.bin\r\nStocks\t1\r\nDate\t20081024\r\n", "db.bin", "20081024", "", 0},
        {"empty text", "", "", "", "", 0},
        {"a line without a separator has no value and keeps the others in place",
         "Database\nStocks\t1\nDate\t20081024\nVersion\t1.4\nNotes\tx\nSize\t5\n", "", "20081024", "1.4", 5},
        {"an empty line counts as a line",
         "Database\tdb.bin\n\nDate\t20081024\nVersion\t1.4\nNotes\tx\nSize\t5\n", "db.bin", "20081024", "1.4", 5},
        {"line 5 is skipped whole, separator or not",
         "Database\tdb.bin\nStocks\t1\nDate\t20081024\nVersion\t1.4\nNo separator here\nSize\t77\n", "db.bin",
         "20081024", "1.4", 77},
        {"any character below 32 separates and ends a value",
         std::string("Database\x1f") + "db.bin\x01tail\nStocks\t1\nDate\t20081024\x0b\nVersion\t1.4\nNotes\tx\nSize\t8\n",
         "db.bin", "20081024", "1.4", 8},
        {"a NUL is a control character like the others",
         withNul("Database\0db.bin\nStocks\t1\nDate\t2008\0" "1024\nVersion\t1.4\nNotes\tx\nSize\t8\n"),
         "db.bin", "2008", "1.4", 8},
        {"only the first control character separates", "Database\t\tdb.bin\nStocks\t1\nDate\t20081024\n", "", "20081024",
         "", 0},
        {"blank and colon are part of the label", "Database: db.bin\nStocks 1\nDate:20081024\n", "", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InfoFile info;
        // Text left from earlier use must go, even when the input has no version line to replace
        // it.
        info.version.Append("stale");
        parseInfoFile(c.input.data(), static_cast<int32_t>(c.input.size()), info);
        EXPECT_EQ(text(info.databasePath), c.path);
        EXPECT_EQ(text(info.dataDate), c.date);
        EXPECT_EQ(text(info.version), c.version);
        EXPECT_EQ(info.size, c.size);
    }
}

// Leading blanks and a plus sign are accepted and reading stops at the first character that does
// not fit: 12.9 gives 12, 7kB gives 7 and unknown gives 0. Negative numbers become 0 and numbers
// too large are held at INT32_MAX.
TEST(InfoFile, SizeGoesThroughTheNumberConversionAndIsCut) {
    const struct {
        const char* value;
        int32_t size;
    } cases[] = {
        {"9617200", 9617200}, {"12.9", 12},          {" 42", 42},    {"+42", 42},           {"unknown", 0},
        {"", 0},              {"-5", 0},             {"7kB", 7},     {"99999999999", INT32_MAX},
        {"2147483647", INT32_MAX}, {"2147483646", 2147483646},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string input = std::string("D\tp\nS\t1\nDate\t1\nV\t1\nN\tn\nSize\t") + c.value + "\r\n";
        InfoFile info;
        parseInfoFile(input.data(), static_cast<int32_t>(input.size()), info);
        EXPECT_EQ(info.size, c.size);
        // The text stays as it came even where the number was changed: -5 gives size 0 but keeps
        // the text -5.
        EXPECT_EQ(text(info.sizeText), c.value);
    }
}

// The port is 80 unless given, the scheme matches in capitals too, and the host keeps its case and
// brackets. The base path loses its leading slashes and, unless empty, ends in one slash, so that
// a relative file path can be appended: mirror/feed becomes mirror/feed/ and //a becomes a/.
TEST(DataServerUrl, AcceptsHttpWithPortAndBasePath) {
    const struct {
        const char* url;
        const char* host;
        int port;
        const char* base;
    } cases[] = {
        {"http://localhost/", "localhost", 80, ""},
        {"http://localhost", "localhost", 80, ""},
        {"HTTP://Feeds.Example.com:8080", "Feeds.Example.com", 8080, ""},
        {"http://127.0.0.1:65535/mirror/feed", "127.0.0.1", 65535, "mirror/feed/"},
        {"http://h/a/b/", "h", 80, "a/b/"},
        {"http://h//a", "h", 80, "a/"},
        {"http://[::1]:9000/x/", "[::1]", 9000, "x/"},
        {"http://[::1]/", "[::1]", 80, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        DataServerUrl url;
        std::string error;
        // Ends the test on a refusal, since the fields checked below would then mean nothing.
        ASSERT_TRUE(parseDataServerUrl(c.url, url, error)) << error;
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.basePath, c.base);
        EXPECT_TRUE(error.empty());
    }
}

TEST(DataServerUrl, RefusesAnythingElseWithAReason) {
    // Besides broken syntax the rows cover well-formed URLs outside the accepted form: other
    // schemes, user names, queries and fragments. Ports 0 and 65536 lie just outside the range 1
    // to 65535.
    const char* cases[] = {
        "", "localhost", "https://h/", "ftp://h/", "file://h/feed", "http://", "http:///x", "http://:80/",
        "http://h:0/", "http://h:65536/", "http://h:80x/", "http://h:/", "http://user@h/", "http://u:p@h/",
        "http://h/?q=1", "http://h/#top", "http://h /", "http://h/a b", "http://h\n/", "http://[::1/", "http://[zz]/",
        "http://h$ost/", "http://h\xe9/",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        DataServerUrl url;
        std::string error;
        EXPECT_FALSE(parseDataServerUrl(c, url, error));
        EXPECT_FALSE(error.empty());
    }
    DataServerUrl url;
    std::string error;
    // A null pointer is refused like a bad URL and must not be read.
    EXPECT_FALSE(parseDataServerUrl(nullptr, url, error));
}

// From eight characters on the date is cut by position: 20081024 gives month 10, day 24 and year
// 2008, and a ninth character is dropped.
TEST(DataFeedText, DataDateFieldShowsMonthDayYear) {
    const struct {
        const char* date;
        const char* shown;
    } cases[] = {
        {"20081024", "Stock data good through 10-24-2008"},
        {"20060201", "Stock data good through 02-01-2006"},
        {"200810241", "Stock data good through 10-24-2008"},
        // Shorter texts are not taken apart: nothing is read beyond their end.
        {"2008102", "Stock data good through 2008102"},
        {"2008", "Stock data good through 2008"},
        {"", "Stock data good through "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(DataFeed::dataDateStatusText(TextString(c.date)), c.shown);
    }
}

// Zero and negative sizes give no growth, and sizes up to the limit pass unchanged. Larger ones
// are held there, so an announced INT32_MAX cannot ask for a block of two gigabytes.
TEST(DataFeedText, ReceiveBlockGrowthIsTheAnnouncedSizeUpToALimit) {
    const struct {
        int32_t announced;
        int32_t growth;
    } cases[] = {
        {0, 0}, {-7, 0}, {29936, 29936}, {kMaxReceiveGrowth, kMaxReceiveGrowth}, {kMaxReceiveGrowth + 1, kMaxReceiveGrowth},
        {INT32_MAX, kMaxReceiveGrowth},
    };
    for (const auto& c : cases) EXPECT_EQ(DataFeed::receiveGrowth(c.announced), c.growth) << c.announced;
}

} // namespace
} // namespace vt
