/*
 * Turns the screening dialog's values into criteria and tests stocks against them.
 * readScreenCriteria builds a record from the controls, applyScreenCriteria stores it and starts a
 * list rebuild if it differs, and CriteriaScreen passes each stock it is asked about to
 * passesScreen. showScreenCriteria goes the other way, from the stored record back to control
 * values. The switches decide which numbers count, and active is derived from them.
 */
#include "views/screen_criteria.h"

#include "core/parse_number.h"
#include "core/text_string.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "scoring/oscillators_volume.h"
#include "scoring/score_math.h"

namespace vt {

namespace {

constexpr double kOverbought = 70.0;
constexpr double kOversold = 25.0;

double numberIn(const std::string& text) {
    return ParseNumber(text.c_str(), 0, static_cast<int32_t>(text.size()));
}

std::string textOf(const TextString& text) { return std::string(text.data(), static_cast<size_t>(text.length())); }

// Called before each part of the summary, so the separator appears between parts and never at the
// start.
void separate(TextString& text) {
    if (!text.isEmpty()) text.Append(", ");
}

} // namespace

bool anyCriterionOn(const ScreenCriteria& c) {
    return c.volumeOn || c.priceOn || c.aboveAverageOn || c.topBottom > 0 || c.tradingRange > 0;
}

// The criteria are combined with AND: the first one that fails drops the stock. The volume test
// comes first and needs no bars.
bool passesScreen(const ScreenCriteria& c, const PriceSeries& daily, int32_t averageVolume) {
    if (!c.active) return true;
    // The threshold in 64 bits: thousands beyond two million would wrap 32.
    if (c.volumeOn && int64_t{averageVolume} < int64_t{c.minVolumeK} * 1000) return false;
    const bool readsBars = c.priceOn || c.aboveAverageOn || c.topBottom != 0 || c.tradingRange != 0;
    if (readsBars && daily.count() == 0) return false;
    const double close = daily.bar(0).close;
    if (c.priceOn && (close < c.priceLow || close > c.priceHigh)) return false;
    // The negated comparison drops a stock whose close equals its average, and also one whose
    // average is NaN.
    if (c.aboveAverageOn && !(daily.emaAt(kScreenAveragePeriod, 0) < close)) return false;
    if (c.topBottom != 0) {
        const double r = relativeStrengthIndex(daily, kScreenRsiBars, 0);
        // Negated for the same reason: an index that is NaN fails either test. A value of 70
        // passes as overbought, 69.9 does not.
        if (c.topBottom == 1 ? !(r >= kOverbought) : !(r <= kOversold)) return false;
    }
    // Compares two windows of equal length, at offsets 0 and 2. A highest close of 52 against 50
    // passes, 50 against 50 does not. Both range tests return their result directly, so a further
    // criterion has to be placed above them.
    if (c.tradingRange == 1) {
        return daily.highestClose(kScreenRangeBars, 0) > daily.highestClose(kScreenRangeBars, 2);
    }
    if (c.tradingRange != 0) {
        return daily.lowestClose(kScreenRangeBars, 0) < daily.lowestClose(kScreenRangeBars, 2);
    }
    return true;
}

TextString* screenSummary(const ScreenCriteria& c) {
    auto* text = new TextString();
    if (!c.active) {
        text->Append("(none)");
        return text;
    }
    if (c.volumeOn) {
        separate(*text);
        text->Append("vol > ");
        text->AppendInt(c.minVolumeK);
        text->Append("K");
    }
    if (c.priceOn) {
        separate(*text);
        text->Append("price $");
        text->AppendReal(c.priceLow, 2);
        text->Append(" to $");
        text->AppendReal(c.priceHigh, 2);
    }
    if (c.aboveAverageOn) {
        separate(*text);
        text->Append("above 50MA");
    }
    if (c.topBottom != 0) {
        separate(*text);
        text->Append(c.topBottom == 1 ? "overbought" : "oversold");
    }
    if (c.tradingRange != 0) {
        separate(*text);
        text->Append(c.tradingRange == 1 ? "breakouts" : "breakdowns");
    }
    return text;
}

// Prices are compared exactly, so 10.001 and 10.002 differ although the summary shows two
// decimals.
bool screenCriteriaDiffer(const ScreenCriteria& a, const ScreenCriteria& b) {
    return a.volumeOn != b.volumeOn || a.priceOn != b.priceOn || a.aboveAverageOn != b.aboveAverageOn ||
           a.topBottom != b.topBottom || a.tradingRange != b.tradingRange || a.minVolumeK != b.minVolumeK ||
           a.priceLow != b.priceLow || a.priceHigh != b.priceHigh;
}

// Without criteria each stock is kept, in line with screening() returning false.
bool CriteriaScreen::keepStock(const PriceSeries& daily, int32_t averageVolume) const {
    return !criteria_ || passesScreen(*criteria_, daily, averageVolume);
}

bool applyScreenCriteria(ScreenCriteria& current, const ScreenCriteria& next, StockDatabase& db) {
    // The comparison must come before the copy, which would make the records equal. The copy in
    // turn must come before the rebuild, because the screen reads the stored criteria while the
    // list is built.
    const bool changed = screenCriteriaDiffer(current, next);
    current = next;
    if (changed) db.rebuild();
    return changed;
}

ScreenCriteria readScreenCriteria(const ScreenControlValues& v) {
    ScreenCriteria c;
    c.volumeOn = v.volume ? 1 : 0;
    c.priceOn = v.price ? 1 : 0;
    c.aboveAverageOn = v.aboveAverage ? 1 : 0;
    // Numbers of criteria that are off are set to 0, so leftover text in an edit whose box is
    // unchecked cannot make two records differ and cause a rebuild. A volume text of "500.9"
    // becomes 500.
    c.minVolumeK = c.volumeOn ? truncateToInt32(numberIn(v.minVolumeText)) : 0;
    c.priceLow = c.priceOn ? numberIn(v.priceLowText) : 0.0;
    c.priceHigh = c.priceOn ? numberIn(v.priceHighText) : 0.0;
    // If both switches of a pair are set, the first wins: overbought here, breakout below.
    c.topBottom = v.overbought ? 1 : v.oversold ? 2 : 0;
    c.tradingRange = v.breakout ? 1 : v.breakdown ? 2 : 0;
    // Must stay last, since it reads the switches and choices set above.
    c.active = anyCriterionOn(c) ? 1 : 0;
    return c;
}

ScreenControlValues showScreenCriteria(const ScreenCriteria& c) {
    ScreenControlValues v;
    v.volume = c.volumeOn != 0;
    v.price = c.priceOn != 0;
    v.aboveAverage = c.aboveAverageOn != 0;
    // The text stays empty for a criterion that is off, which the panel takes as a sign to leave
    // that edit alone.
    if (v.volume) {
        TextString text;
        text.AppendInt(c.minVolumeK);
        v.minVolumeText = textOf(text);
    }
    if (v.price) {
        TextString low;
        low.AppendReal(c.priceLow, 2);
        v.priceLowText = textOf(low);
        TextString high;
        high.AppendReal(c.priceHigh, 2);
        v.priceHighText = textOf(high);
    }
    v.overbought = c.topBottom == 1;
    v.oversold = c.topBottom == 2;
    // The "any" radio is derived from the other two, so each group comes out with one radio on.
    v.anyTopBottom = !v.overbought && !v.oversold;
    v.breakout = c.tradingRange == 1;
    v.breakdown = c.tradingRange == 2;
    v.anyRange = !v.breakout && !v.breakdown;
    return v;
}

void clearScreenControls(ScreenControlValues& v) {
    v.volume = false;
    v.price = false;
    v.aboveAverage = false;
    v.overbought = false;
    v.oversold = false;
    v.anyTopBottom = true;
    v.breakout = false;
    v.breakdown = false;
    v.anyRange = true;
}

} // namespace vt
