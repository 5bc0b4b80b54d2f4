/*
 * Checks the sorting of a stock listing, its CSV text and the table of its columns. The fixture
 * owns one list, which `fill` empties and refills from short rows. A test then sorts that list in
 * place or edits its entries, and reads the outcome back through `order` or `csv`. Sorts work on
 * the order the list already has, so the sequence of calls is part of what a test states. The
 * column table is checked by itself, without the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "core/text_string.h"
#include "database/stock_entry.h"
#include "views/listing_columns.h"
#include "views/listing_csv.h"
#include "views/listing_sort.h"

namespace vt {
namespace {

// Holds just the values the tests vary from row to row. Change and volumes are set on the entry
// after `fill` where a test needs them.
struct Row {
    const char* symbol;
    const char* name;
    double close;
    double shortTerm;
    double longTerm;
};

class Listing : public ::testing::Test {
protected:
    // Clearing first lets one test load several cases in turn. Each entry lives on through the
    // list's reference, since the local one is gone at the end of its loop pass.
    void fill(const std::vector<Row>& rows) {
        entries->Clear();
        for (const Row& r : rows) {
            auto e = MakeRef<StockEntry>(r.symbol, r.name);
            e->lastClose = r.close;
            e->shortTermScore = r.shortTerm;
            e->longTermScore = r.longTerm;
            entries->Append(e.get());
        }
    }
    // A row reads as "Z/zulu", or as "B" alone when its name is empty. The cast is unchecked, so
    // the list must hold nothing but stock entries.
    std::vector<std::string> order() const {
        std::vector<std::string> out;
        for (BaseObject* item : *entries) {
            auto* e = static_cast<StockEntry*>(item);
            out.push_back(std::string(e->symbol) + (e->name->isEmpty() ? "" : "/" + std::string(e->name->data())));
        }
        return out;
    }
    std::string csv() const {
        auto text = MakeRef<TextString>();
        appendListingCsv(*text, *entries);
        return std::string(text->data(), static_cast<size_t>(text->length()));
    }

    NonnullRefPtr<ObjectList> entries = MakeRef<ObjectList>();
};

// Lines end in CR LF, the last one included. The tests also use this string's length to find where
// the first data row starts.
constexpr const char* kTitleLine =
    "\"Symbol\",\"Name\",\"Close\",\"% Change\",\"Volume\",\"Ave. Vol\",\"Short-term\",\"Long-term\"\r\n";

TEST_F(Listing, SortCases) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        std::vector<std::pair<int32_t, bool>> sorts; // applied in turn
        std::vector<std::string> expected;
    };
    // Ties on the sorted column fall back to the symbol, and that comparison turns with the
    // direction: equal scores give B before A when descending. When the symbols tie too, three
    // rows p, q, r come out as p, r, q, so the expected order is not that of a stable sort.
    const Case cases[] = {
        {"name descending puts Z first",
         {{"A", "alpha", 3, 0, 0}, {"Z", "zulu", 1, 0, 0}, {"M", "Mike", 2, 0, 0}},
         {{kColumnName, true}},
         {"Z/zulu", "M/Mike", "A/alpha"}},
        {"then close ascending, ties by symbol",
         {{"A", "alpha", 3, 0, 0}, {"Z", "zulu", 1, 0, 0}, {"M", "Mike", 2, 0, 0}, {"B", "bravo", 1, 0, 0}},
         {{kColumnName, true}, {kColumnClose, false}},
         {"B/bravo", "Z/zulu", "M/Mike", "A/alpha"}},
        {"a prefix first when ascending",
         {{"X", "ABC CORP", 0, 0, 0}, {"Y", "ABC", 0, 0, 0}},
         {{kColumnName, false}},
         {"Y/ABC", "X/ABC CORP"}},
        {"a prefix last when descending",
         {{"Y", "ABC", 0, 0, 0}, {"X", "ABC CORP", 0, 0, 0}},
         {{kColumnName, true}},
         {"X/ABC CORP", "Y/ABC"}},
        {"equal scores by symbol, descending with the scores",
         {{"B", "", 0, 1.0, 0}, {"A", "", 0, 1.0, 0}, {"C", "", 0, 2.0, 0}, {"D", "", 0, -1.0, 0}},
         {{kColumnShortTerm, true}},
         {"C", "B", "A", "D"}},
        {"equal scores by symbol, ascending with the scores",
         {{"B", "", 0, 1.0, 0}, {"A", "", 0, 1.0, 0}, {"C", "", 0, 2.0, 0}, {"D", "", 0, -1.0, 0}},
         {{kColumnShortTerm, false}},
         {"D", "A", "B", "C"}},
        {"symbols without regard to case",
         {{"b", "", 0, 0, 0}, {"A", "", 0, 0, 0}, {"C", "", 0, 0, 0}},
         {{kColumnSymbol, false}},
         {"A", "b", "C"}},
        {"full ties keep the list's insertion order",
         {{"IBM", "p", 5, 0, 0}, {"IBM", "q", 5, 0, 0}, {"IBM", "r", 5, 0, 0}},
         {{kColumnClose, false}},
         {"IBM/p", "IBM/r", "IBM/q"}},
    };
    for (const Case& c : cases) {
        fill(c.rows);
        // The list is not refilled between sorts, so a second sort starts from the order the first
        // one left.
        for (auto [column, descending] : c.sorts) sortListing(*entries, column, descending);
        EXPECT_EQ(order(), c.expected) << c.what;
    }
}

TEST_F(Listing, EmptyCsvIsTheTitleLine) {
    EXPECT_EQ(csv(), kTitleLine);
}

TEST_F(Listing, CsvLinesHoldTheCellTexts) {
    fill({{"TRNW", "Tarnwell Data", 8.27, 1.5, -0.25}});
    auto* e = entries->AtAs<StockEntry>(0);
    e->changePercent = 13.28;
    e->dayVolume = 414305;
    e->meanVolume = 550116;
    EXPECT_EQ(csv(), std::string(kTitleLine) + "\"TRNW\",\"Tarnwell Data\",8.27,13.28%,414305,550116,1.50,-0.25\r\n");

    // Two decimals would turn -0.004 into a zero with a minus sign; the expected cell is a plain
    // 0.00.
    e->changePercent = -1.25;
    e->shortTermScore = -0.5;
    e->longTermScore = -0.004;
    EXPECT_EQ(csv(), std::string(kTitleLine) + "\"TRNW\",\"Tarnwell Data\",8.27,-1.25%,414305,550116,-0.50,0.00\r\n");
}

TEST_F(Listing, CsvQuotesInNamesAreDoubledAndOtherBytesKept) {
    // The name holds the single byte E9, which is not valid UTF-8 by itself, and it must come out
    // unchanged. The comma needs no escape because the cell is quoted.
    fill({{"Q", "Say \"Hi\" Inc", 1, 0, 0}, {"E", "Caf\xE9, Ltd", 2, 0, 0}});
    EXPECT_EQ(csv(), std::string(kTitleLine) + "\"Q\",\"Say \"\"Hi\"\" Inc\",1.00,0.00%,0,0,0.00,0.00\r\n" +
                         "\"E\",\"Caf\xE9, Ltd\",2.00,0.00%,0,0,0.00,0.00\r\n");
}

TEST_F(Listing, CsvFollowsTheListOrder) {
    fill({{"A", "", 1, 0, 0.5}, {"B", "", 1, 0, -2}, {"C", "", 1, 0, 3}});
    // Ascending by long-term score gives B (-2), A (0.5), C (3).
    sortListing(*entries, kColumnLongTerm, false); // "Worst long-term"
    const std::string text = csv();
    const std::string body = text.substr(std::string(kTitleLine).size());
    EXPECT_EQ(body.substr(0, 4), "\"B\",");
    EXPECT_NE(body.find("\"C\""), std::string::npos);
    EXPECT_LT(body.find("\"A\""), body.find("\"C\""));
}

TEST(ListingColumns, TitlesAndLayout) {
    const char* titles[] = {"Symbol", "Name", "Close", "% Change", "Volume", "Ave. Vol", "Short-term", "Long-term"};
    const int32_t widths[] = {70, 224, 60, 70, 95, 95, 90, 90};
    for (int c = 0; c < kColumnCount; ++c) {
        EXPECT_STREQ(kListingColumns[c].title, titles[c]);
        EXPECT_EQ(kListingColumns[c].width, widths[c]);
        // The signed columns are the percent change and the two scores; the quoted ones are the
        // two text columns, symbol and name.
        EXPECT_EQ(kListingColumns[c].colouredBySign, c == 3 || c == 6 || c == 7);
        EXPECT_EQ(kListingColumns[c].quotedInCsv, c < 2);
    }
}

} // namespace
} // namespace vt
