/*
 * Runs the modal trade details dialog and checks its painting, its ways of ending and its contents
 * after a real run. RunModal returns only once the dialog has ended, so each test installs an open
 * hook that looks at the dialog from inside and then posts a command or injects a key to end it.
 * What the hook sees is copied into locals and checked after the dialog is gone. The hook is
 * static and captures those locals by reference, so it has to be cleared before another test can
 * open a dialog.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "backtest/backtest_panel.h"
#include "backtest/backtest_trade.h"
#include "backtest/details_dialog.h"
#include "backtest/trade_details.h"
#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "database/history_format.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/color.h"
#include "platform/gdi/font.h"
#include "tests/backtest_panels/page_fixture.h"

namespace vt {
namespace {

using namespace platform;
using testing::PageTest;

// Shows the dialog at once and lets a test look at it before it ends it.
void showNow(BacktestDetailsDialog& d) {
    // Showing, updating and flushing in this order gets the dialog painted and presented before a
    // test reads its bitmap.
    ShowWindow(d.dialog(), true);
    UpdateWindow(d.dialog());
    FlushPresents();
}

// Pixels within a small distance of a colour: anti-aliased text seldom reaches its exact colour.
int countNear(const Bitmap& b, Colour c, const Rect& r) {
    // The distance is the sum of the three channel differences. A pixel off by 32 in each channel
    // gives 96 and counts; one off by 33 in each gives 99 and does not. The right and bottom edges
    // are exclusive.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const Color p = b.pixel(x, y);
            if (std::abs(redOf(p) - redOf(c)) + std::abs(greenOf(p) - greenOf(c)) + std::abs(blueOf(p) - blueOf(c)) <= 96)
                ++n;
        }
    return n;
}

// The command is posted, not sent, so the hook returns first and the dialog's own loop handles it.
// Any control id will do, which lets a test imitate clicks on titles and list notifications as
// well as buttons.
void postCommand(WindowHandle dialog, int32_t id) {
    PostMessage(dialog, msg::Command, commandParam(id, notify::ButtonClicked), toParam(GetDlgItem(dialog, id)));
}

// Builds a trade with both dates in October 2008. A sellDay of 0 leaves sellDate at 0, which marks
// the trade as still open; price is then its current price rather than a selling price.
RefPtr<BacktestTrade> trade(const char* symbol, double buy, double price, int32_t buyDay, int32_t sellDay) {
    RefPtr<BacktestTrade> t =
        AdoptRef(new BacktestTrade(symbol, static_cast<int32_t>(std::char_traits<char>::length(symbol)), nullptr, 0));
    t->buyPrice = buy;
    t->price = price;
    t->buyDate = history::packDate(2008, 10, buyDay);
    t->sellDate = sellDay ? history::packDate(2008, 10, sellDay) : 0;
    return t;
}

// Notes whether its owner was disabled while the dialog handled its commands.
class WatchedDetails : public BacktestDetailsDialog {
public:
    WatchedDetails(ObjectList* trades, WindowHandle owner) : BacktestDetailsDialog(nullptr, trades, 10), owner_(owner) {}
    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override {
        if (command == kEventOk || command == kEventCancel || command == kEventCommand) {
            ++commands;
            // Once true this stays true, so a single command handled while the owner was enabled
            // is enough to fail the test.
            ownerEnabled = ownerEnabled || IsWindowEnabled(owner_);
        }
        // The base class still handles the command; without this call Close and Escape would not
        // end the dialog.
        return BacktestDetailsDialog::OnCommand(command, argument, source);
    }
    int commands = 0;
    bool ownerEnabled = false;

private:
    WindowHandle owner_;
};

class DetailsDialogTest : public PageTest {
protected:
    void TearDown() override {
        // Clears the hook even when a failed ASSERT left a test early, because its captured locals
        // no longer exist by then.
        BacktestDetailsDialog::SetOpenHook(nullptr);
        PageTest::TearDown();
    }
};

// Gains 10, -5, 4 (open) and -70 on a portfolio of 10: totals 1.00, 0.50, 0.90 and -6.10. On a
// scaled display the rows and columns grow with the text.
TEST_F(DetailsDialogTest, PaintsEveryTradeInItsColumnsWithTheRunningTotal) {
    for (const int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        // The resolution is set before the dialog is created, so that its layout is made for it.
        setLogicalPixelsPerInch(dpi);
        RefPtr<ObjectList> trades = AdoptRef(new ObjectList());
        for (const RefPtr<BacktestTrade>& t : {trade("AAA", 10, 11, 1, 5), trade("BBB", 10, 9.5, 2, 6),
                                               trade("CCC", 10, 10.4, 3, 0), trade("DDD", 10, 3, 4, 9)}) {
            trades->Append(t.get());
        }
        RefPtr<BacktestDetailsDialog> dialog = AdoptRef(new BacktestDetailsDialog(nullptr, trades.get(), 10));
        // Drops the test's own reference, so the list survives RunModal only because the dialog
        // keeps it.
        trades = nullptr;
        std::vector<Bounds> titles;
        int32_t items = -1;
        Rect list;
        Bitmap pixels;
        BacktestDetailsDialog::SetOpenHook([&](BacktestDetailsDialog& d) {
            showNow(d);
            for (int32_t c = 0; c < kDetailsColumnCount; ++c) {
                Bounds b;
                d.ControlRect(BacktestDetailsDialog::kTitleFirst + c, b);
                titles.push_back(b);
            }
            const WindowHandle l = d.ControlHandle(BacktestDetailsDialog::kTradeList);
            items = static_cast<int32_t>(SendMessage(l, msg::ListGetCount));
            list = MapWindowRect(l, d.dialog(), GetClientRect(l));
            // Copies the bitmap, since the window it belongs to is gone once RunModal returns.
            pixels = *GetWindowBitmap(d.dialog());
            if (dpi == 192) {
                EXPECT_FALSE(screenshotNow("details_dialog_scale_2").empty());
            }
            postCommand(d.dialog(), BacktestDetailsDialog::kClose);
        });
        // Close answers 1; Escape would answer 0.
        EXPECT_EQ(dialog->RunModal(), 1);
        ASSERT_EQ(items, 4);
        const std::vector<double> totals = dialog->totals();
        ASSERT_EQ(totals.size(), 4u);
        // Each trade adds its percentage gain divided by the portfolio size of 10: 10 / 10 = 1.0,
        // then 1.0 - 0.5 = 0.5, 0.5 + 0.4 = 0.9 and 0.9 - 7.0 = -6.1. The open trade counts as
        // well.
        EXPECT_NEAR(totals[0], 1.0, 1e-9);
        EXPECT_NEAR(totals[1], 0.5, 1e-9);
        EXPECT_NEAR(totals[2], 0.9, 1e-9);
        EXPECT_NEAR(totals[3], -6.1, 1e-9);

        // The titles stand in a row from the first one's left edge, 90, 90, 70, 70, 70, 70, 90 wide
        // at 96 dpi.
        ASSERT_EQ(titles.size(), 7u);
        int32_t widths[] = {90, 90, 70, 70, 70, 70, 90};
        // At 192 dpi a width of 90 becomes 180 and one of 70 becomes 140.
        for (int32_t& w : widths) w = w * dpi / 96;
        for (int32_t c = 0; c < 7; ++c) {
            EXPECT_EQ(titles[c].width, widths[c]) << c;
            if (c > 0) {
                EXPECT_EQ(titles[c].x, titles[c - 1].x + widths[c - 1]) << c;
            }
            EXPECT_EQ(titles[c].y, titles[0].y) << c;
            const Rect r = Rect::fromSize(titles[c].x, titles[c].y, titles[c].width, titles[c].height);
            // More than half is enough, because the title's text covers part of the background.
            EXPECT_GT(pixels.countColor(kDetailsTitleBackground, r), r.width() * r.height() / 2) << "title " << c;
        }

        // Rows alternate #EDF3FE and #FFFFFF; the gain is red for a loss and green otherwise, the
        // total red once it turns negative.
        const int32_t row = BacktestDetailsDialog::kRowHeight * dpi / 96;
        // The second row has a red gain but a green total, as -5 % only lowers the total from 1.00
        // to 0.50. The last row is red in both columns. This tells the two colour choices apart.
        struct Expect {
            Colour back;
            bool gainRed;
            bool totalRed;
        } rows[] = {{kDetailsEvenRow, false, false}, {kDetailsOddRow, true, false},
                    {kDetailsEvenRow, false, false}, {kDetailsOddRow, true, true}};
        // Columns come from the title positions and rows from the list's top edge, both in dialog
        // coordinates like the bitmap. It holds only while the list is not scrolled.
        auto cell = [&](int32_t r, int32_t c) {
            return Rect::fromSize(titles[c].x, list.top + r * row, titles[c].width, row);
        };
        for (int32_t r = 0; r < 4; ++r) {
            const Rect open = cell(r, kDetailsOpen);
            EXPECT_GT(pixels.countColor(rows[r].back, open), open.width() * open.height() / 2) << "row " << r;
            EXPECT_GT(countNear(pixels, kDetailsText, open), 0) << "row " << r << " has its date";
            const Rect gain = cell(r, kDetailsGain), total = cell(r, kDetailsTotal);
            // Each cell is tested for both colours, so text in the wrong colour fails as surely as
            // missing text.
            EXPECT_EQ(countNear(pixels, kDetailsLoss, gain) > 0, rows[r].gainRed) << "row " << r;
            EXPECT_EQ(countNear(pixels, kDetailsProfit, gain) > 0, !rows[r].gainRed) << "row " << r;
            EXPECT_EQ(countNear(pixels, kDetailsLoss, total) > 0, rows[r].totalRed) << "row " << r;
            EXPECT_EQ(countNear(pixels, kDetailsProfit, total) > 0, !rows[r].totalRed) << "row " << r;
        }
        // Below the last trade the rows are only striped.
        const Rect empty = Rect::fromSize(list.left, list.top + 4 * row, list.width(), row);
        EXPECT_EQ(countNear(pixels, kDetailsText, empty), 0);
        // The hook refers to locals of this pass, so it goes before they do.
        BacktestDetailsDialog::SetOpenHook(nullptr);
    }
    setLogicalPixelsPerInch(96);
}

// Only Close and Escape end the dialog: clicks on titles and rows leave it open.
TEST_F(DetailsDialogTest, OnlyCloseAndEscapeEndTheDialog) {
    const struct {
        const char* name;
        // Control ids whose commands are posted first and must leave the dialog open.
        std::vector<int32_t> before;
        int32_t end; // 1 Close, 2 Escape
        int32_t result;
    } cases[] = {
        {"Close", {}, 1, 1},
        {"title clicks, then Close", {401, 405, 407}, 1, 1},
        {"a list notification, then Escape", {110, 403}, 2, 0},
    };
    for (const auto& c : cases) {
        RefPtr<ObjectList> trades = AdoptRef(new ObjectList());
        trades->Append(trade("AAA", 10, 11, 1, 5).get());
        RefPtr<WatchedDetails> dialog = AdoptRef(new WatchedDetails(trades.get(), frame_->handle()));
        trades = nullptr;
        WindowHandle shown;
        BacktestDetailsDialog::SetOpenHook([&](BacktestDetailsDialog& d) {
            showNow(d);
            shown = d.dialog();
            // Posted commands are handled in order, so all of these reach the dialog before the
            // one that ends it.
            for (int32_t id : c.before) postCommand(d.dialog(), id);
            if (c.end == 1) postCommand(d.dialog(), 1);
            else backend_.injectKey(GetWindowSurface(d.dialog()), Key::Escape);
        });
        EXPECT_EQ(dialog->RunModal(), c.result) << c.name;
        // One more than the commands posted before: three title clicks and Close make 4. Escape
        // also arrives as a command, so two commands and Escape make 3.
        EXPECT_EQ(dialog->commands, static_cast<int>(c.before.size()) + 1) << c.name;
        EXPECT_FALSE(dialog->ownerEnabled) << c.name << ": the main window waits while the dialog is open";
        EXPECT_FALSE(IsWindow(shown)) << c.name;
        // The frame has to be usable again once the dialog has closed.
        EXPECT_TRUE(IsWindowEnabled(frame_->handle())) << c.name;
    }
}

// "Details" lists the run's open trades and closed trades in ascending order of purchase.
TEST_F(DetailsDialogTest, DetailsButtonListsTheRunsTradesByPurchaseDate) {
    loadMarket(40, 200);
    RefPtr<BacktestPanel> panel = AdoptRef(new BacktestPanel(tabs_.get(), services_, background_.get()));
    panel->setThreadCount(2);
    place(panel.get(), kBacktestingTab);
    showTab(kBacktestingTab);
    // Score limits this low keep the scores from holding back purchases, so the run has plenty of
    // trades.
    panel->SetText(kBacktestStockScoreEdit, "-1000");
    panel->SetText(kBacktestMarketScoreEdit, "-1000");
    panel->SetText(kBacktestMaxPortfolioEdit, "3");
    clickControl(panel->ControlHandle(BacktestPanel::kStart));
    settle();
    const BacktestSimulation& sim = panel->simulation();
    // With a maximum portfolio of 3, more than three trades means that some were sold, so the list
    // has closed trades to merge.
    ASSERT_GT(sim.results().tradesOpened, 3);
    ASSERT_TRUE(IsWindowEnabled(panel->ControlHandle(BacktestPanel::kDetails)));

    int opened = 0;
    int32_t items = -1, maxPortfolio = 0;
    std::vector<int32_t> buyDates;
    double lastTotal = 0;
    BacktestDetailsDialog::SetOpenHook([&](BacktestDetailsDialog& d) {
        ++opened;
        showNow(d);
        items = static_cast<int32_t>(SendMessage(d.ControlHandle(BacktestDetailsDialog::kTradeList), msg::ListGetCount));
        maxPortfolio = d.maxPortfolio();
        // Dates are copied out here for the order check after the dialog has ended.
        for (BaseObject* o : d.trades()) buyDates.push_back(static_cast<BacktestTrade*>(o)->buyDate);
        if (!d.totals().empty()) lastTotal = d.totals().back();
        EXPECT_FALSE(screenshotNow("details_dialog").empty());
        backend_.injectKey(GetWindowSurface(d.dialog()), Key::Escape);
    });
    clickControl(panel->ControlHandle(BacktestPanel::kDetails));
    settle();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(items, sim.results().tradesOpened);
    EXPECT_EQ(maxPortfolio, 3);
    // Several trades may share a purchase date; equal neighbours still count as sorted.
    EXPECT_TRUE(std::is_sorted(buyDates.begin(), buyDates.end()));
    EXPECT_NEAR(lastTotal, sim.results().totalPortfolioGain, 1e-9) << "the Total column ends at the portfolio gain";
    EXPECT_TRUE(IsWindowEnabled(frame_->handle()));
}

} // namespace
} // namespace vt
