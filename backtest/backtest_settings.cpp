/*
 * Converts the back-test settings to and from the values of the panel's controls, and keeps two of
 * the exit options exclusive. Reading turns texts into numbers and check marks into 0 or 1;
 * showing goes the other way and fills in the radio choices that the settings do not store. The
 * two are not exact inverses, because showing skips the numbers of options that are off and
 * formats reals with two decimals. The exit rule works on control values alone and can be applied
 * repeatedly with the same result.
 */
#include "backtest/backtest_settings.h"

#include "core/parse_number.h"
#include "core/text_string.h"
#include "scoring/score_math.h"

namespace vt {

namespace {

double numberIn(const std::string& text) {
    return ParseNumber(text.c_str(), 0, static_cast<int32_t>(text.size()));
}

int32_t countIn(const std::string& text) { return truncateToInt32(numberIn(text)); }

std::string twoDecimals(double value) {
    TextString text;
    text.AppendReal(value, 2);
    // The characters are copied out here because the local text is destroyed on return.
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

std::string whole(int32_t value) {
    TextString text;
    text.AppendInt(value);
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

int32_t flag(bool on) { return on ? 1 : 0; }

} // namespace

BacktestSettings readBacktestSettings(const BacktestControlValues& c) {
    BacktestSettings s;
    s.maxPortfolio = countIn(c.maxPortfolioText);
    // Tested after truncation, so "0.9" also becomes 1. With 0 the simulation could never buy, and
    // its statistics divide by this number.
    if (s.maxPortfolio == 0) s.maxPortfolio = 1;
    // The six-month mark is not consulted: 150 is what remains when neither other mark is set. All
    // three values divide by 3, so the long-term model gets 9, 25 or 50 whole steps.
    s.days = c.last30Days ? 27 : c.last90Days ? 75 : 150;
    s.priceAboveOn = flag(c.priceAbove);
    s.priceBelowOn = flag(c.priceBelow);
    s.volumeAboveOn = flag(c.volumeAbove);
    s.priceAbove = numberIn(c.priceAboveText);
    s.priceBelow = numberIn(c.priceBelowText);
    s.volumeAbove = countIn(c.volumeAboveText);
    s.longTermModel = flag(c.longTermModel);
    s.stockScoreMin = numberIn(c.stockScoreMinText);
    s.marketScoreMin = numberIn(c.marketScoreMinText);
    s.sellAtGainOn = flag(c.sellAtGain);
    s.trailingStopOn = flag(c.trailingStop);
    s.sellAtGainPercent = numberIn(c.sellAtGainText);
    s.trailingStopPercent = numberIn(c.trailingStopText);
    s.stopLossOn = flag(c.stopLoss);
    s.sellMarketScoreOn = flag(c.sellMarketScore);
    s.sellStockScoreOn = flag(c.sellStockScore);
    s.stopLossPercent = numberIn(c.stopLossText);
    s.sellMarketScoreMin = numberIn(c.sellMarketScoreText);
    s.sellStockScoreMin = numberIn(c.sellStockScoreText);
    s.preSort = flag(c.preSort);
    return s;
}

BacktestControlValues showBacktestSettings(const BacktestSettings& s) {
    BacktestControlValues c;
    c.maxPortfolioText = whole(s.maxPortfolio);
    c.last30Days = s.days == 27;
    c.last90Days = s.days == 75;
    // Any day count other than 27 or 75 lands here, so one period is always marked.
    c.last6Months = !c.last30Days && !c.last90Days;
    c.priceAbove = s.priceAboveOn != 0;
    c.priceBelow = s.priceBelowOn != 0;
    c.volumeAbove = s.volumeAboveOn != 0;
    if (c.priceAbove) c.priceAboveText = twoDecimals(s.priceAbove);
    if (c.priceBelow) c.priceBelowText = twoDecimals(s.priceBelow);
    if (c.volumeAbove) c.volumeAboveText = whole(s.volumeAbove);
    c.longTermModel = s.longTermModel != 0;
    c.shortTermModel = !c.longTermModel;
    c.stockScoreMinText = twoDecimals(s.stockScoreMin);
    c.marketScoreMinText = twoDecimals(s.marketScoreMin);
    c.sellAtGain = s.sellAtGainOn != 0;
    c.trailingStop = s.trailingStopOn != 0;
    // Hold has no field in the settings; it is derived from the absence of the other two choices.
    c.hold = !c.sellAtGain && !c.trailingStop;
    if (c.sellAtGain) c.sellAtGainText = twoDecimals(s.sellAtGainPercent);
    if (c.trailingStop) c.trailingStopText = twoDecimals(s.trailingStopPercent);
    c.stopLoss = s.stopLossOn != 0;
    c.sellMarketScore = s.sellMarketScoreOn != 0;
    c.sellStockScore = s.sellStockScoreOn != 0;
    if (c.stopLoss) c.stopLossText = twoDecimals(s.stopLossPercent);
    if (c.sellMarketScore) c.sellMarketScoreText = twoDecimals(s.sellMarketScoreMin);
    if (c.sellStockScore) c.sellStockScoreText = twoDecimals(s.sellStockScoreMin);
    c.preSort = s.preSort != 0;
    return c;
}

void applyExitControlsRule(BacktestControlValues& c) {
    // Tested first, so the trailing stop wins when both stops are checked.
    if (c.trailingStop) {
        c.stopLossEnabled = false;
        c.stopLoss = false;
        c.trailingStopEnabled = true;
    } else if (c.stopLoss) {
        c.trailingStopEnabled = false;
        c.trailingStop = false;
        // Without a gain target or trailing stop, hold is the choice left to mark.
        if (!c.sellAtGain) c.hold = true;
        c.stopLossEnabled = true;
    } else {
        c.trailingStopEnabled = true;
        c.stopLossEnabled = true;
    }
}

} // namespace vt
