// The Back-testing page as a user drives it: odd texts in the edits, every choice of the
// radio groups and check boxes, Start against odd databases and pressed more than once, and
// the tab left while a run goes on.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backtest/backtest_panel.h"
#include "backtest/backtest_simulation.h"
#include "backtest/backtest_trade.h"
#include "core/object_list.h"
#include "core/object_map.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "ui/app_context.h"
#include "platform/window/message_box.h"
#include "tests/backtest_panels/backtest_page_fixture.h"
#include "tools/veltrasco-feed/history_builder.h"
#include "tools/veltrasco-feed/market_generator.h"

namespace vt {
namespace {

using namespace platform;

// Counts the runs, and can act once in the middle of one, as a user's input queued meanwhile.
class CountingPanel : public BacktestPanel {
public:
    using BacktestPanel::BacktestPanel;

    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override {
        if (command != kCommandRun) return BacktestPanel::OnCommand(command, argument, source);
        ++runs;
        running = true;
        const intptr_t answer = BacktestPanel::OnCommand(command, argument, source);
        running = false;
        return answer;
    }
    void DrawItem(Canvas& canvas, const DrawItemRecord& item) override {
        if (running && item.controlId == kWinners && results().tradesOpened > 0 && duringRun) {
            auto act = std::move(duringRun);
            duringRun = nullptr;
            act();
        }
        BacktestPanel::DrawItem(canvas, item);
    }

    int runs = 0;
    bool running = false;
    std::function<void()> duringRun;
};

class PanelUseTest : public testing::BacktestPageTest<CountingPanel> {
protected:
    std::string text(int32_t id) const { return panel->GetString(id); }
    void start() {
        clickId(BacktestPanel::kStart);
        settle();
    }

    // The services on a database of these records (sorted as the feed stores them).
    void useRecords(std::vector<feed::FeedRecord> records) {
        feed::sortRecords(records);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(feed::buildHistoryImage(records, bytes, error)) << error;
        useImage(bytes);
    }
    static std::vector<feed::FeedRecord> market(int32_t stocks, int32_t bars) {
        feed::MarketOptions options;
        options.stocks = stocks;
        options.bars = bars;
        options.seed = 7;
        return feed::generateMarket(options);
    }

};

// Text that is no plain number reads as the number its leading characters form, and what is
// shown at the next opening reads back as the same number.
TEST_F(PanelUseTest, OddTextsInEveryEditReadAsTheirLeadingNumber) {
    const int32_t realEdits[] = {kBacktestPriceAboveEdit,    kBacktestPriceBelowEdit,      kBacktestStockScoreEdit,
                                 kBacktestMarketScoreEdit,   kBacktestSellAtGainEdit,      kBacktestStopLossEdit,
                                 kBacktestSellMarketScoreEdit, kBacktestSellStockScoreEdit};
    auto reals = [](const BacktestSettings& s) {
        return std::vector<double>{s.priceAbove,        s.priceBelow,      s.stockScoreMin,
                                   s.marketScoreMin,    s.sellAtGainPercent, s.stopLossPercent,
                                   s.sellMarketScoreMin, s.sellStockScoreMin};
    };
    const struct {
        const char* typed;
        double real;            // as read
        int32_t count;          // the volume, cut to a whole number
        int32_t portfolio;      // the maximum portfolio
        const char* realShown;  // at the next opening
        const char* countShown;
    } cases[] = {
        {"", 0.0, 0, 1, "0.00", "0"},
        {"-", 0.0, 0, 1, "0.00", "0"},
        {"abc", 0.0, 0, 1, "0.00", "0"},
        {"1e5", 1.0, 1, 1, "1.00", "1"},
        {"1,000", 1.0, 1, 1, "1.00", "1"},
        {"  12 ", 12.0, 12, 12, "12.00", "12"},
        {"+3.5", 3.5, 3, 3, "3.50", "3"},
        {"12.3456", 12.345, 12, 12, "12.34", "12"},
        {"0.999", 0.999, 0, 1, "0.99", "0"},
        {"-7.5", -7.5, -7, -7, "-7.50", "-7"},
        {"-0.25", -0.25, 0, 1, "-0.25", "0"},
        {"5.5.5", 5.5, 5, 5, "5.50", "5"},
        {"99999999999", 99999999999.0, INT32_MAX, INT32_MAX, nullptr, "2147483647"},
        {"-99999999999", -99999999999.0, INT32_MIN, INT32_MIN, nullptr, "-2147483648"},
    };
    for (const auto& c : cases) {
        open();
        // Every option on, so that every edit is shown again.
        for (int32_t id : {411, 412, 413, 422, 425, 426, 427}) clickId(id);
        for (int32_t id : realEdits) panel->SetText(id, c.typed);
        panel->SetText(kBacktestVolumeAboveEdit, c.typed);
        panel->SetText(kBacktestMaxPortfolioEdit, c.typed);
        leave();
        const BacktestSettings first = panel->settings();
        for (double v : reals(first)) EXPECT_DOUBLE_EQ(v, c.real) << '"' << c.typed << '"';
        EXPECT_EQ(first.volumeAbove, c.count) << '"' << c.typed << '"';
        EXPECT_EQ(first.maxPortfolio, c.portfolio) << '"' << c.typed << '"';

        open();
        if (c.realShown) {
            for (int32_t id : realEdits) EXPECT_EQ(text(id), c.realShown) << '"' << c.typed << "\" in " << id;
        }
        EXPECT_EQ(text(kBacktestVolumeAboveEdit), c.countShown) << '"' << c.typed << '"';
        leave();
        // Shown once, the numbers stay what they became.
        const BacktestSettings second = panel->settings();
        open();
        leave();
        const BacktestSettings third = panel->settings();
        const std::vector<double> a = reals(second), b = reals(third);
        for (size_t i = 0; i < a.size(); ++i) EXPECT_DOUBLE_EQ(a[i], b[i]) << '"' << c.typed << "\" " << i;
        EXPECT_EQ(second.volumeAbove, third.volumeAbove) << '"' << c.typed << '"';
        EXPECT_EQ(second.maxPortfolio, third.maxPortfolio) << '"' << c.typed << '"';
        renew();
    }
}

// Every period, model and holding rule, with and without the stop-loss, each with a different
// set of the check boxes: the settings read at closing, the controls shown at the next opening
// and the settings read again all agree.
TEST_F(PanelUseTest, EveryChoiceOfTheGroupsSurvivesLeavingTheTab) {
    const int32_t periodLabels[] = {408, 409, 410};
    const int32_t periodDays[] = {27, 75, 150};
    const int32_t periodRadios[] = {kBacktestLast30Days, kBacktestLast90Days, kBacktestLast6Months};
    const int32_t exitLabels[] = {422, 423, 424}; // sell at gain, trailing stop, hold
    const int32_t exitRadios[] = {kBacktestSellAtGainRadio, kBacktestTrailingStopRadio, kBacktestHoldRadio};
    // Labels of the check boxes besides the stop-loss, their boxes and their settings.
    const int32_t boxLabels[] = {411, 412, 413, 426, 427, 432};
    const int32_t boxes[] = {kBacktestPriceAboveCheck,      kBacktestPriceBelowCheck,     kBacktestVolumeAboveCheck,
                             kBacktestSellMarketScoreCheck, kBacktestSellStockScoreCheck, kBacktestPreSortCheck};
    auto boxSettings = [](const BacktestSettings& s) {
        return std::vector<int32_t>{s.priceAboveOn,      s.priceBelowOn,     s.volumeAboveOn,
                                    s.sellMarketScoreOn, s.sellStockScoreOn, s.preSort};
    };
    int32_t combination = 0;
    for (int32_t period = 0; period < 3; ++period)
        for (int32_t longTerm = 0; longTerm < 2; ++longTerm)
            for (int32_t exit = 0; exit < 3; ++exit)
                for (int32_t stopLoss = 0; stopLoss < 2; ++stopLoss) {
                    const int32_t pattern = (combination++ * 23) % 64;
                    const std::string name = "period " + std::to_string(period) + " long " + std::to_string(longTerm) +
                                             " exit " + std::to_string(exit) + " stop " + std::to_string(stopLoss) +
                                             " boxes " + std::to_string(pattern);
                    open();
                    clickId(periodLabels[period]);
                    clickId(longTerm ? 415 : 414);
                    clickId(exitLabels[exit]);
                    if (stopLoss) clickId(425);
                    // The defaults have only the pre-sort box on.
                    for (int32_t b = 0; b < 6; ++b) {
                        const bool want = (pattern >> b) & 1;
                        if (want != checked(boxes[b])) clickId(boxLabels[b]);
                    }
                    // A trailing stop leaves no room for the stop-loss.
                    const bool stopLossOn = stopLoss && exit != 1;
                    leave();
                    const BacktestSettings first = panel->settings();
                    EXPECT_EQ(first.days, periodDays[period]) << name;
                    EXPECT_EQ(first.longTermModel, longTerm) << name;
                    EXPECT_EQ(first.sellAtGainOn, exit == 0 ? 1 : 0) << name;
                    EXPECT_EQ(first.trailingStopOn, exit == 1 ? 1 : 0) << name;
                    EXPECT_EQ(first.stopLossOn, stopLossOn ? 1 : 0) << name;
                    const std::vector<int32_t> on = boxSettings(first);
                    for (int32_t b = 0; b < 6; ++b) EXPECT_EQ(on[b], (pattern >> b) & 1) << name << " box " << b;

                    open();
                    for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(checked(periodRadios[p]), p == period) << name;
                    EXPECT_EQ(checked(kBacktestLongTermModel), longTerm == 1) << name;
                    EXPECT_EQ(checked(kBacktestShortTermModel), longTerm == 0) << name;
                    for (int32_t e = 0; e < 3; ++e) EXPECT_EQ(checked(exitRadios[e]), e == exit) << name;
                    EXPECT_EQ(checked(kBacktestStopLossCheck), stopLossOn) << name;
                    EXPECT_EQ(enabled(kBacktestTrailingStopRadio), !stopLossOn) << name;
                    EXPECT_EQ(enabled(kBacktestStopLossCheck), exit != 1) << name;
                    for (int32_t b = 0; b < 6; ++b) EXPECT_EQ(checked(boxes[b]), ((pattern >> b) & 1) == 1) << name;
                    leave();
                    const BacktestSettings second = panel->settings();
                    EXPECT_EQ(second.days, first.days) << name;
                    EXPECT_EQ(second.longTermModel, first.longTermModel) << name;
                    EXPECT_EQ(second.sellAtGainOn, first.sellAtGainOn) << name;
                    EXPECT_EQ(second.trailingStopOn, first.trailingStopOn) << name;
                    EXPECT_EQ(second.stopLossOn, first.stopLossOn) << name;
                    EXPECT_EQ(boxSettings(second), on) << name;
                    renew();
                }
}

// Start with nothing to trade: no database at all, a database without records, one whose
// stocks (and _SPX) are all too young for any simulated day, over every period and model.
TEST_F(PanelUseTest, StartWithNothingToTradeEndsWithoutTrades) {
    // Every record cut to its newest bars; _SPX too unless keepMarket.
    auto young = [](int32_t bars, bool keepMarket = false) {
        std::vector<feed::FeedRecord> records = market(12, 60);
        for (feed::FeedRecord& r : records) {
            if (keepMarket && r.symbol == "_SPX") continue;
            if (static_cast<int32_t>(r.bars.size()) > bars) r.bars.erase(r.bars.begin(), r.bars.end() - bars);
        }
        return records;
    };
    const struct {
        const char* name;
        std::vector<feed::FeedRecord> records;
        bool database;
    } cases[] = {
        {"no database", {}, false},
        {"no records", {}, true},
        {"16 bars each", young(16), true},
        {"16 bars each, _SPX in full", young(16, true), true},
        {"3 bars each", young(3), true},
        {"1 bar each", young(1), true},
    };
    for (const auto& c : cases) {
        if (c.database) useRecords(c.records);
        for (int32_t period : {408, 410})
            for (int32_t model : {414, 415}) {
                const std::string name =
                    std::string(c.name) + " " + std::to_string(period) + " " + std::to_string(model);
                status_.messages.clear();
                open();
                tradeFreely();
                clickId(period);
                clickId(model);
                start();
                EXPECT_EQ(panel->results().tradesOpened, 0) << name;
                EXPECT_EQ(panel->results().winners, 0) << name;
                EXPECT_EQ(panel->results().losers, 0) << name;
                EXPECT_DOUBLE_EQ(panel->results().totalPortfolioGain, 0.0) << name;
                EXPECT_DOUBLE_EQ(panel->results().averageGain, 0.0) << name;
                EXPECT_FALSE(enabled(BacktestPanel::kDetails)) << name;
                EXPECT_EQ(status_.saw("Backtest complete."), c.database) << name;
                renew();
            }
    }
}

// Without _SPX the market score is 0: entries need a market minimum below it, and the
// market exit fires only above it.
TEST_F(PanelUseTest, WithoutTheMarketSeriesTheMarketScoreIsZero) {
    std::vector<feed::FeedRecord> records = market(30, 120);
    std::erase_if(records, [](const feed::FeedRecord& r) { return r.symbol == "_SPX"; });
    useRecords(records);
    ASSERT_EQ(AdoptRef(db_->seriesForSymbol("_SPX", false)), nullptr);
    const struct {
        const char* marketMin;
        bool trades;
    } cases[] = {{"-0.01", true}, {"0", false}, {"0.01", false}};
    for (const auto& c : cases) {
        open();
        tradeFreely();
        panel->SetText(kBacktestMarketScoreEdit, c.marketMin);
        start();
        EXPECT_EQ(panel->results().tradesOpened > 0, c.trades) << c.marketMin;
        EXPECT_EQ(enabled(BacktestPanel::kDetails), c.trades) << c.marketMin;
        renew();
    }
}

// A second Start gives the same run again, with its trades in place of the first one's.
TEST_F(PanelUseTest, StartPressedAgainRepeatsTheRun) {
    loadMarket(30, 160);
    open();
    tradeFreely();
    start();
    ASSERT_EQ(panel->runs, 1);
    const BacktestResults first = panel->results();
    const int32_t closed = panel->simulation().closedTrades().count();
    ASSERT_GT(first.tradesOpened, 0);

    // Twice before the loop comes round, then once more after the run.
    clickId(BacktestPanel::kStart);
    clickId(BacktestPanel::kStart);
    settle();
    start();
    EXPECT_EQ(panel->runs, 3) << "two clicks before the loop comes round run once";
    const BacktestResults& again = panel->results();
    EXPECT_EQ(again.tradesOpened, first.tradesOpened);
    EXPECT_EQ(again.winners, first.winners);
    EXPECT_EQ(again.losers, first.losers);
    EXPECT_DOUBLE_EQ(again.totalPortfolioGain, first.totalPortfolioGain);
    EXPECT_DOUBLE_EQ(again.averageGain, first.averageGain);
    EXPECT_EQ(panel->simulation().closedTrades().count(), closed) << "the trades of earlier runs are gone";
    EXPECT_EQ(panel->simulation().results().winners + panel->simulation().results().losers, first.tradesOpened);
}

// Clicks made while a run goes on wait for its end: a click on Start runs it once more, a
// click on another tab leaves the page with the run's results kept.
TEST_F(PanelUseTest, InputDuringARunWaitsForItsEnd) {
    loadMarket(30, 160);
    open();
    tradeFreely();
    panel->duringRun = [this] {
        clickControl(panel->ControlHandle(BacktestPanel::kStart));
    };
    start();
    EXPECT_EQ(panel->runs, 2);
    const BacktestResults first = panel->results();
    ASSERT_GT(first.tradesOpened, 0);

    panel->duringRun = [this] {
        const Bounds header = tabs_->HeaderRect(kSupportTab);
        // The tabs fill the frame from its corner.
        click(frame_.get(), Point{header.x + header.width / 2, header.y + header.height / 2});
        EXPECT_TRUE(IsWindow(panel->dialog())) << "the page stays while the run goes on";
    };
    start();
    EXPECT_EQ(panel->runs, 3);
    EXPECT_EQ(tabs_->selectedIndex(), kSupportTab);
    EXPECT_FALSE(IsWindow(panel->dialog()));
    EXPECT_EQ(panel->results().tradesOpened, first.tradesOpened);
    EXPECT_EQ(panel->settings().maxPortfolio, 4);
    open();
    EXPECT_TRUE(enabled(BacktestPanel::kDetails));
    EXPECT_EQ(text(kBacktestMaxPortfolioEdit), "4");
    EXPECT_DOUBLE_EQ(panel->results().totalPortfolioGain, first.totalPortfolioGain);
}

// A run whose page was left before it came uses the settings read at the leaving.
TEST_F(PanelUseTest, ARunAfterThePageWasLeftUsesTheSettingsReadAtLeaving) {
    loadMarket(30, 160);
    open();
    tradeFreely();
    panel->SetText(kBacktestMaxPortfolioEdit, "2");
    AppContext::Get().PostCommand(panel.get(), BacktestPanel::kCommandRun);
    tabs_->SelectTab(kSupportTab, false);
    settle();
    ASSERT_EQ(panel->runs, 1);
    EXPECT_EQ(panel->simulation().maxPortfolio(), 2);
    EXPECT_GT(panel->results().tradesOpened, 0);
    open();
    EXPECT_TRUE(enabled(BacktestPanel::kDetails));
}

// The keyboard works the page as the mouse does: arrows move through a radio group and the
// exit-controls rule follows, Space flips the focused box, and typed text reaches its edit.
TEST_F(PanelUseTest, TheKeyboardWorksTheGroupsAndTheRuleFollows) {
    struct Case {
        const char* name;
        int32_t focus; // clicked first
        std::vector<Key> keys;
        std::vector<int32_t> on;
        std::vector<int32_t> off;
        std::vector<int32_t> disabled;
    };
    const Case cases[] = {
        {"Down from the trailing stop holds", kBacktestTrailingStopRadio, {Key::Down},
         {kBacktestHoldRadio}, {kBacktestTrailingStopRadio, kBacktestSellAtGainRadio}, {}},
        {"Up from the trailing stop sells at a gain", kBacktestTrailingStopRadio, {Key::Up},
         {kBacktestSellAtGainRadio}, {kBacktestTrailingStopRadio, kBacktestHoldRadio}, {}},
        {"hold, then the stop-loss by Space", kBacktestHoldRadio, {Key::Tab, Key::Tab, Key::Tab, Key::Space},
         {kBacktestHoldRadio, kBacktestStopLossCheck}, {kBacktestTrailingStopRadio}, {kBacktestTrailingStopRadio}},
        {"arrows skip the trailing stop while the stop-loss is on", kBacktestHoldRadio,
         {Key::Tab, Key::Tab, Key::Tab, Key::Space, Key::Shift, Key::Shift, Key::Shift, Key::Up},
         {kBacktestStopLossCheck, kBacktestSellAtGainRadio}, {kBacktestTrailingStopRadio, kBacktestHoldRadio},
         {kBacktestTrailingStopRadio}},
        {"Down through the periods", kBacktestLast30Days, {Key::Down, Key::Down},
         {kBacktestLast6Months}, {kBacktestLast30Days, kBacktestLast90Days}, {}},
        {"Down to the long-term model", kBacktestShortTermModel, {Key::Down},
         {kBacktestLongTermModel}, {kBacktestShortTermModel}, {}},
        {"Space flips a box", kBacktestPriceAboveCheck, {Key::Space}, {}, {kBacktestPriceAboveCheck}, {}},
    };
    for (const Case& c : cases) {
        open();
        clickId(c.focus);
        const SurfaceId s = GetWindowSurface(frame_->handle());
        for (Key k : c.keys) {
            // Shift stands for Shift+Tab.
            if (k == Key::Shift) {
                backend_.injectKeyDown(s, Key::Shift, kModShift);
                backend_.injectKey(s, Key::Tab, kModShift);
                backend_.injectKeyUp(s, Key::Shift);
            } else {
                backend_.injectKey(s, k);
            }
            settle();
        }
        for (int32_t id : c.on) EXPECT_TRUE(checked(id)) << c.name << ": " << id;
        for (int32_t id : c.off) EXPECT_FALSE(checked(id)) << c.name << ": " << id;
        for (int32_t id : c.disabled) EXPECT_FALSE(enabled(id)) << c.name << ": " << id;
        leave();
        const BacktestSettings& st = panel->settings();
        EXPECT_FALSE(st.trailingStopOn && st.stopLossOn) << c.name;
        EXPECT_FALSE(st.trailingStopOn && st.sellAtGainOn) << c.name;
        renew();
    }

    // Tab from the maximum portfolio to the stock score, and typing there.
    open();
    clickControl(panel->ControlHandle(kBacktestMaxPortfolioEdit));
    settle();
    const SurfaceId s = GetWindowSurface(frame_->handle());
    backend_.injectKey(s, Key::End);
    for (int i = 0; i < 4; ++i) backend_.injectKey(s, Key::Backspace);
    backend_.injectText(s, "  25 ");
    backend_.injectKey(s, Key::Tab);
    settle();
    EXPECT_EQ(GetFocus(), panel->ControlHandle(kBacktestStockScoreEdit));
    backend_.injectKey(s, Key::End);
    for (int i = 0; i < 8; ++i) backend_.injectKey(s, Key::Backspace);
    backend_.injectText(s, "-12.3456");
    settle();
    leave();
    EXPECT_EQ(panel->settings().maxPortfolio, 25);
    EXPECT_DOUBLE_EQ(panel->settings().stockScoreMin, -12.345);
}

// A stock with 17 bars is a candidate on the last simulated day only: what it buys then is
// still open at the end.
TEST_F(PanelUseTest, StocksJustOldEnoughTradeOnTheLastDayOnly) {
    std::vector<feed::FeedRecord> records = market(12, 60);
    for (feed::FeedRecord& r : records) {
        if (r.symbol[0] != '_') r.bars.erase(r.bars.begin(), r.bars.end() - 17);
    }
    const int32_t lastDate = records.front().bars.back().date;
    useRecords(records);
    for (int32_t model : {414, 415}) {
        open();
        tradeFreely();
        clickId(model);
        start();
        const BacktestSimulation& sim = panel->simulation();
        if (model == 414) {
            EXPECT_EQ(sim.results().tradesOpened, 4);
            EXPECT_EQ(sim.closedTrades().count(), 0);
            for (int32_t i = 0; i < sim.openPositions().count(); ++i)
                EXPECT_EQ(static_cast<const BacktestTrade*>(sim.openPositions().At(i))->buyDate, lastDate);
            EXPECT_TRUE(enabled(BacktestPanel::kDetails));
        } else {
            // Three-bar series of 17 bars are far too short.
            EXPECT_EQ(sim.results().tradesOpened, 0);
            EXPECT_FALSE(enabled(BacktestPanel::kDetails));
        }
        renew();
    }
}

// Tab walks round the page without working anything, and Enter or Escape in an edit neither
// starts a run nor ends the page.
TEST_F(PanelUseTest, TabEnterAndEscapeLeaveThePageAsItWas) {
    loadMarket(20, 120);
    open();
    clickControl(panel->ControlHandle(kBacktestMaxPortfolioEdit));
    settle();
    const SurfaceId s = GetWindowSurface(frame_->handle());
    std::set<WindowHandle> visited;
    for (int i = 0; i < 40; ++i) {
        backend_.injectKey(s, Key::Tab);
        settle();
        visited.insert(GetFocus());
        EXPECT_TRUE(IsChild(panel->dialog(), GetFocus())) << "Tab " << i;
    }
    // Edits, the first button of every group of boxes and radios, Start and Details (disabled).
    EXPECT_GE(visited.size(), 15u);
    backend_.injectKey(s, Key::Enter);
    backend_.injectKey(s, Key::Escape);
    settle();
    clickControl(panel->ControlHandle(kBacktestStockScoreEdit));
    settle();
    backend_.injectKey(s, Key::Enter);
    backend_.injectKey(s, Key::Escape);
    settle();
    EXPECT_EQ(panel->runs, 0);
    EXPECT_TRUE(IsWindow(panel->dialog()));
    leave();
    const BacktestSettings defaults;
    const BacktestSettings& now = panel->settings();
    EXPECT_EQ(now.days, defaults.days);
    EXPECT_EQ(now.maxPortfolio, defaults.maxPortfolio);
    EXPECT_EQ(now.trailingStopOn, defaults.trailingStopOn);
    EXPECT_EQ(now.sellAtGainOn, defaults.sellAtGainOn);
    EXPECT_EQ(now.stopLossOn, defaults.stopLossOn);
    EXPECT_EQ(now.longTermModel, defaults.longTermModel);
    EXPECT_EQ(now.preSort, defaults.preSort);
    EXPECT_EQ(now.priceAboveOn + now.priceBelowOn + now.volumeAboveOn, 0);
    EXPECT_EQ(now.sellMarketScoreOn + now.sellStockScoreOn, 0);
    EXPECT_DOUBLE_EQ(now.stockScoreMin, defaults.stockScoreMin);
}

// At Start, an edit in use whose text the field cannot take is refused: a box names the field,
// the edit has the focus with its text selected, and nothing runs.
TEST_F(PanelUseTest, StartRefusesWhatAFieldCannotTakeAndRunsNothing) {
    loadMarket(20, 120);
    std::vector<std::string> boxes;
    SetMessageBoxHook([&](const std::string& text, const std::string&, unsigned) {
        boxes.push_back(text);
        return 1;
    });
    const struct {
        int32_t edit;
        int32_t option;  // switched on first; 0: the edit is always used
        const char* typed;
        const char* field;  // null: accepted
    } cases[] = {
        {kBacktestPriceAboveEdit, kBacktestPriceAboveCheck, "-1", "Price above"},
        {kBacktestPriceBelowEdit, kBacktestPriceBelowCheck, "abc", "Price below"},
        {kBacktestVolumeAboveEdit, kBacktestVolumeAboveCheck, "99999999999", "Volume above"},
        {kBacktestVolumeAboveEdit, kBacktestVolumeAboveCheck, "-5", "Volume above"},
        {kBacktestMaxPortfolioEdit, 0, "-3", "Maximum portfolio size"},
        {kBacktestMaxPortfolioEdit, 0, "0", "Maximum portfolio size"},
        {kBacktestMaxPortfolioEdit, 0, "2147483648", "Maximum portfolio size"},
        {kBacktestStockScoreEdit, 0, "12abc", "Minimum stock score"},
        {kBacktestMarketScoreEdit, 0, "1e5", "Minimum market score"},
        {kBacktestSellAtGainEdit, kBacktestSellAtGainRadio, "x", "Sell at a gain of (percent)"},
        {kBacktestTrailingStopEdit, kBacktestTrailingStopRadio, "-4", "Trailing stop (percent)"},
        {kBacktestStopLossEdit, kBacktestStopLossCheck, "-1", "Stop loss (percent)"},
        {kBacktestSellMarketScoreEdit, kBacktestSellMarketScoreCheck, "--1", "Sell below market score"},
        {kBacktestSellStockScoreEdit, kBacktestSellStockScoreCheck, "1,5", "Sell below stock score"},
        // Kept as valid choices: negative score minimums, a negative gain to sell at.
        {kBacktestStockScoreEdit, 0, "-35", nullptr},
        {kBacktestMarketScoreEdit, 0, "-1000", nullptr},
        {kBacktestSellAtGainEdit, kBacktestSellAtGainRadio, "-1000", nullptr},
        // An option that is off leaves its edit unused.
        {kBacktestPriceAboveEdit, 0, "abc", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.edit << " '" << c.typed << "'");
        open();
        // What the last case left (leaving the page keeps it): every edit valid, every option off.
        for (const auto& other : cases) {
            panel->SetText(other.edit, "10");
            if (other.option != 0 && other.option != kBacktestSellAtGainRadio && other.option != kBacktestTrailingStopRadio)
                panel->SetValue(other.option, 0);
        }
        panel->SetValue(kBacktestSellAtGainRadio, 0);
        panel->SetValue(kBacktestHoldRadio, 0);
        panel->SetValue(kBacktestTrailingStopRadio, 1);
        if (c.option == kBacktestSellAtGainRadio) {
            panel->SetValue(kBacktestTrailingStopRadio, 0);
            panel->SetValue(kBacktestHoldRadio, 0);
        }
        if (c.option == kBacktestStopLossCheck) {
            // A stop loss goes with holding, not with the trailing stop.
            panel->SetValue(kBacktestTrailingStopRadio, 0);
            panel->SetValue(kBacktestHoldRadio, 1);
            panel->Enable(kBacktestStopLossCheck, true);
        }
        if (c.option != 0) panel->SetValue(c.option, 1);
        panel->SetText(c.edit, c.typed);
        boxes.clear();
        status_ = testing::RecordingSink();
        start();
        if (!c.field) {
            EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
            EXPECT_TRUE(status_.saw("Backtest complete."));
            leave();
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind(std::string(c.field) + " takes a number from ", 0), 0u) << boxes[0];
        EXPECT_FALSE(status_.saw("Backtest complete."));
        EXPECT_TRUE(status_.messages.empty()) << status_.lastMessage();
        EXPECT_EQ(GetFocus(), panel->ControlHandle(c.edit));
        const auto selection =
            static_cast<std::uintptr_t>(SendMessage(panel->ControlHandle(c.edit), msg::EditGetSelection, 0, 0));
        EXPECT_EQ(highWord(selection), std::string(c.typed).size());
        leave();
    }
    SetMessageBoxHook(nullptr);
}

// Start reads "Stop" while the run goes on; a click on it stops the run with its trades so far.
TEST_F(PanelUseTest, StartReadsStopWhileTheRunGoesOnAndAClickOnItStopsTheRun) {
    loadMarket(30, 160);
    open();
    tradeFreely();
    const std::string label = text(BacktestPanel::kStart);
    LongJobs jobs;
    bool& running = jobs.running;
    bool& stopAsked = jobs.stopAsked;
    std::string shownWhileRunning;
    stubLongJobs(jobs, [&](int32_t check) {
        if (check == 10) {
            shownWhileRunning = text(BacktestPanel::kStart);
            // As the window's live pump passes the click on: the button's command, then the queue.
            panel->OnCommand(Panel::kEventCommand, BacktestPanel::kStart, nullptr);
            AppContext::Get().RunCommands();
        }
    });
    status_ = testing::RecordingSink();
    start();
    EXPECT_EQ(shownWhileRunning, BacktestPanel::kStopText);
    EXPECT_TRUE(stopAsked);
    EXPECT_TRUE(panel->simulation().stopped());
    EXPECT_EQ(status_.lastMessage(), "Backtest stopped at day 9 of 27.");
    EXPECT_EQ(panel->results().tradesOpened,
              panel->simulation().openPositions().count() + panel->simulation().closedTrades().count());
    EXPECT_EQ(text(BacktestPanel::kStart), label);
    EXPECT_FALSE(running);
    EXPECT_EQ(panel->runs, 2) << "the click during the run asked for the stop and ran nothing";

    // With another long job under way, Start runs nothing.
    running = true;
    status_ = testing::RecordingSink();
    start();
    EXPECT_FALSE(status_.saw("Backtest complete."));
    running = false;
    services_.beginLongWork = {};
    services_.endLongWork = {};
    services_.keepGoing = {};
    services_.requestStop = {};
}

} // namespace
} // namespace vt
