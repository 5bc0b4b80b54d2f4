// The listing's score cells explain themselves: resting on a Short-term or Long-term cell
// shows the ten indicators' shares and the total; moving off, clicking or leaving hides it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "scoring/indicator_table.h"
#include "scoring/score_explanation.h"
#include "scoring/scoring_model.h"
#include "tests/views_panels/panels_fixture.h"
#include "views/score_tooltip_panel.h"
#include "views/stocks_panel.h"

namespace vt {
namespace {

using namespace platform;

class ScoreTooltipTest : public testing::PanelsTest {
protected:
    // Rests the mouse on a cell for longer than the hover time.
    void restOn(int32_t row, int32_t column) {
        const Rect cell = cellRect(row, column);
        moveTo(shell.get(), {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        pump();
        advanceMs(1000);
        settle();
    }
    std::string symbolAt(int32_t row) { return stocks->rows()->AtAs<StockEntry>(row)->symbol; }
};

TEST_F(ScoreTooltipTest, ScoreCellsShowTheirExplanation) {
    load(testing::smallMarket(12));
    services.scoring->rebuildReferenceSeries(db());
    struct Case {
        int32_t row;
        int32_t column;
        TimeHorizon horizon;
    };
    for (const Case& c : {Case{0, kColumnShortTerm, ShortTerm}, Case{3, kColumnLongTerm, LongTerm},
                          Case{3, kColumnShortTerm, ShortTerm}}) {
        restOn(c.row, c.column);
        const std::string shown = shownScoreTooltip();
        EXPECT_EQ(shown, scoreTooltipText(db(), *services.scoring, symbolAt(c.row).c_str(), c.horizon));
        // Ten indicator lines and the total.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), kIndicatorCount);
        EXPECT_EQ(shown.find(kIndicatorTable[0].displayName), 0u);
        EXPECT_NE(shown.find("Total  "), std::string::npos) << shown;
    }
    // For looking at: the whole screen with the tip over the listing.
    const std::string folder = std::string(VELTRASCO_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(folder);
    FlushPresents();
    EXPECT_TRUE(backend_.saveScreenshot(0, folder + "/listing_score_tooltip.png"));
    // The total is the composite score.
    RefPtr<PriceSeries> series = AdoptRef(db().seriesForSymbol(symbolAt(0).c_str(), false));
    const ScoreExplanation e = explainScore(services.scoring->indicators(), services.scoring->referenceSeries(ShortTerm),
                                            *series, 0, ShortTerm);
    EXPECT_EQ(e.total, services.scoring->compositeScore(*series, 0, ShortTerm, false));
    series = nullptr;

    // Other cells show nothing; a click hides the tip.
    restOn(1, kColumnShortTerm);
    EXPECT_FALSE(shownScoreTooltip().empty());
    restOn(1, 0);
    EXPECT_EQ(shownScoreTooltip(), "");
    restOn(2, kColumnLongTerm);
    ASSERT_FALSE(shownScoreTooltip().empty());
    const Rect cell = cellRect(2, kColumnLongTerm);
    click(shell.get(), {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    settle();
    EXPECT_EQ(shownScoreTooltip(), "");
}

} // namespace
} // namespace vt
