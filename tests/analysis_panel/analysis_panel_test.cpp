/*
 * Drives the weight-search page through its controls and checks what the page shows, what the
 * services report and what ends up in the model, the settings and History.bin. Most tests load a
 * market, open the tab, act by click or typed text and then let the queued work run, because a
 * click on Generate only queues a command. Expected values are worked out apart from the page:
 * trees from the series itself, weights from a second optimizer on the same database, scores from
 * a fresh scoring pass. Weights exist in two places, the page's search list and the model's
 * scoring list, and only Accept carries them from the first to the second. The long-job tests
 * replace the service hooks so that a callback can act in the middle of a run.
 */
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "core/text_string.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "genetic/analysis_panel.h"
#include "genetic/explanation_panel.h"
#include "genetic/genetic_optimizer.h"
#include "io/app_settings.h"
#include "io/settings_store.h"
#include "platform/gdi/font.h"
#include "platform/window/message_box.h"
#include "scoring/indicator.h"
#include "scoring/indicator_list.h"
#include "scoring/matrix.h"
#include "scoring/scoring_model.h"
#include "scoring/scoring_pass.h"
#include "tests/backtest_panels/page_fixture.h"

namespace vt {
namespace {

using namespace platform;
using testing::PageTest;

// The digits after the fourth are dropped, not rounded: 0.97865 gives 0.9786 and 0.12345 gives
// 0.1234. The sign survives even when all shown digits are zero, so -0.00005 reads -0.0000 while
// 0.00005 reads 0.0000. A weight that already fits in four decimals, such as -0.0146, must come
// back unchanged.
TEST(WeightTextTest, FourDecimalsCutTowardZero) {
    const struct {
        double weight;
        const char* text;
    } cases[] = {
        {0.97865, "0.9786"}, {-0.593, "-0.5930"}, {1.0, "1.0000"},     {-1.25, "-1.2500"},
        {-0.0146, "-0.0146"}, {0.00005, "0.0000"}, {-0.00005, "-0.0000"}, {0.0, "0.0000"},
        {12.5, "12.5000"}, {0.12345, "0.1234"}, {-3.0007, "-3.0007"}, {0.05, "0.0500"},     {0.1, "0.1000"},
    };
    for (const auto& c : cases) {
        TextString text;
        AnalysisPanel::appendWeightText(text, c.weight);
        EXPECT_STREQ(text.data(), c.text) << c.weight;
    }
}

// Keeps which weight rows were painted.
class WatchedAnalysisPanel : public AnalysisPanel {
public:
    using AnalysisPanel::AnalysisPanel;
    // Counts before passing the row on, so the base class still draws it. Rows of the stock list
    // go through here too and are left out of the count.
    void DrawItem(Canvas& canvas, const DrawItemRecord& item) override {
        if (item.controlId == kWeightList) ++weightRowsPainted;
        AnalysisPanel::DrawItem(canvas, item);
    }
    // Nothing resets this, so a test has to compare it with an earlier reading instead of a fixed
    // number.
    int weightRowsPainted = 0;
};

class AnalysisPanelTest : public PageTest {
protected:
    // The base fixture runs first because the panel is built from its members and then placed on
    // its tab. The two worker threads match those of referenceWeights, which keeps both searches
    // under the same settings.
    void SetUp() override {
        PageTest::SetUp();
        panel = AdoptRef(new WatchedAnalysisPanel(tabs_.get(), services_, background_.get()));
        panel->optimizer().setThreadCount(2);
        place(panel.get(), kAnalysisTab);
    }
    // Gives up the fixture's reference to the panel before the base class tears down the members
    // the panel was constructed with.
    void TearDown() override {
        panel = nullptr;
        PageTest::TearDown();
    }

    void open() { showTab(kAnalysisTab); }
    std::string text(int32_t id) const {
        RefPtr<TextString> t = AdoptRef(panel->GetText(id));
        std::string s = t ? t->data() : "<none>";
        return s;
    }
    bool enabled(int32_t id) const { return IsWindowEnabled(panel->ControlHandle(id)); }
    int32_t items(int32_t list) const {
        return static_cast<int32_t>(SendMessage(panel->ControlHandle(list), msg::ListGetCount));
    }
    // Pumping delivers the click, but a command that the click queues stays pending. Tests that
    // need its outcome call settle() afterwards.
    void clickId(int32_t id) {
        clickControl(panel->ControlHandle(id));
        pump();
    }
    // The tree text of the stock at a row, as the engine prints it.
    std::string treeOf(int32_t row, TimeHorizon h) const {
        // The list row is used directly as the index into the database's entries, so this holds
        // only while the stock list shows them in database order.
        const StockEntry* entry = db_->entries()->AtAs<StockEntry>(row);
        RefPtr<PriceSeries> series = AdoptRef(db_->seriesForSymbol(entry->symbol, h == LongTerm));
        RefPtr<TextString> t = AdoptRef(matrixText(*series, 0));
        std::string s = t->data();
        return s;
    }
    // Weights of a reference search on the same database with a list of its own.
    std::vector<double> referenceWeights(TimeHorizon h, int32_t generations) {
        // A separate optimizer and a separate indicator list keep this run from touching the
        // panel's own. The result is compared for exact equality, so the search must be repeatable
        // for the same data, horizon, thread count and number of generations.
        GeneticOptimizer reference;
        reference.setThreadCount(2);
        RefPtr<ObjectList> list = AdoptRef(buildIndicatorList(settings_.get()));
        // A failed expectation here does not leave the helper; the weights are still collected and
        // the caller's comparison follows.
        EXPECT_TRUE(reference.runSearch(*db_, model_->referenceSeries(h), *list, h, generations));
        std::vector<double> w;
        for (int32_t i = 0; i < list->count(); ++i) w.push_back(indicatorAt(*list, i)->weight(h));
        return w;
    }
    // Reads the page's search list, not the scoring list in model_. The order is that of the list,
    // so an index here names the same indicator as in referenceWeights.
    std::vector<double> panelWeights(TimeHorizon h) {
        std::vector<double> w;
        for (int32_t i = 0; i < panel->searchList().count(); ++i)
            w.push_back(indicatorAt(panel->searchList(), i)->weight(h));
        return w;
    }
    // Types the count, clicks Generate and settles, so on return the queued command has been
    // handled, whether the search finished, was stopped or was refused.
    void search(const char* generations) {
        panel->SetText(AnalysisPanel::kGenerations, generations);
        clickId(AnalysisPanel::kGenerate);
        settle();
    }

    RefPtr<WatchedAnalysisPanel> panel;
};

TEST_F(AnalysisPanelTest, OpensWithTheStocksTheWeightsAndTheFirstTree) {
    loadMarket(30, 150);
    open();
    // Without a dialog the control lookups below would mean nothing, so the test ends here.
    ASSERT_TRUE(IsWindow(panel->dialog()));
    EXPECT_EQ(items(AnalysisPanel::kStockList), db_->entries()->count());
    EXPECT_EQ(items(AnalysisPanel::kWeightList), 10);
    EXPECT_FALSE(enabled(AnalysisPanel::kAccept));
    EXPECT_EQ(panel->GetValue(AnalysisPanel::kShortTermRadio), 1);
    EXPECT_EQ(panel->GetValue(AnalysisPanel::kLongTermRadio), 0);
    EXPECT_EQ(text(AnalysisPanel::kGenerations), "250");
    EXPECT_EQ(panel->ListSelection(AnalysisPanel::kStockList), 0);
    EXPECT_EQ(text(AnalysisPanel::kTreeText), treeOf(0, ShortTerm));
    // The search list starts with the weights of the settings.
    double stored = 0;
    readWeightPair(*settings_, "wRSI", &stored, nullptr);
    // Relies on position 5 of the indicator list being the indicator stored under "wRSI".
    // Reordering the list would make this compare two different indicators.
    EXPECT_DOUBLE_EQ(indicatorAt(panel->searchList(), 5)->weight(ShortTerm), stored);
}

// Covers both a null database and one without entries. The page must open either way, with no
// selection (-1), no tree and still ten weight rows, since those come from the indicators and not
// from the stocks.
TEST_F(AnalysisPanelTest, OpensEmptyWithoutStocks) {
    for (const bool withDatabase : {false, true}) {
        RefPtr<StockDatabase> empty = AdoptRef(withDatabase ? new StockDatabase() : nullptr);
        // The services get a plain pointer while the local reference owns the database. The page
        // is therefore left and the pointer cleared before the end of the round releases it.
        services_.database = empty.get();
        open();
        EXPECT_EQ(items(AnalysisPanel::kStockList), 0) << withDatabase;
        EXPECT_EQ(panel->ListSelection(AnalysisPanel::kStockList), -1) << withDatabase;
        EXPECT_EQ(text(AnalysisPanel::kTreeText), "") << withDatabase;
        EXPECT_EQ(items(AnalysisPanel::kWeightList), 10) << withDatabase;
        showTab(kSupportTab);
        services_.database = nullptr;
    }
}

TEST_F(AnalysisPanelTest, TheHorizonFollowsItsRadiosAndLabels) {
    loadMarket(30, 150);
    const struct {
        const char* name;
        std::vector<int32_t> clicks;
        TimeHorizon horizon;
    } cases[] = {
        {"label Long-term", {AnalysisPanel::kLongTermLabel}, LongTerm},
        {"label Long-term, then Short-term", {AnalysisPanel::kLongTermLabel, AnalysisPanel::kShortTermLabel}, ShortTerm},
        {"radio Long-term", {AnalysisPanel::kLongTermRadio}, LongTerm},
        {"radio, then label", {AnalysisPanel::kLongTermRadio, AnalysisPanel::kShortTermLabel}, ShortTerm},
        {"label, then radio", {AnalysisPanel::kLongTermLabel, AnalysisPanel::kShortTermRadio}, ShortTerm},
    };
    // The page is opened anew for each case, and the clicks run in order, so in the two-click
    // cases the last one must win over the first.
    for (const auto& c : cases) {
        open();
        for (int32_t id : c.clicks) clickId(id);
        EXPECT_EQ(panel->horizon(), c.horizon) << c.name;
        EXPECT_EQ(panel->GetValue(AnalysisPanel::kShortTermRadio), c.horizon == ShortTerm ? 1 : 0) << c.name;
        EXPECT_EQ(panel->GetValue(AnalysisPanel::kLongTermRadio), c.horizon == LongTerm ? 1 : 0) << c.name;
        // The tree follows: the three-day series for the long term, the daily one otherwise.
        EXPECT_EQ(text(AnalysisPanel::kTreeText), treeOf(0, c.horizon)) << c.name;
        // Goes back to the short term before leaving, so that a case with a single click does not
        // start from the horizon of the case before it.
        clickId(AnalysisPanel::kShortTermLabel);
        showTab(kSupportTab);
    }
    // Guards the comparisons above: if both horizons gave the same tree, a page that ignored the
    // switch would pass them.
    EXPECT_NE(treeOf(0, ShortTerm), treeOf(0, LongTerm));
}

TEST_F(AnalysisPanelTest, SelectingAStockShowsItsTree) {
    loadMarket(30, 150);
    open();
    const WindowHandle list = panel->ControlHandle(AnalysisPanel::kStockList);
    // The click below is sent to the frame, so the list's client area has to be expressed in the
    // frame's coordinates.
    const Rect client = MapWindowRect(list, frame_->handle(), GetClientRect(list));
    const int32_t row = 3;
    // The 8 pixels aim inside the row instead of at its upper edge. With rows of 16 pixels, row 3
    // is hit at 3 * 16 + 8 = 56 below the top of the list, the middle of the fourth row. This
    // assumes that the list is not scrolled.
    click(frame_.get(), Point{client.left + 40, client.top + row * AnalysisPanel::kStockRowHeight + 8});
    pump();
    EXPECT_EQ(panel->ListSelection(AnalysisPanel::kStockList), row);
    EXPECT_EQ(text(AnalysisPanel::kTreeText), treeOf(row, ShortTerm));
    // The keyboard moves the selection too.
    backend_.injectKey(GetWindowSurface(frame_->handle()), Key::Down);
    pump();
    EXPECT_EQ(panel->ListSelection(AnalysisPanel::kStockList), row + 1);
    EXPECT_EQ(text(AnalysisPanel::kTreeText), treeOf(row + 1, ShortTerm));
}

// Splits the click from the work: right after the click one command is pending and nothing is
// fresh, and only settle() produces weights, the status texts and an enabled Accept button.
TEST_F(AnalysisPanelTest, GenerateQueuesTheSearchAndShowsItsWeights) {
    loadMarket(30, 150);
    open();
    panel->SetText(AnalysisPanel::kGenerations, "3");
    clickId(AnalysisPanel::kGenerate);
    // The click only queued the search.
    EXPECT_EQ(app().pendingCommands(), 1);
    EXPECT_FALSE(panel->hasFreshWeights(ShortTerm));
    // Read after the page has opened and the click has been pumped, so the paints of the opening
    // do not count as the repaint that must follow the search.
    const int paintedBefore = panel->weightRowsPainted;

    settle();
    EXPECT_TRUE(panel->hasFreshWeights(ShortTerm));
    EXPECT_FALSE(panel->hasFreshWeights(LongTerm));
    EXPECT_TRUE(enabled(AnalysisPanel::kAccept));
    EXPECT_EQ(panel->optimizer().lastResult().generations, 3);
    // Exact equality of doubles is intended: both searches start from the same settings and must
    // arrive at the same bits.
    EXPECT_EQ(panelWeights(ShortTerm), referenceWeights(ShortTerm, 3));
    EXPECT_GT(panel->weightRowsPainted, paintedBefore) << "the weights list was repainted";
    EXPECT_TRUE(status_.saw("Performing genetics..."));
    EXPECT_EQ(status_.messages.back(), "Weights computed.");
    // The pointer has to be back to the arrow once the search is over.
    EXPECT_EQ(backend_.cursor(), CursorShape::Arrow);
    EXPECT_FALSE(screenshot("analysis_page").empty());

    // The flag belongs to the horizon: long-term has none yet, short-term keeps its own.
    clickId(AnalysisPanel::kLongTermLabel);
    EXPECT_FALSE(enabled(AnalysisPanel::kAccept));
    clickId(AnalysisPanel::kShortTermLabel);
    EXPECT_TRUE(enabled(AnalysisPanel::kAccept));
    // A new opening starts with Accept disabled, whatever the flags.
    showTab(kSupportTab);
    open();
    EXPECT_FALSE(enabled(AnalysisPanel::kAccept));
    // The flag outlives the closing of the page even though the button does not reopen enabled, so
    // the two must not be derived from each other on opening.
    EXPECT_TRUE(panel->hasFreshWeights(ShortTerm));
}

// Covers what the field accepts: blanks and a plus sign in front, a fraction that is cut (2.9 runs
// 2 generations) and an empty text that counts as 0. Trailing letters, a minus sign, an exponent
// and 10000001, one above the limit, are refused.
TEST_F(AnalysisPanelTest, TheGenerationsTextIsReadAsANumberOrRefused) {
    loadMarket(20, 120);
    open();
    std::vector<std::string> boxes;
    // Takes the place of the message box, so a refusal does not wait for a user: it keeps the text
    // and answers 1.
    SetMessageBoxHook([&](const std::string& text, const std::string&, unsigned) {
        boxes.push_back(text);
        return 1;
    });
    const struct {
        const char* typed;
        int32_t generations;  // -1: refused, no search
    } cases[] = {{"  +1", 1},   {"2.9", 2},       {"3", 3},      {"", 0},          {"2.9abc", -1},
                 {"abc", -1},   {"-1", -1},       {"10000001", -1}, {"1e3", -1},   {"99999999999", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.clear();
        // A refused text must leave the last result as it was. The accepted cases come first and
        // end with "", so the refusals are measured against a count of 0.
        const int32_t before = panel->optimizer().lastResult().generations;
        search(c.typed);
        if (c.generations >= 0) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(panel->optimizer().lastResult().generations, c.generations);
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        // rfind with position 0 finds a match only at the start, so this compares the beginning of
        // the message and leaves the rest open.
        EXPECT_EQ(boxes[0].rfind("Generations takes a number from 0 to 10,000,000", 0), 0u) << boxes[0];
        EXPECT_EQ(panel->optimizer().lastResult().generations, before);
        EXPECT_EQ(GetFocus(), panel->ControlHandle(AnalysisPanel::kGenerations));
        const auto selection = static_cast<std::uintptr_t>(
            SendMessage(panel->ControlHandle(AnalysisPanel::kGenerations), msg::EditGetSelection, 0, 0));
        // The high word of the edit control's answer is the end of the selection. It must equal
        // the typed length, so for "2.9abc" it is 6.
        EXPECT_EQ(highWord(selection), std::strlen(c.typed));
    }
    SetMessageBoxHook(nullptr);
    // The last search ran no generation and the refusals none at all: the initial all-1.0 set.
    for (double w : panelWeights(ShortTerm)) EXPECT_EQ(w, 1.0);
}

// Runs the whole path for each horizon: search, Accept, then the model, the stored settings, the
// saved scores and the listed stocks. Only the weights of the chosen horizon may change.
TEST_F(AnalysisPanelTest, AcceptingStoresTheWeightsAndRescores) {
    for (const TimeHorizon h : {ShortTerm, LongTerm}) {
        loadMarket(30, 150);
        // Removed first, so that finding the file after Accept proves that Accept wrote it.
        std::filesystem::remove(dataFolder_ + "History.bin");
        stockListRepaints_ = 0;
        open();
        if (h == LongTerm) clickId(AnalysisPanel::kLongTermLabel);
        search("2");
        ASSERT_TRUE(enabled(AnalysisPanel::kAccept)) << h;
        const std::vector<double> found = panelWeights(h);
        // Keeps the other horizon's weights from before Accept; the loop below expects them bit
        // for bit.
        double otherBefore[10];
        for (int32_t i = 0; i < 10; ++i) otherBefore[i] = model_->indicatorAt(i)->weight(h == ShortTerm ? LongTerm : ShortTerm);

        clickId(AnalysisPanel::kAccept);
        EXPECT_EQ(status_.messages.back(), "New weights accepted.") << h;
        EXPECT_TRUE(status_.saw("Scoring complete.")) << h;
        EXPECT_EQ(stockListRepaints_, 1) << h;
        EXPECT_TRUE(std::filesystem::exists(dataFolder_ + "History.bin")) << h;

        // The scoring list took the weights; the settings hold them as weight x 10000.
        RefPtr<SettingsStore> stored = freshSettings();
        for (int32_t i = 0; i < 10; ++i) {
            const Indicator* indicator = model_->indicatorAt(i);
            // The model takes the weight at full precision, hence the exact comparison; only the
            // stored copy is cut to four decimals.
            EXPECT_EQ(indicator->weight(h), found[static_cast<size_t>(i)]) << h << " " << i;
            EXPECT_EQ(indicator->weight(h == ShortTerm ? LongTerm : ShortTerm), otherBefore[i]) << h << " " << i;
            double shortTerm = 0, longTerm = 0;
            readWeightPair(*stored, indicator->settingsKey(), &shortTerm, &longTerm);
            // Follows a weight through the settings: 0.97865 becomes 9786.5, is cut to 9786 and
            // reads back as 0.9786. The comparison allows 1e-12 because the multiplication by
            // 0.0001 need not be exact.
            const double want = std::trunc(found[static_cast<size_t>(i)] * 10000.0) * 0.0001;
            EXPECT_NEAR(h == ShortTerm ? shortTerm : longTerm, want, 1e-12) << h << " " << i;
        }

        // Every listed stock carries the scores of the new weights.
        StockEntry* entry = db_->entries()->AtAs<StockEntry>(2);
        // Both scores are checked against the daily series, for the long term as well, unlike the
        // tree, which switches to the other series.
        RefPtr<PriceSeries> series = AdoptRef(db_->seriesForSymbol(entry->symbol, false));
        const StockScores scores = scoreSeries(*model_, *series);
        EXPECT_EQ(entry->shortTermScore, scores.shortTerm) << h;
        EXPECT_EQ(entry->longTermScore, scores.longTerm) << h;
        // Leaves the page before the next round loads another market.
        showTab(kSupportTab);
    }
}

// A History.bin that cannot be replaced (here a folder stands in its place) keeps the weights
// and the scores in memory, and the status line says the file did not take them.
TEST_F(AnalysisPanelTest, AcceptingTellsWhenTheScoresCouldNotBeSaved) {
    loadMarket(30, 150);
    std::filesystem::remove(dataFolder_ + "History.bin");
    // The inner folder keeps the directory from being empty, so a plain remove cannot clear the
    // way for the file.
    std::filesystem::create_directories(dataFolder_ + "History.bin/inner");
    open();
    search("2");
    ASSERT_TRUE(enabled(AnalysisPanel::kAccept));
    const std::vector<double> found = panelWeights(ShortTerm);
    clickId(AnalysisPanel::kAccept);
    // Only the start of the message is compared, because what follows "cannot write " depends on
    // where the data folder lies.
    EXPECT_EQ(status_.messages.back().rfind("New weights accepted; the scores could not be saved: cannot write ", 0), 0u)
        << status_.messages.back();
    EXPECT_EQ(model_->indicatorAt(0)->weight(ShortTerm), found[0]);
    // The folder and its content must survive the failed save.
    EXPECT_TRUE(std::filesystem::is_directory(dataFolder_ + "History.bin/inner"));
}

// The search does begin, as the message about the initial tables shows, but it ends without a
// result. The page must then leave Accept disabled and still restore the pointer.
TEST_F(AnalysisPanelTest, ASearchWithoutQualifyingStocksChangesNothing) {
    loadMarket(20, 45); // fewer than 50 bars each: no stock qualifies for the short term
    open();
    search("3");
    EXPECT_FALSE(panel->hasFreshWeights(ShortTerm));
    EXPECT_FALSE(enabled(AnalysisPanel::kAccept));
    EXPECT_TRUE(status_.saw("Building initial tables..."));
    EXPECT_FALSE(status_.saw("Weights computed."));
    EXPECT_EQ(backend_.cursor(), CursorShape::Arrow);
}

// A stopped search must leave the weights, the fresh flag and the button as they were before it.
// The second half checks the two conditions under which a click on Generate starts nothing.
TEST_F(AnalysisPanelTest, GenerateReadsStopWhileTheSearchRunsAndAClickOnItStopsIt) {
    loadMarket(20, 120);
    open();
    const std::string label = text(AnalysisPanel::kGenerate);
    LongJobs jobs;
    bool& running = jobs.running;
    bool& stopAsked = jobs.stopAsked;
    std::string shownWhileRunning;
    // The callback gets the number of the check made during the run. Acting at the third one
    // places the click in the middle of the search.
    stubLongJobs(jobs, [&](int32_t check) {
        // Part way through, the user presses the button that started the search.
        if (check == 3) {
            // Has to be read inside the callback, because the button has its old label back by the
            // time search() returns.
            shownWhileRunning = text(AnalysisPanel::kGenerate);
            // As the window's live pump passes the click on: the button's command, then the queue.
            panel->OnCommand(Panel::kEventCommand, AnalysisPanel::kGenerate, nullptr);
            AppContext::Get().RunCommands();
        }
    });
    const std::vector<double> before = panelWeights(ShortTerm);
    // The count is large so that the search is still going at the third check and ends through the
    // stop, not by itself.
    search("100000");
    EXPECT_EQ(shownWhileRunning, AnalysisPanel::kStopText);
    EXPECT_TRUE(stopAsked);
    EXPECT_TRUE(panel->optimizer().lastResult().stopped);
    EXPECT_EQ(status_.messages.back(), "Search stopped.");
    EXPECT_EQ(panelWeights(ShortTerm), before);
    EXPECT_FALSE(enabled(AnalysisPanel::kAccept));
    EXPECT_FALSE(panel->hasFreshWeights(ShortTerm));
    EXPECT_EQ(text(AnalysisPanel::kGenerate), label);
    EXPECT_FALSE(running);

    // While another long job runs, or the data is being updated, nothing starts.
    const int32_t generations = panel->optimizer().lastResult().generations;
    // Set by hand, this makes the page see another job in progress without one running. A search
    // that started anyway would change the generations of the last result to 2.
    running = true;
    search("2");
    EXPECT_EQ(panel->optimizer().lastResult().generations, generations);
    running = false;
    // The text given as the reason is also what the status line must show.
    services_.busyReason = [] { return "Please wait: the stock data is being updated."; };
    search("2");
    EXPECT_EQ(panel->optimizer().lastResult().generations, generations);
    EXPECT_EQ(status_.messages.back(), "Please wait: the stock data is being updated.");
    services_.busyReason = {};
    // The stubs work on the local jobs object, so the hooks are emptied before it goes out of
    // scope.
    services_.beginLongWork = {};
    services_.endLongWork = {};
    services_.keepGoing = {};
    services_.requestStop = {};
}


// The same stop protocol for the second long job on the page. Each button answers only for its own
// job: Generate keeps its label and its click has no effect while this one runs.
TEST_F(AnalysisPanelTest, TryOnUnseenDaysReadsStopWhileItRunsAndAClickOnItStopsIt) {
    loadMarket(20, 120);
    open();
    const std::string label = text(kTryUnseenDays);
    const std::string generateLabel = text(AnalysisPanel::kGenerate);
    LongJobs jobs;
    bool& running = jobs.running;
    bool& stopAsked = jobs.stopAsked;
    std::string shownWhileRunning, generateWhileRunning;
    int32_t generations = -1;
    stubLongJobs(jobs, [&](int32_t check) {
        if (check == 3) {
            shownWhileRunning = text(kTryUnseenDays);
            generateWhileRunning = text(AnalysisPanel::kGenerate);
            // Generate meanwhile starts nothing, and does not stop this job.
            generations = panel->optimizer().lastResult().generations;
            panel->OnCommand(Panel::kEventCommand, AnalysisPanel::kGenerate, nullptr);
            AppContext::Get().RunCommands();
            EXPECT_FALSE(stopAsked);
            // Compares with the count read just before the click, so a search begun by Generate
            // would show up here.
            EXPECT_EQ(panel->optimizer().lastResult().generations, generations);
            panel->OnCommand(Panel::kEventCommand, kTryUnseenDays, nullptr);
            AppContext::Get().RunCommands();
        }
    });
    const std::vector<double> before = panelWeights(ShortTerm);
    // The search() helper clicks Generate, so the text and the click are given separately here.
    panel->SetText(AnalysisPanel::kGenerations, "100000");
    clickId(kTryUnseenDays);
    settle();
    EXPECT_EQ(shownWhileRunning, AnalysisPanel::kStopText);
    EXPECT_EQ(generateWhileRunning, generateLabel);
    // Read at the third check, the result already carries the requested 100000, so this field is
    // not a count of generations completed so far.
    EXPECT_EQ(generations, 100000);
    EXPECT_TRUE(stopAsked);
    ASSERT_TRUE(panel->hasTriedUnseenDays());
    EXPECT_TRUE(panel->unseenDays().stopped);
    // A stopped run is marked as tried but not as computed, and its sentence is the stop message
    // instead of a fitness.
    EXPECT_FALSE(panel->unseenDays().computed);
    EXPECT_EQ(unseenDaysSentence(panel->unseenDays()), "Search stopped.");
    EXPECT_EQ(status_.messages.back(), "Search stopped.");
    EXPECT_FALSE(status_.saw("Unseen days tried."));
    EXPECT_EQ(panelWeights(ShortTerm), before);
    EXPECT_FALSE(panel->hasFreshWeights(ShortTerm));
    EXPECT_EQ(text(kTryUnseenDays), label);
    EXPECT_FALSE(running);

    // Refused like Generate: while another long job runs, while the data is being updated,
    // and on a typed text that is no number.
    running = true;
    panel->SetText(AnalysisPanel::kGenerations, "2");
    clickId(kTryUnseenDays);
    settle();
    EXPECT_TRUE(panel->unseenDays().stopped);
    running = false;
    services_.busyReason = [] { return "Please wait: the stock data is being updated."; };
    clickId(kTryUnseenDays);
    settle();
    EXPECT_TRUE(panel->unseenDays().stopped);
    EXPECT_EQ(status_.messages.back(), "Please wait: the stock data is being updated.");
    services_.busyReason = {};
    std::vector<std::string> boxes;
    SetMessageBoxHook([&](const std::string& t, const std::string&, unsigned) {
        boxes.push_back(t);
        return 1;
    });
    panel->SetText(AnalysisPanel::kGenerations, "2.9abc");
    clickId(kTryUnseenDays);
    settle();
    SetMessageBoxHook(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Generations takes a number from 0 to 10,000,000", 0), 0u) << boxes[0];
    EXPECT_TRUE(panel->unseenDays().stopped);

    // Unstopped, it runs to its sentence of fitness.
    stopAsked = false;
    panel->SetText(AnalysisPanel::kGenerations, "2");
    clickId(kTryUnseenDays);
    settle();
    EXPECT_FALSE(panel->unseenDays().stopped);
    EXPECT_TRUE(panel->unseenDays().computed);
    EXPECT_TRUE(status_.saw("Unseen days tried."));
    services_.beginLongWork = {};
    services_.endLongWork = {};
    services_.keepGoing = {};
    services_.requestStop = {};
}

// At scale 2 the rows kept their 96-dpi heights while their font doubled, so the lines ran
// into each other.
TEST_F(AnalysisPanelTest, RowsGrowWithTheDisplayScale) {
    // The expected heights are the 96-dpi ones times dpi / 96, rounded to whole pixels. At 144 dpi
    // the factor is 1.5, so 16 gives 24 and 17 gives 25.5, which becomes 26.
    struct Case {
        int dpi;
        int32_t stockRow;
        int32_t weightRow;
    };
    for (const Case c : {Case{96, 16, 17}, Case{144, 24, 26}, Case{192, 32, 34}}) {
        SCOPED_TRACE(c.dpi);
        // Set before the heights are asked for, and the page is not opened: MeasureItem has to
        // work from the current scale alone.
        setLogicalPixelsPerInch(c.dpi);
        int32_t height = 0;
        panel->MeasureItem(AnalysisPanel::kStockList, height);
        EXPECT_EQ(height, c.stockRow);
        panel->MeasureItem(AnalysisPanel::kWeightList, height);
        EXPECT_EQ(height, c.weightRow);
    }
    // Puts back 96 dpi so that the changed scale does not carry over into later tests.
    setLogicalPixelsPerInch(96);
}

} // namespace
} // namespace vt
