/*
 * Drives the Screening page through its dialog and checks what reaches the shared criteria, the
 * listing and the Stocks page. Clicks and typed text change the controls alone; Apply, or leaving
 * the page with showTab(0), reads them into services.screen and rebuilds the list if the criteria
 * changed. A recording sink counts the rebuild messages, which tells a rebuild from an Apply that
 * had nothing to do. Opening the page goes the other way and fills the controls from the criteria.
 * The last test puts host, database and panels together by hand, because it lets go of them in an
 * unusual order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/progress_sink.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "tests/core/recording_sink.h"
#include "tests/views_panels/panels_fixture.h"
#include "views/screen_criteria.h"
#include "views/screening_panel.h"
#include "platform/window/message_box.h"
#include "views/stock_chart_panel.h"
#include "views/stocks_panel.h"

namespace vt {
namespace {

using namespace platform;
using testing::inkIn;
using testing::PanelsTest;
using testing::smallMarket;
using testing::stockRecord;

// With the same volume on all 60 bars the average is that volume exactly, whatever number of days
// is averaged. That lets 499,999 and 500,000 sit just below and exactly at a limit of 500
// thousand. The close is as steady, 15 unless given, so price bounds can be aimed at it.
feed::FeedRecord steadyVolume(const char* symbol, int32_t volume, double close = 15) {
    feed::FeedRecord r = stockRecord(symbol, symbol, std::vector<double>(60, close));
    for (feed::FeedBar& bar : r.bars) bar.volume = volume;
    return r;
}

class ScreeningPage : public PanelsTest {
protected:
    // Six market stocks and the two steady ones make the 8 that the counts below refer to. The
    // sink is attached after the load, so that messages from loading can't be mistaken for a
    // rebuild by the page.
    void loadMarket() {
        std::vector<feed::FeedRecord> records = smallMarket(6);
        records.push_back(steadyVolume("LOW", 499999));
        records.push_back(steadyVolume("HIGH", 500000));
        load(records);
        db().setProgressSink(&counter);
    }
    bool checked(int32_t id) { return screening->GetValue(id) == 1; }
    // Takes over the reference that GetText hands out, so it is released here. A null result gives
    // a marker text, which keeps it apart from an edit that is merely empty.
    std::string text(int32_t id) {
        RefPtr<TextString> t = AdoptRef(screening->GetText(id));
        return t ? t->data() : "<none>";
    }
    // Empties the edit first, since typed characters would otherwise join the old text. The keys
    // go to the window with the focus, so focus has to come before type.
    void typeInto(int32_t id, const std::string& value) {
        screening->SetText(id, "");
        focus(screening, id);
        type(value);
    }
    std::string summary() {
        return AdoptRef(screenSummary(services.screen))->data();
    }

    testing::RecordingSink counter;
};

// Three chances to rebuild, of which just the first finds changed criteria: Apply after typing,
// Apply again, and leaving the page.
TEST_F(ScreeningPage, ApplyRebuildsOnlyWhenTheCriteriaChanged) {
    loadMarket();
    showTab(1);
    ASSERT_TRUE(IsWindow(screening->dialog()));
    clickId(screening, 305);
    typeInto(kScreenMinVolumeEdit, "500");
    clickId(screening, ScreeningPanel::kApplyButton);
    EXPECT_EQ(counter.times("Rebuilding..."), 1);
    EXPECT_EQ(counter.lastMessage(), "Rebuild complete.");
    // Average volume 499,999 is below 500 thousand; exactly 500,000 stays.
    EXPECT_EQ(testing::listedSymbols(db()), (std::vector<std::string>{"HIGH"}));
    EXPECT_EQ(summary(), "vol > 500K");
    clickId(screening, ScreeningPanel::kApplyButton);
    EXPECT_EQ(counter.times("Rebuilding..."), 1);
    // Leaving the page applies again, and nothing changed since.
    showTab(0);
    EXPECT_EQ(counter.times("Rebuilding..."), 1);
    EXPECT_EQ(std::string(stocks->screenSummary().data()), "vol > 500K");
    EXPECT_EQ(stocks->screenCount(), "1 of 8 stocks");
    EXPECT_EQ(stocks->rowCount(), 1);
}

// Clear resets the controls but leaves services.screen alone until the page is applied, here by
// leaving it. That second rebuild is what brings the unscreened list back.
TEST_F(ScreeningPage, ClearThenLeavingSwitchesScreeningOff) {
    loadMarket();
    const int32_t all = stocks->rowCount();
    showTab(1);
    clickId(screening, 305);
    typeInto(kScreenMinVolumeEdit, "500");
    clickId(screening, 312);
    clickId(screening, ScreeningPanel::kApplyButton);
    ASSERT_EQ(counter.times("Rebuilding..."), 1);
    ASSERT_EQ(services.screen.active, 1);

    clickId(screening, ScreeningPanel::kClearButton);
    for (int32_t id : {kScreenVolumeCheck, kScreenPriceCheck, kScreenAboveAverageCheck, kScreenOverboughtRadio,
                       kScreenOversoldRadio, kScreenBreakoutRadio, kScreenBreakdownRadio})
        EXPECT_FALSE(checked(id)) << id;
    EXPECT_TRUE(checked(kScreenAnyTopBottomRadio));
    EXPECT_TRUE(checked(kScreenAnyRangeRadio));
    EXPECT_EQ(text(kScreenMinVolumeEdit), "500");  // the edits keep their text
    EXPECT_EQ(counter.times("Rebuilding..."), 1);                 // nothing applied yet

    showTab(0);
    EXPECT_EQ(counter.times("Rebuilding..."), 2);
    EXPECT_EQ(services.screen.active, 0);
    EXPECT_EQ(stocks->rowCount(), all);
    EXPECT_EQ(std::string(stocks->screenSummary().data()), "(none)");
    EXPECT_EQ(stocks->screenCount(), "");  // no count without a screen
}

TEST_F(ScreeningPage, LabelsWorkTheirControls) {
    showTab(1);
    ASSERT_TRUE(checked(kScreenAnyTopBottomRadio));
    ASSERT_TRUE(checked(kScreenAnyRangeRadio));
    struct Step {
        int32_t label;
        std::vector<int32_t> on;  // of 104 to 112 after the click
    };
    // The clicks build on each other, so a row gives the state left by the clicks up to it. 305
    // ticks 104 and, clicked again, unticks it; 311 moves the radio mark from 109 to 107, and 314
    // moves the other group's from 112 to 110. 306 and 301 are labels whose click changes nothing.
    const Step steps[] = {
        {305, {104, 109, 112}},      {305, {109, 112}},           {307, {105, 109, 112}},
        {310, {105, 106, 109, 112}}, {311, {105, 106, 107, 112}}, {312, {105, 106, 108, 112}},
        {313, {105, 106, 109, 112}}, {314, {105, 106, 109, 110}}, {315, {105, 106, 109, 111}},
        {316, {105, 106, 109, 112}}, {306, {105, 106, 109, 112}}, {301, {105, 106, 109, 112}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        clickId(screening, s.label);
        for (int32_t id = kScreenVolumeCheck; id <= kScreenAnyRangeRadio; ++id) {
            const bool on = std::find(s.on.begin(), s.on.end(), id) != s.on.end();
            EXPECT_EQ(checked(id), on) << id;
        }
    }
    // The panel paints the labels' texts; their templates carry none.
    const Bitmap& b = pixels();
    for (int32_t id = ScreeningPanel::kFirstLabel; id <= ScreeningPanel::kLastLabel; ++id)
        EXPECT_GT(inkIn(b, controlRect(screening, id)).dark, 10) << ScreeningPanel::labelText(id);
}

TEST_F(ScreeningPage, ShowsTheCriteriaWhenOpened) {
    struct Case {
        ScreenCriteria criteria;
        std::vector<int32_t> on;
        const char* volume;
        const char* low;
        const char* high;
    };
    // Here topBottom 2 marks radio 108 and tradingRange 1 marks 110; the next criteria have 1 and
    // 2 for 107 and 111. Zero marks the radios for no choice, 109 and 112.
    ScreenCriteria full;
    full.active = 1;
    full.volumeOn = 1;
    full.minVolumeK = 500;
    full.priceOn = 1;
    full.priceLow = 10;
    full.priceHigh = 20;
    full.aboveAverageOn = 1;
    full.topBottom = 2;
    full.tradingRange = 1;
    ScreenCriteria price;
    price.active = 1;
    price.priceOn = 1;
    price.priceLow = 0.5;
    price.priceHigh = 1234.5;
    price.topBottom = 1;
    price.tradingRange = 2;
    const Case cases[] = {
        {ScreenCriteria{}, {109, 112}, "", "", ""},
        {full, {104, 105, 106, 108, 110}, "500", "10.00", "20.00"},
        {price, {105, 107, 111}, "", "0.50", "1234.50"},
    };
    for (const Case& c : cases) {
        // Set before the tab is shown, because the page fills its controls when it opens. A
        // criterion that is off leaves its edits empty, and prices get two decimals: 0.5 shows as
        // 0.50.
        services.screen = c.criteria;
        showTab(1);
        for (int32_t id = kScreenVolumeCheck; id <= kScreenAnyRangeRadio; ++id) {
            const bool on = std::find(c.on.begin(), c.on.end(), id) != c.on.end();
            EXPECT_EQ(checked(id), on) << id;
        }
        EXPECT_EQ(text(kScreenMinVolumeEdit), c.volume);
        EXPECT_EQ(text(kScreenPriceLowEdit), c.low);
        EXPECT_EQ(text(kScreenPriceHighEdit), c.high);
        // Leaving reads the same criteria back.
        showTab(0);
        EXPECT_FALSE(screenCriteriaDiffer(services.screen, c.criteria));
    }
}

// The summary lists volume, price, average, top or bottom and range in that order, however they
// were set. Typed numbers are cut, not rounded: 2.9 thousand becomes 2K and 99.999 becomes $99.99,
// where rounding would show $100.00.
TEST_F(ScreeningPage, SummaryFollowsTheFixedOrder) {
    loadMarket();
    showTab(1);
    // Set in another order than the summary's.
    clickId(screening, 315);
    clickId(screening, 312);
    clickId(screening, 310);
    clickId(screening, 307);
    typeInto(kScreenPriceLowEdit, "1");
    typeInto(kScreenPriceHighEdit, "99.999");
    clickId(screening, 305);
    typeInto(kScreenMinVolumeEdit, "2.9");
    clickId(screening, ScreeningPanel::kApplyButton);
    EXPECT_EQ(summary(), "vol > 2K, price $1.00 to $99.99, above 50MA, oversold, breakdowns");
    showTab(0);
    const Bitmap& b = pixels();
    EXPECT_EQ(std::string(stocks->screenSummary().data()), summary());
    // The summary is written in navy after "Current screen: ".
    EXPECT_GT(inkIn(b, controlRect(stocks, StocksPanel::kScreenTitle)).navy, 50);
    // Nothing passes: the count says so and the chart no longer shows a stock of the old list.
    EXPECT_EQ(stocks->screenCount(), "0 of 8 stocks");
    EXPECT_EQ(stocks->rowCount(), 0);
    EXPECT_EQ(stocks->chart()->series(), nullptr);
}

// An empty edit reads as 0, so both bounds are 0. The criterion still counts as on, and since no
// loaded stock closes at zero the list becomes empty.
TEST_F(ScreeningPage, PriceRangeWithEmptyEditsIsZeroToZero) {
    loadMarket();
    showTab(1);
    clickId(screening, 307);
    clickId(screening, ScreeningPanel::kApplyButton);
    EXPECT_EQ(summary(), "price $0.00 to $0.00");
    EXPECT_EQ(db().entries()->count(), 0);
}

TEST_F(ScreeningPage, TypedBoundsAreReadAsNumbersOrRefusedNamingTheField) {
    loadMarket();  // closes 15.00 (LOW, HIGH) and 15.90 to 20.90, average volumes near 103K and 500K
    showTab(1);
    std::vector<std::string> boxes;
    SetMessageBoxHook([&](const std::string& text, const std::string&, unsigned) {
        boxes.push_back(text);
        return 1;
    });
    constexpr int32_t kAll = 8;
    struct Case {
        bool volume;
        const char* text;  // the volume, or the low bound
        const char* high;
        const char* refusedField;  // null: read as a number
        int32_t minVolumeK = 0;
        double low = 0, highBound = 0;
        const char* summary = nullptr;  // null: not checked
        int32_t listed = 0;
    };
    const char* kVolume = "Average volume (thousands of shares)";
    // 499.999 is cut to 499, so LOW at 499,999 and HIGH at 500,000 shares both pass. 2147483647 is
    // the largest value the field can hold; as thousands of shares it exceeds 32 bits, and the 0
    // listed shows that the comparison does not wrap. Bounds in reverse, 20 to 10, are accepted
    // and match nothing. From 15 to 16 come LOW, HIGH and the stock at 15.90.
    const Case cases[] = {
        {true, "", "", nullptr, 0, 0, 0, "vol > 0K", kAll},
        {true, "  12 ", "", nullptr, 12, 0, 0, "vol > 12K", kAll},
        {true, "499.999", "", nullptr, 499, 0, 0, "vol > 499K", 2},
        {true, "2147483647", "", nullptr, 2147483647, 0, 0, "vol > 2147483647K", 0},
        {true, "-", "", kVolume},
        {true, "1e5", "", kVolume},
        {true, "1,000", "", kVolume},
        {true, "abc", "", kVolume},
        {true, "99999999999", "", kVolume},  // beyond the 32 bits it is kept in
        {true, "-500", "", kVolume},
        {false, "20", "10", nullptr, 0, 20, 10, "price $20.00 to $10.00", 0},
        {false, "15", "99999999999", nullptr, 0, 15, 99999999999.0, nullptr, kAll},
        {false, "  15 ", "16", nullptr, 0, 15, 16, "price $15.00 to $16.00", 3},
        {false, "-5", "16", "Lowest price"},
        {false, "  15 ", "1e5", "Highest price"},
        {false, "-", "15,5", "Lowest price"},
        {false, "15", "-0.01", "Highest price"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " / " << c.high);
        const ScreenCriteria before = services.screen;
        const int32_t listedBefore = static_cast<int32_t>(db().entries()->count());
        boxes.clear();
        // One criterion is on at a time, and the text of the one that is off is not read: the
        // volume edit still holds -500 from the last volume case while the price cases run, yet
        // they expect no box for it and a volume of 0.
        screening->SetValue(kScreenVolumeCheck, c.volume);
        screening->SetValue(kScreenPriceCheck, !c.volume);
        typeInto(c.volume ? kScreenMinVolumeEdit : kScreenPriceLowEdit, c.text);
        typeInto(kScreenPriceHighEdit, c.high);
        clickId(screening, ScreeningPanel::kApplyButton);
        EXPECT_EQ(text(c.volume ? kScreenMinVolumeEdit : kScreenPriceLowEdit), c.text);  // kept as typed
        if (c.refusedField) {
            // One box naming the field; the screen and the listing as they were; the edit ready to retype.
            ASSERT_EQ(boxes.size(), 1u);
            // rfind from position 0 matches at the very start or not at all, so the message has to
            // begin with the field's name.
            EXPECT_EQ(boxes[0].rfind(c.refusedField, 0), 0u) << boxes[0];
            EXPECT_FALSE(screenCriteriaDiffer(services.screen, before));
            EXPECT_EQ(static_cast<int32_t>(db().entries()->count()), listedBefore);
            const int32_t edit = std::string(c.refusedField) == "Highest price" ? kScreenPriceHighEdit
                                 : c.volume                                      ? kScreenMinVolumeEdit
                                                                                 : kScreenPriceLowEdit;
            EXPECT_EQ(GetFocus(), screening->ControlHandle(edit));
            // The message returns the start of the selection in the low word and its end in the
            // high word. 0 and the text's length mean that the whole text is selected, so the next
            // key replaces it.
            const auto selection = static_cast<std::uintptr_t>(
                SendMessage(screening->ControlHandle(edit), msg::EditGetSelection, 0, 0));
            EXPECT_EQ(lowWord(selection), 0u);
            EXPECT_EQ(highWord(selection), text(edit).size());
            continue;
        }
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(services.screen.minVolumeK, c.minVolumeK);
        EXPECT_EQ(services.screen.priceLow, c.low);
        EXPECT_EQ(services.screen.priceHigh, c.highBound);
        if (c.summary) {
            EXPECT_EQ(summary(), c.summary);
        }
        EXPECT_EQ(static_cast<int32_t>(db().entries()->count()), c.listed);
    }
    // The hook refers to the local boxes, so it comes off before they go out of scope.
    SetMessageBoxHook(nullptr);
}

TEST_F(ScreeningPage, CriteriaAppliedBeforeTheDataArriveScreenTheFirstList) {
    showTab(1);
    db().setProgressSink(&counter);
    clickId(screening, 305);
    typeInto(kScreenMinVolumeEdit, "500");
    clickId(screening, ScreeningPanel::kApplyButton);
    EXPECT_EQ(counter.times("Rebuilding..."), 1);
    EXPECT_EQ(db().entries()->count(), 0);
    // The data load while this page is shown: the Stocks page made afterwards lists and shows it.
    std::vector<feed::FeedRecord> records = smallMarket(6);
    records.push_back(steadyVolume("LOW", 499999));
    records.push_back(steadyVolume("HIGH", 500000));
    std::string error;
    ASSERT_TRUE(testing::adoptRecords(db(), records, &error)) << error;
    // The list is built from the adopted records through the screen already applied. Leaving the
    // page then finds the criteria unchanged, so the count of rebuilds stays at 1.
    db().buildList(false);
    services.host.refreshAfterDataLoad(true);
    showTab(0);
    EXPECT_EQ(counter.times("Rebuilding..."), 1);
    EXPECT_EQ(testing::listedSymbols(db()), (std::vector<std::string>{"HIGH"}));
    EXPECT_EQ(stocks->ListSelection(StocksPanel::kStockList), 0);
    ASSERT_NE(stocks->chart()->series(), nullptr);
    EXPECT_STREQ(stocks->chart()->series()->symbol().data(), "HIGH");
    EXPECT_EQ(std::string(stocks->screenSummary().data()), "vol > 500K");
}

// The shell may take its objects apart in any order: the Screening page left after the Stocks
// panel and the database's owner let go of it still applies, and the Stocks panel's hooks
// called late do nothing.
class Lifetimes : public testing::UiTest {};

TEST_F(Lifetimes, LeavingTheScreeningPageAfterTheStocksPanelWent) {
    RefPtr<FrameWindow> frame = makeFrame(900, 700);
    app().SetMainWindow(frame.get());
    PanelHost host;
    ScreenCriteria criteria;
    host.screen = &criteria;
    testing::RecordingSink counter;
    CriteriaScreen screen(&criteria);
    RefPtr<StockDatabase> owner = MakeRef<StockDatabase>();
    owner->setProgressSink(&counter);
    owner->setScreen(&screen);
    host.database = owner.get();
    RefPtr<StocksPanel> stocks = AdoptRef(new StocksPanel(frame.get(), host, nullptr));
    ASSERT_TRUE(testing::adoptRecords(*host.database, smallMarket(4)));

    RefPtr<ScreeningPanel> screening = AdoptRef(new ScreeningPanel(frame.get(), host, nullptr));
    frame->AddChild(screening.get());
    ASSERT_TRUE(IsWindow(screening->dialog()));
    screening->SetValue(kScreenVolumeCheck, 1);
    screening->SetText(kScreenMinVolumeEdit, "500");

    stocks = nullptr;
    owner = nullptr;
    host.database = nullptr;
    host.refreshAfterDataLoad(true);
    host.repaintStockList();

    // Removing the child counts as leaving the page and applies the controls set above. The
    // rebuild reaches the counter, so the database is still alive although its owner's reference
    // was dropped.
    frame->RemoveChild(screening.get(), false);
    EXPECT_EQ(counter.times("Rebuilding..."), 1);
    EXPECT_EQ(criteria.volumeOn, 1);
    EXPECT_EQ(criteria.minVolumeK, 500);
    screening = nullptr;
    frame = nullptr;
}

} // namespace
} // namespace vt
