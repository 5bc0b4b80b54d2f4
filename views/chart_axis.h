#pragma once
// The chart's two scales apart from any drawing: round price steps and their label texts,
// and the date ticks of the bars in view, chosen by the span so that no two labels meet.
// Text extents come from the caller, who knows the font.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_string.h"

namespace vt {

class PriceSeries;

// --- prices ---

// The smallest step of 1, 2, 2.5 or 5 times a power of ten that keeps labels at least
// minPixels apart at pixelsPerUnit; 1 for a scale that is not finite and positive.
double roundPriceStep(double pixelsPerUnit, double minPixels);
// The decimals a step needs: 0 for 1, 5, 25 or 100, 1 for 2.5 or 0.5, 2 for 0.25 or 0.05.
int32_t priceStepDecimals(double step);
// n * step with the decimals, rounded to them: "12.50", "16400", "0.25".
void appendPriceLabel(TextString& out, int64_t n, double step, int32_t decimals);
// The multiples of step from the first at or above low up to high, as multipliers n.
std::vector<int64_t> priceTicks(double low, double high, double step);

// --- dates ---

// The periods ticks mark, finest first.
enum class DateUnit : int32_t { Day, Week, Month, Month2, Quarter, Month6, Year, Year2, Year5, Year10, kCount };

struct DateTick {
    int32_t bar = 0;     // oldest-first index of the first trading day of the period
    double centre = 0;   // where its label is centred
    double left = 0;     // the label's extent
    double right = 0;
    bool labelled = false;  // false when its label would not fit inside the strip
    std::string label;
};

struct DateAxis {
    DateUnit unit = DateUnit::Year10;
    std::vector<DateTick> ticks;
};

// The day number of a packed date (days from 1970-01-01), for weeks and tests.
int32_t dayNumber(int32_t packedDate);
// The period of a date for a unit; two bars start different periods when these differ.
int32_t datePeriod(int32_t packedDate, DateUnit unit);
// "Mar" for a month's first tick, "2008" for a year's (and for January's), the day of the
// month ("17") otherwise.
void appendDateLabel(TextString& out, int32_t packedDate, int32_t previousDate, DateUnit unit);

// The ticks of the view's bars first .. first + count - 1 (oldest first) of series: bar j
// of the view has its tick at x = x0 + j * spacing. The finest unit whose labels stand at
// least gap apart and inside stripLeft .. stripRight; a label that would be cut at an edge
// of the strip moves inside it by up to half its width, and is left out beyond that. A bar starts a period when the bar before it
// (in the series, in view or not) lies in another one; the series' oldest bar never does.
DateAxis chooseDateAxis(const PriceSeries& series, int32_t first, int32_t count, double x0, double spacing,
                        double stripLeft, double stripRight, double gap,
                        const std::function<double(std::string_view)>& textWidth);

} // namespace vt
