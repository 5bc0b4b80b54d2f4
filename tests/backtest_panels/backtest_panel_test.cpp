/*
 * Drives the back-testing page on a test frame by clicks and typed text, and checks what the
 * controls show, what the settings hold and what a run paints. open() builds the dialog from the
 * panel's settings; leave() reads the controls back into them and destroys the dialog, so settings
 * are compared only after leave() or after a run, which reads the controls too. Start merely
 * queues a command, which settle() carries out and WatchedBacktestPanel brackets in order to note
 * the paints made meanwhile. Where one test tries several cases, renew() puts a fresh panel with
 * default settings in between.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "backtest/backtest_panel.h"
#include "backtest/backtest_simulation.h"
#include "backtest/backtest_trade.h"
#include "core/object_list.h"
#include "core/object_map.h"
#include "core/ref_ptr.h"
#include "tests/backtest_panels/backtest_page_fixture.h"

namespace vt {
namespace {

using namespace platform;

// Keeps what the results showed at each paint while a run was going on.
class WatchedBacktestPanel : public BacktestPanel {
public:
    using BacktestPanel::BacktestPanel;

    // The base class carries out the whole run inside this call, so a paint made while running is
    // set belongs to that run. Other commands pass straight through and are not counted.
    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override {
        if (command != kCommandRun) return BacktestPanel::OnCommand(command, argument, source);
        running = true;
        ++runs;
        const intptr_t answer = BacktestPanel::OnCommand(command, argument, source);
        running = false;
        return answer;
    }
    void DrawItem(Canvas& canvas, const DrawItemRecord& item) override {
        // The winners figure stands for the whole results area: noting this one item gives one
        // entry per paint of the results.
        if (running && item.controlId == kWinners) paintedTrades.push_back(results().winners + results().losers);
        BacktestPanel::DrawItem(canvas, item);
    }

    bool running = false;
    // Counts runs carried out, not clicks, so a run that is only queued still shows 0.
    int runs = 0;
    std::vector<int32_t> paintedTrades;
};

class BacktestPanelTest : public testing::BacktestPageTest<WatchedBacktestPanel> {
protected:
    std::string text(int32_t id) const {
        RefPtr<TextString> t = AdoptRef(panel->GetText(id));
        std::string s = t ? t->data() : "<none>";
        return s;
    }
};

TEST_F(BacktestPanelTest, OpensWithTheDefaultSettings) {
    open();
    ASSERT_TRUE(IsWindow(panel->dialog()));
    for (int32_t id : {kBacktestLast30Days, kBacktestShortTermModel, kBacktestTrailingStopRadio, kBacktestPreSortCheck})
        EXPECT_TRUE(checked(id)) << id;
    for (int32_t id : {kBacktestLast90Days, kBacktestLast6Months, kBacktestPriceAboveCheck, kBacktestPriceBelowCheck,
                       kBacktestVolumeAboveCheck, kBacktestLongTermModel, kBacktestSellAtGainRadio, kBacktestHoldRadio,
                       kBacktestStopLossCheck, kBacktestSellMarketScoreCheck, kBacktestSellStockScoreCheck})
        EXPECT_FALSE(checked(id)) << id;
    EXPECT_EQ(text(kBacktestMaxPortfolioEdit), "10");
    EXPECT_EQ(text(kBacktestStockScoreEdit), "35.00");
    EXPECT_EQ(text(kBacktestMarketScoreEdit), "0.00");
    EXPECT_EQ(text(kBacktestTrailingStopEdit), "4.00");
    // An option that is off shows an empty edit; the trailing stop is on and shows its 4.00.
    for (int32_t id : {kBacktestPriceAboveEdit, kBacktestPriceBelowEdit, kBacktestVolumeAboveEdit,
                       kBacktestSellAtGainEdit, kBacktestStopLossEdit, kBacktestSellMarketScoreEdit,
                       kBacktestSellStockScoreEdit})
        EXPECT_EQ(text(id), "") << id;
    // The exit-controls rule ran: a trailing stop leaves the stop-loss box disabled.
    EXPECT_FALSE(enabled(kBacktestStopLossCheck));
    EXPECT_TRUE(enabled(kBacktestTrailingStopRadio));
    EXPECT_FALSE(enabled(BacktestPanel::kDetails)) << "no trades yet";
    EXPECT_TRUE(enabled(BacktestPanel::kStart));
}

// Clicking a label works the control beside it, then the exit-controls rule runs.
TEST_F(BacktestPanelTest, LabelsWorkTheirControls) {
    struct Case {
        const char* name;
        std::vector<int32_t> clicks;
        std::vector<int32_t> on;
        std::vector<int32_t> off;
    };
    // The clicks from 408 upward are labels, the numbers from 101 upward the controls they work:
    // 411 belongs to 105 but 412 to 104, so the two price pairs cross. Choosing a radio button
    // clears the others of its group, while each click flips a check box, which is why two clicks
    // on 411 end where they began.
    const Case cases[] = {
        {"Last 6 months selects its radio", {410}, {103}, {101, 102}},
        {"Last 90 days, then Last 30 days", {409, 408}, {101}, {102, 103}},
        {"Prices above flips its box", {411}, {105}, {}},
        {"Prices above twice flips it back", {411, 411}, {}, {105}},
        {"Prices below and volume", {412, 413}, {104, 106}, {105}},
        {"Long-term model", {415}, {108}, {107}},
        {"Long-term, then short-term model", {415, 414}, {107}, {108}},
        {"Sell if gains exceed", {422}, {115}, {116, 117}},
        {"Hold indefinitely", {424}, {117}, {115, 116}},
        {"Special exits flip", {426, 427}, {121, 122}, {}},
        {"Pre-sort flips off", {432}, {}, {132}},
        {"A radio button clicked directly", {kBacktestLast90Days}, {102}, {101, 103}},
        {"A check box clicked directly", {kBacktestPriceAboveCheck}, {105}, {}},
    };
    for (const Case& c : cases) {
        open();
        for (int32_t id : c.clicks) clickId(id);
        for (int32_t id : c.on) EXPECT_TRUE(checked(id)) << c.name << ": " << id;
        for (int32_t id : c.off) EXPECT_FALSE(checked(id)) << c.name << ": " << id;
        // Settings survive leaving the tab, so without a new panel the next case would start from
        // this one's clicks.
        renew();
    }
}

// The page paints a label's caption from its control, so the template decides what it says.
TEST_F(BacktestPanelTest, LabelsShowTheCaptionsTheirControlsHold) {
    open();
    const WindowHandle label = panel->ControlHandle(408);
    ASSERT_TRUE(IsWindow(label));
    const WindowHandle top = GetTopLevel(label);
    const Rect onScreen = GetWindowRect(label);
    // The bitmap belongs to the top-level window, so the label's screen rectangle is moved into
    // that window's client coordinates before pixels are read.
    const Point origin = ScreenToClient(top, {onScreen.left, onScreen.top});
    const Rect area = Rect::fromSize(origin.x, origin.y, onScreen.width(), onScreen.height());
    auto pixels = [&] {
        const Bitmap& bmp = *GetWindowBitmap(top);
        std::vector<Color> out;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) out.push_back(bmp.pixel(x, y));
        return out;
    };
    // Counts dark pixels: the three channels must sum to less than 384, an average below 128,
    // which picks out dark text on a light ground.
    auto ink = [](const std::vector<Color>& px) {
        return std::count_if(px.begin(), px.end(), [](Color c) { return redOf(c) + greenOf(c) + blueOf(c) < 3 * 128; });
    };
    EXPECT_EQ(text(408), "Last &30 days");
    const std::vector<Color> shown = pixels();
    ASSERT_GT(ink(shown), 0);

    panel->SetText(408, "Last 30 days of trading, all of them");
    settle();
    EXPECT_GT(ink(pixels()), ink(shown));
    // Restoring the caption must give back the very same pixels, so nothing of the longer text may
    // remain.
    panel->SetText(408, "Last &30 days");
    settle();
    EXPECT_EQ(pixels(), shown);
}

TEST_F(BacktestPanelTest, ExitControlsRuleKeepsStopLossAndTrailingStopApart) {
    struct Case {
        const char* name;
        std::vector<int32_t> clicks;
        bool trailingStop, hold, sellAtGain, stopLoss;
        bool trailingStopEnabled, stopLossEnabled;
    };
    // A selected trailing stop disables the stop-loss box, and a ticked stop-loss disables the
    // trailing-stop radio. The stop-loss cases therefore click 424 or 422 first, since the box is
    // disabled under the defaults. In {424, 425, 423} hold frees the box, the stop-loss is ticked,
    // and the trailing stop chosen by its label clears it again. The six flags follow the clicks
    // in the order of the fields above.
    const Case cases[] = {
        // The defaults: a trailing stop, so the stop-loss box is off and disabled.
        {"defaults", {}, true, false, false, false, true, false},
        {"hold frees the stop-loss box", {424}, false, true, false, false, true, true},
        {"stop-loss with hold", {424, 425}, false, true, false, true, false, true},
        {"stop-loss keeps sell-at-gain", {422, 425}, false, false, true, true, false, true},
        {"stop-loss clicked on its box", {424, kBacktestStopLossCheck}, false, true, false, true, false, true},
        // The label selects the disabled trailing-stop radio; the rule then clears the stop-loss.
        {"trailing stop by its label", {424, 425, 423}, true, false, false, false, true, false},
        {"stop-loss off again", {424, 425, 425}, false, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        open();
        for (int32_t id : c.clicks) clickId(id);
        EXPECT_EQ(checked(kBacktestTrailingStopRadio), c.trailingStop) << c.name;
        EXPECT_EQ(checked(kBacktestHoldRadio), c.hold) << c.name;
        EXPECT_EQ(checked(kBacktestSellAtGainRadio), c.sellAtGain) << c.name;
        EXPECT_EQ(checked(kBacktestStopLossCheck), c.stopLoss) << c.name;
        EXPECT_EQ(enabled(kBacktestTrailingStopRadio), c.trailingStopEnabled) << c.name;
        EXPECT_EQ(enabled(kBacktestStopLossCheck), c.stopLossEnabled) << c.name;
        renew();
    }
}

// Every control reaches its own field at closing, and comes back at the next opening.
TEST_F(BacktestPanelTest, SettingsSurviveLeavingTheTab) {
    open();
    // 424 must come before 425: hold deselects the trailing stop and so frees the stop-loss box.
    // The last click, 432, turns off the pre-sort, which is on by default.
    for (int32_t id : {410, 411, 412, 413, 415, 424, 425, 426, 427, 432}) clickId(id);
    // Typed and shown differ where the page formats a number: prices, scores and percentages come
    // back with two decimals, and the volume is cut to a whole number, so 200.9 becomes 200. The
    // edits for sell-at-gain and trailing stop are left out, as both options are off here.
    const struct {
        int32_t id;
        const char* typed;
        const char* shown; // at the next opening
    } edits[] = {
        {kBacktestPriceAboveEdit, "1.5", "1.50"},     {kBacktestPriceBelowEdit, "5", "5.00"},
        {kBacktestVolumeAboveEdit, "200.9", "200"},   {kBacktestMaxPortfolioEdit, "7", "7"},
        {kBacktestStockScoreEdit, "12.25", "12.25"},  {kBacktestMarketScoreEdit, "-3", "-3.00"},
        {kBacktestStopLossEdit, "6", "6.00"},         {kBacktestSellMarketScoreEdit, "-8", "-8.00"},
        {kBacktestSellStockScoreEdit, "9.5", "9.50"},
    };
    for (const auto& e : edits) panel->SetText(e.id, e.typed);
    leave();
    EXPECT_FALSE(IsWindow(panel->dialog()));
    const BacktestSettings& s = panel->settings();
    EXPECT_EQ(s.days, 150);
    EXPECT_EQ(s.priceAboveOn, 1);
    EXPECT_EQ(s.priceBelowOn, 1);
    EXPECT_EQ(s.volumeAboveOn, 1);
    EXPECT_DOUBLE_EQ(s.priceAbove, 1.5);
    EXPECT_DOUBLE_EQ(s.priceBelow, 5.0);
    EXPECT_EQ(s.volumeAbove, 200);
    EXPECT_EQ(s.maxPortfolio, 7);
    EXPECT_EQ(s.longTermModel, 1);
    EXPECT_DOUBLE_EQ(s.stockScoreMin, 12.25);
    EXPECT_DOUBLE_EQ(s.marketScoreMin, -3.0);
    EXPECT_EQ(s.sellAtGainOn, 0);
    EXPECT_EQ(s.trailingStopOn, 0);
    EXPECT_EQ(s.stopLossOn, 1);
    EXPECT_DOUBLE_EQ(s.stopLossPercent, 6.0);
    EXPECT_EQ(s.sellMarketScoreOn, 1);
    EXPECT_DOUBLE_EQ(s.sellMarketScoreMin, -8.0);
    EXPECT_EQ(s.sellStockScoreOn, 1);
    EXPECT_DOUBLE_EQ(s.sellStockScoreMin, 9.5);
    EXPECT_EQ(s.preSort, 0);

    open();
    for (const auto& e : edits) EXPECT_EQ(text(e.id), e.shown) << e.id;
    for (int32_t id : {103, 105, 104, 106, 108, 117, 120, 121, 122}) EXPECT_TRUE(checked(id)) << id;
    for (int32_t id : {101, 102, 107, 115, 116, 132}) EXPECT_FALSE(checked(id)) << id;
    EXPECT_FALSE(enabled(kBacktestTrailingStopRadio)) << "the stop-loss is on";
}

// A number typed into the edit of an option that is off is read back at closing but not shown
// at the next opening, and is then read back as 0. A maximum portfolio of 0 counts as 1.
TEST_F(BacktestPanelTest, AnEditWhoseOptionIsOffIsReadButNotShownAgain) {
    open();
    panel->SetText(kBacktestPriceAboveEdit, "7.25");
    panel->SetText(kBacktestMaxPortfolioEdit, "0");
    leave();
    EXPECT_EQ(panel->settings().priceAboveOn, 0);
    EXPECT_DOUBLE_EQ(panel->settings().priceAbove, 7.25);
    EXPECT_EQ(panel->settings().maxPortfolio, 1);
    open();
    EXPECT_EQ(text(kBacktestPriceAboveEdit), "");
    EXPECT_EQ(text(kBacktestMaxPortfolioEdit), "1");
    leave();
    // The second leave() read the empty edit as 0, which replaced the 7.25 kept from the first.
    EXPECT_DOUBLE_EQ(panel->settings().priceAbove, 0.0);
}

TEST_F(BacktestPanelTest, TypedTextReachesTheSettings) {
    open();
    clickId(412);
    // The click gives the edit the keyboard focus; the text is sent to the frame's surface and
    // reaches the control that has it. settle() must deliver it before leave() reads the edit.
    clickControl(panel->ControlHandle(kBacktestPriceBelowEdit));
    backend_.injectText(GetWindowSurface(frame_->handle()), "5x");
    settle();
    leave();
    EXPECT_EQ(panel->settings().priceBelowOn, 1);
    EXPECT_DOUBLE_EQ(panel->settings().priceBelow, 5.0) << "the number its leading characters form";
}

TEST_F(BacktestPanelTest, StartQueuesTheRunAndTheRunRepaintsAfterEveryChange) {
    loadMarket(40, 200);
    open();
    tradeFreely();
    clickControl(panel->ControlHandle(BacktestPanel::kStart));
    // pump() delivers the click but leaves the command in the queue; settle() in its place would
    // have carried out the run already.
    pump();
    // The click only queued the run.
    EXPECT_EQ(app().pendingCommands(), 1);
    EXPECT_EQ(panel->runs, 0);
    EXPECT_EQ(panel->simulation().results().tradesOpened, 0);

    settle();
    ASSERT_EQ(panel->runs, 1);
    const BacktestSettings& s = panel->settings();
    EXPECT_EQ(s.maxPortfolio, 4);
    EXPECT_DOUBLE_EQ(s.stockScoreMin, -1000.0);

    // The same run on its own, counting the changes it reports.
    BacktestSimulation reference;
    // Settings, database, model and thread count are those of the panel's run, so the figures must
    // agree.
    reference.setThreadCount(2);
    int changes = 0;
    reference.setRepaint([&](const BacktestResults&) { ++changes; });
    reference.run(s, *db_, *model_);
    const BacktestResults& want = reference.results();
    const BacktestResults& got = panel->results();
    // With 4 slots, more than 4 trades means that at least one was closed and its slot used again,
    // so exits are part of the comparison.
    ASSERT_GT(want.tradesOpened, 4);
    EXPECT_EQ(got.tradesOpened, want.tradesOpened);
    EXPECT_EQ(got.winners, want.winners);
    EXPECT_EQ(got.losers, want.losers);
    EXPECT_DOUBLE_EQ(got.totalPortfolioGain, want.totalPortfolioGain);
    EXPECT_DOUBLE_EQ(got.averageGain, want.averageGain);
    EXPECT_EQ(panel->simulation().closedTrades().count(), reference.closedTrades().count());

    // One paint of the results per change while the run went on, and one at its end.
    EXPECT_EQ(static_cast<int>(panel->paintedTrades.size()), changes + 1);
    ASSERT_FALSE(panel->paintedTrades.empty());
    EXPECT_EQ(panel->paintedTrades.front(), 0) << "the figures start from 0";
    EXPECT_EQ(panel->paintedTrades.back(), want.winners + want.losers);
    // A trade may move between winners and losers as its price changes but stays in the sum, so
    // the sum never shrinks during a run.
    EXPECT_TRUE(std::is_sorted(panel->paintedTrades.begin(), panel->paintedTrades.end()));

    EXPECT_TRUE(enabled(BacktestPanel::kDetails));
    EXPECT_TRUE(status_.saw("Testing day 1 of 27"));
    EXPECT_TRUE(status_.saw("Backtest complete."));
    EXPECT_FALSE(screenshot("backtesting_page").empty());

    // Leaving and coming back shows the same results and keeps Details enabled.
    leave();
    open();
    EXPECT_TRUE(enabled(BacktestPanel::kDetails));
    EXPECT_EQ(panel->results().winners, want.winners);
}

TEST_F(BacktestPanelTest, ARunWithoutTradesLeavesDetailsDisabled) {
    loadMarket(20, 120);
    open();
    panel->SetText(kBacktestStockScoreEdit, "100000");
    clickId(BacktestPanel::kStart);
    settle();
    // Without this the zeros below would also hold if the run had never started.
    ASSERT_EQ(panel->runs, 1);
    EXPECT_EQ(panel->results().tradesOpened, 0);
    EXPECT_EQ(panel->results().winners, 0);
    EXPECT_EQ(panel->results().losers, 0);
    EXPECT_DOUBLE_EQ(panel->results().totalPortfolioGain, 0.0);
    EXPECT_FALSE(enabled(BacktestPanel::kDetails));
}

} // namespace
} // namespace vt
