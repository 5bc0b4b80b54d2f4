// A back-test stopped part way keeps the trades of the days it simulated; one that is never
// stopped gives the same run as one without a stop check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "backtest/backtest_simulation.h"
#include "core/object_list.h"
#include "core/object_map.h"
#include "core/ref_ptr.h"
#include "database/stock_database.h"
#include "scoring/scoring_model.h"
#include "tests/backtest/backtest_fixture.h"

namespace vt {
namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

int32_t tradesHeld(const BacktestSimulation& sim) { return sim.openPositions().count() + sim.closedTrades().count(); }

TEST(BacktestStop, AStoppedRunKeepsItsTradesSoFarAndSaysWhere) {
    RefPtr<StockDatabase> db = testing::generatedDatabase(40, 160, 5);
    ASSERT_NE(db, nullptr);
    RefPtr<ScoringModel> model = AdoptRef(new ScoringModel(nullptr));
    model->rebuildReferenceSeries(*db);
    BacktestSettings settings;
    settings.stockScoreMin = -1e300;  // buys on most days, so a stop shows in the trades
    settings.maxPortfolio = 20;

    // The trades held after each simulated day of a run that is not stopped.
    BacktestSimulation full;
    std::vector<int32_t> heldAfterDay;
    full.setDayEnd([&](int32_t) { heldAfterDay.push_back(tradesHeld(full)); });
    full.run(settings, *db, *model);
    ASSERT_EQ(static_cast<int32_t>(heldAfterDay.size()), settings.days);
    ASSERT_GT(full.results().tradesOpened, 0);

    for (const int32_t days : {0, 1, 10, 26, -1}) {
        SCOPED_TRACE(days);
        BacktestSimulation sim;
        testing::RecordingSink sink;
        sim.setProgressSink(&sink);
        int32_t asked = 0;
        sim.setStopCheck([&] { return days < 0 || asked++ < days; });
        sim.run(settings, *db, *model);
        EXPECT_FALSE(sink.showing());
        if (days < 0) {
            // Never stopped: the very run without a check.
            EXPECT_FALSE(sim.stopped());
            EXPECT_EQ(sink.lastMessage(), "Backtest complete.");
            EXPECT_EQ(sim.results().tradesOpened, full.results().tradesOpened);
            EXPECT_EQ(sim.results().winners, full.results().winners);
            EXPECT_TRUE(sameBits(sim.results().totalPortfolioGain, full.results().totalPortfolioGain));
            EXPECT_TRUE(sameBits(sim.results().averageGain, full.results().averageGain));
            continue;
        }
        EXPECT_TRUE(sim.stopped());
        EXPECT_EQ(sink.lastMessage(), "Backtest stopped at day " + std::to_string(days) + " of 27.");
        EXPECT_EQ(tradesHeld(sim), days == 0 ? 0 : heldAfterDay[static_cast<size_t>(days - 1)]);
        EXPECT_EQ(sim.results().tradesOpened, tradesHeld(sim));
    }
}

}  // namespace
}  // namespace vt
