#pragma once
// The screener's criteria, the test that keeps or drops a stock under them, the one-line
// summary the Stocks panel shows after "Current screen: ", and the hook through which the
// stock database asks the test while it builds its list. The Screening panel only moves
// check marks and texts between its controls and ScreenControlValues.
#include <cstdint>
#include <string>

#include "database/stock_screen.h"

namespace vt {

class PriceSeries;
class StockDatabase;
class TextString;

// All zero at the start of every run: no screening.
struct ScreenCriteria {
    int16_t active = 0;          // any criterion below is on
    int16_t volumeOn = 0;
    int16_t priceOn = 0;
    int16_t aboveAverageOn = 0;
    int32_t topBottom = 0;       // 0 no test, 1 overbought, 2 oversold
    int32_t tradingRange = 0;    // 0 any range, 1 breaking out, 2 breaking below
    int32_t minVolumeK = 0;      // thousands of shares
    double priceLow = 0.0;
    double priceHigh = 0.0;
};

// Lengths of the tests: the exponential average shown as the 50-day moving average, the
// relative strength index, and the trading range.
constexpr int32_t kScreenAveragePeriod = 32;
constexpr int32_t kScreenRsiBars = 15;
constexpr int32_t kScreenRangeBars = 16;

// active from the switches.
bool anyCriterionOn(const ScreenCriteria& criteria);

// True when the stock is to be listed: daily is its series, not merged; averageVolume the
// index record's. Bounds are inclusive: volume at least minVolumeK thousand, latest close
// within [priceLow, priceHigh], RSI at least 70 (overbought) or at most 25 (oversold); the
// close must be strictly above its average, and a breakout strictly above the range. A
// stock without bars fails every test that reads bars.
bool passesScreen(const ScreenCriteria& criteria, const PriceSeries& daily, int32_t averageVolume);

// "(none)", or the criteria that are on joined by ", " in the fixed order volume, price,
// above 50MA, top/bottom, trading range: "vol > 500K, price $10.00 to $20.00, above 50MA,
// overbought, breakouts". A new text the caller releases.
TextString* screenSummary(const ScreenCriteria& criteria);

// The two records differ in a switch or a number (active follows from them).
bool screenCriteriaDiffer(const ScreenCriteria& a, const ScreenCriteria& b);

// The database's screening hook over criteria the caller keeps (the Application's), read
// afresh at every list build.
class CriteriaScreen : public StockScreen {
public:
    explicit CriteriaScreen(const ScreenCriteria* criteria) : criteria_(criteria) {}
    bool screening() const override { return criteria_ && criteria_->active != 0; }
    bool keepStock(const PriceSeries& daily, int32_t averageVolume) const override;

private:
    const ScreenCriteria* criteria_;
};

// Copies next over current, whether changed or not; when they differed, db rebuilds its
// list ("Rebuilding...", progress, "Rebuild complete."), which asks db's screen for every
// stock. Returns whether they differed.
bool applyScreenCriteria(ScreenCriteria& current, const ScreenCriteria& next, StockDatabase& db);

// Ids of the SCREENER template's controls that hold criteria.
enum ScreenControlId : int32_t {
    kScreenMinVolumeEdit = 101,
    kScreenPriceLowEdit = 102,
    kScreenPriceHighEdit = 103,
    kScreenVolumeCheck = 104,
    kScreenPriceCheck = 105,
    kScreenAboveAverageCheck = 106,
    kScreenOverboughtRadio = 107,
    kScreenOversoldRadio = 108,
    kScreenAnyTopBottomRadio = 109,
    kScreenBreakoutRadio = 110,
    kScreenBreakdownRadio = 111,
    kScreenAnyRangeRadio = 112,
};

struct ScreenControlValues {
    bool volume = false;       // kScreenVolumeCheck
    bool price = false;        // kScreenPriceCheck
    bool aboveAverage = false; // kScreenAboveAverageCheck
    bool overbought = false;   // kScreenOverboughtRadio
    bool oversold = false;     // kScreenOversoldRadio
    bool anyTopBottom = false; // kScreenAnyTopBottomRadio
    bool breakout = false;     // kScreenBreakoutRadio
    bool breakdown = false;    // kScreenBreakdownRadio
    bool anyRange = false;     // kScreenAnyRangeRadio
    std::string minVolumeText; // kScreenMinVolumeEdit; empty is the template's own text
    std::string priceLowText;  // kScreenPriceLowEdit
    std::string priceHighText; // kScreenPriceHighEdit
};

// A new record from the controls: numbers only for criteria that are on (text that holds no
// number reads as 0, the volume is cut toward zero), active from the switches.
ScreenCriteria readScreenCriteria(const ScreenControlValues& controls);
// The controls for a record: edits written only for criteria that are on.
ScreenControlValues showScreenCriteria(const ScreenCriteria& criteria);
// "Clear": every switch off, both "Any range" radios on; the edits keep their text.
void clearScreenControls(ScreenControlValues& controls);

} // namespace vt
