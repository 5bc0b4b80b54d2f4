// The chart on the Stocks page, driven through the main window as a user would: the pointer,
// the wheel, a drag, the header's buttons, the keys once the chart has the focus, index
// charts, and a tab switch that makes the chart's window anew.
#include <cmath>
#include <string>
#include <vector>

#include "database/price_series.h"
#include "database/stock_database.h"
#include "tests/views_panels/panels_fixture.h"
#include "views/stock_chart_panel.h"
#include "views/stocks_panel.h"

namespace vt::testing {
namespace {

using namespace platform;


class ChartPage : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        std::vector<feed::FeedRecord> records;
        std::vector<double> closes;
        for (int32_t d = 0; d < 950; ++d) closes.push_back(30 + 10 * std::sin(d * 0.01) + d * 0.01);
        records.push_back(stockRecord("LONG", "Long History", closes));
        std::vector<double> index;
        for (int32_t d = 0; d < 950; ++d) index.push_back(15000 + 2000 * std::sin(d * 0.004));
        records.push_back(stockRecord("_DJI", "Dow Jones", index));
        load(records);
        chart = stocks->chart();
        ASSERT_NE(chart->series(), nullptr);
        ASSERT_EQ(std::string(chart->series()->symbol().data()), "LONG");
        pixels();  // the chart painted once, so that its layout is known
    }
    SurfaceId surface() { return GetWindowSurface(shell->handle()); }
    // A point of the chart area in the main window's client coordinates.
    Point at(double x, double y) {
        const Rect area = controlRect(stocks, StocksPanel::kChartArea);
        return {area.left + static_cast<int>(x), area.top + static_cast<int>(y)};
    }
    Rect areaRect(const ChartBox& b) {
        const Point p = at(b.x, b.y);
        return Rect::fromSize(p.x, p.y, static_cast<int>(b.width), static_cast<int>(b.height));
    }
    // Whole pixels, as the pointer reaches them.
    double plotX(double fraction) {
        const ChartBox& p = chart->layout().priceArea;
        return std::floor(p.x + p.width * fraction);
    }
    double plotY() {
        const ChartBox& p = chart->layout().priceArea;
        return std::floor(p.y + p.height / 2);
    }

    StockChart* chart = nullptr;
};

TEST_F(ChartPage, TheFirstViewShowsTheNewest800Bars) {
    EXPECT_EQ(chart->view().count(), 800);
    EXPECT_EQ(chart->view().last(), 949);
    EXPECT_FALSE(chart->hasChosenRange());
    EXPECT_EQ(chart->crosshairBar(), -1);
}

TEST_F(ChartPage, TheReadOutFollowsThePointerAndLeavesWithIt) {
    for (const double fraction : {0.2, 0.4, 0.85}) {
        SCOPED_TRACE(fraction);
        const double x = plotX(fraction);
        backend_.injectMouseMove(surface(), at(x, plotY()));
        settle();
        const int32_t bar = chart->barAt(x);
        ASSERT_GE(bar, 0);
        EXPECT_EQ(chart->crosshairBar(), bar);
        const ChartBox box = chart->readoutBox();
        ASSERT_GT(box.width, 0);
        // The box stands clear of the crosshair and is painted.
        EXPECT_TRUE(box.x > chart->wickOf(bar) || box.x + box.width < chart->wickOf(bar)) << box.x;
        EXPECT_GT(shareOf(pixels(), areaRect(box), kChartReadoutColour), 0.4);
    }
    // Off the chart: the crosshair goes and the bars show again where the box was.
    const ChartBox last = chart->readoutBox();
    const Rect list = controlRect(stocks, StocksPanel::kStockList);
    backend_.injectMouseMove(surface(), {list.left + 20, list.top + 20});
    settle();
    EXPECT_EQ(chart->crosshairBar(), -1);
    EXPECT_LT(shareOf(pixels(), areaRect(last), kChartReadoutColour), 0.01);
}

TEST_F(ChartPage, TheWheelZoomsAroundThePointerAndADragPans) {
    const double x = plotX(0.3), y = plotY();
    const int32_t under = chart->barAt(x);
    backend_.injectMouseMove(surface(), at(x, y));
    backend_.injectWheel(surface(), at(x, y), 3 * 120);
    settle();
    EXPECT_LT(chart->view().count(), 800);
    EXPECT_EQ(chart->barAt(x), under);
    const int32_t zoomedIn = chart->view().count();
    backend_.injectWheel(surface(), at(x, y), -2 * 120);
    settle();
    EXPECT_GT(chart->view().count(), zoomedIn);
    EXPECT_EQ(chart->barAt(x), under);

    chart->chooseRange(ChartRange::Month6);
    settle();
    const int32_t before = chart->view().first();
    const double from = plotX(0.3), to = plotX(0.7);
    const int32_t grabbed = chart->barAt(from);
    backend_.injectMouseMove(surface(), at(from, y));
    backend_.injectMouseDown(surface(), at(from, y));
    backend_.injectMouseMove(surface(), at((from + to) / 2, y), 1);
    backend_.injectMouseMove(surface(), at(to, y), 1);
    backend_.injectMouseUp(surface(), at(to, y));
    settle();
    // Dragged to the right: older bars come in, and the grabbed bar is under the pointer still.
    EXPECT_LT(chart->view().first(), before);
    EXPECT_NEAR(chart->barAt(to), grabbed, 1);
}

TEST_F(ChartPage, HeaderButtonsChooseRangesAndSwitchAverages) {
    const ChartBox year = chart->rangeButton(ChartRange::Year1);
    click(shell.get(), at(year.x + year.width / 2, year.y + year.height / 2));
    settle();
    EXPECT_TRUE(chart->hasChosenRange());
    EXPECT_EQ(chart->chosenRange(), ChartRange::Year1);
    EXPECT_EQ(chart->view().last(), 949);
    // 950 bars, 200 to a year here, are less than five years: that button does nothing.
    EXPECT_FALSE(chart->rangeEnabled(ChartRange::Year5));
    const ChartBox five = chart->rangeButton(ChartRange::Year5);
    click(shell.get(), at(five.x + five.width / 2, five.y + five.height / 2));
    settle();
    EXPECT_EQ(chart->chosenRange(), ChartRange::Year1);
    const ChartBox longAverage = chart->legendEntry(ChartAverage::Long);
    click(shell.get(), at(longAverage.x + 4, longAverage.y + 6));
    settle();
    EXPECT_TRUE(chart->averageShown(ChartAverage::Long));
}

TEST_F(ChartPage, KeysReachTheChartOnceItHasTheFocus) {
    click(shell.get(), at(plotX(0.5), plotY()));
    settle();
    ASSERT_EQ(GetFocus(), stocks->ControlHandle(StocksPanel::kChartArea));
    press(Key::Home);
    EXPECT_EQ(chart->view().first(), 0);
    press(Key::Right);
    EXPECT_EQ(chart->view().first(), 80);
    press(Key::End);
    EXPECT_EQ(chart->view().last(), 949);
    type("+");
    EXPECT_EQ(chart->view().count(), 640);
    // The focus stays with the chart through all of it.
    EXPECT_EQ(GetFocus(), stocks->ControlHandle(StocksPanel::kChartArea));
}

TEST_F(ChartPage, AnIndexChartHasNoVolumeStripAndFiveDigitLabelsFit) {
    clickId(stocks, StocksPanel::kDowChartButton);
    ASSERT_EQ(std::string(chart->series()->symbol().data()), "_DJI");
    pixels();
    const ChartLayout& l = chart->layout();
    EXPECT_EQ(l.volumeArea.height, 0);
    const Rect area = controlRect(stocks, StocksPanel::kChartArea);
    EXPECT_EQ(l.priceArea.y + l.priceArea.height, area.height() - kChartDateStrip);
    ASSERT_GE(chart->priceLabels().size(), 2u);
    for (const ChartLabel& label : chart->priceLabels()) {
        EXPECT_EQ(label.text.size(), 5u) << label.text;
        EXPECT_LE(label.box.x + label.box.width, area.width()) << label.text;
    }
    // The title box stands above the plot, clear of every bar.
    EXPECT_LE(chart->titleBox().y + chart->titleBox().height, l.priceArea.y);
}

TEST_F(ChartPage, TheChartTakesInputAgainAfterATabSwitch) {
    showTab(1);
    showTab(0);
    pixels();
    const double x = plotX(0.4);
    backend_.injectMouseMove(surface(), at(x, plotY()));
    backend_.injectWheel(surface(), at(x, plotY()), 120);
    settle();
    EXPECT_EQ(chart->view().count(), 640);
    EXPECT_EQ(chart->crosshairBar(), chart->barAt(x));
}

TEST_F(ChartPage, TheChartFillsANewRectangleGivenToIt) {
    // As the page does when the window grows: the area moves and the chart lays itself out.
    Bounds r;
    ASSERT_TRUE(stocks->ControlRect(StocksPanel::kChartArea, r));
    const int32_t first = chart->view().first(), count = chart->view().count();
    const double narrow = chart->layout().priceArea.width;
    stocks->MoveControl(StocksPanel::kChartArea, Bounds{r.x, r.y, r.width + 300, r.height + 150});
    chart->layOut(r.width + 300, r.height + 150);
    pixels();
    EXPECT_DOUBLE_EQ(chart->layout().priceArea.width, narrow + 300);
    EXPECT_EQ(chart->view().first(), first);
    EXPECT_EQ(chart->view().count(), count);
    EXPECT_DOUBLE_EQ(chart->layout().dateStrip.y, r.height + 150 - kChartDateStrip);
    const double x = plotX(0.9);
    backend_.injectMouseMove(surface(), at(x, plotY()));
    settle();
    EXPECT_EQ(chart->crosshairBar(), chart->barAt(x));
}

} // namespace
} // namespace vt::testing
