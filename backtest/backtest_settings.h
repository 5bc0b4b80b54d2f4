#pragma once
// What a back-test run is asked to do, the six figures it reports, and the settings' round
// trip through the Back-testing panel's controls as plain values, so the panel only moves
// texts and check marks between its controls and these structs.
#include <cstdint>
#include <string>

#include "scoring/time_horizon.h"

namespace vt {

// Booleans are 32-bit integers, 0 or 1.
struct BacktestSettings {
    int32_t days = 27;          // 27, 75 or 150 trading days
    int32_t maxPortfolio = 10;  // most positions held at once
    int32_t priceAboveOn = 0;
    int32_t priceBelowOn = 0;
    int32_t volumeAboveOn = 0;
    double priceAbove = 0.0;
    double priceBelow = 0.0;
    int32_t volumeAbove = 0;    // shares, compared with the 26-bar average volume as entered
    int32_t longTermModel = 0;  // three-bar series and long-term weights
    double marketScoreMin = 0.0;
    double stockScoreMin = 35.0;
    int32_t sellAtGainOn = 0;
    int32_t trailingStopOn = 1;
    double sellAtGainPercent = 15.0;
    double trailingStopPercent = 4.0;
    int32_t stopLossOn = 0;
    int32_t sellMarketScoreOn = 0;
    int32_t sellStockScoreOn = 0;
    int32_t preSort = 1;        // offer each day's stocks best score first
    double stopLossPercent = 4.0;
    double sellMarketScoreMin = 0.0;
    double sellStockScoreMin = 0.0;
};

struct BacktestResults {
    int32_t tradesOpened = 0;
    int32_t winners = 0;
    int32_t losers = 0;
    double totalPortfolioGain = 0.0; // percent
    double sumOfGains = 0.0;         // percent
    double averageGain = 0.0;        // percent
};

inline TimeHorizon backtestHorizon(const BacktestSettings& s) { return s.longTermModel ? LongTerm : ShortTerm; }
// Simulated steps: days, or days / 3 with the three-bar series of the long-term model.
inline int32_t backtestSteps(const BacktestSettings& s) { return s.longTermModel ? s.days / 3 : s.days; }

// Ids of the BACKTEST template's controls that hold settings.
enum BacktestControlId : int32_t {
    kBacktestLast30Days = 101,
    kBacktestLast90Days = 102,
    kBacktestLast6Months = 103,
    kBacktestPriceBelowCheck = 104,
    kBacktestPriceAboveCheck = 105,
    kBacktestVolumeAboveCheck = 106,
    kBacktestShortTermModel = 107,
    kBacktestLongTermModel = 108,
    kBacktestPriceAboveEdit = 109,
    kBacktestPriceBelowEdit = 110,
    kBacktestVolumeAboveEdit = 111,
    kBacktestMaxPortfolioEdit = 112,
    kBacktestStockScoreEdit = 113,
    kBacktestMarketScoreEdit = 114,
    kBacktestSellAtGainRadio = 115,
    kBacktestTrailingStopRadio = 116,
    kBacktestHoldRadio = 117,
    kBacktestSellAtGainEdit = 118,
    kBacktestTrailingStopEdit = 119,
    kBacktestStopLossCheck = 120,
    kBacktestSellMarketScoreCheck = 121,
    kBacktestSellStockScoreCheck = 122,
    kBacktestStopLossEdit = 123,
    kBacktestSellMarketScoreEdit = 124,
    kBacktestSellStockScoreEdit = 125,
    kBacktestPreSortCheck = 132,
};

// The states of those controls: check marks of the radio buttons and check boxes, the texts
// of the edits (an empty text is the template's own), and the two enable states the
// exit-controls rule changes.
struct BacktestControlValues {
    bool last30Days = false;          // kBacktestLast30Days
    bool last90Days = false;          // kBacktestLast90Days
    bool last6Months = false;         // kBacktestLast6Months
    bool priceBelow = false;          // kBacktestPriceBelowCheck
    bool priceAbove = false;          // kBacktestPriceAboveCheck
    bool volumeAbove = false;         // kBacktestVolumeAboveCheck
    bool shortTermModel = false;      // kBacktestShortTermModel
    bool longTermModel = false;       // kBacktestLongTermModel
    bool sellAtGain = false;          // kBacktestSellAtGainRadio
    bool trailingStop = false;        // kBacktestTrailingStopRadio
    bool hold = false;                // kBacktestHoldRadio
    bool stopLoss = false;            // kBacktestStopLossCheck
    bool sellMarketScore = false;     // kBacktestSellMarketScoreCheck
    bool sellStockScore = false;      // kBacktestSellStockScoreCheck
    bool preSort = false;             // kBacktestPreSortCheck
    std::string priceAboveText;       // kBacktestPriceAboveEdit
    std::string priceBelowText;       // kBacktestPriceBelowEdit
    std::string volumeAboveText;      // kBacktestVolumeAboveEdit
    std::string maxPortfolioText;     // kBacktestMaxPortfolioEdit
    std::string stockScoreMinText;    // kBacktestStockScoreEdit
    std::string marketScoreMinText;   // kBacktestMarketScoreEdit
    std::string sellAtGainText;       // kBacktestSellAtGainEdit
    std::string trailingStopText;     // kBacktestTrailingStopEdit
    std::string stopLossText;         // kBacktestStopLossEdit
    std::string sellMarketScoreText;  // kBacktestSellMarketScoreEdit
    std::string sellStockScoreText;   // kBacktestSellStockScoreEdit
    bool trailingStopEnabled = true;  // kBacktestTrailingStopRadio is enabled
    bool stopLossEnabled = true;      // kBacktestStopLossCheck is enabled
};

// Reading at every closing of the panel and at the start of every run: every number is read
// whether or not its option is on, text that holds no number reads as 0 (or as the number
// its leading characters form), counts are cut toward zero, and a maximum portfolio of 0
// becomes 1.
BacktestSettings readBacktestSettings(const BacktestControlValues& controls);

// Showing at every opening: an edit is written only when its option is on (the maximum
// portfolio and both entry scores always), numbers with two decimals, counts whole. The
// enable states are left on; the panel applies the exit-controls rule next.
BacktestControlValues showBacktestSettings(const BacktestSettings& settings);

// Keeps the fixed stop-loss and the trailing stop apart: a checked trailing stop disables
// and clears the stop-loss box; otherwise a checked stop-loss disables and clears the
// trailing stop and selects "Hold indefinitely" unless "Sell if gains exceed" is selected;
// otherwise both are enabled.
void applyExitControlsRule(BacktestControlValues& controls);

} // namespace vt
