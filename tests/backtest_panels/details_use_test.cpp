// The "Details" button and its dialog as a user works them after real runs: no trades, only
// open trades, hundreds of trades browsed with the keyboard and the wheel, and the dialog
// ended by Enter, Escape or its close box, and opened again.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "backtest/backtest_panel.h"
#include "backtest/backtest_simulation.h"
#include "backtest/backtest_trade.h"
#include "backtest/details_dialog.h"
#include "backtest/trade_details.h"
#include "core/object_list.h"
#include "platform/gdi/bitmap.h"
#include "tests/backtest_panels/backtest_page_fixture.h"

namespace vt {
namespace {

using namespace platform;

void postCommandTo(WindowHandle dialog, int32_t id) {
    PostMessage(dialog, msg::Command, commandParam(id, notify::ButtonClicked), toParam(GetDlgItem(dialog, id)));
}

// Dispatches what is pending inside the modal dialog, as its own loop would.
void pumpDialog(WindowHandle dialog) {
    MessageRecord m;
    for (int i = 0; i < 10000 && PeekMessage(m); ++i) {
        if (IsDialogMessage(dialog, m)) continue;
        TranslateMessage(m);
        DispatchMessage(m);
    }
}

class DetailsUseTest : public testing::BacktestPageTest<BacktestPanel> {
protected:
    void TearDown() override {
        BacktestDetailsDialog::SetOpenHook(nullptr);
        BacktestPageTest::TearDown();
    }
    // A run on the page with these edits, everything else as it is.
    void runWith(const std::vector<std::pair<int32_t, const char*>>& edits, const std::vector<int32_t>& labels = {}) {
        showTab(kBacktestingTab);
        panel->SetText(kBacktestStockScoreEdit, "-1000");
        panel->SetText(kBacktestMarketScoreEdit, "-1000");
        for (int32_t id : labels) clickId(id);
        for (const auto& [id, text] : edits) panel->SetText(id, text);
        clickId(BacktestPanel::kStart);
        settle();
    }
    // Clicks Details; the hook sees the dialog (shown) and must end it.
    int openDetails(const std::function<void(BacktestDetailsDialog&)>& look) {
        int opened = 0;
        BacktestDetailsDialog::SetOpenHook([&](BacktestDetailsDialog& d) {
            ++opened;
            ShowWindow(d.dialog(), true);
            UpdateWindow(d.dialog());
            FlushPresents();
            look(d);
        });
        clickId(BacktestPanel::kDetails);
        settle();
        BacktestDetailsDialog::SetOpenHook(nullptr);
        return opened;
    }
    static int32_t rowsOf(const BacktestDetailsDialog& d) {
        return static_cast<int32_t>(SendMessage(d.ControlHandle(BacktestDetailsDialog::kTradeList), msg::ListGetCount));
    }
    bool detailsEnabled() const { return IsWindowEnabled(panel->ControlHandle(BacktestPanel::kDetails)); }

};

TEST_F(DetailsUseTest, WithoutTradesDetailsOpensNothing) {
    loadMarket(20, 120);
    showTab(kBacktestingTab);
    EXPECT_FALSE(detailsEnabled());
    auto escape = [this](BacktestDetailsDialog& d) { backend_.injectKey(GetWindowSurface(d.dialog()), Key::Escape); };
    EXPECT_EQ(openDetails(escape), 0) << "before any run";
    runWith({{kBacktestStockScoreEdit, "100000"}});
    ASSERT_EQ(panel->results().tradesOpened, 0);
    EXPECT_FALSE(detailsEnabled());
    EXPECT_EQ(openDetails(escape), 0) << "after a run without trades";
    EXPECT_TRUE(IsWindowEnabled(frame_->handle()));
}

// Held indefinitely with no special exit, every trade is still open at the end.
TEST_F(DetailsUseTest, OnlyOpenTradesAreListedWithTheTotalAtThePortfolioGain) {
    loadMarket(30, 160);
    runWith({{kBacktestMaxPortfolioEdit, "5"}}, {424});
    const BacktestSimulation& sim = panel->simulation();
    ASSERT_EQ(sim.results().tradesOpened, 5);
    ASSERT_EQ(sim.closedTrades().count(), 0);
    ASSERT_TRUE(detailsEnabled());
    int32_t rows = -1, open = 0;
    double last = 0;
    EXPECT_EQ(openDetails([&](BacktestDetailsDialog& d) {
                  rows = rowsOf(d);
                  for (BaseObject* o : d.trades()) {
                      if (static_cast<const BacktestTrade*>(o)->isOpen()) ++open;
                  }
                  if (!d.totals().empty()) last = d.totals().back();
                  postCommandTo(d.dialog(), BacktestDetailsDialog::kClose);
              }),
              1);
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(open, 5);
    EXPECT_NEAR(last, sim.results().totalPortfolioGain, 1e-9);
}

// Hundreds of trades: the rows follow the keyboard and the wheel, and every row painted after
// scrolling is that trade's, in its stripe.
TEST_F(DetailsUseTest, HundredsOfTradesScrollWithTheKeyboardAndTheWheel) {
    loadMarket(40, 160);
    // Sold the day after every purchase, so a stock trades every other day.
    runWith({{kBacktestMaxPortfolioEdit, "1000"}, {kBacktestSellAtGainEdit, "-1000"}}, {409, 422});
    const int32_t trades = panel->simulation().results().tradesOpened;
    ASSERT_GT(trades, 300);
    ASSERT_TRUE(detailsEnabled());

    struct Step {
        const char* name;
        std::function<void(SurfaceId, Point)> input;
        std::function<int32_t(int32_t visible)> top; // the first row shown afterwards
    };
    const std::vector<Step> steps = {
        {"End", [this](SurfaceId s, Point) { backend_.injectKey(s, Key::End); },
         [trades](int32_t visible) { return trades - visible; }},
        {"Home", [this](SurfaceId s, Point) { backend_.injectKey(s, Key::Home); }, [](int32_t) { return 0; }},
        // The selection moves a page less one row at a time, and the rows follow it.
        {"Page Down", [this](SurfaceId s, Point) { backend_.injectKey(s, Key::PageDown); },
         [](int32_t) { return 0; }},
        {"Page Down again", [this](SurfaceId s, Point) { backend_.injectKey(s, Key::PageDown); },
         [](int32_t visible) { return visible - 1; }},
        {"Down", [this](SurfaceId s, Point) { backend_.injectKey(s, Key::Down); },
         [](int32_t visible) { return visible; }},
        {"wheel down", [this](SurfaceId s, Point p) { backend_.injectWheel(s, p, -120); },
         [](int32_t visible) { return visible + 3; }},
    };
    std::vector<std::string> failures;
    const int opened = openDetails([&](BacktestDetailsDialog& d) {
        const WindowHandle list = d.ControlHandle(BacktestDetailsDialog::kTradeList);
        const Rect inList = MapWindowRect(list, d.dialog(), GetClientRect(list));
        const SurfaceId surface = GetWindowSurface(d.dialog());
        const Point middle{(inList.left + inList.right) / 2, (inList.top + inList.bottom) / 2};
        // A click on the first row gives the list the focus and selects row 0.
        backend_.injectMouseMove(surface, Point{middle.x, inList.top + 6});
        backend_.injectClick(surface, Point{middle.x, inList.top + 6});
        pumpDialog(d.dialog());
        const int32_t rowHeight = static_cast<int32_t>(SendMessage(list, msg::ListGetItemHeight));
        Bounds total;
        d.ControlRect(BacktestDetailsDialog::kTitleFirst + kDetailsTotal, total);
        EXPECT_EQ(rowHeight, BacktestDetailsDialog::kRowHeight);
        EXPECT_EQ(SendMessage(list, msg::ListGetCurSel), 0);
        EXPECT_EQ(SendMessage(list, msg::ListGetCount), trades);
        for (const Step& step : steps) {
            step.input(surface, middle);
            pumpDialog(d.dialog());
            UpdateWindow(d.dialog());
            FlushPresents();
            const int32_t top = static_cast<int32_t>(SendMessage(list, msg::ListGetTopIndex));
            Rect itemRect;
            SendMessage(list, msg::ListGetItemRect, static_cast<WParam>(top), reinterpret_cast<LParam>(&itemRect));
            const int32_t visible = (GetClientRect(list).height() - 2 * itemRect.top) / rowHeight;
            if (top != step.top(visible))
                failures.push_back(std::string(step.name) + ": top " + std::to_string(top) + " for " +
                                   std::to_string(step.top(visible)));
            // Rows top to top + visible - 1 stand in their stripes, the first one at the top.
            const Bitmap pixels = *GetWindowBitmap(d.dialog());
            for (int32_t r = 0; r < visible; ++r) {
                const int32_t row = top + r;
                const Colour stripe = row % 2 == 0 ? kDetailsEvenRow : kDetailsOddRow;
                const Colour other = row % 2 == 0 ? kDetailsOddRow : kDetailsEvenRow;
                // A strip in the Total column's right margin, clear of its text.
                const int32_t y = inList.top + itemRect.top + r * rowHeight;
                const Rect strip = Rect::fromSize(total.x + total.width - 8, y + 2, 4, rowHeight - 4);
                if (pixels.countColor(stripe, strip) != strip.width() * strip.height() ||
                    pixels.countColor(other, strip) != 0)
                    failures.push_back(std::string(step.name) + ": row " + std::to_string(row) + " not in its stripe");
            }
        }
        backend_.injectKey(surface, Key::Escape);
    });
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first: " << (failures.empty() ? "" : failures[0]);
    EXPECT_TRUE(IsWindowEnabled(frame_->handle()));
}

// The dialog ends by Close, Enter (its default button), Escape or its close box, and opens
// again as often as asked with the same trades; after a new run it lists the new ones.
TEST_F(DetailsUseTest, EndsEveryWayAndOpensAgainWithTheTradesOfTheLastRun) {
    loadMarket(30, 160);
    runWith({{kBacktestMaxPortfolioEdit, "4"}});
    const int32_t firstTrades = panel->simulation().results().tradesOpened;
    ASSERT_GT(firstTrades, 4);
    const struct {
        const char* name;
        int end; // 0 Close, 1 Enter, 2 Escape, 3 the close box
    } ways[] = {{"Close", 0}, {"Enter", 1}, {"Escape", 2}, {"close box", 3}, {"Close again", 0}};
    for (const auto& way : ways) {
        int32_t rows = -1;
        WindowHandle shown;
        const int opened = openDetails([&](BacktestDetailsDialog& d) {
            shown = d.dialog();
            rows = rowsOf(d);
            const SurfaceId s = GetWindowSurface(d.dialog());
            switch (way.end) {
                case 0: postCommandTo(d.dialog(), BacktestDetailsDialog::kClose); break;
                case 1: backend_.injectKey(s, Key::Enter); break;
                case 2: backend_.injectKey(s, Key::Escape); break;
                default: backend_.injectClose(s); break;
            }
        });
        EXPECT_EQ(opened, 1) << way.name;
        EXPECT_EQ(rows, firstTrades) << way.name;
        EXPECT_FALSE(IsWindow(shown)) << way.name;
        EXPECT_TRUE(IsWindowEnabled(frame_->handle())) << way.name;
        EXPECT_TRUE(IsWindow(panel->dialog())) << way.name;
        EXPECT_TRUE(detailsEnabled()) << way.name;
    }

    // A new run with room for more trades.
    runWith({{kBacktestMaxPortfolioEdit, "12"}});
    const int32_t secondTrades = panel->simulation().results().tradesOpened;
    ASSERT_NE(secondTrades, firstTrades);
    int32_t rows = -1, maxPortfolio = 0;
    openDetails([&](BacktestDetailsDialog& d) {
        rows = rowsOf(d);
        maxPortfolio = d.maxPortfolio();
        backend_.injectKey(GetWindowSurface(d.dialog()), Key::Escape);
    });
    EXPECT_EQ(rows, secondTrades);
    EXPECT_EQ(maxPortfolio, 12);
}

} // namespace
} // namespace vt
