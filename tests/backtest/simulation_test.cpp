// The simulation on hand-made stocks: the worked examples of the exit rules, the
// portfolio limit with and without the pre-sort, the candidate rule, the figures and the
// status texts.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "backtest/backtest_simulation.h"
#include "backtest/backtest_trade.h"
#include "core/object_list.h"
#include "core/object_map.h"
#include "core/ref_ptr.h"
#include "database/stock_database.h"
#include "scoring/indicator_list.h"
#include "scoring/scoring_model.h"
#include "tests/backtest/backtest_fixture.h"

namespace vt {
namespace {

using testing::DayBar;

// Entry conditions every stock passes: without _SPX the market score is 0.
BacktestSettings buyAnything() {
    BacktestSettings s;
    s.stockScoreMin = -1e300;
    s.marketScoreMin = -1e300;
    // Off, so that a trade is closed only by an exit rule the test itself switches on.
    s.trailingStopOn = 0;
    return s;
}

// Holds the data and the simulation of one test; go() may run again on the same data, and the
// trades are read afterwards.
struct Market {
    RefPtr<StockDatabase> db;
    RefPtr<ScoringModel> model = AdoptRef(new ScoringModel(nullptr));
    BacktestSimulation sim;

    explicit Market(const std::vector<feed::FeedRecord>& records) : db(testing::databaseOf(records)) {
        // The reference series are built from the database before the first run scores anything. A
        // null database is passed over here and reported by go().
        if (db) model->rebuildReferenceSeries(*db);
    }
    void go(const BacktestSettings& s) {
        // ASSERT_NE returns from go() only, so after a failure the calling test carries on with a
        // simulation that has not run.
        ASSERT_NE(db, nullptr);
        sim.run(s, *db, *model);
    }
    const BacktestTrade& closed(int32_t i) const { return *sim.closedTrades().AtAs<BacktestTrade>(i); }
    const BacktestTrade& open(int32_t i) const { return *static_cast<const BacktestTrade*>(sim.openPositions().At(i)); }
};

// 16 older bars make the first listed day the first day the stock is a candidate.
constexpr int32_t kPadding = 16;

// The bars run from oldest to newest, while barDate counts back from the newest.
struct ExitCase {
    const char* name;
    std::function<void(BacktestSettings&)> exits;
    std::vector<DayBar> days; // the first is the day of purchase
    int32_t soldOnDay;        // index into days; -1 when the trade is still open at the end
    double price;             // exit price, or the latest price of the open trade
    double stopPrice;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExitCase; otherwise a failure prints raw bytes.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitRules : public ::testing::TestWithParam<ExitCase> {};

// The padding makes days[0] the first day AAA can be bought, and every score passes, so the
// purchase falls there. The exit rule then meets the remaining days in order.
TEST_P(ExitRules, SellsOnTheDayAndAtThePriceTheRuleGives) {
    const ExitCase& c = GetParam();
    Market run({testing::handMadeStock("AAA", kPadding, c.days)});
    BacktestSettings s = buyAnything();
    s.maxPortfolio = 1;
    c.exits(s);
    run.go(s);
    const int32_t last = static_cast<int32_t>(c.days.size()) - 1; // the day of purchase

    // A lower bound, because a stock that was sold may qualify and be bought again; the example
    // describes the first trade only.
    ASSERT_GE(run.sim.results().tradesOpened, 1);
    const BacktestTrade* trade = nullptr;
    if (c.soldOnDay < 0) {
        ASSERT_EQ(run.sim.closedTrades().count(), 0);
        ASSERT_EQ(run.sim.openPositions().count(), 1);
        trade = &run.open(0);
        EXPECT_EQ(trade->sellDate, 0);
    } else {
        ASSERT_GE(run.sim.closedTrades().count(), 1);
        trade = &run.closed(0);
        // With three bars last is 2, so a sale on day index 2 has barDate(0), the newest bar, and
        // the purchase has barDate(2).
        EXPECT_EQ(trade->sellDate, testing::barDate(last - c.soldOnDay));
    }
    EXPECT_EQ(trade->buyDate, testing::barDate(last));
    EXPECT_DOUBLE_EQ(trade->buyPrice, c.days[0].close);
    EXPECT_NEAR(trade->price, c.price, 1e-9);
    EXPECT_NEAR(trade->stopPrice, c.stopPrice, 1e-9);
    EXPECT_EQ(trade->symbol->c_str(), std::string("AAA"));
    EXPECT_EQ(trade->name->c_str(), std::string("AAA Corp"));
}

// The returned lambda runs later, inside the test body, so it holds percent by value instead of
// referring to the argument.
auto stopLoss(double percent) {
    return [percent](BacktestSettings& s) {
        s.stopLossOn = 1;
        s.stopLossPercent = percent;
    };
}
auto trailingStop(double percent) {
    return [percent](BacktestSettings& s) {
        s.trailingStopOn = 1;
        s.trailingStopPercent = percent;
    };
}
auto sellAtGain(double percent) {
    return [percent](BacktestSettings& s) {
        s.sellAtGainOn = 1;
        s.sellAtGainPercent = percent;
    };
}

// Each bar is {open, close}. A 4 percent stop under 10.00 lies at 9.60: a close of 9.50 triggers
// it, and the sale is at 9.60 after an open of 9.80 but at 9.50 after an open of 9.50. A close of
// 11 lifts the trailing stop to 11 * 0.96 = 10.56, where it stays when the close drops to 10.60.
// Against a gain target of 15, 11.40 is 14 percent and holds while 12 is 20 percent and sells.
INSTANTIATE_TEST_SUITE_P(
    Examples, ExitRules,
    ::testing::Values(
        // Fixed stop-loss of 4, bought at 10.00.
        ExitCase{"StopHitOpenAboveStop", stopLoss(4), {{10, 10}, {9.80, 9.50}}, 1, 9.60, 0},
        ExitCase{"StopHitOpenBelowStop", stopLoss(4), {{10, 10}, {9.50, 9.55}}, 1, 9.50, 0},
        ExitCase{"OnlyTheCloseIsTested", stopLoss(4), {{10, 10}, {9.50, 9.70}}, -1, 9.70, 0},
        ExitCase{"NegativeStopMeansTheSame", stopLoss(-4), {{10, 10}, {9.80, 9.50}}, 1, 9.60, 0},
        ExitCase{"StopExactlyAtTheLevel", stopLoss(4), {{10, 10}, {9.60, 9.60}}, 1, 9.60, 0},
        ExitCase{"NeverSoldOnTheDayOfPurchase", stopLoss(4), {{1.00, 10}}, -1, 10.00, 0},
        // Trailing stop of 4: 9.60 at purchase, raised from each day's close.
        ExitCase{"TrailingStopSetAtPurchase", trailingStop(4), {{10, 10}}, -1, 10.00, 9.60},
        ExitCase{"TrailingStopRises", trailingStop(4), {{10, 10}, {11, 11}}, -1, 11.00, 10.56},
        ExitCase{"TrailingStopNeverFalls", trailingStop(4), {{10, 10}, {11, 11}, {10.60, 10.60}}, -1, 10.60, 10.56},
        ExitCase{"TrailingStopHit", trailingStop(4), {{10, 10}, {11, 11}, {10.80, 10.50}}, 2, 10.56, 10.56},
        ExitCase{"TrailingStopGapDown", trailingStop(4), {{10, 10}, {11, 11}, {10.20, 10.40}}, 2, 10.20, 10.56},
        // Sell at a gain of 15.
        ExitCase{"GainBelowTargetHolds", sellAtGain(15), {{10, 10}, {11.40, 11.40}}, -1, 11.40, 0},
        ExitCase{"GainReachesTarget", sellAtGain(15), {{10, 10}, {11.40, 11.40}, {12, 12}}, 2, 12.00, 0},
        ExitCase{"GainExactlyAtTarget", sellAtGain(20), {{10, 10}, {12, 12}}, 1, 12.00, 0},
        ExitCase{"HoldIndefinitely", [](BacktestSettings&) {}, {{10, 10}, {2, 2}, {30, 30}}, -1, 30.00, 0}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

// Scores by Trend alone: with ten bars at 10.00 behind the newest, a higher newest close
// gives a higher score.
void scoreByTrendOnly(ScoringModel& model) {
    for (int32_t i = 0; i < model.indicators().count(); ++i) {
        Indicator* indicator = model.indicatorAt(i);
        // Only the short-term weights change, so a long-term run would not be affected. The loop
        // index is compared with the enum value, so Trend's place in the list must equal its
        // IndicatorId.
        indicator->setWeight(ShortTerm, i == static_cast<int32_t>(IndicatorId::Trend) ? 1.0 : 0.0);
    }
}

struct PortfolioCase {
    const char* name;
    int32_t preSort;
    int32_t maxPortfolio;
    std::vector<std::string> bought; // in the order bought
};

void PrintTo(const PortfolioCase& c, std::ostream* os) { *os << c.name; }

class PortfolioLimit : public ::testing::TestWithParam<PortfolioCase> {};

// Each stock has 16 padding bars and one listed bar, 17 in all, so it is a candidate only at
// position 0, the newest day. All purchases therefore compete for the slots of a single day.
TEST_P(PortfolioLimit, FillsInListOrderOrBestScoreFirst) {
    const PortfolioCase& c = GetParam();
    // Database order A, B, C; scores B > C > A.
    Market run({testing::handMadeStock("AAA", kPadding, {{11, 11}}), testing::handMadeStock("BBB", kPadding, {{13, 13}}),
             testing::handMadeStock("CCC", kPadding, {{12, 12}})});
    scoreByTrendOnly(*run.model);
    BacktestSettings s = buyAnything();
    s.preSort = c.preSort;
    s.maxPortfolio = c.maxPortfolio;
    run.go(s);
    std::vector<std::string> bought;
    for (int32_t i = 0; i < run.sim.openPositions().count(); ++i) bought.push_back(run.open(i).symbol->c_str());
    EXPECT_EQ(bought, c.bought);
    EXPECT_EQ(run.sim.results().tradesOpened, static_cast<int32_t>(c.bought.size()));
}

// Two slots take AAA and BBB in list order, but BBB and CCC after the pre-sort. With five slots
// every stock fits and the pre-sort still decides the order. A limit of -1 buys nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortfolioLimit,
    ::testing::Values(PortfolioCase{"ListOrder", 0, 2, {"AAA", "BBB"}},
                      PortfolioCase{"PreSorted", 1, 2, {"BBB", "CCC"}},
                      PortfolioCase{"PreSortedAllFit", 1, 5, {"BBB", "CCC", "AAA"}},
                      PortfolioCase{"OneSlot", 1, 1, {"BBB"}},
                      PortfolioCase{"NoRoomAtAll", 0, -1, {}}),
    [](const ::testing::TestParamInfo<PortfolioCase>& info) { return std::string(info.param.name); });

TEST(Candidates, AStockNeedsMoreThanPositionPlusSixteenBars) {
    // At the first position of a 27-day run (26), 42 bars are not enough and 43 are.
    std::vector<DayBar> days(26, DayBar{});
    // SHORT has 16 + 26 = 42 bars and LONG 17 + 26 = 43. Position 26 asks for more than 26 + 16 =
    // 42, so only LONG qualifies; at position 25 the bound is 41 and SHORT follows.
    Market run({testing::handMadeStock("SHORT", 16, days), testing::handMadeStock("LONG", 17, days)});
    run.go(buyAnything());
    ASSERT_EQ(run.sim.openPositions().count(), 2);
    EXPECT_STREQ(run.open(0).symbol->c_str(), "LONG");
    EXPECT_EQ(run.open(0).buyDate, testing::barDate(26));
    EXPECT_STREQ(run.open(1).symbol->c_str(), "SHORT");
    EXPECT_EQ(run.open(1).buyDate, testing::barDate(25));
}

TEST(Candidates, IndicesAreNeverBought) {
    // Both have 40 bars and any score passes, so the symbol is all that can keep _SPX out.
    Market run({testing::handMadeStock("AAA", 40, {}), testing::handMadeStock("_SPX", 40, {})});
    run.go(buyAnything());
    ASSERT_EQ(run.sim.openPositions().count(), 1);
    EXPECT_STREQ(run.open(0).symbol->c_str(), "AAA");
}

TEST(Figures, ATradeClosedAtAGainOfZeroIsAWinner) {
    // AAA is sold the day after purchase at an unchanged price; BBB stays open at a loss.
    Market run({testing::handMadeStock("AAA", kPadding, {{10, 10}, {10, 10}}),
             testing::handMadeStock("BBB", kPadding, {{10, 10}, {9, 9}})});
    BacktestSettings s = buyAnything();
    s.sellAtGainOn = 1;
    s.sellAtGainPercent = 0;
    s.maxPortfolio = 4;
    std::vector<BacktestResults> repaints;
    run.sim.setRepaint([&](const BacktestResults& r) { repaints.push_back(r); });
    run.go(s);
    ASSERT_EQ(run.sim.closedTrades().count(), 1);
    EXPECT_EQ(run.closed(0).gain(), 0.0);
    const BacktestResults& r = run.sim.results();
    EXPECT_EQ(r.tradesOpened, 2);
    EXPECT_EQ(r.winners, 1);
    EXPECT_EQ(r.losers, 1);
    // Open trades count too: 0 for AAA and -10 percent for BBB make -10. Divided by the 4
    // portfolio slots that is -2.5, and by the 2 trades opened -5.
    EXPECT_NEAR(r.sumOfGains, -10.0, 1e-9);
    EXPECT_NEAR(r.totalPortfolioGain, -2.5, 1e-9);
    EXPECT_NEAR(r.averageGain, -5.0, 1e-9);
    // Zeros at the start, every buy and exit test, and the end.
    ASSERT_EQ(repaints.size(), 6u);
    EXPECT_EQ(repaints.front().tradesOpened, 0);
    EXPECT_EQ(repaints[1].tradesOpened, 1);
    EXPECT_EQ(repaints.back().losers, 1);
}

TEST(Figures, ARunThatBuysNothingReportsZeros) {
    Market run({testing::handMadeStock("AAA", 40, {})});
    BacktestSettings s = buyAnything();
    s.stockScoreMin = 1e300;
    run.go(s);
    const BacktestResults& r = run.sim.results();
    EXPECT_EQ(r.tradesOpened, 0);
    EXPECT_EQ(r.winners, 0);
    EXPECT_EQ(r.losers, 0);
    EXPECT_EQ(r.totalPortfolioGain, 0.0);
    // With no trades there is nothing to divide by; a NaN from 0 / 0 would fail this comparison.
    EXPECT_EQ(r.averageGain, 0.0);
    EXPECT_EQ(run.sim.openPositions().count() + run.sim.closedTrades().count(), 0);
}

TEST(Figures, ANewRunStartsEmpty) {
    Market run({testing::handMadeStock("AAA", 40, {})});
    run.go(buyAnything());
    // The first run must leave a trade behind, or the checks below would pass without a reset. AAA
    // is a candidate on many days, but a stock already held is not bought twice.
    ASSERT_EQ(run.sim.results().tradesOpened, 1);
    BacktestSettings none = buyAnything();
    none.stockScoreMin = 1e300;
    run.go(none);
    EXPECT_EQ(run.sim.results().tradesOpened, 0);
    EXPECT_EQ(run.sim.openPositions().count(), 0);
}

struct StatusCase {
    const char* name;
    int32_t days;
    int32_t longTerm;
    std::vector<int32_t> shownDays;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class StatusTexts : public ::testing::TestWithParam<StatusCase> {};

// The sink gets position 0 ahead of the announced days, then one text and one position for each of
// them, and a closing text that has no position of its own.
TEST_P(StatusTexts, CountTradingDays) {
    const StatusCase& c = GetParam();
    Market run({testing::handMadeStock("AAA", 60, {})});
    testing::RecordingSink sink;
    run.sim.setProgressSink(&sink);
    BacktestSettings s = buyAnything();
    s.days = c.days;
    s.longTermModel = c.longTerm;
    run.go(s);
    std::vector<std::string> expected;
    std::vector<int32_t> positions = {0};
    for (const int32_t d : c.shownDays) {
        expected.push_back("Testing day " + std::to_string(d) + " of " + std::to_string(c.days));
        positions.push_back(d);
    }
    expected.push_back("Backtest complete.");
    EXPECT_EQ(sink.messages, expected);
    EXPECT_EQ(sink.positions, positions);
    EXPECT_EQ(sink.range, c.days);
    EXPECT_EQ(sink.modes, (std::vector<bool>{true, false}));
}

std::vector<int32_t> oneTo(int32_t n, int32_t step) {
    std::vector<int32_t> v;
    // Starts at step, not at 1: oneTo(27, 3) gives 3, 6 and so on up to 27. A step of 0 would
    // never end.
    for (int32_t d = step; d <= n; d += step) v.push_back(d);
    return v;
}

// The short-term model announces each day, the long-term model every third, so 75 days give 25
// texts.
INSTANTIATE_TEST_SUITE_P(Cases, StatusTexts,
                         ::testing::Values(StatusCase{"ShortTerm27", 27, 0, oneTo(27, 1)},
                                           StatusCase{"LongTerm27", 27, 1, oneTo(27, 3)},
                                           StatusCase{"LongTerm75", 75, 1, oneTo(75, 3)}),
                         [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vt
