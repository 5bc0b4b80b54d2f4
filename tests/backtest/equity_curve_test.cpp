// The back-test day by day: the equity after each simulated day, the market's line beside
// it, the drawdown and the added figures; watching the days changes nothing of the run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "backtest/backtest_simulation.h"
#include "backtest/backtest_trade.h"
#include "backtest/equity_curve.h"
#include "core/object_list.h"
#include "core/object_map.h"
#include "core/progress_sink.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "scoring/score_math.h"
#include "scoring/scoring_model.h"
#include "tests/backtest/backtest_fixture.h"

namespace vt {
namespace {

using testing::DayBar;

// Compares the stored bytes, not the values: unlike ==, it tells 0.0 from -0.0 and accepts two
// NaNs with the same bits. The tests use it where two computations must round alike.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Minimums of -1e300 let any realistic score pass, so prices and free places decide what is
// bought. The trailing stop is switched off so that it cannot close a trade the test means to
// hold.
BacktestSettings buyAnything() {
    BacktestSettings s;
    s.stockScoreMin = -1e300;
    s.marketScoreMin = -1e300;
    s.trailingStopOn = 0;
    return s;
}

struct Market {
    RefPtr<StockDatabase> db;
    RefPtr<ScoringModel> model = AdoptRef(new ScoringModel(nullptr));

    explicit Market(RefPtr<StockDatabase> database) : db(std::move(database)) {
        // A null database skips the rebuild, so construction still finishes and the test's own
        // ASSERT_NE on db can report the failure.
        if (db) model->rebuildReferenceSeries(*db);
    }
};

// Days given as closes (open = close).
std::vector<DayBar> closesOf(const std::vector<double>& closes) {
    std::vector<DayBar> days;
    for (const double c : closes) days.push_back({c, c});
    return days;
}

std::vector<double> equityOf(const EquityCurve& curve) {
    std::vector<double> out;
    for (const EquityDay& d : curve.days) out.push_back(d.equity);
    return out;
}

TEST(EquityCurve, DrawdownIsTheLargestFallBelowTheRunningMaximumFromZero) {
    struct Case {
        std::vector<double> equity;
        double drawdown;
    };
    // Two traces: in {5, 1, 8, 6, 7, 2} the first fall is 5 - 1 = 4, then the peak moves to 8 and
    // 8 - 2 = 6 wins. In {4, 1, 9, 7} the early fall of 3 stays the largest, since 9 - 7 is 2.
    const Case cases[] = {
        {{}, 0.0},
        {{1, 2, 3}, 0.0},
        {{-1, -3, -2}, 3.0},           // the maximum starts at 0, not at the first day
        {{0, 10, 20, -10, 0}, 30.0},
        {{5, 1, 8, 6, 7, 2}, 6.0},     // a later, deeper fall from a new peak
        {{4, 1, 9, 7}, 3.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(maxDrawdown(c.equity), c.drawdown);
}

// AAA and BBB are both first candidates at position 4, at 10. Held, AAA's closes 10, 11,
// 12, 9, 11 are gains of 0, 10, 20, -10 and 10 percent; selling at +15 sells both at 12.
// Buying only at closes from 9.5 to below 10.5 keeps either from being bought again.
std::vector<feed::FeedRecord> handMadeMarket(bool withSpx) {
    std::vector<feed::FeedRecord> records = {
        testing::handMadeStock("AAA", 16, closesOf({10, 11, 12, 9, 11})),
        testing::handMadeStock("BBB", 16, closesOf({10, 11, 12, 12, 12})),
    };
    if (withSpx) {
        std::vector<double> spx;
        // The line zigzags while drifting down: 100 at i = 0, 110 at i = 4, 97.5 at i = 5 and 90
        // at i = 26. Neighbouring days therefore differ, and a market figure read one position off
        // would show.
        for (int32_t i = 0; i < 27; ++i) spx.push_back(100.0 + (i % 5) * 3.0 - i * 0.5);
        records.push_back(testing::handMadeStock("_SPX", 20, closesOf(spx)));
    }
    return records;
}

TEST(EquityCurve, HandMadeRunWithAKnownDrawdown) {
    for (const bool withSpx : {false, true}) {
        SCOPED_TRACE(withSpx ? "with _SPX" : "without _SPX");
        Market market(testing::databaseOf(handMadeMarket(withSpx)));
        ASSERT_NE(market.db, nullptr);
        BacktestSettings s = buyAnything();
        // Each trade's gain counts for half. At position 3 both stocks stand at 11, so the equity
        // is 10 / 2 + 10 / 2 = 10; at 12 it is 20.
        s.maxPortfolio = 2;
        s.preSort = 0; // database order: with room for one, AAA is the one bought
        s.priceAboveOn = 1;
        s.priceAbove = 9.5;
        s.priceBelowOn = 1;
        s.priceBelow = 10.5;
        s.sellAtGainOn = 1;
        s.sellAtGainPercent = 15;
        BacktestSimulation sim;
        const EquityCurve curve = runWithEquityCurve(sim, s, *market.db, *market.model);
        ASSERT_EQ(curve.days.size(), 27u);
        // Days run from oldest to newest while positions count back from the newest bar, so index
        // 0 is position 26 and index 22 is position 4, the day of purchase.
        for (size_t i = 0; i < curve.days.size(); ++i) EXPECT_EQ(curve.days[i].position, 26 - static_cast<int32_t>(i));
        // Both are bought at position 4 and both sold at +20 on position 2.
        const std::vector<double> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                              0, 10, 20, 20, 20};
        const std::vector<double> equity = equityOf(curve);
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(equity[i], expected[i], 1e-12) << i;
        EXPECT_DOUBLE_EQ(curve.maxDrawdown, 0.0);
        EXPECT_DOUBLE_EQ(curve.winnerShare, 100.0);
        // Bought at position 4 and sold at position 2, so each of the two trades was held for two
        // days.
        EXPECT_DOUBLE_EQ(curve.averageHoldingDays, 2.0);
        EXPECT_TRUE(sameBits(curve.days.back().equity, sim.results().totalPortfolioGain));

        // Held without exits: AAA's dip makes the drawdown.
        s.sellAtGainOn = 0;
        // With one place the whole gain of AAA is the equity. The price limits still apply to
        // buying, but not to a position already held, so AAA stays through its close of 9.
        s.maxPortfolio = 1;
        BacktestSimulation held;
        const EquityCurve hold = runWithEquityCurve(held, s, *market.db, *market.model);
        const std::vector<double> heldEquity = equityOf(hold);
        const double lastFive[] = {0, 10, 20, -10, 10};
        for (int32_t i = 0; i < 5; ++i) EXPECT_NEAR(heldEquity[static_cast<size_t>(22 + i)], lastFive[i], 1e-12);
        // The peak is 20 and the low after it -10, a fall of 30, although the run ends at +10 and
        // its one trade counts as a winner.
        EXPECT_NEAR(hold.maxDrawdown, 30.0, 1e-12);
        EXPECT_DOUBLE_EQ(hold.averageHoldingDays, 4.0); // still open: counted to the last day
        EXPECT_DOUBLE_EQ(hold.winnerShare, 100.0);

        const PriceSeries* spx = market.model->referenceSeries(ShortTerm);
        for (const EquityDay& day : hold.days) {
            // Without the index record there is no market line: date and figure stay 0. The
            // continue also keeps spx from being dereferenced in that case.
            if (!withSpx) {
                EXPECT_EQ(day.date, 0);
                EXPECT_EQ(day.market, 0.0);
                continue;
            }
            EXPECT_EQ(day.date, testing::barDate(day.position));
            // The market line is the change since the first tested day, position 26, so it starts
            // at 0 and ends with a close of 90 against 100.
            EXPECT_TRUE(sameBits(day.market, percentChange(spx->bar(day.position).close, spx->bar(26).close)));
        }
        EXPECT_EQ(hold.days.front().market, 0.0);
        EXPECT_TRUE(sameBits(hold.marketChange, hold.days.back().market));
    }
}

// The figures as the repaints showed them when the next day's status text came.
class DayEndRecorder : public ProgressSink {
public:
    void SetMessage(const char* text) override {
        // A day's status text comes before its trades, so the arrival of the next one closes the
        // day before. The push is tested ahead of setting started_, because the first text has no
        // earlier day to close.
        if (std::strncmp(text, "Testing day ", 12) == 0 && started_) ends.push_back(last);
        if (std::strncmp(text, "Testing day ", 12) == 0) started_ = true;
    }
    void SetProgressRange(int32_t) override {}
    void SetProgress(int32_t, bool) override {}
    void SetProgressMode(bool on) override {
        // The last day is followed by no further day text, so switching the progress display off
        // records it.
        if (!on && started_) ends.push_back(last);
    }
    int AddPart(int32_t, const char*) override { return 0; }
    void SetPartText(int, const char*) override {}

    // Written by the test's repaint callback; it keeps its value through days without a repaint,
    // which then repeat the previous equity.
    double last = 0.0;
    std::vector<double> ends;

private:
    bool started_ = false;
};

TEST(EquityCurve, GeneratedMarketsAgreeWithTheFiguresShownDayByDay) {
    struct Case {
        const char* name;
        bool longTerm;
        int32_t days;
        bool trailing;
    };
    const Case cases[] = {
        {"short term, 90 days, trailing stop", false, 75, true},
        {"long term, 6 months, hold", true, 150, false},
    };
    Market market(testing::generatedDatabase(120, 260, 17));
    ASSERT_NE(market.db, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BacktestSettings s;
        s.days = c.days;
        s.longTermModel = c.longTerm ? 1 : 0;
        s.trailingStopOn = c.trailing ? 1 : 0;
        s.stockScoreMin = 0;
        s.marketScoreMin = -1e300;

        // The baseline has neither sink nor repaint callback, so differences from the watched run
        // below would come from the watching.
        BacktestSimulation plain;
        plain.run(s, *market.db, *market.model);

        DayEndRecorder recorder;
        BacktestSimulation watched;
        // The sink and the callback are set before the curve is taken, so both must still be
        // called while runWithEquityCurve follows the same run.
        watched.setProgressSink(&recorder);
        watched.setRepaint([&](const BacktestResults& r) { recorder.last = r.totalPortfolioGain; });
        const EquityCurve curve = runWithEquityCurve(watched, s, *market.db, *market.model);

        ASSERT_EQ(curve.days.size(), static_cast<size_t>(backtestSteps(s)));
        // Equal sizes are asserted first because the loop indexes both lists together.
        ASSERT_EQ(recorder.ends.size(), curve.days.size());
        for (size_t i = 0; i < curve.days.size(); ++i) {
            EXPECT_TRUE(sameBits(curve.days[i].equity, recorder.ends[i])) << i;
        }
        EXPECT_TRUE(sameBits(curve.days.back().equity, plain.results().totalPortfolioGain));
        // At least one trade is needed for the winner share below, which divides by winners plus
        // losers.
        EXPECT_GT(plain.results().tradesOpened, 0);
        // The run itself is the plain one.
        EXPECT_EQ(watched.results().tradesOpened, plain.results().tradesOpened);
        EXPECT_EQ(watched.results().winners, plain.results().winners);
        EXPECT_TRUE(sameBits(watched.results().averageGain, plain.results().averageGain));
        EXPECT_EQ(watched.closedTrades().count(), plain.closedTrades().count());
        const int32_t trades = plain.results().winners + plain.results().losers;
        EXPECT_DOUBLE_EQ(curve.winnerShare, 100.0 * plain.results().winners / trades);
        std::vector<double> equity = equityOf(curve);
        EXPECT_TRUE(sameBits(curve.maxDrawdown, maxDrawdown(equity)));
    }
}

} // namespace
} // namespace vt
