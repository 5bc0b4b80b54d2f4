/*
 * Tests the Stocks page through its window: made-up histories are loaded, then titles are clicked,
 * the combobox stepped, symbols typed or rows selected, and the order of rows, the charted stock,
 * the status line and the painted pixels are compared with tables. Records go into the database,
 * scores into its entries, and the refresh sorts the list, selects its first row and charts it.
 * Title clicks share one direction toggle, so the steps of a table depend on those before them.
 * The export tests replace the host's chooseSavePath, first by a fixed answer, then by the real
 * save dialog worked from its idle moments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "app/save_file_chooser.h"
#include "app/status_bar.h"
#include "core/object_list.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "platform/gdi/device_context.h"
#include "platform/window/message_box.h"
#include "platform/window/save_file_dialog.h"
#include "scoring/scoring_model.h"
#include "scoring/scoring_pass.h"
#include "tests/views_panels/panels_fixture.h"
#include "ui/canvas.h"
#include "views/chart_layout.h"
#include "views/listing_columns.h"
#include "views/listing_csv.h"
#include "views/stock_chart_panel.h"
#include "views/stocks_panel.h"

namespace vt {
namespace {

namespace fs = std::filesystem;
using namespace platform;
using testing::inkIn;
using testing::PanelsTest;
using testing::ScoreRow;
using testing::shareOf;
using testing::smallMarket;
using testing::stockRecord;

std::vector<double> flat(double close, int32_t days = 60) { return std::vector<double>(static_cast<size_t>(days), close); }

// Reads the page back in the terms the tables use: the listed symbols, the combobox text and the
// charted symbol. An empty string stands for no text or no chart, so cases can compare plain
// strings.
class StocksPage : public PanelsTest {
public:  // the steps of table-driven cases act through these
    std::vector<std::string> order() { return testing::listedSymbols(db()); }
    std::string comboText() {
        RefPtr<TextString> t = AdoptRef(stocks->GetText(StocksPanel::kHorizonCombo));
        return t ? t->data() : "";
    }
    std::string chartSymbol() {
        const PriceSeries* s = stocks->chart()->series();
        return s ? s->symbol().data() : "";
    }
    void clickTitle(int32_t column) { clickId(stocks, StocksPanel::kFirstColumnTitle + column); }
    // The combobox by keyboard, as a user steps through it.
    void stepCombo(Key key) {
        focus(stocks, StocksPanel::kHorizonCombo);
        press(key);
    }
    // Leaving the tab and coming back makes the dialog anew, so what a test sees afterwards was
    // kept outside the window.
    void reopen() {
        showTab(1);
        showTab(0);
        ASSERT_TRUE(IsWindow(stocks->dialog()));
    }
    // Moves the selection to the first placeholder under the stocks, which shows no stock, so
    // that every listed row paints in its own colours.
    void selectPlaceholder() {
        // There has to be at least one placeholder; rows count from 0, so index rowCount() is the
        // first below the stocks. The refresh selects row 0, which would otherwise paint in the
        // highlight colours and spoil the colour counts.
        ASSERT_LT(stocks->rowCount(), listCount());
        stocks->ListSelect(StocksPanel::kStockList, stocks->rowCount(), false);
        stocks->InvalidateControl(StocksPanel::kStockList);
    }
    int32_t rowOf(const std::string& symbol) {
        const std::vector<std::string> rows = order();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == symbol) return static_cast<int32_t>(i);
        return -1;
    }
};

// Four stocks whose names, closes and scores each sort differently.
std::vector<feed::FeedRecord> fourStocks() {
    return {
        stockRecord("AAA", "Zeta Corp", flat(30)),
        stockRecord("BBB", "ABC CORP", flat(10)),
        stockRecord("CCC", "ABC", flat(40)),
        stockRecord("DDD", "Mid Inc", flat(20)),
    };
}
// Short-term score first, then long-term. Best first this gives BBB 4, AAA 2, DDD 1, CCC -3 by
// short-term and BBB 3, DDD 2, CCC 1, AAA -1 by long-term; closes rise BBB 10, DDD 20, AAA 30, CCC
// 40. The expected orders of the tests that load these follow from the numbers.
const std::vector<ScoreRow> kFourScores = {{"AAA", 2, -1}, {"BBB", 4, 3}, {"CCC", -3, 1}, {"DDD", 1, 2}};

TEST_F(StocksPage, ListHoldsAPlaceholderForEveryRowOrVisibleRow) {
    struct Case {
        int32_t rows;
        int32_t listHeight;
        int32_t items;
    };
    // The list holds the larger of the row count and the rows that fit its height: 150 pixels fit
    // 10, so 3 stocks get 7 placeholders while 12 stocks get none; 30 pixels fit 2, so a single
    // stock gets one.
    const Case cases[] = {{3, 150, 10}, {12, 150, 12}, {3, 44, 3}, {1, 30, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rows << " rows, " << c.listHeight << " pixels");
        Bounds r;
        ASSERT_TRUE(stocks->ControlRect(StocksPanel::kStockList, r));
        stocks->MoveControl(StocksPanel::kStockList, Bounds{r.x, r.y, r.width, c.listHeight});
        load(smallMarket(c.rows));
        EXPECT_EQ(stocks->rowCount(), c.rows);
        EXPECT_EQ(listCount(), c.items);
    }
    // Rows past the list's end are bare stripes: the row colours alone, no score cells, no text.
    Bounds r;
    stocks->ControlRect(StocksPanel::kStockList, r);
    stocks->MoveControl(StocksPanel::kStockList, Bounds{r.x, r.y, r.width, 150});
    load(smallMarket(3));
    selectPlaceholder();
    const Bitmap& striped = pixels();
    for (int32_t row = 0; row < 3; ++row) EXPECT_GT(inkIn(striped, cellRect(row, kColumnSymbol)).dark, 5) << row;
    for (int32_t row = 3; row < 9; ++row) {
        SCOPED_TRACE(row);
        const uint32_t stripe = row % 2 == 0 ? kListingEvenRowColour : kListingOddRowColour;
        // Column -1 stands for the whole row; 780 pixels from its left edge cover the eight
        // columns. A share of exactly 1.0 leaves no room for one pixel of text or grey.
        const Rect whole = cellRect(row, -1);
        const Rect inside{whole.left, whole.top, whole.left + 780, whole.bottom};
        EXPECT_EQ(shareOf(striped, inside, stripe), 1.0);
    }
}

TEST_F(StocksPage, RowsPaintInRowColoursWithGreyScoreCells) {
    load(fourStocks(), kFourScores);
    selectPlaceholder();
    const Bitmap& b = pixels();
    struct Case {
        int32_t row;
        int32_t column;
        uint32_t background;
    };
    // Rows 4 and 5 lie below the four stocks: even their score columns keep the stripe colour,
    // since the grey belongs to cells that hold a score.
    const Case cases[] = {
        {0, kColumnClose, kListingEvenRowColour},  {1, kColumnClose, kListingOddRowColour},
        {2, kColumnName, kListingEvenRowColour},   {0, kColumnShortTerm, kListingScoreCellColour},
        {1, kColumnLongTerm, kListingScoreCellColour}, {3, kColumnShortTerm, kListingScoreCellColour},
        {4, kColumnShortTerm, kListingEvenRowColour}, {5, kColumnLongTerm, kListingOddRowColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << " column " << c.column);
        // Most of a cell is its background; the text takes the rest.
        EXPECT_GT(shareOf(b, cellRect(c.row, c.column), c.background), 0.6);
    }
    // The title buttons carry the title colours.
    EXPECT_GT(shareOf(b, controlRect(stocks, 401), kListingTitleColour), 0.6);
    EXPECT_GT(shareOf(b, controlRect(stocks, 406), kListingTitleColour), 0.6);
    EXPECT_GT(shareOf(b, controlRect(stocks, 407), kListingScoreTitleColour), 0.6);
    EXPECT_GT(shareOf(b, controlRect(stocks, 408), kListingScoreTitleColour), 0.6);
    // Each title stands over its column.
    for (int32_t c = 0; c < kColumnCount; ++c) {
        const Rect title = controlRect(stocks, StocksPanel::kFirstColumnTitle + c);
        EXPECT_EQ(title.left, cellRect(0, c).left) << c;
        EXPECT_EQ(title.width(), kListingColumns[c].width) << c;
    }
}

TEST_F(StocksPage, RowsStopAtTheirOwnRectangle) {
    load(fourStocks(), kFourScores);
    // A row narrower than the eight columns (as beside a scroll bar), drawn on its own.
    constexpr Color kPaper = 0x123456;
    // A colour the list does not use, so that a pixel still holding it is one the row left alone.
    MemoryDc memory(400, 30, kPaper);
    Canvas canvas;
    canvas.attach({}, &memory.dc(), nullptr, kColourWhite, kColourBlack, 0, 0);
    DrawItemRecord item;
    item.controlId = StocksPanel::kStockList;
    item.itemId = 0;
    item.y = 5;
    item.width = 300;
    item.height = StocksPanel::kRowHeight;
    stocks->DrawItem(canvas, item);
    canvas.detach();
    const Bitmap& b = memory.bitmap();
    const Rect row = Rect::fromSize(0, 5, 300, StocksPanel::kRowHeight);
    // The two counts together pin the painted area down: 300 by kRowHeight pixels are gone from
    // the 400 by 30 sheet, and none of the paper is left inside the row, so nothing outside it was
    // touched.
    EXPECT_EQ(b.countColor(kPaper), 400 * 30 - 300 * StocksPanel::kRowHeight);
    EXPECT_EQ(b.countColor(kPaper, row), 0);
    EXPECT_GT(inkIn(b, row).dark, 20);
}

TEST_F(StocksPage, ChangeCellsAreColouredByTheValueNotItsText) {
    load(fourStocks(), kFourScores);
    struct Case {
        double change;
        const char* text;
        bool red;
    };
    // -0.004 rounds to 0.00% in the text but is still below zero and so red; a true 0 has the same
    // text in green.
    const Case cases[] = {{-0.5, "-0.50%", true}, {-0.004, "0.00%", true}, {0, "0.00%", false}, {1.25, "1.25%", false}};
    // Written into the entries after the load and not sorted again, so case i stays on row i.
    for (int i = 0; i < 4; ++i) stocks->rows()->AtAs<StockEntry>(i)->changePercent = cases[i].change;
    selectPlaceholder();
    const Bitmap& b = pixels();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_STREQ(stocks->rows()->AtAs<StockEntry>(i)->formatCell(kColumnChange).data(), cases[i].text);
        const testing::Ink ink = inkIn(b, cellRect(i, kColumnChange));
        EXPECT_GT(cases[i].red ? ink.red : ink.green, 5);
        EXPECT_EQ(cases[i].red ? ink.green : ink.red, 0);
    }
}

TEST_F(StocksPage, YoungStockShowsZeroScoresInGreen) {
    std::vector<double> rising, young;
    // 120 days with a small sawtooth on a rise, against 30 days for the young stock, whose scores
    // are expected to come out as 0.
    for (int d = 0; d < 120; ++d) rising.push_back(50 + d * 0.25 + (d % 5));
    for (int d = 0; d < 30; ++d) young.push_back(20 - d * 0.1);
    std::vector<feed::FeedRecord> records = {stockRecord("OLD", "Old Inc", rising), stockRecord("NEW", "New Inc", young),
                                             stockRecord("_SPX", "S&P 500", rising)};
    std::string error;
    ASSERT_TRUE(testing::adoptRecords(db(), records, &error)) << error;
    // The other tests hand their scores to load; here they are computed. The order matters: the
    // records first, then the reference series made from them, then the scores, then the refresh
    // that sorts and shows them.
    services.scoring->rebuildReferenceSeries(db());
    computeAllScores(db(), *services.scoring, nullptr);
    services.host.refreshAfterDataLoad(false);
    int32_t row = -1;
    for (int32_t i = 0; i < stocks->rowCount(); ++i)
        if (std::strcmp(stocks->rows()->AtAs<StockEntry>(i)->symbol, "NEW") == 0) row = i;
    ASSERT_GE(row, 0);
    StockEntry* entry = stocks->rows()->AtAs<StockEntry>(row);
    const Bitmap& b = pixels();
    for (int32_t column : {kColumnShortTerm, kColumnLongTerm}) {
        EXPECT_STREQ(entry->formatCell(column).data(), "0.00");
        const testing::Ink ink = inkIn(b, cellRect(row, column));
        EXPECT_GT(ink.green, 5) << column;
        EXPECT_EQ(ink.red, 0) << column;
    }
}

TEST_F(StocksPage, TitleClicksShareOneDirectionToggle) {
    load(fourStocks(), kFourScores);
    struct Step {
        int32_t column;
        const char* combo;
        int32_t choice;
        std::vector<std::string> order;
    };
    // The toggle turns over with each click, whichever column it is on, and sorts descending when
    // true. So the second click, the first on Close, sorts ascending: 10, 20, 30, 40. A click on a
    // score title also picks the matching combobox entry, Best for descending and Worst for
    // ascending, while the other titles set it back to none.
    const Step steps[] = {
        // Names descending (Z first): the shorter of two names with a common start goes last.
        {kColumnName, "- none -", 0, {"AAA", "DDD", "BBB", "CCC"}},
        {kColumnClose, "- none -", 0, {"BBB", "DDD", "AAA", "CCC"}},
        {kColumnShortTerm, "Best short-term", 1, {"BBB", "AAA", "DDD", "CCC"}},
        {kColumnShortTerm, "Worst short-term", 3, {"CCC", "DDD", "AAA", "BBB"}},
        {kColumnLongTerm, "Best long-term", 2, {"BBB", "DDD", "CCC", "AAA"}},
        {kColumnName, "- none -", 0, {"CCC", "BBB", "DDD", "AAA"}},
    };
    bool toggle = false;
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << "click on " << kListingColumns[s.column].title);
        clickTitle(s.column);
        toggle = !toggle;
        EXPECT_EQ(stocks->directionToggle(), toggle);
        EXPECT_EQ(order(), s.order);
        EXPECT_EQ(comboText(), s.combo);
        EXPECT_EQ(stocks->sortChoice(), s.choice);
    }
}

TEST_F(StocksPage, EqualScoresRunBySymbolInTheScoresDirection) {
    load({stockRecord("AAA", "A", flat(10)), stockRecord("BBB", "B", flat(10)), stockRecord("CCC", "C", flat(10))},
         {{"AAA", 2, 0}, {"BBB", 1, 0}, {"CCC", 1, 0}});
    // The first click sorts descending, and the tie at 1 descends by symbol as well: CCC before
    // BBB. The second click gives the exact reverse.
    clickTitle(kColumnShortTerm);
    EXPECT_EQ(order(), (std::vector<std::string>{"AAA", "CCC", "BBB"}));
    clickTitle(kColumnShortTerm);
    EXPECT_EQ(order(), (std::vector<std::string>{"BBB", "CCC", "AAA"}));
}

TEST_F(StocksPage, ComboboxSortsByEachChoice) {
    load(fourStocks(), kFourScores);
    // The refresh has already sorted by best short-term while the combobox shows none. Sorting by
    // symbol first makes the first step's effect visible.
    stocks->sortByColumn(kColumnSymbol, false);
    struct Step {
        Key key;
        const char* combo;
        std::vector<std::string> order;
    };
    const Step steps[] = {
        {Key::Down, "Best short-term", {"BBB", "AAA", "DDD", "CCC"}},
        {Key::Down, "Best long-term", {"BBB", "DDD", "CCC", "AAA"}},
        {Key::Down, "Worst short-term", {"CCC", "DDD", "AAA", "BBB"}},
        {Key::Down, "Worst long-term", {"AAA", "CCC", "DDD", "BBB"}},
        // Back to "- none -": the order stays as it is.
        {Key::Home, "- none -", {"AAA", "CCC", "DDD", "BBB"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.combo);
        stepCombo(s.key);
        EXPECT_EQ(comboText(), s.combo);
        EXPECT_EQ(order(), s.order);
    }
    // Sorting by combobox leaves the toggle of the titles alone, so the next title click still
    // sorts descending.
    EXPECT_FALSE(stocks->directionToggle());
}

TEST_F(StocksPage, SameComboboxEntrySortsOnlyAfterTheWindowWasRebuilt) {
    load(fourStocks(), kFourScores);
    clickTitle(kColumnShortTerm);
    ASSERT_EQ(comboText(), "Best short-term");
    const std::vector<std::string> bySymbol = {"AAA", "BBB", "CCC", "DDD"};
    stocks->sortByColumn(kColumnSymbol, false);
    // Opening and closing the drop-down notifies again with the entry already shown.
    clickId(stocks, StocksPanel::kHorizonCombo);
    press(Key::Escape);
    EXPECT_EQ(order(), bySymbol);

    // A new window starts at none and the remembered choice goes back to 0, so picking the same
    // entry counts as a change again.
    reopen();
    EXPECT_EQ(comboText(), "- none -");
    EXPECT_EQ(stocks->sortChoice(), 0);
    stocks->sortByColumn(kColumnSymbol, false);
    stepCombo(Key::Down);
    EXPECT_EQ(comboText(), "Best short-term");
    EXPECT_EQ(order(), (std::vector<std::string>{"BBB", "AAA", "DDD", "CCC"}));
}

TEST_F(StocksPage, ASortBroughtBackFromTheLastRunOrdersTheFirstLoad) {
    const struct {
        int32_t column;
        bool descending;
        std::vector<std::string> order;
        bool toggleAfter;  // the next title click sorts the other way
    } cases[] = {
        {kColumnLongTerm, false, {"AAA", "CCC", "DDD", "BBB"}, false},
        {kColumnName, true, {"AAA", "DDD", "BBB", "CCC"}, true},
        // No such column: the usual best short-term first, the toggle as the last case left it.
        {99, false, {"BBB", "AAA", "DDD", "CCC"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // Held until the first load, which uses it up. The cases share one panel, so the toggle
        // carries over: the second case leaves it true, and the unknown column 99 is ignored and
        // keeps it so.
        stocks->restoreSort(c.column, c.descending);
        load(fourStocks(), kFourScores);
        EXPECT_EQ(order(), c.order);
        EXPECT_EQ(stocks->directionToggle(), c.toggleAfter);
        // Only the first load: a later one sorts as usual.
        load(fourStocks(), kFourScores);
        EXPECT_EQ(order(), (std::vector<std::string>{"BBB", "AAA", "DDD", "CCC"}));
    }
}

TEST_F(StocksPage, LookUpTriesTheSymbolThenItsStartThenTheName) {
    std::vector<feed::FeedRecord> records = smallMarket(60);  // enough below for any row to be the top
    records.push_back(stockRecord("IBM", "Intl Business", flat(90)));
    records.push_back(stockRecord("GLHE", "Glenmoor Health Inc", flat(80)));
    records.push_back(stockRecord("GLH", "Glen Light & Heat", flat(70)));
    records.push_back(stockRecord("HEAL", "Northern Health Co", flat(60)));
    std::vector<ScoreRow> scores;
    static std::vector<std::string> symbols;
    symbols.clear();
    // This loop stores all the names before the next one takes c_str() pointers to them: a vector
    // that grows moves its strings, which can leave earlier pointers dangling.
    for (int i = 0; i < 40; ++i) symbols.push_back(records[static_cast<size_t>(i)].symbol);
    for (int i = 0; i < 40; ++i) scores.push_back({symbols[static_cast<size_t>(i)].c_str(), 100.0 - i, 0});
    // The half points place each of these between two of the S stocks. Above 89.5 stand the 11
    // scores from 100 to 90 and HEAL at 99.5, 12 in all, so IBM is on row 12.
    scores.push_back({"IBM", 89.5, 0});   // row 12 after the refresh's sort
    scores.push_back({"GLHE", 79.5, 0});  // row 23, ahead of GLH
    scores.push_back({"GLH", 69.5, 0});   // row 34
    scores.push_back({"HEAL", 99.5, 0});  // row 1: the first name with "health"
    load(records, scores);
    ASSERT_EQ(rowOf("IBM"), 12);
    ASSERT_EQ(rowOf("GLHE"), 23);
    ASSERT_EQ(rowOf("GLH"), 34);
    ASSERT_EQ(rowOf("HEAL"), 1);
    struct Case {
        const char* typed;
        const char* chart;   // the stock selected, charted and at the top afterwards
        const char* status;  // the status line afterwards
    };
    const Case cases[] = {
        {"IB", "IBM", "Ready"},             // the start of a symbol
        {"glh", "GLH", "Ready"},            // the exact symbol before one that starts with it
        {"GL", "GLHE", "Ready"},            // the first that starts with it, in the list's order
        {"health", "HEAL", "Ready"},        // no symbol: the first name holding it, any case
        {"zzzz", "HEAL", "No stock matches 'ZZZZ'."},
        {"", "HEAL", "No stock matches 'ZZZZ'."},  // an empty box does nothing
        {"IBMX", "HEAL", "No stock matches 'IBMX'."},
        {"LIGHT &", "GLH", "Ready"},        // found again: the failure no longer shows
        {"s05", "S05", "Ready"},
    };
    // The cases run on one page, so a failed look-up is checked against the stock found before it.
    // Typed letters are turned into capitals, as the message about ZZZZ shows for zzzz, and the
    // box is emptied after each Enter, ready for the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        focus(stocks, StocksPanel::kSymbolBox);
        type(c.typed);
        press(Key::Enter);
        EXPECT_EQ(chartSymbol(), c.chart);
        EXPECT_EQ(stocks->ListSelection(StocksPanel::kStockList), rowOf(c.chart));
        EXPECT_EQ(listTop(), rowOf(c.chart));
        EXPECT_STREQ(shell->statusBar()->displayedText(), c.status);
        EXPECT_EQ(stocks->GetString(StocksPanel::kSymbolBox), "");
    }
}

TEST(FindListedStock, OrderOfTheThreeWays) {
    ObjectList rows;
    const std::pair<const char*, const char*> stocks[] = {
        {"ABCD", "Alpha Beta"}, {"AB", "Gamma Abc"}, {"XAB", "Delta"}, {"ZED", nullptr}, {"AXE", "ab initio"}};
    for (const auto& [symbol, name] : stocks) {
        // Append has to take its own reference, because the one made here ends with the statement.
        rows.Append(MakeRef<StockEntry>(symbol, name).get());
    }
    // The whole symbol is compared with case and wins over an earlier row: AB gives row 1, not
    // ABCD on row 0. The start of a symbol and the name ignore case, so ab passes by the exact
    // match and takes row 0. ED is within ZED but not at its start, and no name holds it, hence
    // -1. An empty text finds nothing, and a null name is passed over.
    const struct {
        const char* text;
        int32_t row;
    } cases[] = {
        {"AB", 1},    {"A", 0},    {"ab", 0},  {"abc", 0}, {"X", 2},   {"Z", 3}, {"beta", 0}, {"INITIO", 4},
        {"ABCDE", -1}, {"", -1}, {"delta", 2}, {"ED", -1}, {" ", 0},  {"ha b", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(findListedStock(rows, c.text), c.row) << "'" << c.text << "'";
}

TEST_F(StocksPage, LookUpOfOddSymbols) {
    // Without a database the look-up finds nothing and still empties the box.
    focus(stocks, StocksPanel::kSymbolBox);
    type("ibm");
    press(Key::Enter);
    EXPECT_EQ(chartSymbol(), "");
    EXPECT_EQ(stocks->GetString(StocksPanel::kSymbolBox), "");

    std::vector<feed::FeedRecord> records = smallMarket(3);
    records.push_back(stockRecord("ABCDEFG", "Seven", flat(12)));
    records.push_back(stockRecord("ABCDEF", "Six", flat(13)));
    load(records);
    auto rowOf = [&](const char* symbol) {
        for (int32_t i = 0; i < stocks->rowCount(); ++i)
            if (std::strcmp(stocks->rows()->AtAs<StockEntry>(i)->symbol, symbol) == 0) return i;
        return -1;
    };
    ASSERT_GE(rowOf("ABCDEFG"), 0);
    struct Case {
        const char* typed;
        const char* chart;  // the selection's stock afterwards
    };
    const Case cases[] = {
        {"abcdefg", "ABCDEFG"},
        {"ABCDEFGH", "ABCDEFG"},  // longer than any symbol: not its first seven characters
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFG"},
        {"abcdef", "ABCDEF"},
        {"_SPX", "ABCDEF"},       // indices are not listed
        {"_spx", "ABCDEF"},
        {" S01", "S01"},          // no symbol, but the name "Stock S01" holds it
        {"S01", "S01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        focus(stocks, StocksPanel::kSymbolBox);
        type(c.typed);
        press(Key::Enter);
        EXPECT_EQ(chartSymbol(), c.chart);
        // For text that finds nothing the expected stock is the previous one: chart and selection
        // stay.
        EXPECT_EQ(stocks->ListSelection(StocksPanel::kStockList), rowOf(c.chart));
        EXPECT_EQ(stocks->GetString(StocksPanel::kSymbolBox), "");
    }
}

TEST_F(StocksPage, KeyboardSelectionStopsAtTheEnds) {
    // An empty list: only placeholders to step over.
    focus(stocks, StocksPanel::kStockList);
    // With no stocks the keys still move over placeholders; Home and PageUp come last, so the
    // selection must be back at 0.
    for (Key key : {Key::Up, Key::End, Key::Down, Key::PageDown, Key::Home, Key::PageUp}) press(key);
    EXPECT_EQ(stocks->ListSelection(StocksPanel::kStockList), 0);
    EXPECT_EQ(chartSymbol(), "");
    // Fewer rows than the list shows (placeholders below them), and more.
    for (int32_t count : {3, 40}) {
        SCOPED_TRACE(count);
        load(smallMarket(count));
        const int32_t items = listCount();
        ASSERT_GE(items, count);
        focus(stocks, StocksPanel::kStockList);
        press(Key::Home);
        press(Key::Up);
        EXPECT_EQ(stocks->ListSelection(StocksPanel::kStockList), 0);
        const std::string first = chartSymbol();
        EXPECT_EQ(first, stocks->rows()->AtAs<StockEntry>(0)->symbol);
        // From row 0 the last row is items - 1 steps away, so four presses go past the end and
        // must be absorbed.
        for (int i = 0; i < items + 3; ++i) press(Key::Down);
        EXPECT_EQ(stocks->ListSelection(StocksPanel::kStockList), items - 1);
        // A placeholder row shows nothing new: the chart keeps the last stock.
        EXPECT_EQ(chartSymbol(), stocks->rows()->AtAs<StockEntry>(count - 1)->symbol);
        press(Key::PageDown);
        press(Key::End);
        EXPECT_EQ(stocks->ListSelection(StocksPanel::kStockList), items - 1);
        press(Key::PageUp);
        press(Key::Home);
        press(Key::Up);
        EXPECT_EQ(stocks->ListSelection(StocksPanel::kStockList), 0);
        EXPECT_EQ(chartSymbol(), first);
    }
}

TEST_F(StocksPage, EveryColumnSortsBothWaysWithTies) {
    // Nothing loaded: every title may still be clicked.
    for (int32_t c = 0; c < kColumnCount; ++c) {
        // Two clicks per title leave the shared toggle as it was, so the first click after the
        // load still sorts descending.
        clickTitle(c);
        clickTitle(c);
    }
    EXPECT_EQ(stocks->rowCount(), 0);
    pixels();

    load({stockRecord("AAA", "beta", flat(10)), stockRecord("BBB", "Alpha", flat(20)), stockRecord("CCC", "BETA", flat(10)),
          stockRecord("DDD", "alpha", flat(30)), stockRecord("EEE", "Gamma", flat(20))});
    struct Values {
        const char* symbol;
        double change;
        int32_t volume, mean;
        double shortTerm, longTerm;
    };
    // Set by hand to give ties. The average volume is 3 throughout, which leaves its order to the
    // symbol alone. In names, Alpha and alpha tie and go BBB, DDD; then beta and BETA go AAA, CCC.
    const Values values[] = {{"AAA", 0.5, 5, 3, 1, 2},
                             {"BBB", -1, 5, 3, -1, 2},
                             {"CCC", -1, 7, 3, 1, -2},
                             {"DDD", 0, 1, 3, 0, 2},
                             {"EEE", 0.5, 7, 3, -1, -2}};
    for (const Values& v : values) {
        StockEntry* e = testing::entryOf(db(), v.symbol);
        ASSERT_NE(e, nullptr);
        e->changePercent = v.change;
        e->dayVolume = v.volume;
        e->meanVolume = v.mean;
        e->shortTermScore = v.shortTerm;
        e->longTermScore = v.longTerm;
    }
    // Ascending; ties (names differing only in case too) by symbol. Descending is the exact reverse.
    const std::vector<std::string> ascending[kColumnCount] = {
        {"AAA", "BBB", "CCC", "DDD", "EEE"}, {"BBB", "DDD", "AAA", "CCC", "EEE"}, {"AAA", "CCC", "BBB", "EEE", "DDD"},
        {"BBB", "CCC", "DDD", "AAA", "EEE"}, {"DDD", "AAA", "BBB", "CCC", "EEE"}, {"AAA", "BBB", "CCC", "DDD", "EEE"},
        {"BBB", "EEE", "DDD", "AAA", "CCC"}, {"CCC", "EEE", "AAA", "BBB", "DDD"},
    };
    for (int32_t c = 0; c < kColumnCount; ++c) {
        SCOPED_TRACE(kListingColumns[c].title);
        // Reversed as a whole, ties included, as a descending sort turns the symbols round too.
        const std::vector<std::string> descending(ascending[c].rbegin(), ascending[c].rend());
        clickTitle(c);
        ASSERT_TRUE(stocks->directionToggle());
        EXPECT_EQ(order(), descending);
        clickTitle(c);
        EXPECT_EQ(order(), ascending[c]);
    }
}

TEST_F(StocksPage, ClickingARowShowsItsStockInTheChart) {
    load(fourStocks(), kFourScores);
    EXPECT_EQ(chartSymbol(), "BBB");  // row 0 after the refresh
    // By short-term score the rows are BBB 4, AAA 2, DDD 1, CCC -3, so row 2 is DDD. The click
    // lands inside the row, 10 pixels in and 7 down.
    const Rect row = cellRect(2, kColumnName);
    click(shell.get(), {row.left + 10, row.top + 7});
    settle();
    EXPECT_EQ(stocks->ListSelection(StocksPanel::kStockList), 2);
    EXPECT_EQ(chartSymbol(), "DDD");
    // A sort moves another stock under the selection; the chart keeps what it showed.
    clickTitle(kColumnSymbol);
    EXPECT_EQ(chartSymbol(), "DDD");
}

TEST_F(StocksPage, ChartButtonsFollowTheIndicesFound) {
    struct Case {
        std::vector<std::string> indices;
        bool dow, spx, nasdaq;
    };
    const Case cases[] = {
        {{"_DJI", "_SPX", "_IXIC"}, true, true, true},
        {{"_SPX"}, false, true, false},
        {{}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indices.size());
        // The false keeps the three indices out of the market, so each case adds just its own.
        std::vector<feed::FeedRecord> records = smallMarket(3, false);
        for (const std::string& symbol : c.indices) records.push_back(stockRecord(symbol, symbol, flat(1000)));
        load(records);
        // The first pass looks at the window open during the load, the second at the one made by
        // reopen.
        for (int pass = 0; pass < 2; ++pass) {
            // The state holds in a window made again by a tab switch too.
            EXPECT_EQ(IsWindowEnabled(stocks->ControlHandle(StocksPanel::kDowChartButton)), c.dow);
            EXPECT_EQ(IsWindowEnabled(stocks->ControlHandle(StocksPanel::kSpxChartButton)), c.spx);
            EXPECT_EQ(IsWindowEnabled(stocks->ControlHandle(StocksPanel::kNasdaqChartButton)), c.nasdaq);
            reopen();
        }
        EXPECT_EQ(stocks->spxSeries() != nullptr, c.spx);
    }
    // With all three present each button shows its index.
    load(smallMarket(3));
    const std::pair<int32_t, const char*> buttons[] = {{StocksPanel::kDowChartButton, "_DJI"},
                                                        {StocksPanel::kSpxChartButton, "_SPX"},
                                                        {StocksPanel::kNasdaqChartButton, "_IXIC"}};
    for (const auto& [id, symbol] : buttons) {
        clickId(stocks, id);
        EXPECT_EQ(chartSymbol(), symbol);
    }
}

// Closes, opens, highs and lows all at the price, with this volume.
feed::FeedRecord levelRecord(const char* symbol, int32_t days, double price, int32_t volume) {
    feed::FeedRecord r = stockRecord(symbol, symbol, flat(price, days), volume);
    // High, low and open follow the close, so a history at one price gives the chart a range of
    // zero to scale by.
    for (feed::FeedBar& bar : r.bars) {
        bar.high = bar.low = bar.open = bar.close;
        bar.volume = volume;
    }
    return r;
}

TEST_F(StocksPage, ChartsAndIndexBoxesOfOddHistories) {
    std::vector<double> dear, crossing;
    for (int d = 0; d < 60; ++d) {
        dear.push_back(700.55 + d * 3.01);
        crossing.push_back(600 + d * 2);  // cents up to 655.35, whole units above
    }
    load({stockRecord("ONE", "One bar", {5}), levelRecord("FLAT", 60, 25, 1000), levelRecord("ZERO", 60, 0, 0),
          stockRecord("DEAR", "Dear", dear), stockRecord("CROSS", "Crossing", crossing),
          stockRecord("_SPX", "S&P 500", {1200}), levelRecord("_DJI", 60, 0, 0), levelRecord("_IXIC", 30, 2000, 0)});
    ASSERT_EQ(stocks->rowCount(), 5);
    struct Case {
        const char* symbol;
        int32_t bars;
        double latestClose;
    };
    // DEAR ends at 700.55 + 59 x 3.01 = 878.14, which is above 655.35 and so comes back in whole
    // units as 878. CROSS passes that limit on its way from 600 to 718, so one history holds both
    // kinds. Bar 0 is the newest day.
    const Case cases[] = {{"ONE", 1, 5},           {"FLAT", 60, 25},  {"ZERO", 60, 0},
                          {"DEAR", 60, 878},       {"CROSS", 60, 718}, {"_SPX", 1, 1200},
                          {"_DJI", 60, 0},         {"_IXIC", 30, 2000}};
    const Rect area = controlRect(stocks, StocksPanel::kChartArea);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        // Indices are not in the list, so the look-up can't reach them and their buttons are used;
        // the letter after the underscore tells which.
        if (c.symbol[0] == '_') {
            const int32_t button = c.symbol[1] == 'S'   ? StocksPanel::kSpxChartButton
                                   : c.symbol[1] == 'D' ? StocksPanel::kDowChartButton
                                                        : StocksPanel::kNasdaqChartButton;
            clickId(stocks, button);
        } else {
            focus(stocks, StocksPanel::kSymbolBox);
            type(c.symbol);
            press(Key::Enter);
        }
        ASSERT_EQ(chartSymbol(), c.symbol);
        const PriceSeries* series = stocks->chart()->series();
        EXPECT_EQ(series->count(), c.bars);
        EXPECT_DOUBLE_EQ(series->bar(0).close, c.latestClose);
        const Bitmap& b = pixels();
        // One bar, flat prices and prices of zero must still leave something drawn in the up or
        // down colour.
        EXPECT_GT(b.countColor(kChartUpColour, area) + b.countColor(kChartDownColour, area), 0);
    }
    // The three boxes show their labels, and numbers for values: the zero index's change is 0.
    const Bitmap& b = pixels();
    const std::pair<int32_t, const PriceSeries*> boxes[] = {{StocksPanel::kDowBox, stocks->dowSeries()},
                                                            {StocksPanel::kSpxBox, stocks->spxSeries()},
                                                            {StocksPanel::kNasdaqBox, stocks->nasdaqSeries()}};
    for (const auto& [box, series] : boxes) {
        SCOPED_TRACE(box);
        EXPECT_GT(inkIn(b, controlRect(stocks, box)).dark, 20);
        ASSERT_NE(series, nullptr);
        // A single bar has no earlier price to compare with, and a price of zero cannot be divided
        // by; the score has to be a finite number all the same.
        EXPECT_TRUE(std::isfinite(services.scoring->compositeScore(*series, 0, TimeHorizon::ShortTerm, true)));
    }
}

TEST_F(StocksPage, IndexBoxesShowValuesOnlyForIndicesFound) {
    std::vector<feed::FeedRecord> records = smallMarket(3, false);
    std::vector<double> falling;
    for (int d = 0; d < 60; ++d) falling.push_back(2000 - d);
    records.push_back(stockRecord("_DJI", "Dow", falling));
    load(records);
    const Bitmap& b = pixels();
    const testing::Ink dow = inkIn(b, controlRect(stocks, StocksPanel::kDowBox));
    EXPECT_GT(dow.dark, 20);  // the labels
    EXPECT_GT(dow.red, 5);    // a falling index
    const testing::Ink spx = inkIn(b, controlRect(stocks, StocksPanel::kSpxBox));
    // Without its index the box stays empty altogether, labels too.
    EXPECT_EQ(spx.dark + spx.red + spx.green, 0);
}

TEST_F(StocksPage, RefreshWaitsForALoadedDatabase) {
    // Nothing is loaded yet, so this call has to leave the rows, the index and the chart empty.
    // The later call, after the records are adopted, fills the list and the chart.
    services.host.refreshAfterDataLoad(true);
    EXPECT_EQ(stocks->rowCount(), 0);
    EXPECT_EQ(stocks->spxSeries(), nullptr);
    EXPECT_EQ(stocks->chart()->series(), nullptr);
    // The local file loaded after the window was made: the list still reaches every row.
    std::string error;
    ASSERT_TRUE(testing::adoptRecords(db(), smallMarket(40), &error)) << error;
    services.host.refreshAfterDataLoad(false);
    EXPECT_EQ(listCount(), 40);
    EXPECT_EQ(chartSymbol(), stocks->rows()->AtAs<StockEntry>(0)->symbol);
}

TEST_F(StocksPage, ScreenSummaryIsReadAtEveryOpening) {
    const Bitmap& before = pixels();
    EXPECT_EQ(std::string(stocks->screenSummary().data()), "(none)");
    EXPECT_GT(inkIn(before, controlRect(stocks, StocksPanel::kScreenTitle)).navy, 5);
    // Changed behind the open page, which keeps the text it read when it was opened. Reopening
    // makes it read the criteria again.
    services.screen.active = 1;
    services.screen.volumeOn = 1;
    services.screen.minVolumeK = 500;
    EXPECT_EQ(std::string(stocks->screenSummary().data()), "(none)");
    reopen();
    EXPECT_EQ(std::string(stocks->screenSummary().data()), "vol > 500K");
}

// --- CSV export ---

// The dark pixels of each pixel row of the rightmost dark shape in a title: the sort arrow
// when there is one (a triangle, widest row first when it points down), else the end of the text.
std::vector<int> rightmostShape(const Bitmap& b, const Rect& title) {
    auto dark = [&](int x, int y) {
        const Color c = b.pixel(x, y);
        return redOf(c) < 80 && greenOf(c) < 80 && blueOf(c) < 80;
    };
    // The search goes from the right edge leftwards, one pixel column at a time, and stops at the
    // first that holds a dark pixel. With none, right stays -1 and the result is empty.
    int right = -1;
    for (int x = title.right - 1; x >= title.left && right < 0; --x)
        for (int y = title.top; y < title.bottom; ++y)
            if (dark(x, y)) right = x;
    std::vector<int> rows;
    if (right < 0) return rows;
    for (int y = title.top; y < title.bottom; ++y) {
        int n = 0;
        // Counts within the nine pixel columns up to the rightmost dark one, cut off at the
        // title's left edge. That is wide enough for an arrow of 7.
        for (int x = std::max(title.left, right - 8); x <= right; ++x) n += dark(x, y) ? 1 : 0;
        // Rows above the shape are skipped, blank rows within it count as 0, and those below are
        // taken off at the end. An arrow pointing down thus gives 7, 5, 3, 1 at whatever height it
        // stands in the title.
        if (n > 0 || !rows.empty()) rows.push_back(n);
    }
    while (!rows.empty() && rows.back() == 0) rows.pop_back();
    return rows;
}

TEST_F(StocksPage, TheSelectedRowShowsInTheSelectionColours) {
    load(fourStocks(), kFourScores);
    const uint32_t highlight = sysColor(SysColor::Highlight);
    const uint32_t highlightText = sysColor(SysColor::HighlightText);
    ASSERT_NE(highlightText, highlight);
    struct Step {
        int32_t select;  // -1: leave as the refresh left it
        int32_t highlighted;
    };
    // Row 0 after the refresh; then a click's row; a placeholder below the stocks shows none.
    const Step steps[] = {{-1, 0}, {2, 2}, {3, 3}, {6, -1}, {1, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.select);
        if (step.select >= 0) {
            const Rect row = cellRect(step.select, kColumnName);
            click(shell.get(), {row.left + 10, row.top + 7});
            settle();
        }
        const Bitmap& b = pixels();
        // Seven rows take in the four stocks and three placeholders, so a band that strayed or
        // stayed behind from the previous step is found.
        for (int32_t row = 0; row < 7; ++row) {
            SCOPED_TRACE(row);
            const bool on = row == step.highlighted;
            // Score cells too: the whole row is one band, its text in the selection's text colour.
            for (int32_t c : {kColumnSymbol, kColumnChange, kColumnShortTerm, kColumnLongTerm}) {
                // The text covers part of the band, hence more than 0.6; off the selected row not
                // one pixel may have the highlight colour.
                const double share = shareOf(b, cellRect(row, c), highlight);
                if (on) {
                    EXPECT_GT(share, 0.6) << c;
                } else {
                    EXPECT_EQ(share, 0) << c;
                }
            }
            if (on) {
                // Light text on the band: no black, red or green ink across the eight columns.
                const Rect whole = cellRect(row, -1);
                const testing::Ink ink = inkIn(b, Rect{whole.left, whole.top, whole.left + 780, whole.bottom});
                EXPECT_EQ(ink.red + ink.green + ink.dark, 0);
                EXPECT_GT(shareOf(b, cellRect(row, kColumnName), highlightText), 0);
            }
        }
    }
}

TEST_F(StocksPage, TheSortedColumnsTitleCarriesAnArrowThatPointsItsWay) {
    const std::vector<int> down = {7, 5, 3, 1}, up = {1, 3, 5, 7};
    struct Step {
        std::function<void(StocksPage&)> act;
        int32_t column;
        bool descending;
    };
    // The combobox steps leave the titles' toggle alone. Name, % Change and Volume turn it to
    // true, false, true; after two combobox sorts the click on Long-term turns it to false and
    // sorts ascending, and the one on Symbol to true. Reopening keeps both the column and the
    // direction.
    const Step steps[] = {
        {[](StocksPage&) {}, kColumnShortTerm, true},  // the refresh's own sort
        // The titles share one toggle, the first click sorts descending.
        {[](StocksPage& t) { t.clickTitle(kColumnName); }, kColumnName, true},
        {[](StocksPage& t) { t.clickTitle(kColumnChange); }, kColumnChange, false},
        {[](StocksPage& t) { t.clickTitle(kColumnVolume); }, kColumnVolume, true},
        {[](StocksPage& t) { t.stepCombo(Key::End); }, kColumnLongTerm, false},   // Worst long-term
        {[](StocksPage& t) { t.stepCombo(Key::Up); }, kColumnShortTerm, false},   // Worst short-term
        {[](StocksPage& t) { t.clickTitle(kColumnLongTerm); }, kColumnLongTerm, false},
        {[](StocksPage& t) { t.clickTitle(kColumnSymbol); }, kColumnSymbol, true},
        {[](StocksPage& t) { t.reopen(); }, kColumnSymbol, true},
    };
    load(fourStocks(), kFourScores);
    for (const Step& step : steps) {
        step.act(*this);
        SCOPED_TRACE(::testing::Message() << kListingColumns[step.column].title << (step.descending ? " down" : " up"));
        EXPECT_EQ(stocks->sortColumn(), step.column);
        EXPECT_EQ(stocks->sortDescending(), step.descending);
        const Bitmap& b = pixels();
        for (int32_t c = 0; c < kColumnCount; ++c) {
            const Rect title = controlRect(stocks, StocksPanel::kFirstColumnTitle + c);
            // The other titles give the end of their text, which must not look like either arrow,
            // so an arrow left behind by the previous sort is caught.
            const std::vector<int> shape = rightmostShape(b, title);
            if (c == step.column) {
                EXPECT_EQ(shape, step.descending ? down : up) << c;
            } else {
                EXPECT_NE(shape, down) << c;
                EXPECT_NE(shape, up) << c;
            }
        }
    }
}

TEST_F(StocksPage, ASortShowsTheFirstRowAndKeepsTheSelectedStock) {
    std::vector<feed::FeedRecord> records = smallMarket(60);
    std::vector<ScoreRow> scores;
    static std::vector<std::string> symbols;
    symbols.clear();
    for (int i = 0; i < 60; ++i) symbols.push_back(records[static_cast<size_t>(i)].symbol);
    // Short-term falls with the symbol, long-term rises: each sort turns the list over.
    for (int i = 0; i < 60; ++i) scores.push_back({symbols[static_cast<size_t>(i)].c_str(), 100.0 - i, i - 30.0});
    load(records, scores);
    focus(stocks, StocksPanel::kStockList);
    // Row 0 is S00 with 100, and the score falls by one per stock, so 45 steps down lead to S45
    // and scroll the top rows out of view.
    for (int i = 0; i < 45; ++i) press(Key::Down);
    ASSERT_GT(listTop(), 20);
    ASSERT_EQ(chartSymbol(), "S45");
    struct Step {
        std::function<void(StocksPage&)> act;
        const char* first;
    };
    // S00 has the lowest long-term score, -30, and S59 the lowest short-term score, 100 - 59 = 41.
    // The two title clicks then sort by symbol, descending first.
    const Step steps[] = {
        {[](StocksPage& t) { t.stepCombo(Key::End); }, "S00"},     // Worst long-term
        {[](StocksPage& t) { t.stepCombo(Key::Up); }, "S59"},      // Worst short-term
        {[](StocksPage& t) { t.clickTitle(kColumnSymbol); }, "S59"},
        {[](StocksPage& t) { t.clickTitle(kColumnSymbol); }, "S00"},
    };
    for (const Step& step : steps) {
        step.act(*this);
        SCOPED_TRACE(step.first);
        EXPECT_EQ(order().front(), step.first);
        // The list goes to its top even if that puts the selected stock out of view: S45 moves
        // between row 45 and row 59 - 45 = 14.
        EXPECT_EQ(listTop(), 0);
        EXPECT_EQ(stocks->ListSelection(StocksPanel::kStockList), rowOf("S45"));
        EXPECT_EQ(chartSymbol(), "S45");
        // What the list shows at its top is the first row.
        const Bitmap& b = pixels();
        EXPECT_GT(inkIn(b, cellRect(0, kColumnSymbol)).dark, 5);
    }
}

// Gives each test an empty folder and answers the question for a path itself: answer is what the
// user would have chosen, empty for cancel, and asked keeps what the panel suggested.
class Export : public StocksPage {
protected:
    void SetUp() override {
        StocksPage::SetUp();
        // The process id keeps test runs side by side out of each other's folder; what an earlier
        // run with the same id left is removed first.
        folder = fs::path(::testing::TempDir()) / ("views_panels_export_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        services.host.chooseSavePath = [this](const char* name, const char* description, const char* extension) {
            asked.push_back(std::string(name) + "|" + description + "|" + extension);
            return answer;
        };
    }
    void TearDown() override {
        fs::remove_all(folder);
        StocksPage::TearDown();
    }
    // Names are relative to the fixture's folder and sorted, since a directory is read in no fixed
    // order. Files in subfolders are found as well.
    std::vector<std::string> filesIn(const fs::path& where) {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(where)) names.push_back(fs::relative(e.path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Read as binary to keep the carriage returns. A file that cannot be opened gives an empty
    // string.
    static std::string contents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    const char* statusText() { return shell->statusBar()->displayedText(); }

    fs::path folder;
    std::string answer;
    std::vector<std::string> asked;
};

TEST_F(Export, WritesTheListingInItsCurrentOrder) {
    load(fourStocks(), kFourScores);
    stepCombo(Key::End);  // "Worst long-term"
    ASSERT_EQ(comboText(), "Worst long-term");
    answer = (folder / "Stockdata.csv").string();
    clickId(stocks, StocksPanel::kExportButton);
    EXPECT_EQ(asked, (std::vector<std::string>{"Stockdata.csv|.CSV file|.csv"}));
    const std::string text = contents(folder / "Stockdata.csv");
    const std::string header = "\"Symbol\",\"Name\",\"Close\",\"% Change\",\"Volume\",\"Ave. Vol\",\"Short-term\",\"Long-term\"\r\n";
    ASSERT_EQ(text.substr(0, header.size()), header);
    // Nineteen characters reach just into the third field: text fields are in quotes, while the
    // close of 30 starts with a bare 3.
    EXPECT_EQ(text.substr(header.size(), 19), "\"AAA\",\"Zeta Corp\",3");
    std::vector<std::string> symbols;
    std::istringstream lines(text.substr(header.size()));
    // getline takes the line feed away and leaves the carriage return, so its presence at the end
    // shows CR LF. The symbol is the three characters after the opening quote.
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.back(), '\r');
        symbols.push_back(line.substr(1, 3));
    }
    EXPECT_EQ(symbols, (std::vector<std::string>{"AAA", "CCC", "DDD", "BBB"}));
}

TEST_F(Export, WritesOnlyWhereTheUserChose) {
    load(fourStocks(), kFourScores);
    fs::create_directories(folder / "a");
    struct Case {
        std::string chosen;
        bool written;
        std::vector<std::string> files;
    };
    // The folder is kept from case to case, so report stays in the lists after it was written. The
    // missing folder is not made, and a backslash or a bar in a name is refused although a Linux
    // file system would take it.
    const Case cases[] = {
        {"", false, {"a"}},  // cancelled
        {(folder / "report").string(), true, {"a", "report"}},
        {(folder / "missing" / "x.csv").string(), false, {"a", "report"}},
        {(folder / "a\\b.csv").string(), false, {"a", "report"}},
        {(folder / "c|d.csv").string(), false, {"a", "report"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        answer = c.chosen;
        shell->statusBar()->SetMessage(nullptr);
        EXPECT_EQ(stocks->exportListing(), c.written);
        EXPECT_EQ(filesIn(folder), c.files);
        // A cancelled choice returns false like a failure, but it is not reported.
        if (!c.written && !c.chosen.empty()) {
            EXPECT_EQ(std::string(statusText()), "Export failed: cannot write " + c.chosen);
        } else {
            EXPECT_STREQ(statusText(), "Ready");
        }
    }
    EXPECT_EQ(contents(folder / "report").substr(0, 9), "\"Symbol\",");
}

TEST_F(Export, EmptyListingWritesTheTitleLineAlone) {
    answer = (folder / "empty.csv").string();
    // Nothing is loaded here. The export still counts as written, with the titles and their line
    // end and no rows.
    EXPECT_TRUE(stocks->exportListing());
    EXPECT_EQ(contents(folder / "empty.csv"),
              "\"Symbol\",\"Name\",\"Close\",\"% Change\",\"Volume\",\"Ave. Vol\",\"Short-term\",\"Long-term\"\r\n");
}

TEST_F(Export, PathsThatCannotBeWrittenAreReported) {
    load(fourStocks(), kFourScores);
    fs::create_directories(folder / "a");
    std::ofstream(folder / "plain") << "kept";
    // 255 bytes is the usual limit for one file name on Linux. One more has to fail, while the
    // longest allowed must work, so a temporary file can't be named by adding to the chosen name.
    const std::string longest(255, 'n'), tooLong(256, 'n');
    struct Case {
        std::string chosen;
        bool written;
    };
    const Case cases[] = {
        {(folder / "a").string(), false},             // an existing folder
        {(folder / "a").string() + "/", false},
        {(folder / "plain" / "x.csv").string(), false},  // a file taken for a folder
        {"/proc/views_panels_export.csv", false},     // not writable, not even for root
        {"/dev/full", false},                          // opens, but every write fails
        {(folder / tooLong).string(), false},
        {(folder / longest).string(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.substr(0, 80));
        answer = c.chosen;
        shell->statusBar()->SetMessage(nullptr);
        EXPECT_EQ(stocks->exportListing(), c.written);
        if (c.written) {
            EXPECT_STREQ(statusText(), "Ready");
            EXPECT_EQ(contents(c.chosen).substr(0, 9), "\"Symbol\",");
        } else {
            EXPECT_EQ(std::string(statusText()), "Export failed: cannot write " + c.chosen);
        }
    }
    EXPECT_TRUE(fs::is_directory(folder / "a"));
    EXPECT_TRUE(fs::is_empty(folder / "a"));
    EXPECT_EQ(contents(folder / "plain"), "kept");
}

// Runs the export with files limited to the size, so that a write past it fails.
bool exportWithFileSizeLimit(StocksPanel* stocks, rlim_t limit) {
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // The soft limit alone is lowered: a process may raise it again up to the hard limit without
    // special rights.
    small.rlim_cur = limit;
    // Going past the limit raises SIGXFSZ, which by default ends the process. Ignored, the write
    // fails with an error instead, so this has to come before the limit.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = stocks->exportListing();
    // The limit goes back up before the signal's old handling returns, so no write is caught
    // between the two.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    return written;
}

TEST_F(Export, AWriteThatFailsHalfwayLeavesNoHalfFile) {
    load(smallMarket(100));  // about 8 KB of text
    // Longer than both the limit and the new listing, and written before the limit applies. Even a
    // partial overwrite would change its size or content.
    const std::string old(20000, 'x');
    std::ofstream(folder / "old.csv", std::ios::binary) << old;
    for (const char* name : {"old.csv", "new.csv"}) {
        SCOPED_TRACE(name);
        answer = (folder / name).string();
        shell->statusBar()->SetMessage(nullptr);
        EXPECT_FALSE(exportWithFileSizeLimit(stocks, 4096));
        EXPECT_EQ(std::string(statusText()), "Export failed: cannot write " + answer);
    }
    // The file replaced keeps its old content; the new one is not made; nothing else is left.
    const std::string kept = contents(folder / "old.csv");
    EXPECT_EQ(kept.size(), old.size());
    EXPECT_TRUE(kept == old) << "the old file was overwritten";
    // A new.csv or a temporary file left by either attempt would show up here.
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"old.csv"}));

    // Once the disk has room again the same export replaces the file, and the status line no
    // longer tells of the failure.
    answer = (folder / "old.csv").string();
    EXPECT_TRUE(stocks->exportListing());
    EXPECT_EQ(contents(folder / "old.csv").substr(0, 9), "\"Symbol\",");
    EXPECT_STREQ(statusText(), "Ready");
}

// The export through the real save dialog, which the main window lends the panel; the owner
// window hands each idle moment of the dialog's loop to the next step.
class ExportDialog : public Export {
protected:
    void SetUp() override {
        Export::SetUp();
        WindowClass cls;
        cls.name = "ExportDialogOwner";
        cls.proc = [this](WindowHandle h, Message m, WParam w, LParam l) -> LResult {
            // While the modal dialog has no messages waiting, it sends its owner EnterIdle with
            // the dialog's handle in the last parameter. Each such moment runs one step. When the
            // steps are used up the dialog is cancelled, so that a test can't wait for it forever.
            if (m != msg::EnterIdle) return DefWindowProc(h, m, w, l);
            const WindowHandle dlg = handleFromParam(l);
            if (step < steps.size()) steps[step++](dlg);
            else SendMessage(dlg, msg::Command, commandParam(dialog_id::Cancel, 0));
            return 0;
        };
        ASSERT_TRUE(RegisterClass(cls));
        owner = CreateWindow("ExportDialogOwner", "owner", style::Popup | style::Caption, Rect::fromSize(0, 0, 600, 400));
        ASSERT_TRUE(IsWindow(owner));
        chooser = AdoptRef(new SaveFileChooser(owner));
        services.host.chooseSavePath = [this](const char* name, const char* description, const char* extension) {
            return chooser->choose(name, description, extension);
        };
        SetMessageBoxHook([this](const std::string& text, const std::string&, unsigned) {
            questions.push_back(text);
            return replace ? dialog_id::Yes : dialog_id::No;
        });
    }
    void TearDown() override {
        // The hook and the chooser go before what they use: the hook refers to this fixture, and
        // the chooser was made with the owner window.
        SetMessageBoxHook(nullptr);
        chooser = nullptr;
        DestroyWindow(owner);
        Export::TearDown();
    }
    // Types a name and presses Save.
    void save(const std::string& name) {
        // The name is captured by value, because the step runs later, inside the dialog's own
        // loop, and the argument may be gone by then.
        steps.push_back([name](WindowHandle dlg) {
            SetDlgItemText(dlg, save_dialog_id::NameEdit, name);
            SendMessage(dlg, msg::Command, commandParam(dialog_id::Ok, 0));
        });
    }

    WindowHandle owner;
    RefPtr<SaveFileChooser> chooser;
    std::vector<std::function<void(WindowHandle)>> steps;
    // Index of the next step. A test that opens another dialog clears the list and sets this back
    // to 0; left at 1 with one new step, the dialog would be cancelled at once.
    size_t step = 0;
    bool replace = false;
    std::vector<std::string> questions;
};

TEST_F(ExportDialog, ReplacingAFileAsksFirst) {
    load(fourStocks(), kFourScores);
    const fs::path file = folder / "Stockdata.csv";
    // Longer than the listing, so that a replacement that kept the old length would show.
    const std::string old(20000, 'x');
    std::ofstream(file, std::ios::binary) << old;
    auto unchanged = [&] { return contents(file) == old; };

    save(file.string());  // No: the dialog stays open, and is then cancelled
    // After No the dialog is still open. The next idle moment finds no step left and cancels it,
    // so the export returns false.
    EXPECT_FALSE(stocks->exportListing());
    EXPECT_EQ(questions, (std::vector<std::string>{"Stockdata.csv already exists.\nDo you want to replace it?"}));
    EXPECT_TRUE(unchanged());

    replace = true;
    steps.clear();
    step = 0;
    save(file.string());
    EXPECT_TRUE(stocks->exportListing());
    EXPECT_EQ(questions.size(), 2u);
    TextString listing;
    appendListingCsv(listing, *stocks->rows());
    const std::string expected(listing.data(), static_cast<size_t>(listing.length()));
    // The size is compared first: leftovers of the 20,000 old characters would show here with a
    // short message instead of a dump.
    EXPECT_EQ(contents(file).size(), expected.size());
    EXPECT_TRUE(contents(file) == expected);

    // A name without an extension is written as typed; a new file is not asked about.
    steps.clear();
    step = 0;
    save((folder / "report").string());
    EXPECT_TRUE(stocks->exportListing());
    // Still the two questions from before, so the new name raised none.
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"Stockdata.csv", "report"}));
}

} // namespace
} // namespace vt
