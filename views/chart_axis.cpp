/*
 * Works out tick positions and label texts for a price scale and a date scale, keeping no state
 * between calls. Price ticks travel as whole multipliers of a round step and are multiplied out
 * only when a label is written, so rounding errors do not add up along the scale. For dates,
 * chooseDateAxis tries the units from finest to coarsest: periodStarts finds the bars where
 * datePeriod changes, and the caller's textWidth decides whether their labels fit. Bar indexes
 * here count from the oldest, so each lookup mirrors them into the newest-first array.
 */
#include "views/chart_axis.h"

#include <algorithm>
#include <cmath>

#include "database/price_series.h"

namespace vt {

namespace {

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A packed date holds the year above bit 16, the month in the next byte and the day in the lowest:
// 17 March 2008 is 0x07D80311.
int32_t yearOf(int32_t date) { return date >> 16; }
int32_t monthOf(int32_t date) { return (date >> 8) & 0xFF; }
int32_t dayOf(int32_t date) { return date & 0xFF; }

// Rounds down where plain division rounds towards zero: floorDiv(-1, 7) is -1, not 0, so periods
// keep their full length across zero.
int32_t floorDiv(int32_t a, int32_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

} // namespace

double roundPriceStep(double pixelsPerUnit, double minPixels) {
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) return 1;
    const double least = std::max(minPixels, 1.0) / pixelsPerUnit;
    // Starts at the power of ten at or below the least step. At 8 pixels per unit and 20 pixels
    // apart, least is 2.5 and power 1, so 2.5 is taken; a least of 6 passes over 5 and takes 10 in
    // the next round.
    double power = std::pow(10.0, std::floor(std::log10(least)));
    for (int guard = 0; guard < 4; ++guard, power *= 10) {
        for (const double m : {1.0, 2.0, 2.5, 5.0}) {
            // A hair of slack so that a step that fits exactly is not passed over for rounding.
            if (m * power >= least * (1 - 1e-9)) return m * power;
        }
    }
    return 10 * power;
}

int32_t priceStepDecimals(double step) {
    if (!(step > 0) || !std::isfinite(step)) return 2;
    // The slack keeps a power of ten whose logarithm comes out just under a whole number from
    // losing an exponent. For 0.25 the exponent is -1 and the mantissa 2.5, which needs one digit
    // more: 2 decimals.
    const int32_t exponent = static_cast<int32_t>(std::floor(std::log10(step) + 1e-9));
    const double mantissa = step / std::pow(10.0, exponent);
    const bool half = std::fabs(mantissa - 2.5) < 1e-6;
    return std::max(0, -exponent + (half ? 1 : 0));
}

void appendPriceLabel(TextString& out, int64_t n, double step, int32_t decimals) {
    decimals = std::clamp(decimals, 0, 9);
    int64_t scale = 1;
    for (int32_t i = 0; i < decimals; ++i) scale *= 10;
    const double value = static_cast<double>(n) * step;
    const double scaled = std::round(value * static_cast<double>(scale));
    // Checked before the cast: up to 9e15 a double still holds whole numbers exactly. Beyond that
    // nothing is appended.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9e15) return;
    int64_t units = static_cast<int64_t>(scaled);
    if (units < 0) {
        out.AppendChar('-');
        units = -units;
    }
    const int64_t whole = units / scale;
    char digits[24];
    int len = 0;
    int64_t w = whole;
    do {
        digits[len++] = static_cast<char>('0' + w % 10);
        w /= 10;
    } while (w > 0);
    while (len > 0) out.AppendChar(digits[--len]);
    if (decimals == 0) return;
    out.AppendChar('.');
    // Digits come out from the highest place down, so leading zeros survive: 1205 units at scale
    // 100 give "12.05".
    int64_t fraction = units % scale;
    for (int64_t unit = scale / 10; unit >= 1; unit /= 10) {
        out.AppendChar(static_cast<char>('0' + fraction / unit));
        fraction %= unit;
    }
}

std::vector<int64_t> priceTicks(double low, double high, double step) {
    std::vector<int64_t> ticks;
    if (!(step > 0) || !std::isfinite(low) || !std::isfinite(high) || high < low) return ticks;
    // The slack keeps a tick at a bound that misses a multiple only by rounding. From 12.3 to 14.1
    // with step 0.5, n runs from 25 to 28.
    const double first = std::ceil(low / step - 1e-9), last = std::floor(high / step + 1e-9);
    if (last - first > 10000) return ticks;  // a step far too fine for the range: no labels
    for (double n = first; n <= last; ++n) ticks.push_back(static_cast<int64_t>(n));
    return ticks;
}

int32_t dayNumber(int32_t packedDate) {
    int32_t y = yearOf(packedDate);
    const int32_t m = monthOf(packedDate), d = dayOf(packedDate);
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end.
    y -= m <= 2;
    const int32_t era = floorDiv(y, 400);
    const int32_t yoe = y - era * 400;
    const int32_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int32_t datePeriod(int32_t packedDate, DateUnit unit) {
    const int32_t year = yearOf(packedDate), month = monthOf(packedDate);
    switch (unit) {
        case DateUnit::Day: return packedDate;
        // Day 0 is a Thursday; adding 3 makes Mondays multiples of 7, so days -3 to 3 share week 0
        // and day 4 opens week 1.
        case DateUnit::Week: return floorDiv(dayNumber(packedDate) + 3, 7);  // weeks from Monday
        case DateUnit::Month: return year * 12 + month - 1;
        case DateUnit::Month2: return year * 6 + (month - 1) / 2;
        case DateUnit::Quarter: return year * 4 + (month - 1) / 3;
        case DateUnit::Month6: return year * 2 + (month - 1) / 6;
        case DateUnit::Year: return year;
        case DateUnit::Year2: return floorDiv(year, 2);
        case DateUnit::Year5: return floorDiv(year, 5);
        default: return floorDiv(year, 10);
    }
}

void appendDateLabel(TextString& out, int32_t packedDate, int32_t previousDate, DateUnit unit) {
    // The largest part that changed names the tick: a day tick on the first bar of March reads
    // "Mar", not the day.
    const bool newYear = yearOf(packedDate) != yearOf(previousDate);
    const bool newMonth = newYear || monthOf(packedDate) != monthOf(previousDate);
    if (unit >= DateUnit::Year || newYear) {
        out.AppendInt(yearOf(packedDate));
        return;
    }
    if (unit >= DateUnit::Month || newMonth) {
        const int32_t m = monthOf(packedDate);
        out.Append(m >= 1 && m <= 12 ? kMonthNames[m - 1] : "?");
        return;
    }
    out.AppendInt(dayOf(packedDate));
}

namespace {

// The oldest-first bars of the view that start a period of the unit.
std::vector<int32_t> periodStarts(const PriceSeries& series, int32_t first, int32_t count, DateUnit unit) {
    std::vector<int32_t> starts;
    const int32_t total = series.count();
    const SeriesBar* bars = series.bars();  // newest first
    auto dateAt = [&](int32_t i) { return bars[total - 1 - i].date; };
    // Seeded from the bar before the view, so the first visible bar is a start only if its period
    // really begins there. This read needs first to be at most the series' count.
    int32_t previous = first > 0 ? datePeriod(dateAt(first - 1), unit) : 0;
    for (int32_t i = std::max(first, 0); i < first + count && i < total; ++i) {
        const int32_t period = datePeriod(dateAt(i), unit);
        if (i > 0 && period != previous) starts.push_back(i);
        previous = period;
    }
    return starts;
}

} // namespace

DateAxis chooseDateAxis(const PriceSeries& series, int32_t first, int32_t count, double x0, double spacing,
                        double stripLeft, double stripRight, double gap,
                        const std::function<double(std::string_view)>& textWidth) {
    DateAxis axis;
    const int32_t total = series.count();
    if (total <= 0 || count <= 0) return axis;
    const SeriesBar* bars = series.bars();
    auto dateAt = [&](int32_t i) { return bars[total - 1 - i].date; };
    // The narrowest label there is, for turning down units with far too many ticks unmeasured.
    const double narrowest = std::max(1.0, textWidth("1"));
    const double width = stripRight - stripLeft;
    for (int32_t u = 0; u < static_cast<int32_t>(DateUnit::kCount); ++u) {
        const DateUnit unit = static_cast<DateUnit>(u);
        const bool lastUnit = u == static_cast<int32_t>(DateUnit::kCount) - 1;
        const std::vector<int32_t> starts = periodStarts(series, first, count, unit);
        // With width 600, narrowest 6 and gap 10, 38 starts need 608 and rule the unit out. The
        // last unit is exempt because it is the final answer.
        if (!lastUnit && static_cast<double>(starts.size()) * (narrowest + gap) > width) continue;
        DateAxis candidate;
        candidate.unit = unit;
        candidate.ticks.reserve(starts.size());
        bool fits = true;
        double lastRight = -1e300;
        for (const int32_t i : starts) {
            DateTick tick;
            tick.bar = i;
            tick.centre = x0 + (i - first) * spacing;
            TextString label;
            appendDateLabel(label, dateAt(i), dateAt(i - 1), unit);
            tick.label.assign(label.data(), static_cast<size_t>(label.length()));
            const double w = textWidth(tick.label);
            tick.left = std::trunc(tick.centre) - std::trunc(w / 2);
            // A label that would be cut at an edge of the strip moves inside it, unless its tick
            // stands so far out that the label would no longer sit by it.
            const double shifted = std::clamp(tick.left, stripLeft, stripRight - w);
            // A label 30 wide centred at 5 would start at -10; it moves 10 to a strip edge at 0
            // and stays. Centred at -3 it would have to move 18, over half its width, so only the
            // tick remains.
            tick.labelled = std::fabs(shifted - tick.left) <= w / 2 && w <= stripRight - stripLeft;
            tick.left = shifted;
            tick.right = tick.left + w;
            if (tick.labelled) {
                // Unlabelled ticks neither reject a unit nor move lastRight.
                if (tick.left < lastRight + gap) {
                    fits = false;
                    if (!lastUnit) break;
                    tick.labelled = false;  // the coarsest unit drops a label rather than overlap
                } else {
                    lastRight = tick.right;
                }
            }
            candidate.ticks.push_back(std::move(tick));
        }
        // A unit without ticks fits too, so a view of just the oldest bar gets Day and an empty
        // list.
        if (fits || lastUnit) return candidate;
    }
    return axis;
}

} // namespace vt
