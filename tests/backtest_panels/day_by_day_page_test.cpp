// The Back-testing page after a run: the equity chart with the market's line and the
// drawdown shaded, and the four further figures, hidden until there is a run to show.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "backtest/backtest_panel.h"
#include "backtest/equity_chart_panel.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "ui/canvas.h"
#include "ui/panel.h"
#include "platform/window/window.h"
#include "tests/backtest_panels/backtest_page_fixture.h"

namespace vt {
namespace {

using namespace platform;

// The chart, the figures 134 to 137 and 433 to 436 are hidden and shown together, so the tests
// loop over one list. The test below reads 134 as a value and 433 as its caption.
constexpr int32_t kDayByDayIds[] = {kEquityChart, 134, 135, 136, 137, 433, 434, 435, 436};

class DayByDayPageTest : public testing::BacktestPageTest<BacktestPanel> {
protected:
    bool visible(int32_t id) const { return IsWindowVisible(panel->ControlHandle(id)); }
    // Gives the control's client area in the frame's coordinates, because count() reads the bitmap
    // of the whole frame window.
    Rect onFrame(int32_t id) const {
        const WindowHandle control = panel->ControlHandle(id);
        return MapWindowRect(control, frame_->handle(), GetClientRect(control));
    }
    // Settles and flushes before reading, so that painting still pending reaches the bitmap. Only
    // exact matches of the colour are counted.
    int count(uint32_t colour, int32_t id) {
        settle();
        FlushPresents();
        return GetWindowBitmap(frame_->handle())->countColor(colour, onFrame(id));
    }
};

TEST_F(DayByDayPageTest, ChartAndFiguresAppearWithTheFirstRunAndStay) {
    loadMarket(60, 220);
    open();
    for (const int32_t id : kDayByDayIds) EXPECT_FALSE(visible(id)) << id;
    tradeFreely();
    clickId(kBacktestLast90Days);
    clickId(BacktestPanel::kStart);
    settle();

    const EquityCurve& curve = panel->equityCurve();
    ASSERT_EQ(curve.days.size(), 75u);
    // The curve and the results must agree: the last day's equity is the run's total gain.
    EXPECT_EQ(curve.days.back().equity, panel->results().totalPortfolioGain);
    for (const int32_t id : kDayByDayIds) EXPECT_TRUE(visible(id)) << id;
    EXPECT_GT(count(kEquityLineColour, kEquityChart), 40);
    EXPECT_GT(count(kMarketLineColour, kEquityChart), 40);
    // Stops here if the curve never falls, since the shading expected next needs a drawdown.
    ASSERT_GT(curve.maxDrawdown, 0.0);
    EXPECT_GT(count(kDrawdownColour, kEquityChart), 0);
    EXPECT_GT(count(kChartBackground, kEquityChart), 0);
    // The figures show what the curve holds.
    EXPECT_EQ(dayByDayText(134, curve), [&] {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", curve.maxDrawdown);
        return std::string(text);
    }());
    EXPECT_EQ(dayByDayText(433, curve), "Max. drawdown");
    EXPECT_FALSE(screenshot("backtesting_day_by_day").empty());

    // Leaves and reopens the page without another run: the chart and figures must still be there,
    // and the curve painted again.
    leave();
    open();
    for (const int32_t id : kDayByDayIds) EXPECT_TRUE(visible(id)) << id;
    EXPECT_GT(count(kEquityLineColour, kEquityChart), 40);
}

TEST(DayByDayChart, TheDrawdownShadeFollowsTheCurve) {
    // A curve that only rises has nothing to shade; one that falls back does.
    EquityCurve rising, falling;
    for (int32_t i = 0; i < 10; ++i) {
        rising.days.push_back({9 - i, 0, 1.0 * i, 0.5 * i});
        // Climbs 0, 2, 4, 6, 8, repeats 8 at i = 5 (18 - 10), then drops 6, 4, 2, 0, so there is a
        // fall of 8 from the peak to shade.
        falling.days.push_back({9 - i, 0, i < 5 ? 2.0 * i : 18.0 - 2.0 * i, 0.0});
    }
    for (const auto& [curve, shaded] : {std::pair{&rising, false}, std::pair{&falling, true}}) {
        // The white bitmap is larger than the item, which covers x 10 to 170 and y 10 to 100, so
        // that painting beyond it shows up.
        MemoryDc memory(200, 120, 0xFFFFFF);
        Canvas canvas;
        canvas.attach({}, &memory.dc(), nullptr, 0xFFFFFF, 0x000000, 0, 0);
        DrawItemRecord item;
        item.controlId = kEquityChart;
        item.x = 10;
        item.y = 10;
        item.width = 160;
        item.height = 90;
        drawDayByDay(canvas, item, *curve, nullptr);
        canvas.detach();
        const Bitmap& bitmap = memory.bitmap();
        EXPECT_EQ(bitmap.countColor(kDrawdownColour) > 0, shaded);
        EXPECT_GT(bitmap.countColor(kEquityLineColour), 100);
        // The strip above the chart is 200 by 10, so all 2000 pixels must still be white.
        EXPECT_EQ(bitmap.countColor(0xFFFFFF, {0, 0, 200, 10}), 2000) << "nothing outside the chart";
        EXPECT_EQ(bitmap.countColor(0xFFFFFF, {170, 0, 200, 120}), 30 * 120) << "nothing outside the chart";
    }
}

} // namespace
} // namespace vt
