// The Analysis page's additions: the selected stock's score explained beside the tree, for
// the horizon chosen there, and the search tried on days it never saw, which leaves the
// search list and its acceptance as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "genetic/analysis_panel.h"
#include "genetic/explanation_panel.h"
#include "genetic/genetic_optimizer.h"
#include "genetic/unseen_days.h"
#include "platform/gdi/bitmap.h"
#include "platform/window/window.h"
#include "scoring/indicator.h"
#include "scoring/indicator_list.h"
#include "scoring/scoring_model.h"
#include "tests/backtest_panels/page_fixture.h"

namespace vt {
namespace {

using namespace platform;

// Compares the bit patterns, which is stricter than ==: 0.0 and -0.0 differ, and a result one last
// bit off fails. Two sums agree here only if they are the same double.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Puts an AnalysisPanel on the fixture's Analysis tab and recomputes the scores from the database
// and the model, so that the page's explanation is held against a figure it did not supply.
class ExplanationPageTest : public testing::PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        panel = AdoptRef(new AnalysisPanel(tabs_.get(), services_, background_.get()));
        // The page searches on two threads, while the optimizer built for comparison in the
        // unseen-days test has no count set. The two must agree to the bit all the same.
        panel->optimizer().setThreadCount(2);
        place(panel.get(), kAnalysisTab);
    }
    void TearDown() override {
        // The panel was built on tabs_, services_ and background_, so this reference goes before
        // the base fixture takes those down.
        panel = nullptr;
        PageTest::TearDown();
    }
    void clickId(int32_t id) {
        clickControl(panel->ControlHandle(id));
        pump();
    }
    double scoreOf(int32_t row, TimeHorizon h) const {
        const StockEntry* entry = db_->entries()->AtAs<StockEntry>(row);
        // AdoptRef takes over the reference the database hands out, so the series is released when
        // this function returns. The flag asks for the long-term series.
        RefPtr<PriceSeries> series = AdoptRef(db_->seriesForSymbol(entry->symbol, h == LongTerm));
        const double score = model_->compositeScore(*series, 0, h, false);
        return score;
    }
    // Holds the explanation to three rules: ten rows, contributions that add up to exactly the
    // model's score, and the model's own weights in the model's order.
    void expectExplains(int32_t row, TimeHorizon h) {
        const ScoreExplanation& e = panel->explanation();
        // Guards the indexing further down. A failed ASSERT leaves this helper only; the calling
        // test goes on.
        ASSERT_EQ(e.rows.size(), 10u);
        double sum = 0.0;
        // Floating-point addition depends on its order, so the rows are added as they stand.
        // Another order could miss the score by the last bit.
        for (const ScoreContribution& c : e.rows) sum += c.contribution;
        EXPECT_TRUE(sameBits(sum, scoreOf(row, h))) << "row " << row;
        EXPECT_TRUE(sameBits(e.total, sum));
        for (int32_t j = 0; j < 10; ++j) EXPECT_EQ(e.rows[static_cast<size_t>(j)].weight, model_->indicatorAt(j)->weight(h));
    }
    // Counts the pixels of exactly this colour inside one control, taken from the frame's bitmap.
    // Settling and flushing come first, or painting still pending would be missed.
    int pixels(uint32_t colour, int32_t id) {
        settle();
        FlushPresents();
        const WindowHandle control = panel->ControlHandle(id);
        return GetWindowBitmap(frame_->handle())->countColor(colour,
                                                             MapWindowRect(control, frame_->handle(), GetClientRect(control)));
    }
    // Gives the row with the highest or lowest short-term score. The comparisons are strict, so
    // the first of equal rows wins, and an empty list gives 0.
    int32_t rowOfExtremeScore(bool highest) const {
        int32_t best = 0;
        for (int32_t i = 1; i < db_->entries()->count(); ++i) {
            const double s = db_->entries()->AtAs<StockEntry>(i)->shortTermScore;
            const double b = db_->entries()->AtAs<StockEntry>(best)->shortTermScore;
            if (highest ? s > b : s < b) best = i;
        }
        return best;
    }

    RefPtr<AnalysisPanel> panel;
};

TEST_F(ExplanationPageTest, ExplainsTheSelectedStockForTheChosenHorizon) {
    loadMarket(40, 160);
    showTab(kAnalysisTab);
    // The test has selected nothing yet: the page must already explain the first row, short term.
    expectExplains(0, ShortTerm);

    for (const bool highest : {true, false}) {
        const int32_t row = rowOfExtremeScore(highest);
        panel->ListSelect(AnalysisPanel::kStockList, row, false);
        // Sends the command by which a list box reports a new choice, so the panel handles the row
        // as if the user had picked it.
        SendMessage(panel->dialog(), msg::Command,
                    commandParam(AnalysisPanel::kStockList, notify::ListSelectionChange),
                    toParam(panel->ControlHandle(AnalysisPanel::kStockList)));
        pump();
        expectExplains(row, ShortTerm);
        // A bar for each sign that occurs.
        bool rising = false, falling = false;
        for (const ScoreContribution& c : panel->explanation().rows) {
            // A contribution between -0.05 and 0.05 counts as neither sign. With rows of 0.30 and
            // -0.02, rising bars are expected and no pixel of the falling colour.
            rising = rising || c.contribution > 0.05;
            falling = falling || c.contribution < -0.05;
        }
        EXPECT_EQ(pixels(kRisingBarColour, kExplanationView) > 0, rising);
        EXPECT_EQ(pixels(kFallingBarColour, kExplanationView) > 0, falling);
        EXPECT_FALSE(screenshot(highest ? "analysis_explained_high" : "analysis_explained_low").empty());

        // Going to the long term and back shows that the row stays selected while the horizon
        // changes. It also leaves the short term set for the next pass.
        clickId(AnalysisPanel::kLongTermRadio);
        expectExplains(row, LongTerm);
        clickId(AnalysisPanel::kShortTermRadio);
        expectExplains(row, ShortTerm);
    }
}

TEST_F(ExplanationPageTest, TryOnUnseenDaysMeasuresWithoutTouchingTheSearch) {
    loadMarket(40, 160);
    showTab(kAnalysisTab);
    std::vector<double> before;
    // Copies the weights by value, to prove afterwards that the trial left the search list alone.
    for (int32_t i = 0; i < 10; ++i) before.push_back(indicatorAt(panel->searchList(), i)->weight(ShortTerm));
    panel->SetText(AnalysisPanel::kGenerations, "3");
    clickId(kTryUnseenDays);
    settle();

    ASSERT_TRUE(panel->hasTriedUnseenDays());
    const UnseenDaysResult& got = panel->unseenDays();
    ASSERT_TRUE(got.computed);
    EXPECT_EQ(got.shift, 50);
    RefPtr<GeneticOptimizer> optimizer = AdoptRef(new GeneticOptimizer());
    // Runs the same trial directly with the page's inputs: the current short-term weights, 3
    // generations as typed, and a shift of 50. Equal bits show that the page passes these on
    // unchanged and that the search is repeatable.
    const UnseenDaysResult want =
        tryOnUnseenDays(*optimizer, *db_, model_->referenceSeries(ShortTerm), weightsOf(model_->indicators(), ShortTerm),
                        ShortTerm, 3, 50);
    optimizer = nullptr;
    EXPECT_TRUE(sameBits(got.inSample, want.inSample));
    EXPECT_TRUE(sameBits(got.outOfSample, want.outOfSample));
    EXPECT_TRUE(sameBits(got.currentFitness, want.currentFitness));
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(indicatorAt(panel->searchList(), i)->weight(ShortTerm), before[static_cast<size_t>(i)]);
    }
    // A trial is a measurement only: it yields no weights to accept, so the Accept button stays
    // disabled.
    EXPECT_FALSE(panel->hasFreshWeights(ShortTerm));
    EXPECT_FALSE(IsWindowEnabled(panel->ControlHandle(AnalysisPanel::kAccept)));
    EXPECT_TRUE(status_.saw("Unseen days tried."));
    EXPECT_FALSE(screenshot("analysis_unseen_days").empty());

    // The long term moves its one table 16 merged bars back.
    clickId(AnalysisPanel::kLongTermRadio);
    clickId(kTryUnseenDays);
    settle();
    EXPECT_TRUE(panel->unseenDays().computed);
    EXPECT_EQ(panel->unseenDays().shift, 16);
    EXPECT_EQ(panel->unseenDays().horizon, LongTerm);
    EXPECT_FALSE(panel->hasFreshWeights(LongTerm));
}

TEST_F(ExplanationPageTest, AcceptedWeightsAreExplainedAtOnce) {
    loadMarket(30, 150);
    showTab(kAnalysisTab);
    panel->SetText(AnalysisPanel::kGenerations, "2");
    clickId(AnalysisPanel::kGenerate);
    settle();
    ASSERT_TRUE(panel->hasFreshWeights(ShortTerm));
    clickId(AnalysisPanel::kAccept);
    settle();
    // The explanation's weights must be those of the search list just accepted. expectExplains
    // then compares them with the model's, so the acceptance has to have reached both.
    for (int32_t j = 0; j < 10; ++j) {
        EXPECT_EQ(panel->explanation().rows[static_cast<size_t>(j)].weight,
                  indicatorAt(panel->searchList(), j)->weight(ShortTerm));
    }
    expectExplains(0, ShortTerm);
}

TEST(ExplanationTitle, NamesTheStockAndTheHorizon) {
    EXPECT_EQ(explanationTitle(ShortTerm, "PAL"), "PAL: short-term score explained");
    EXPECT_EQ(explanationTitle(LongTerm, "PAL"), "PAL: long-term score explained");
    // Without a symbol the prefix goes and the sentence starts with a capital.
    EXPECT_EQ(explanationTitle(LongTerm, ""), "Long-term score explained");
}

TEST(UnseenDaysSentence, NamesTheThreeFitnesses) {
    UnseenDaysResult r;
    r.computed = true;
    r.shift = 50;
    // The fitnesses are shown to four decimals: 0.61321 reads 0.6132, and 0.45502 keeps its last
    // zero as 0.4550.
    r.inSample = 0.61321;
    r.outOfSample = 0.45502;
    r.currentFitness = 0.54423;
    EXPECT_EQ(unseenDaysSentence(r), "Weights searched without the last 50 days score 0.6132 there; on those 50 days "
                                     "they never saw they score 0.4550, and the current weights 0.5442.");
    // The first sentence left the horizon at its default and spoke of days; the long term counts
    // in three-day bars.
    r.horizon = LongTerm;
    r.shift = 16;
    EXPECT_NE(unseenDaysSentence(r).find("last 16 three-day bars"), std::string::npos);
}

} // namespace
} // namespace vt
