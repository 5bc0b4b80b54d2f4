// The details dialog's trade order, its Total column and its cell texts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "backtest/backtest_trade.h"
#include "backtest/trade_details.h"
#include "core/object_list.h"
#include "core/object_map.h"
#include "core/ref_ptr.h"
#include "core/text_string.h"
#include "database/history_format.h"

namespace vt {
namespace {

// A sellDate of 0, the default, marks a trade that is still open. AdoptRef takes over the new
// object's first reference, so the trade is freed with its last RefPtr.
RefPtr<BacktestTrade> trade(const char* symbol, int32_t buyDate, double buyPrice, double price, int32_t sellDate = 0) {
    RefPtr<BacktestTrade> t =
        AdoptRef(new BacktestTrade(symbol, static_cast<int32_t>(std::char_traits<char>::length(symbol)), "Name", 4));
    t->buyDate = buyDate;
    t->buyPrice = buyPrice;
    t->price = price;
    t->sellDate = sellDate;
    return t;
}

// Holds the two collections the dialog's list is built from: open trades in a map keyed by symbol,
// closed ones in a list. The tests give every trade in a book its own symbol, so the symbols alone
// tell the resulting order.
struct Book {
    RefPtr<ObjectMap> open = AdoptRef(new ObjectMap());
    RefPtr<ObjectList> closed = AdoptRef(new ObjectList());
    void addOpen(const RefPtr<BacktestTrade>& t) { open->Set(t->symbol->c_str(), t.get()); }
    void addClosed(const RefPtr<BacktestTrade>& t) { closed->Append(t.get()); }
};

std::vector<std::string> symbolsOf(const ObjectList& list) {
    std::vector<std::string> out;
    for (BaseObject* item : list) out.push_back(static_cast<const BacktestTrade*>(item)->symbol->c_str());
    return out;
}

// The dialog's rule, written out: insert before the first listed trade whose
// buyDate is not earlier, at the end when there is none.
std::vector<std::string> insertionOrder(const Book& book) {
    // Open trades go in first and closed ones after them, so on the same day a closed trade ends
    // up ahead of an open one.
    std::vector<const BacktestTrade*> all;
    for (int32_t i = 0; i < book.open->count(); ++i) all.push_back(static_cast<const BacktestTrade*>(book.open->At(i)));
    for (BaseObject* item : *book.closed) all.push_back(static_cast<const BacktestTrade*>(item));
    std::vector<const BacktestTrade*> list;
    for (const BacktestTrade* t : all) {
        // Starts at the end, which is where a trade later than all those listed belongs.
        size_t at = list.size();
        for (size_t j = 0; j < list.size(); ++j) {
            // An equal date also stops the search, so the newer insertion lands in front.
            // Inserting days 5, 3 and 5 gives 5a, then 3 5a, then 3 5b 5a.
            if (!(list[j]->buyDate < t->buyDate)) {
                at = j;
                break;
            }
        }
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), t);
    }
    std::vector<std::string> out;
    for (const BacktestTrade* t : list) out.push_back(t->symbol->c_str());
    return out;
}

TEST(DetailsOrder, AscendingPurchaseWithTheLaterInsertedFirstOnTheSameDay) {
    Book book;
    book.addOpen(trade("O1", 5, 1, 1));
    book.addOpen(trade("O2", 3, 1, 1));
    book.addOpen(trade("O3", 5, 1, 1));
    book.addClosed(trade("C1", 3, 1, 1, 4));
    book.addClosed(trade("C2", 1, 1, 1, 2));
    book.addClosed(trade("C3", 5, 1, 1, 6));
    book.addClosed(trade("C4", 9, 1, 1, 10));
    // The builder returns a raw pointer that the caller owns, hence AdoptRef.
    RefPtr<ObjectList> list = AdoptRef(buildDetailsList(*book.open, *book.closed));
    // On day 5 the insertions are O1, O3 and C3, so they read backwards as C3, O3, O1; on day 3 C1
    // likewise precedes O2.
    EXPECT_EQ(symbolsOf(*list), (std::vector<std::string>{"C2", "C1", "O2", "C3", "O3", "O1", "C4"}));
    // Also checks the insertionOrder helper against an order written by hand, since the next test
    // relies on the helper alone.
    EXPECT_EQ(symbolsOf(*list), insertionOrder(book));
}

TEST(DetailsOrder, MatchesTheInsertionOnManyTrades) {
    Book book;
    uint32_t seed = 12345;
    auto next = [&seed] {
        // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same
        // everywhere. The upper bits are used because the low bits of such a generator repeat
        // after a few steps.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFFu;
    };
    for (int32_t i = 0; i < 60; ++i) {
        const std::string symbol = "S" + std::to_string(i);
        // Sixty trades on eight dates put many on the same day, which is where the order is hard
        // to get right.
        const int32_t date = static_cast<int32_t>(next() % 8);
        if (i % 3 == 0) {
            book.addOpen(trade(symbol.c_str(), date, 1, 1));
        } else {
            // Selling on date + 1 keeps sellDate at 1 or more, so a closed trade bought on date 0
            // does not look open.
            book.addClosed(trade(symbol.c_str(), date, 1, 1, date + 1));
        }
    }
    RefPtr<ObjectList> list = AdoptRef(buildDetailsList(*book.open, *book.closed));
    EXPECT_EQ(symbolsOf(*list), insertionOrder(book));
}

TEST(DetailsTotals, RunningSumOfEachSharesGain) {
    Book book;
    book.addClosed(trade("A", 1, 10, 11, 2));   // +10
    book.addClosed(trade("B", 2, 10, 9.5, 3));  // -5
    book.addClosed(trade("C", 3, 10, 10.4, 4)); // +4
    RefPtr<ObjectList> list = AdoptRef(buildDetailsList(*book.open, *book.closed));
    // Each gain is divided among 10 places: 10% adds 1.00, -5% takes off 0.50 and 4% adds 0.40, so
    // the column runs 1.00, 0.50, 0.90.
    const std::vector<double> totals = detailsTotals(*list, 10);
    ASSERT_EQ(totals.size(), 3u);
    const char* expected[] = {"1.00", "0.50", "0.90"};
    // One text object serves all rows, so formatting has to replace the previous contents rather
    // than append to them.
    RefPtr<TextString> text = AdoptRef(new TextString());
    for (int32_t i = 0; i < 3; ++i) {
        const BacktestTrade& t = *list->AtAs<BacktestTrade>(i);
        formatDetailsCell(*text, t, kDetailsTotal, totals[static_cast<size_t>(i)]);
        EXPECT_STREQ(text->c_str(), expected[i]);
        // The second trade lost money, yet its total of 0.50 is still shown as profit: the colour
        // of this column follows the running sum, not the trade.
        EXPECT_EQ(detailsCellColour(t, kDetailsTotal, *text), kDetailsProfit);
    }
}

struct CellCase {
    const char* name;
    int32_t column;
    // Passed for every column, but set to something other than 0 only in the cases for the Total
    // column.
    double total;
    const char* text;
    uint32_t colour;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class DetailsCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(DetailsCells, TextAndColour) {
    const CellCase& c = GetParam();
    // Bought 10-17-2008 at 10.00, still open at 9.87.
    RefPtr<BacktestTrade> t = trade("XYZ", history::packDate(2008, 10, 17), 10.0, 9.87);
    RefPtr<TextString> text = AdoptRef(new TextString());
    formatDetailsCell(*text, *t, c.column, c.total);
    EXPECT_STREQ(text->c_str(), c.text);
    // The colour is asked for with the text just formatted, so formatDetailsCell has to run first.
    EXPECT_EQ(detailsCellColour(*t, c.column, *text), c.colour);
}

// Every case uses the same losing trade: (9.87 - 10.00) / 10.00 is -1.30%. TotalPositive therefore
// shows a profit colour on a trade that lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetailsCells,
    ::testing::Values(CellCase{"Open", kDetailsOpen, 0, "10-17-2008", kDetailsText},
                      CellCase{"CloseWhileOpen", kDetailsClose, 0, "(open)", kDetailsText},
                      CellCase{"Symbol", kDetailsSymbol, 0, "XYZ", kDetailsText},
                      CellCase{"Buy", kDetailsBuy, 0, "10.00", kDetailsText},
                      CellCase{"SellIsTheLatestPrice", kDetailsSell, 0, "9.87", kDetailsText},
                      CellCase{"GainNegative", kDetailsGain, 0, "-1.30", kDetailsLoss},
                      CellCase{"TotalNegative", kDetailsTotal, -0.13, "-0.13", kDetailsLoss},
                      CellCase{"TotalPositive", kDetailsTotal, 0.5, "0.50", kDetailsProfit}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

TEST(DetailsDates, LeadingZerosForMonthAndDay) {
    struct Case {
        int32_t date;
        const char* text;
    } cases[] = {{history::packDate(2008, 10, 17), "10-17-2008"},
                 {history::packDate(2009, 1, 5), "01-05-2009"},
                 {history::packDate(1999, 12, 31), "12-31-1999"}};
    for (const Case& c : cases) {
        RefPtr<TextString> text = AdoptRef(new TextString());
        appendDetailsDate(*text, c.date);
        EXPECT_STREQ(text->c_str(), c.text);
    }
    // Bought at 4 and sold at 5, a gain of 25.00%. Its non-zero sellDate makes the Close column
    // show a date instead of "(open)".
    RefPtr<BacktestTrade> closed = trade("Q", history::packDate(2008, 3, 2), 4, 5, history::packDate(2008, 3, 9));
    RefPtr<TextString> text = AdoptRef(new TextString());
    formatDetailsCell(*text, *closed, kDetailsClose, 0);
    EXPECT_STREQ(text->c_str(), "03-09-2008");
    formatDetailsCell(*text, *closed, kDetailsGain, 0);
    EXPECT_STREQ(text->c_str(), "25.00");
    EXPECT_EQ(detailsCellColour(*closed, kDetailsGain, *text), kDetailsProfit);
}

TEST(DetailsColumns, TitlesAndWidths) {
    const char* titles[] = {"Open", "Close", "Sym.", "Buy", "Sell", "% Gain", "Total"};
    const int32_t widths[] = {90, 90, 70, 70, 70, 70, 90};
    // The loop runs to the real column count while both arrays above have seven entries, so a new
    // column needs an entry in each of them.
    for (int32_t i = 0; i < kDetailsColumnCount; ++i) {
        EXPECT_STREQ(kDetailsColumns[i].title, titles[i]);
        EXPECT_EQ(kDetailsColumns[i].width, widths[i]);
        // Only the gain column and those after it are centred, so the check depends on the order
        // of the column constants.
        EXPECT_EQ(kDetailsColumns[i].centred, i >= kDetailsGain);
    }
}

} // namespace
} // namespace vt
