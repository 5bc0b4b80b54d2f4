// The settings' defaults and their round trip through the panel's control values.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "backtest/backtest_settings.h"

namespace vt {
namespace {

// Checks the defaults twice, first as raw settings and then as the panel shows them, so a changed
// default has to be updated in both halves. 27 trading days appear as the 30-day choice.
TEST(BacktestSettingsDefaults, AreThePanelsOpeningState) {
    const BacktestSettings s;
    EXPECT_EQ(s.days, 27);
    EXPECT_EQ(s.maxPortfolio, 10);
    // One sum covers several flags; it works because a flag is 0 or 1, so a single flag that is on
    // makes the total nonzero.
    EXPECT_EQ(s.priceAboveOn + s.priceBelowOn + s.volumeAboveOn + s.longTermModel, 0);
    EXPECT_EQ(s.stockScoreMin, 35.0);
    EXPECT_EQ(s.marketScoreMin, 0.0);
    // The trailing stop is the one exit that starts switched on, which is why tests that want
    // other exits must clear it first.
    EXPECT_EQ(s.trailingStopOn, 1);
    EXPECT_EQ(s.trailingStopPercent, 4.0);
    EXPECT_EQ(s.sellAtGainOn + s.stopLossOn + s.sellMarketScoreOn + s.sellStockScoreOn, 0);
    EXPECT_EQ(s.sellAtGainPercent, 15.0);
    EXPECT_EQ(s.stopLossPercent, 4.0);
    EXPECT_EQ(s.preSort, 1);

    const BacktestControlValues c = showBacktestSettings(s);
    EXPECT_TRUE(c.last30Days);
    EXPECT_FALSE(c.last90Days || c.last6Months);
    EXPECT_TRUE(c.shortTermModel);
    EXPECT_FALSE(c.longTermModel);
    EXPECT_EQ(c.maxPortfolioText, "10");
    EXPECT_EQ(c.stockScoreMinText, "35.00");
    EXPECT_EQ(c.marketScoreMinText, "0.00");
    EXPECT_TRUE(c.preSort);
    EXPECT_TRUE(c.trailingStop);
    EXPECT_EQ(c.trailingStopText, "4.00");
    EXPECT_FALSE(c.hold || c.sellAtGain || c.stopLoss || c.sellMarketScore || c.sellStockScore);
    // Edits of options that are off keep the template's empty text.
    EXPECT_EQ(c.sellAtGainText + c.stopLossText + c.priceAboveText + c.priceBelowText + c.volumeAboveText, "");
}

// One reading of the panel: the portfolio text and two period buttons go in, the days and the
// portfolio limit are expected back.
struct ReadCase {
    const char* name;
    std::string maxPortfolio;
    bool last30, last90;
    int32_t days;
    int32_t expectedMax;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside
// ReadCase; failures then show the case name instead of raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadingControls : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadingControls, PeriodAndPortfolio) {
    const ReadCase& c = GetParam();
    BacktestControlValues v;
    v.maxPortfolioText = c.maxPortfolio;
    v.last30Days = c.last30;
    v.last90Days = c.last90;
    const BacktestSettings s = readBacktestSettings(v);
    EXPECT_EQ(s.days, c.days);
    EXPECT_EQ(s.maxPortfolio, c.expectedMax);
}

// Text without a usable number, and zero itself, end as a limit of 1, while 7.9 is cut to 7 and
// 12abc reads as 12. CutTowardZero also sets both period buttons and expects 27 days, so the
// 30-day button wins; with neither button set the period is 150 days. The names become parts of
// test names and must be unique, using letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ReadingControls,
                         ::testing::Values(ReadCase{"Plain", "10", true, false, 27, 10},
                                           ReadCase{"ZeroBecomesOne", "0", false, true, 75, 1},
                                           ReadCase{"EmptyBecomesOne", "", false, false, 150, 1},
                                           ReadCase{"CutTowardZero", "7.9", true, true, 27, 7},
                                           ReadCase{"LeadingDigits", "12abc", false, false, 150, 12},
                                           ReadCase{"NotANumber", "abc", false, false, 150, 1}),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Leaves most boxes unchecked yet expects their numbers to be read: priceAbove becomes 5.5 while
// priceAboveOn stays 0. Text that is no number, like the x below, gives 0.
TEST(ReadingControls, NumbersAreReadWhateverTheirBoxes) {
    BacktestControlValues v;
    v.priceAboveText = "5.5";
    v.priceBelowText = "20";
    // The volume limit is a whole number, so the fraction is dropped and 200 remains.
    v.volumeAboveText = "200.9";
    v.stockScoreMinText = "-3.25";
    v.marketScoreMinText = "1";
    v.sellAtGainText = "15";
    v.trailingStopText = "2.5";
    v.stopLossText = "4";
    v.sellMarketScoreText = "x";
    v.sellStockScoreText = "7";
    v.longTermModel = true;
    v.stopLoss = true;
    v.sellStockScore = true;
    v.preSort = true;
    const BacktestSettings s = readBacktestSettings(v);
    EXPECT_EQ(s.priceAboveOn + s.priceBelowOn + s.volumeAboveOn, 0);
    // Exact comparison works here because values such as 5.5, -3.25 and 2.5 have exact binary
    // forms.
    EXPECT_EQ(s.priceAbove, 5.5);
    EXPECT_EQ(s.priceBelow, 20.0);
    EXPECT_EQ(s.volumeAbove, 200);
    EXPECT_EQ(s.stockScoreMin, -3.25);
    EXPECT_EQ(s.marketScoreMin, 1.0);
    EXPECT_EQ(s.sellAtGainPercent, 15.0);
    EXPECT_EQ(s.trailingStopPercent, 2.5);
    EXPECT_EQ(s.stopLossPercent, 4.0);
    EXPECT_EQ(s.sellMarketScoreMin, 0.0);
    EXPECT_EQ(s.sellStockScoreMin, 7.0);
    EXPECT_EQ(s.longTermModel, 1);
    EXPECT_EQ(s.stopLossOn, 1);
    EXPECT_EQ(s.sellStockScoreOn, 1);
    EXPECT_EQ(s.sellAtGainOn + s.trailingStopOn + s.sellMarketScoreOn, 0);
    EXPECT_EQ(s.preSort, 1);
}

TEST(ShowingSettings, LeavingTheTabAndComingBackKeepsOptionsThatAreOn) {
    BacktestSettings s;
    s.days = 150;
    s.priceBelowOn = 1;
    s.priceBelow = 5;
    s.volumeAboveOn = 1;
    s.volumeAbove = 200;
    s.priceAbove = 3; // its box is off: not shown, so read back as 0
    // Only the switch is cleared; the percentage keeps its default of 4, so the 0 expected after
    // the round trip comes from the empty edit.
    s.trailingStopOn = 0;
    s.sellAtGainOn = 1;
    s.sellAtGainPercent = 12.5;
    s.sellMarketScoreOn = 1;
    s.sellMarketScoreMin = -1;
    s.longTermModel = 1;
    const BacktestControlValues shown = showBacktestSettings(s);
    EXPECT_TRUE(shown.last6Months);
    EXPECT_EQ(shown.priceBelowText, "5.00");
    EXPECT_EQ(shown.volumeAboveText, "200");
    EXPECT_EQ(shown.priceAboveText, "");
    EXPECT_EQ(shown.sellAtGainText, "12.50");
    EXPECT_EQ(shown.sellMarketScoreText, "-1.00");
    EXPECT_TRUE(shown.longTermModel);
    EXPECT_FALSE(shown.hold);

    const BacktestSettings back = readBacktestSettings(shown);
    EXPECT_EQ(back.days, 150);
    EXPECT_EQ(back.priceBelowOn, 1);
    EXPECT_EQ(back.priceBelow, 5.0);
    EXPECT_EQ(back.volumeAboveOn, 1);
    EXPECT_EQ(back.volumeAbove, 200);
    EXPECT_EQ(back.priceAbove, 0.0);
    EXPECT_EQ(back.sellAtGainOn, 1);
    EXPECT_EQ(back.sellAtGainPercent, 12.5);
    EXPECT_EQ(back.trailingStopOn, 0);
    EXPECT_EQ(back.trailingStopPercent, 0.0);
    EXPECT_EQ(back.sellMarketScoreMin, -1.0);
    EXPECT_EQ(back.longTermModel, 1);
}

// Four control states before the rule, then five after it. The cases are filled by position, so
// reordering these fields would silently change their meaning.
struct ExitRuleCase {
    const char* name;
    bool sellAtGain, trailing, hold, stopLoss;
    // After the rule.
    bool trailingAfter, stopLossAfter, holdAfter, trailingEnabled, stopLossEnabled;
};

void PrintTo(const ExitRuleCase& c, std::ostream* os) { *os << c.name; }

class ExitControlsRule : public ::testing::TestWithParam<ExitRuleCase> {};

TEST_P(ExitControlsRule, KeepsStopLossAndTrailingStopApart) {
    const ExitRuleCase& c = GetParam();
    BacktestControlValues v;
    v.sellAtGain = c.sellAtGain;
    v.trailingStop = c.trailing;
    v.hold = c.hold;
    v.stopLoss = c.stopLoss;
    // Both enabled flags start false, so an expected true can only come from the rule itself.
    v.trailingStopEnabled = false;
    v.stopLossEnabled = false;
    applyExitControlsRule(v);
    EXPECT_EQ(v.trailingStop, c.trailingAfter);
    EXPECT_EQ(v.stopLoss, c.stopLossAfter);
    EXPECT_EQ(v.hold, c.holdAfter);
    EXPECT_EQ(v.sellAtGain, c.sellAtGain);
    EXPECT_EQ(v.trailingStopEnabled, c.trailingEnabled);
    EXPECT_EQ(v.stopLossEnabled, c.stopLossEnabled);
}

// With both stops checked, the trailing stop stays and the stop-loss is cleared and disabled. A
// stop-loss on its own also selects hold, unless selling at a gain is already chosen. With neither
// stop checked, both boxes are enabled again so that either can be picked.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExitControlsRule,
    ::testing::Values(
        ExitRuleCase{"TrailingClearsStopLoss", false, true, false, true, true, false, false, true, false},
        ExitRuleCase{"StopLossSelectsHold", false, false, false, true, false, true, true, false, true},
        ExitRuleCase{"StopLossKeepsSellAtGain", true, false, false, true, false, true, false, false, true},
        ExitRuleCase{"NeitherEnablesBoth", true, false, false, false, false, false, false, true, true}),
    [](const ::testing::TestParamInfo<ExitRuleCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vt
