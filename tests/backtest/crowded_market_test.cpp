// Whole runs against the literal reference on a small market crowded with what the day's
// shortcuts must get right: symbols held twice over, spellings equal but for case, equal
// walks (equal scores), stocks that become candidates only part way, zero closes that make
// scores NaN, and settings where the market or the entry filters turn most stocks away.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "backtest/backtest_simulation.h"
#include "backtest/backtest_trade.h"
#include "core/object_list.h"
#include "core/object_map.h"
#include "database/stock_database.h"
#include "scoring/scoring_model.h"
#include "tests/backtest/backtest_fixture.h"
#include "tests/backtest/reference_backtest.h"

namespace vt {
namespace {

// Compares the stored bytes rather than the values: a NaN matches a NaN of the same bits, which ==
// would refuse, while 0.0 and -0.0 differ. There is no tolerance, so a sum added up in another
// order fails.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The seed alone fixes the walk, so two stocks given one seed get the same bars. A negative zeroAt
// such as -10 zeroes nothing; -1 would still zero bar 0, because the bar after zeroAt is zeroed
// too.
std::vector<testing::DayBar> walk(uint32_t seed, int32_t days, int32_t zeroAt) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> move(-0.04, 0.04);
    std::vector<testing::DayBar> bars;
    double close = 20.0;
    for (int32_t i = 0; i < days; ++i) {
        // The open is drawn before close is overwritten, so both prices move by up to 4% from the
        // previous day's close, each rounded to cents.
        const double open = std::round(close * (1.0 + move(rng)) * 100.0) / 100.0;
        close = std::round(close * (1.0 + move(rng)) * 100.0) / 100.0;
        const bool zero = i == zeroAt || i == zeroAt + 1;
        // Zeros replace only the recorded prices. The walk and its random draws go on underneath,
        // so the bars after a zeroed pair are those the seed gives without it. Volumes run from
        // 100000 to 149999.
        bars.push_back({zero ? 0.0 : open, zero ? 0.0 : close, 100000 + static_cast<int32_t>(rng() % 50000)});
    }
    return bars;
}

// The caller owns the returned database and has to Release it.
StockDatabase* crowdedMarket() {
    const char* const spellings[] = {"AAA", "aaa", "AAA", "Aaa", "BBB", "BBB", "BBB", "ccc", "DD", "dd", "DD"};
    std::vector<feed::FeedRecord> records;
    for (int32_t i = 0; i < 36; ++i) {
        const std::string symbol = i < 11 ? spellings[i] : "S" + std::to_string(i);
        // Every fifth a copy of an earlier walk; every seventh a newcomer; two with zero closes.
        const uint32_t seed = i % 5 == 4 ? static_cast<uint32_t>(i - 3) : static_cast<uint32_t>(i + 1);
        // Copies take the seed of the stock four places earlier: i = 4 gets seed 1, the seed of i
        // = 0, so a "BBB" and an "AAA" walk alike. Newcomers have 50 bars against 100, fewer than
        // the 75 days the runs cover.
        const bool newcomer = i % 7 == 6;
        const int32_t zeroAt = i == 9 || i == 20 ? 70 : -10;
        records.push_back(testing::handMadeStock(symbol, newcomer ? 0 : 20, walk(seed, newcomer ? 50 : 100, zeroAt)));
    }
    // Seed 99 is used by no stock, whose seeds end at 36, so this series repeats none of their
    // walks.
    records.push_back(testing::handMadeStock("_SPX", 20, walk(99, 100, -10)));
    return testing::databaseOf(records);
}

// Uses EXPECT throughout, so one failing trade reports all its differing fields at once.
void expectSameTrade(const BacktestTrade& t, const reference::ReferenceTrade& r) {
    EXPECT_EQ(t.symbol->c_str(), r.symbol);
    EXPECT_TRUE(sameBits(t.buyPrice, r.buyPrice));
    EXPECT_TRUE(sameBits(t.price, r.price)) << r.symbol << " " << t.price << " vs " << r.price;
    EXPECT_TRUE(sameBits(t.stopPrice, r.stopPrice));
    EXPECT_EQ(t.buyDate, r.buyDate) << r.symbol;
    EXPECT_EQ(t.sellDate, r.sellDate) << r.symbol;
}

struct CrowdCase {
    const char* name;
    // A plain function pointer, so the lambdas in the list below cannot capture anything.
    void (*edit)(BacktestSettings&);
};

// GoogleTest finds this by argument lookup. Without it a failing case would be printed as the raw
// bytes of its pointers.
void PrintTo(const CrowdCase& c, std::ostream* os) { *os << c.name; }

class CrowdedMarket : public ::testing::TestWithParam<CrowdCase> {};

TEST_P(CrowdedMarket, TradesAsTheReferenceDoes) {
    StockDatabase* db = crowdedMarket();
    ASSERT_NE(db, nullptr);
    ScoringModel model(nullptr);
    // Done before either run, since the reference and the simulation both take their scores from
    // this one model.
    model.rebuildReferenceSeries(*db);
    BacktestSettings s;
    s.days = 75;
    // The edit comes after the common settings, so a case can override days as well.
    GetParam().edit(s);
    const reference::ReferenceOutcome expected = reference::referenceBacktest(s, *db, model);
    EXPECT_GT(expected.results.tradesOpened, 1) << "a case that hardly trades shows little";
    for (const int32_t threads : {1, 3}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        // A new simulation for each thread count, so the second run cannot lean on anything the
        // first left behind.
        BacktestSimulation sim;
        sim.setThreadCount(threads);
        sim.run(s, *db, model);
        // ASSERT rather than EXPECT, because the loop below indexes the simulation's list by the
        // reference's size. Trades are compared place by place, so their order counts too.
        ASSERT_EQ(sim.openPositions().count(), static_cast<int32_t>(expected.open.size()));
        for (size_t i = 0; i < expected.open.size(); ++i) {
            expectSameTrade(*static_cast<const BacktestTrade*>(sim.openPositions().At(static_cast<int32_t>(i))),
                            expected.open[i]);
        }
        ASSERT_EQ(sim.closedTrades().count(), static_cast<int32_t>(expected.closed.size()));
        for (size_t i = 0; i < expected.closed.size(); ++i) {
            expectSameTrade(*sim.closedTrades().AtAs<BacktestTrade>(static_cast<int32_t>(i)), expected.closed[i]);
        }
        EXPECT_EQ(sim.results().tradesOpened, expected.results.tradesOpened);
        EXPECT_TRUE(sameBits(sim.results().totalPortfolioGain, expected.results.totalPortfolioGain));
    }
    Release(db);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, CrowdedMarket,
    ::testing::Values(
        CrowdCase{"FewPlacesAnyScore", [](BacktestSettings& s) {
                      // With one place and score floors far below ordinary scores, the order of
                      // the offers decides which stock is bought.
                      s.maxPortfolio = 1;
                      s.stockScoreMin = -1e300;
                      s.marketScoreMin = -1e300;
                  }},
        CrowdCase{"ThreePlacesMarketAboveZero", [](BacktestSettings& s) {
                      s.maxPortfolio = 3;
                      s.stockScoreMin = 0;
                  }},
        CrowdCase{"PriceAndVolumeFilters", [](BacktestSettings& s) {
                      s.maxPortfolio = 8;
                      s.stockScoreMin = -5;
                      s.marketScoreMin = -1e300;
                      // Walks start at 20, so a band from 19 to 23 lets stocks drift in and out.
                      // About three bars in five have a volume above 120000.
                      s.priceAboveOn = 1;
                      s.priceAbove = 19;
                      s.priceBelowOn = 1;
                      s.priceBelow = 23;
                      s.volumeAboveOn = 1;
                      s.volumeAbove = 120000;
                  }},
        CrowdCase{"EveryStockStopLossAndGain", [](BacktestSettings& s) {
                      // Forty places exceed the 36 stocks, so room does not run out. Daily moves
                      // of up to 4% can reach both the 2% loss and the 3% gain.
                      s.maxPortfolio = 40;
                      s.stockScoreMin = -1e300;
                      s.marketScoreMin = -1e300;
                      s.trailingStopOn = 0;
                      s.stopLossOn = 1;
                      s.stopLossPercent = 2;
                      s.sellAtGainOn = 1;
                      s.sellAtGainPercent = 3;
                  }},
        CrowdCase{"SellRulesOnScores", [](BacktestSettings& s) {
                      s.maxPortfolio = 5;
                      s.stockScoreMin = 2;
                      s.marketScoreMin = -1e300;
                      s.sellStockScoreOn = 1;
                      // The selling floor of 0 lies below the buying floor of 2, which leaves a
                      // gap between the two rules.
                      s.sellStockScoreMin = 0;
                      s.sellMarketScoreOn = 1;
                      s.sellMarketScoreMin = -3;
                  }},
        CrowdCase{"LongTerm", [](BacktestSettings& s) {
                      s.longTermModel = 1;
                      s.maxPortfolio = 4;
                      s.stockScoreMin = -1e300;
                      s.marketScoreMin = -1e300;
                  }},
        CrowdCase{"Unsorted", [](BacktestSettings& s) {
                      s.preSort = 0;
                      s.maxPortfolio = 3;
                      s.stockScoreMin = 0;
                      s.marketScoreMin = -1e300;
                  }}),
    [](const ::testing::TestParamInfo<CrowdCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vt
