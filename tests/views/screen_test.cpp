// The screening test, its summary, the controls' round trip and the list built under it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "core/object_list.h"
#include "core/progress_sink.h"
#include "core/ref_ptr.h"
#include "core/text_string.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "scoring/oscillators_volume.h"
#include "tests/core/recording_sink.h"
#include "tests/database/adopt_image.h"
#include "tools/veltrasco-feed/history_builder.h"
#include "views/screen_criteria.h"

namespace vt {
namespace {

struct Bar {
    double open;
    double close;
};

// Newest first.
RefPtr<PriceSeries> seriesOf(const std::vector<Bar>& bars) {
    // High and low are just the larger and smaller of open and close. Date and volume are the same
    // on each bar, so a screen that passes or drops one of these series does so on its prices, or
    // on the average volume handed in separately.
    std::vector<SeriesBar> out;
    for (const Bar& b : bars) {
        SeriesBar s;
        s.open = b.open;
        s.close = b.close;
        s.high = std::max(b.open, b.close);
        s.low = std::min(b.open, b.close);
        s.volume = 1000;
        s.date = 1;
        out.push_back(s);
    }
    return AdoptRef(new PriceSeries("T", out.data(), static_cast<int32_t>(out.size())));
}

RefPtr<PriceSeries> closes(const std::vector<double>& values) {
    std::vector<Bar> bars;
    for (double v : values) bars.push_back({v, v});
    return seriesOf(bars);
}

// A bar that did not move, up bars gaining `up` and down bars losing `down`: the relative
// strength index of the 16 bars is set by the counts.
RefPtr<PriceSeries> rsiSeries(int32_t ups, double up, int32_t downs, double down) {
    // The index compares the summed gains with the summed losses, each taken from a bar's open to
    // its close. The still bar adds to neither and brings the count to 16, as in 1 + 3 + 12.
    std::vector<Bar> bars = {{10, 10}};
    for (int32_t i = 0; i < ups; ++i) bars.push_back({10, 10 + up});
    for (int32_t i = 0; i < downs; ++i) bars.push_back({10 + down, 10});
    return seriesOf(bars);
}

// Starts from default criteria, applies one edit and derives `active` from what the edit switched
// on, so the edits never have to set that flag themselves.
ScreenCriteria with(void (*edit)(ScreenCriteria&)) {
    ScreenCriteria c;
    edit(c);
    c.active = anyCriterionOn(c) ? 1 : 0;
    return c;
}

// `series` is a function, so the parameter list carries a pointer and the bars are built when the
// case runs. `averageVolume` is passed to the screen by itself and does not come from the bars.
struct PassCase {
    const char* name;
    ScreenCriteria criteria;
    RefPtr<PriceSeries> (*series)();
    int32_t averageVolume;
    bool kept;
};
// GoogleTest finds this overload through the type's namespace and prints the case's name in place
// of a dump of its bytes.
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class PassesScreen : public ::testing::TestWithParam<PassCase> {};

TEST_P(PassesScreen, KeepsOrDrops) {
    const PassCase& c = GetParam();
    RefPtr<PriceSeries> series = c.series();
    EXPECT_EQ(passesScreen(c.criteria, *series, c.averageVolume), c.kept);
}

RefPtr<PriceSeries> flatAt10() { return closes(std::vector<double>(40, 10.0)); }
RefPtr<PriceSeries> flatAt20() { return closes(std::vector<double>(40, 20.0)); }
RefPtr<PriceSeries> flatAt0() { return closes(std::vector<double>(40, 0.0)); }
RefPtr<PriceSeries> justAbove20() { return closes(std::vector<double>(40, 20.01)); }
RefPtr<PriceSeries> flatAt5() { return closes(std::vector<double>(40, 5.0)); }
// Newest first: the latest close is 100 and the oldest 41, so the price rises over time and the
// last close stands above an average of the earlier ones.
RefPtr<PriceSeries> rising() {
    std::vector<double> v;
    for (int32_t i = 0; i < 60; ++i) v.push_back(100.0 - i);
    return closes(v);
}
RefPtr<PriceSeries> noBars() { return closes({}); }
RefPtr<PriceSeries> rsiExactly70() { return rsiSeries(3, 7.0, 12, 0.75); }
RefPtr<PriceSeries> rsiBelow70() { return rsiSeries(3, 6.75, 12, 0.75); }
// Gains of 2 x 3.25 = 6.5 against losses of 13 x 1.5 = 19.5 give 6.5 / 26, which is exactly 25.
// With 3.5 the index is about 26.4.
RefPtr<PriceSeries> rsiExactly25() { return rsiSeries(2, 3.25, 13, 1.5); }
RefPtr<PriceSeries> rsiAbove25() { return rsiSeries(2, 3.5, 13, 1.5); }
// Closes 12 and 11, then sixteen closes at positions 2 to 17 whose highest is 12.
RefPtr<PriceSeries> highTie() {
    std::vector<double> v = {12, 11, 12};
    for (int32_t i = 0; i < 17; ++i) v.push_back(10);
    return closes(v);
}
// The newest close, 11, is below the earlier high of 12; it is the one before it, 12.5, that
// breaks out. The case therefore fails if only the latest bar is looked at.
RefPtr<PriceSeries> breakout() {
    std::vector<double> v = {11, 12.5, 12};
    for (int32_t i = 0; i < 17; ++i) v.push_back(10);
    return closes(v);
}
RefPtr<PriceSeries> lowTie() {
    std::vector<double> v = {8, 9, 8};
    for (int32_t i = 0; i < 17; ++i) v.push_back(10);
    return closes(v);
}
// The mirror of the breakout: 7.5, one bar back, is under the earlier low of 8, while the newest
// close of 9 is not.
RefPtr<PriceSeries> breakdown() {
    std::vector<double> v = {9, 7.5, 8};
    for (int32_t i = 0; i < 17; ++i) v.push_back(10);
    return closes(v);
}

void volume500(ScreenCriteria& c) {
    c.volumeOn = 1;
    c.minVolumeK = 500;
}
void price10to20(ScreenCriteria& c) {
    c.priceOn = 1;
    c.priceLow = 10;
    c.priceHigh = 20;
}
// Both bounds keep their default of 0, the same range that empty edits give, so only a close of 0
// lies inside it.
void priceZero(ScreenCriteria& c) { c.priceOn = 1; }
// No close is both at least 20 and at most 10. The bounds are used as given and are not swapped.
void priceInverted(ScreenCriteria& c) {
    c.priceOn = 1;
    c.priceLow = 20;
    c.priceHigh = 10;
}
void aboveAverage(ScreenCriteria& c) { c.aboveAverageOn = 1; }
void overbought(ScreenCriteria& c) { c.topBottom = 1; }
void oversold(ScreenCriteria& c) { c.topBottom = 2; }
void breakouts(ScreenCriteria& c) { c.tradingRange = 1; }
void breakdowns(ScreenCriteria& c) { c.tradingRange = 2; }
// The threshold in shares does not fit 32 signed bits. Wrapped, it would become -1,294,967,296,
// and the largest volume an int32_t can hold would pass instead of being dropped.
void hugeVolume(ScreenCriteria& c) {
    c.volumeOn = 1;
    c.minVolumeK = 3000000; // three billion shares
}

// The cases pin which side each limit falls on. A volume of exactly 500,000, closes at 10 and 20
// and index values of 70 and 25 are kept, while a close equal to its average or to the earlier
// high or low is dropped. Without bars a price test fails, yet the volume test can still pass.
// GoogleTest requires the case names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Tests, PassesScreen,
    ::testing::Values(
        PassCase{"NoCriteriaKeepsAll", ScreenCriteria{}, noBars, 0, true},
        PassCase{"VolumeJustShort", with(volume500), flatAt10, 499999, false},
        PassCase{"VolumeExactly", with(volume500), flatAt10, 500000, true},
        PassCase{"VolumeThresholdBeyond32Bits", with(hugeVolume), flatAt10, 2147483647, false},
        PassCase{"PriceAtLowBound", with(price10to20), flatAt10, 0, true},
        PassCase{"PriceAtHighBound", with(price10to20), flatAt20, 0, true},
        PassCase{"PriceAboveRange", with(price10to20), justAbove20, 0, false},
        PassCase{"PriceBelowRange", with(price10to20), flatAt5, 0, false},
        PassCase{"EmptyPriceEditsKeepZeroOnly", with(priceZero), flatAt0, 0, true},
        PassCase{"EmptyPriceEditsDropOthers", with(priceZero), flatAt10, 0, false},
        PassCase{"InvertedRangeDropsAll", with(priceInverted), flatAt10, 0, false},
        PassCase{"CloseEqualToAverageDropped", with(aboveAverage), flatAt5, 0, false},
        PassCase{"CloseAboveAverageKept", with(aboveAverage), rising, 0, true},
        PassCase{"RsiExactly70IsOverbought", with(overbought), rsiExactly70, 0, true},
        PassCase{"RsiBelow70IsNot", with(overbought), rsiBelow70, 0, false},
        PassCase{"RsiExactly25IsOversold", with(oversold), rsiExactly25, 0, true},
        PassCase{"RsiAbove25IsNot", with(oversold), rsiAbove25, 0, false},
        PassCase{"HighestCloseTieIsNoBreakout", with(breakouts), highTie, 0, false},
        PassCase{"Breakout", with(breakouts), breakout, 0, true},
        PassCase{"LowestCloseTieIsNoBreakdown", with(breakdowns), lowTie, 0, false},
        PassCase{"Breakdown", with(breakdowns), breakdown, 0, true},
        PassCase{"NoBarsFailsABarTest", with(oversold), noBars, 0, false},
        PassCase{"NoBarsPassesTheVolumeTestAlone", with(volume500), noBars, 600000, true}),
    [](const ::testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

TEST(PassesScreen, RsiSeriesHoldTheirValues) {
    // The fixtures above rest on these exact values.
    struct Case {
        RefPtr<PriceSeries> (*series)();
        double rsi;
    } cases[] = {{rsiExactly70, 70.0}, {rsiExactly25, 25.0}};
    for (const Case& c : cases) {
        RefPtr<PriceSeries> s = c.series();
        // Exact equality is possible because the moves are binary fractions such as 0.75 and 3.25,
        // so their sums carry no rounding error.
        EXPECT_EQ(relativeStrengthIndex(*s, kScreenRsiBars, 0), c.rsi);
    }
    EXPECT_LT(relativeStrengthIndex(*rsiBelow70(), kScreenRsiBars, 0), 70.0);
    EXPECT_GT(relativeStrengthIndex(*rsiAbove25(), kScreenRsiBars, 0), 25.0);
}

struct SummaryCase {
    const char* name;
    ScreenCriteria criteria;
    const char* text;
};
void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

class ScreenSummary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(ScreenSummary, FixedOrderOfPhrases) {
    // `screenSummary` hands over a reference that the caller must release; `AdoptRef` takes it
    // without adding another.
    RefPtr<TextString> text = AdoptRef(screenSummary(GetParam().criteria));
    EXPECT_STREQ(text->c_str(), GetParam().text);
}

void everything(ScreenCriteria& c) {
    // Set in an order of its own; the summary keeps its fixed one.
    c.tradingRange = 2;
    c.topBottom = 1;
    c.aboveAverageOn = 1;
    c.priceOn = 1;
    c.priceLow = 2.5;
    // The summary cuts to cents and does not round: this shows as $19.99, not $20.00.
    c.priceHigh = 19.999;
    c.volumeOn = 1;
    c.minVolumeK = 250;
}
void rangeAndOversold(ScreenCriteria& c) {
    c.tradingRange = 1;
    c.topBottom = 2;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenSummary,
    ::testing::Values(SummaryCase{"None", ScreenCriteria{}, "(none)"},
                      SummaryCase{"Volume", with(volume500), "vol > 500K"},
                      SummaryCase{"PriceFromEmptyEdits", with(priceZero), "price $0.00 to $0.00"},
                      SummaryCase{"Everything", with(everything),
                                  "vol > 250K, price $2.50 to $19.99, above 50MA, overbought, breakdowns"},
                      SummaryCase{"LaterOnesAlone", with(rangeAndOversold), "oversold, breakouts"}),
    [](const ::testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

// Follows one set of controls through reading, showing and clearing. Texts typed beside a box that
// is off must not reach the criteria, or they would make two equal screens look different.
TEST(ScreenControls, ReadingTakesNumbersOnlyForCriteriaThatAreOn) {
    ScreenControlValues v;
    v.volume = true;
    v.minVolumeText = "500.9";
    v.priceLowText = "10"; // price box off
    v.priceHighText = "20";
    v.oversold = true;
    v.anyRange = true;
    ScreenCriteria c = readScreenCriteria(v);
    EXPECT_EQ(c.active, 1);
    EXPECT_EQ(c.volumeOn, 1);
    // The fraction is dropped, so "500.9" reads as 500 thousand shares.
    EXPECT_EQ(c.minVolumeK, 500);
    EXPECT_EQ(c.priceOn, 0);
    EXPECT_EQ(c.priceLow, 0.0);
    EXPECT_EQ(c.priceHigh, 0.0);
    EXPECT_EQ(c.topBottom, 2);
    EXPECT_EQ(c.tradingRange, 0);

    v.price = true;
    // Text that is not a number reads as 0 and leaves the other bound alone, so the range becomes
    // 0 to 20.
    v.priceLowText = "abc";
    c = readScreenCriteria(v);
    EXPECT_EQ(c.priceLow, 0.0);
    EXPECT_EQ(c.priceHigh, 20.0);

    // The texts are written from the criteria and not from what was typed: "500.9" comes back as
    // "500" and "abc" as "0.00".
    const ScreenControlValues shown = showScreenCriteria(c);
    EXPECT_EQ(shown.minVolumeText, "500");
    EXPECT_EQ(shown.priceLowText, "0.00");
    EXPECT_EQ(shown.priceHighText, "20.00");
    EXPECT_TRUE(shown.oversold && shown.anyRange && !shown.anyTopBottom);

    // Clearing switches the boxes off and puts both radio groups back on their "any" choice, so
    // the next reading has no active criterion.
    clearScreenControls(v);
    c = readScreenCriteria(v);
    EXPECT_EQ(c.active, 0);
    EXPECT_EQ(v.minVolumeText, "500.9"); // the edits keep their text
    EXPECT_TRUE(v.anyTopBottom && v.anyRange);
}

// A number may linger in the criteria while its switch is off. It must not appear in an edit,
// where it would look like a condition in force.
TEST(ScreenControls, ShowingLeavesEditsOfCriteriaThatAreOffEmpty) {
    ScreenCriteria c;
    c.minVolumeK = 300; // volume off
    c.tradingRange = 2;
    c.active = 1;
    const ScreenControlValues v = showScreenCriteria(c);
    EXPECT_EQ(v.minVolumeText, "");
    EXPECT_EQ(v.priceLowText + v.priceHighText, "");
    EXPECT_TRUE(v.breakdown && !v.breakout && !v.anyRange);
    EXPECT_TRUE(v.anyTopBottom);
}

// The list build under the criteria, on a small image.
feed::FeedRecord stock(const std::string& symbol, int32_t closeCents, int32_t volume) {
    // Thirty flat bars at one price, given in cents: 1500 is a close of 15.00. Every bar has the
    // same volume, so the average volume the list is screened by equals `volume`.
    feed::FeedRecord r;
    r.symbol = symbol;
    r.name = symbol;
    for (int32_t i = 0; i < 30; ++i) {
        feed::FeedBar b;
        // Year, month and day are packed into one integer, from the high bits down. The day runs
        // from 1 to 28 and then starts again at 1.
        b.date = (2008 << 16) | (1 << 8) | (1 + i % 28);
        b.open = b.close = b.high = b.low = closeCents;
        b.volume = volume;
        r.bars.push_back(b);
    }
    return r;
}

std::vector<std::string> listed(const StockDatabase& db) {
    std::vector<std::string> out;
    for (BaseObject* item : *db.entries()) out.push_back(static_cast<const StockEntry*>(item)->symbol);
    return out;
}

// The screen points at `current`, so applying new criteria changes what the database filters by.
// Record, screen and sink are declared before the database and so outlive it. Both are attached
// before the image is adopted, which makes the first list go through the screen too.
TEST(ScreenedList, RebuildNarrowsTheListInImageOrderAndOnlyWhenChanged) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(feed::buildHistoryImage({stock("ZED", 1500, 600000), stock("AAA", 900, 900000), stock("_SPX", 1200, 1),
                                         stock("MID", 1000, 400000), stock("TOP", 2000, 700000)},
                                        bytes, error))
        << error;

    ScreenCriteria current; // the application's record
    CriteriaScreen screen(&current);
    testing::RecordingSink sink;
    auto db = MakeRef<StockDatabase>();
    db->setScreen(&screen);
    db->setProgressSink(&sink);
    ASSERT_TRUE(testing::adoptImageBytes(*db, bytes));
    // "_SPX" is in the image but is not listed: index symbols are left out even when no criterion
    // is on.
    EXPECT_EQ(listed(*db), (std::vector<std::string>{"ZED", "AAA", "MID", "TOP"}));

    ScreenControlValues v;
    v.price = true;
    v.priceLowText = "10";
    v.priceHighText = "20";
    EXPECT_TRUE(applyScreenCriteria(current, readScreenCriteria(v), *db));
    // AAA at 9.00 drops out, while MID at 10.00 and TOP at 20.00 sit on the bounds and stay. The
    // survivors keep the order of the image.
    EXPECT_EQ(listed(*db), (std::vector<std::string>{"ZED", "MID", "TOP"}));
    EXPECT_FALSE(applyScreenCriteria(current, readScreenCriteria(v), *db)); // "Apply Now" twice
    EXPECT_EQ(sink.times("Rebuilding..."), 1);

    v.volume = true;
    v.minVolumeText = "600";
    EXPECT_TRUE(applyScreenCriteria(current, readScreenCriteria(v), *db));
    // MID trades 400,000 shares and goes; ZED stays with exactly 600,000.
    EXPECT_EQ(listed(*db), (std::vector<std::string>{"ZED", "TOP"}));
    EXPECT_STREQ(AdoptRef(screenSummary(current))->c_str(), "vol > 600K, price $10.00 to $20.00");

    // With the upper bound still 20 the range is now inverted, so the list empties.
    v.priceLowText = "50";
    EXPECT_TRUE(applyScreenCriteria(current, readScreenCriteria(v), *db));
    EXPECT_TRUE(listed(*db).empty());
    RefPtr<PriceSeries> spx = AdoptRef(db->seriesForSymbol("_SPX", false));
    ASSERT_NE(spx.get(), nullptr); // the image and the index series stay

    clearScreenControls(v); // "Clear", then leaving the tab
    EXPECT_TRUE(applyScreenCriteria(current, readScreenCriteria(v), *db));
    EXPECT_EQ(current.active, 0);
    EXPECT_EQ(listed(*db), (std::vector<std::string>{"ZED", "AAA", "MID", "TOP"}));
    // Four calls changed the criteria: price, volume, the inverted range and clearing. The
    // repeated call and the first load add no rebuild message.
    EXPECT_EQ(sink.times("Rebuilding..."), 4);
}

} // namespace
} // namespace vt
