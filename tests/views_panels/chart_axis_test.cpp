// The chart's scales, view and averages: labels of every span and size, the fitted price
// scale, zoom and pan under the pointer, ranges, keys, the read-out and the averages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <vector>

#include "database/history_format.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "io/app_settings.h"
#include "io/settings_store.h"
#include "platform/gdi/device_context.h"
#include "platform/registry.h"
#include "ui/canvas.h"
#include "views/chart_average.h"
#include "views/chart_axis.h"
#include "views/chart_view.h"
#include "views/screen_criteria.h"
#include "views/stock_chart_panel.h"

namespace vt {
namespace {

// Weekday bars, oldest first, ending on the given date, prices walking around `level`
// (seeded, so every run draws the same series).
std::vector<SeriesBar> weekdayBars(int32_t count, int32_t endYear, double level, uint32_t seed = 7) {
    // Walk back from the end date over weekdays.
    std::vector<int32_t> days;
    int32_t day = dayNumber(history::packDate(endYear, 12, 31));
    while (static_cast<int32_t>(days.size()) < count) {
        // Day 0 is 1970-01-01, a Thursday, and gives (0 + 7 + 3) % 7 = 3. Adding 7 before the
        // second remainder keeps the result in 0 to 6 for days before 1970, where C++ remainders
        // are negative.
        const int32_t weekday = ((day % 7) + 7 + 3) % 7;  // 0 Monday
        if (weekday < 5) days.push_back(day);
        --day;
    }
    std::reverse(days.begin(), days.end());
    std::vector<SeriesBar> oldestFirst;
    double price = level;
    uint32_t state = seed;
    for (const int32_t d : days) {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform.
        // The upper 24 bits become a fraction in [0, 1), which the next line turns into a move
        // between -2% and just under +2%.
        state = state * 1664525u + 1013904223u;
        const double move = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.04;
        // Each bar opens at the previous close. The floor of 0.05 keeps a long falling walk from
        // reaching zero.
        const double open = price, close = std::max(price * (1 + move), 0.05);
        const double high = std::max(open, close) * 1.01, low = std::min(open, close) * 0.99;
        // From a day number back to a packed date.
        const int32_t z = d + 719468, era = (z >= 0 ? z : z - 146096) / 146097, doe = z - era * 146097;
        // Years are counted from 1 March, which puts the leap day last and lets one formula give
        // month and day. Day 0 has a `doe` of 135080, hence `yoe` 369, `doy` 306 and `mp` 10: 1
        // January, and the year 369 + 1600 + 1 = 1970.
        const int32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const int32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
        const int32_t dd = doy - (153 * mp + 2) / 5 + 1, mm = mp < 10 ? mp + 3 : mp - 9;
        const int32_t yy = yoe + era * 400 + (mm <= 2);
        oldestFirst.push_back({history::packDate(yy, mm, dd), std::round(open * 100) / 100, std::round(high * 100) / 100,
                               std::round(low * 100) / 100, std::round(close * 100) / 100,
                               static_cast<int32_t>(100000 + (state >> 12) % 900000)});
        // The walk goes on from the unrounded close. The stored open of the next bar still equals
        // this stored close, since both round the same value to cents.
        price = close;
    }
    return oldestFirst;
}

// A `PriceSeries` counts from the newest bar and the chart from the oldest. The chart's bar i is
// therefore `bar(total - 1 - i)` of the series, a conversion that several tests below make.
RefPtr<PriceSeries> seriesFrom(const char* symbol, const std::vector<SeriesBar>& oldestFirst) {
    std::vector<SeriesBar> newestFirst(oldestFirst.rbegin(), oldestFirst.rend());
    return AdoptRef(new PriceSeries(symbol, newestFirst.data(), static_cast<int32_t>(newestFirst.size())));
}

// A chart of a series painted once into a bitmap of its own size.
struct PaintedChart {
    // The bitmap starts in a fill colour and the canvas draws straight into it, so tests can read
    // back what a paint left. The canvas has to be attached before the first paint.
    PaintedChart(PriceSeries* series, int w, int h) : chart(series), memory(w, h, 0x123456), width(w), height(h) {
        canvas.attach({}, &memory.dc(), nullptr, kColourWhite, kColourBlack, 0, 0);
        paint();
    }
    // Detaches the canvas while the bitmap's device context still exists.
    ~PaintedChart() { canvas.detach(); }
    void paint() { chart.Paint(canvas, 0, 0, width, height); }

    StockChart chart;
    platform::MemoryDc memory;
    Canvas canvas;
    int width, height;
};

// Strict comparisons: boxes that merely share an edge do not overlap.
bool overlaps(const ChartBox& a, const ChartBox& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// A date label reads as a month name, a four-digit year or a day of the month.
bool unambiguousDateLabel(const std::string& t) {
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (const char* m : kMonths)
        if (t == m) return true;
    // Comparing as text is the same as comparing as numbers here, because both sides have exactly
    // four digits.
    if (t.size() == 4 && std::all_of(t.begin(), t.end(), ::isdigit)) return t >= "1900" && t <= "2100";
    // Only one or two digits get past this line, so `std::stoi` cannot throw.
    if (t.empty() || t.size() > 2 || !std::all_of(t.begin(), t.end(), ::isdigit)) return false;
    const int d = std::stoi(t);
    return d >= 1 && d <= 31;
}

// Tries each price level, chart size and span at two positions. One chart per level and size is
// reused, so every view is also reached from the one before it. The header is checked once per
// size, since it does not depend on the span.
TEST(ChartLabels, NoTwoOverlapAndNoneIsCutAtAnySpanAndSize) {
    // 25 years of bars, at prices of two, four and five digits.
    const int32_t kYears25 = 25 * 261;
    struct Size {
        int w, h;
    };
    // From the narrowest the Stocks page gives the chart up to a large window.
    const Size sizes[] = {{201, 259}, {300, 150}, {602, 259}, {900, 420}, {1600, 900}};
    const int32_t spans[] = {20, 45, 65, 130, 260, 520, 1300, 2610, kYears25};
    const double levels[] = {12.5, 1400, 16400};
    for (const double level : levels) {
        RefPtr<PriceSeries> series = seriesFrom(level > 10000 ? "_DJI" : "XYZ", weekdayBars(kYears25, 2020, level));
        for (const Size& size : sizes) {
            PaintedChart p(series.get(), size.w, size.h);
            {
                // The header's boxes stand whole inside the area, apart, and above the plot.
                SCOPED_TRACE(::testing::Message() << "header at " << size.w << "x" << size.h);
                std::vector<ChartBox> boxes = {p.chart.titleBox()};
                for (int32_t r = 0; r < kChartRangeCount; ++r) boxes.push_back(p.chart.rangeButton(static_cast<ChartRange>(r)));
                boxes.push_back(p.chart.legendEntry(ChartAverage::Short));
                boxes.push_back(p.chart.legendEntry(ChartAverage::Long));
                for (size_t i = 0; i < boxes.size(); ++i) {
                    EXPECT_GT(boxes[i].width, 0) << i;
                    EXPECT_GE(boxes[i].x, 0) << i;
                    EXPECT_LE(boxes[i].x + boxes[i].width, size.w) << i;
                    EXPECT_LE(boxes[i].y + boxes[i].height, p.chart.layout().priceArea.y) << i;
                    // Comparing each box with the earlier ones covers every pair once.
                    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(overlaps(boxes[i], boxes[j])) << i << " and " << j;
                }
            }
            for (const int32_t span : spans) {
                SCOPED_TRACE(::testing::Message() << "level " << level << ", " << size.w << "x" << size.h << ", "
                                                  << span << " bars");
                // The span ends somewhere in the middle of the history as well as at its end.
                for (const int32_t first : {kYears25 - span, (kYears25 - span) / 2}) {
                    // For the full 25 years both starting bars are 0, so `show` must also return
                    // true for the view already on display. The labels are read only after the
                    // repaint that follows.
                    ASSERT_TRUE(p.chart.show(first, span));
                    p.paint();
                    const ChartLayout& l = p.chart.layout();
                    const auto dates = p.chart.dateLabels();
                    EXPECT_GE(dates.size(), 2u) << "too few date labels to read the span";
                    for (size_t i = 0; i < dates.size(); ++i) {
                        const ChartBox& b = dates[i].box;
                        EXPECT_TRUE(unambiguousDateLabel(dates[i].text)) << dates[i].text;
                        EXPECT_GE(b.x, 0) << dates[i].text;
                        EXPECT_LE(b.x + b.width, l.labelColumn.x) << dates[i].text;
                        EXPECT_LE(b.y + b.height, size.h) << dates[i].text;
                        if (i > 0) {
                            // Neighbouring date labels need at least one clear pixel between them;
                            // touching would pass an overlap test but read as one word.
                            EXPECT_GE(b.x, dates[i - 1].box.x + dates[i - 1].box.width + 1) << dates[i].text;
                        }
                    }
                    const auto& prices = p.chart.priceLabels();
                    EXPECT_GE(prices.size(), 2u);
                    for (size_t i = 0; i < prices.size(); ++i) {
                        const ChartBox& b = prices[i].box;
                        EXPECT_GE(b.x, l.labelColumn.x) << prices[i].text;
                        EXPECT_LE(b.x + b.width, size.w) << prices[i].text;
                        EXPECT_GE(b.y, l.priceArea.y) << prices[i].text;
                        EXPECT_LE(b.y + b.height, l.priceArea.y + l.priceArea.height) << prices[i].text;
                        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(overlaps(b, prices[j].box)) << prices[i].text;
                    }
                }
            }
        }
    }
}

TEST(ChartLabels, DateTextsForEachUnit) {
    struct Case {
        int32_t date, previous;
        DateUnit unit;
        const char* text;
    };
    // The text depends on what changed since the previous bar more than on the unit. A new year
    // gives the year even for daily ticks, a new month gives its name, and otherwise the day is
    // shown: from 14 to 17 March gives "17".
    const Case cases[] = {
        {history::packDate(2000, 10, 2), history::packDate(2000, 9, 29), DateUnit::Month, "Oct"},
        {history::packDate(2008, 1, 2), history::packDate(2007, 12, 31), DateUnit::Month, "2008"},
        {history::packDate(2008, 1, 2), history::packDate(2007, 12, 31), DateUnit::Day, "2008"},
        {history::packDate(2008, 3, 17), history::packDate(2008, 3, 14), DateUnit::Week, "17"},
        {history::packDate(2008, 4, 1), history::packDate(2008, 3, 31), DateUnit::Day, "Apr"},
        {history::packDate(2008, 4, 1), history::packDate(2008, 3, 31), DateUnit::Quarter, "Apr"},
        {history::packDate(2010, 1, 4), history::packDate(2009, 12, 31), DateUnit::Year5, "2010"},
        {history::packDate(2008, 7, 1), history::packDate(2008, 6, 30), DateUnit::Month6, "Jul"},
        {history::packDate(2008, 3, 3), history::packDate(2008, 2, 29), DateUnit::Month2, "Mar"},
    };
    for (const Case& c : cases) {
        TextString t;
        appendDateLabel(t, c.date, c.previous, c.unit);
        EXPECT_STREQ(t.data(), c.text);
    }
    // Weeks start on Mondays: Friday and the Monday after differ, Monday to Friday do not.
    EXPECT_NE(datePeriod(history::packDate(2008, 3, 14), DateUnit::Week),
              datePeriod(history::packDate(2008, 3, 17), DateUnit::Week));
    EXPECT_EQ(datePeriod(history::packDate(2008, 3, 17), DateUnit::Week),
              datePeriod(history::packDate(2008, 3, 21), DateUnit::Week));
    EXPECT_EQ(dayNumber(history::packDate(1970, 1, 1)), 0);
    // The year 2000 is a leap year although it divides by 100, so 29 February lies between the two
    // dates.
    EXPECT_EQ(dayNumber(history::packDate(2000, 3, 1)) - dayNumber(history::packDate(2000, 2, 28)), 2);
}

TEST(ChartLabels, TicksStandAtTheFirstTradingDayOfEachPeriod) {
    RefPtr<PriceSeries> series = seriesFrom("XYZ", weekdayBars(600, 2008, 30));
    const int32_t total = series->count();
    const DateAxis axis = chooseDateAxis(*series, 0, total, 6, 1.0, 0, 1000, 6,
                                         [](std::string_view t) { return 6.0 * static_cast<double>(t.size()); });
    ASSERT_FALSE(axis.ticks.empty());
    for (const DateTick& t : axis.ticks) {
        // `t.bar` counts from the oldest bar, so the bar before it in time is `bar(total -
        // t.bar)`. The oldest bar has no predecessor, and the count below starts at 1 for the same
        // reason.
        const int32_t date = series->bar(total - 1 - t.bar).date, before = series->bar(total - t.bar).date;
        EXPECT_NE(datePeriod(date, axis.unit), datePeriod(before, axis.unit)) << t.label;
    }
    // Every period start in view has its tick.
    int32_t starts = 0;
    for (int32_t i = 1; i < total; ++i)
        starts += datePeriod(series->bar(total - 1 - i).date, axis.unit) !=
                  datePeriod(series->bar(total - i).date, axis.unit);
    // The loop above showed that each tick is a period start; equal counts then mean that no start
    // was left out.
    EXPECT_EQ(static_cast<int32_t>(axis.ticks.size()), starts);
}

// --- prices ---

TEST(ChartPriceScale, RoundStepsAndTheirDecimals) {
    struct Case {
        double pixelsPerUnit, minPixels, step;
        int32_t decimals;
    };
    // The step is the smallest of 1, 2, 2.5 or 5 times a power of ten that spans at least
    // `minPixels`. At one pixel per unit 20 is too small for 22 pixels, so 25 is taken. At 22
    // pixels per unit 1 just fits, and at 21.9 it no longer does, which gives 2.
    const Case cases[] = {
        {1.0, 22, 25, 0},     {0.1, 22, 250, 0},   {0.05, 22, 500, 0}, {0.01, 22, 2500, 0}, {10, 22, 2.5, 1},
        {22, 22, 1, 0},       {21.9, 22, 2, 0},    {100, 22, 0.25, 2}, {1000, 22, 0.025, 3}, {44, 22, 0.5, 1},
        {0.0022, 22, 10000, 0}, {4.4, 22, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixelsPerUnit);
        EXPECT_DOUBLE_EQ(roundPriceStep(c.pixelsPerUnit, c.minPixels), c.step);
        EXPECT_EQ(priceStepDecimals(c.step), c.decimals);
    }
    // A label is a whole multiple of the step, so errors do not build up from one label to the
    // next. The product still needs rounding to its decimals: 3 x 0.1 is slightly above 0.3 in a
    // double, and 0.29 x 100 is slightly below 29.
    const std::tuple<int64_t, double, int32_t, const char*> labels[] = {
        {3, 0.1, 1, "0.3"},      {7, 0.05, 2, "0.35"},   {65, 250, 0, "16250"}, {41, 2.5, 1, "102.5"},
        {1234567, 0.01, 2, "12345.67"}, {0, 5, 0, "0"}, {29, 0.01, 2, "0.29"},
    };
    for (const auto& [n, step, decimals, text] : labels) {
        TextString t;
        appendPriceLabel(t, n, step, decimals);
        EXPECT_STREQ(t.data(), text);
    }
    // The ticks are multipliers, not prices: 5, 6 and 7 times 2.5 are 12.5, 15 and 17.5. In the
    // next check both bounds fall on a multiple and are included.
    EXPECT_EQ(priceTicks(10.2, 19.9, 2.5), (std::vector<int64_t>{5, 6, 7}));
    EXPECT_EQ(priceTicks(10, 20, 5), (std::vector<int64_t>{2, 3, 4}));
}

TEST(ChartPriceScale, SpansExactlyTheBarsInView) {
    // A series that falls from 1500 to 700 and climbs back: every view fits its own bars, with
    // the lowest low and the highest high six pixels inside the price area.
    std::vector<SeriesBar> bars = weekdayBars(2000, 2010, 1500, 3);
    RefPtr<PriceSeries> series = seriesFrom("_SPX", bars);
    PaintedChart p(series.get(), 640, 400);
    struct View {
        int32_t first, count;
    };
    // The whole series, the fewest bars shown here at either end, and stretches in the middle and
    // up to the newest bar.
    const View views[] = {{0, 2000}, {0, 20}, {1980, 20}, {700, 300}, {1200, 800}, {1000, 61}};
    for (const View& v : views) {
        SCOPED_TRACE(::testing::Message() << v.first << "+" << v.count);
        ASSERT_TRUE(p.chart.show(v.first, v.count));
        p.paint();
        double low = 1e300, high = -1e300;
        for (int32_t i = v.first; i < v.first + v.count; ++i) {
            low = std::min(low, bars[static_cast<size_t>(i)].low);
            high = std::max(high, bars[static_cast<size_t>(i)].high);
        }
        // Exact equality, because the scale's ends are the bars' own values and not the result of
        // a calculation.
        EXPECT_EQ(p.chart.scaleLow(), low);
        EXPECT_EQ(p.chart.scaleHigh(), high);
        const ChartLayout& l = p.chart.layout();
        // A second scale built from the same extremes tells which pixel rows they must land on.
        const PriceScale scale(low, high, l.priceArea.height, l.priceArea.y);
        EXPECT_EQ(scale.rowOf(high), l.priceArea.y + 6);
        EXPECT_EQ(scale.rowOf(low), l.priceArea.y + l.priceArea.height - 6);
        // The candles' pixels stay between those rows.
        int firstRow = 1 << 30, lastRow = -1;
        for (int y = static_cast<int>(l.priceArea.y); y < l.priceArea.y + l.priceArea.height; ++y)
            for (int x = 7; x < l.priceArea.x + l.priceArea.width; ++x) {
                const platform::Color c = p.memory.bitmap().pixel(x, y);
                // Only pixels in these two candle colours count, so the other marks in the price
                // area do not widen the rows found.
                if (c == platform::Color{0x0000FF} || c == platform::Color{0xDF0000}) {
                    firstRow = std::min(firstRow, y);
                    lastRow = std::max(lastRow, y);
                }
            }
        EXPECT_EQ(firstRow, scale.rowOf(high));
        EXPECT_EQ(lastRow, scale.rowOf(low));
        // Labels at multiples of a round step.
        const double step = p.chart.priceStep();
        // Dividing by the power of ten below the step leaves its leading factor: 25 / 10 = 2.5.
        // The small addition keeps an exact power of ten from falling into the decade below when
        // its logarithm comes out a hair too low.
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                    std::fabs(mantissa - 2.5) < 1e-9 || std::fabs(mantissa - 5) < 1e-9)
            << step;
    }
}

// --- the view ---

TEST(ChartViewTest, DefaultRangesAndEnds) {
    // A reset shows the newest 800 bars, so 5000 bars start at 4200, and a shorter series is shown
    // whole. Pans far beyond either end stop at the first bar or at the newest full view, keeping
    // the count.
    ChartView v;
    v.reset(5000);
    EXPECT_EQ(v.first(), 4200);
    EXPECT_EQ(v.count(), 800);
    v.reset(125);
    EXPECT_EQ(v.first(), 0);
    EXPECT_EQ(v.count(), 125);
    v.reset(0);
    EXPECT_EQ(v.count(), 0);
    v.reset(5000);
    v.pan(-100000);
    EXPECT_EQ(v.first(), 0);
    v.pan(INT32_MAX);
    EXPECT_EQ(v.first(), 4200);
    // A request for 5 bars is raised to the minimum, and a zoom out far past the series is held to
    // its 5000 bars.
    EXPECT_TRUE(v.zoomTo(5, 100, 0));
    EXPECT_EQ(v.count(), kChartFewestBars);
    EXPECT_EQ(v.zoomedCount(-1000), 5000);
    v.reset(10);
    EXPECT_EQ(v.zoomedCount(5), 10);  // a series shorter than the fewest stays whole
}

TEST(ChartViewTest, RangesByCalendarAndThoseLongerThanTheSeries) {
    // Three years of weekdays up to 2008-12-31.
    const std::vector<SeriesBar> bars = weekdayBars(3 * 261, 2008, 40);
    RefPtr<PriceSeries> series = seriesFrom("XYZ", bars);
    struct Case {
        ChartRange range;
        int32_t from;  // the first date the range takes, or 0 when it is longer than the series
    };
    // Months are taken off the calendar date and the day is cut to the length of the month: one
    // month before 31 December is 30 November. A start on a weekend falls to the next bar, as for
    // 2006-12-31, a Sunday.
    const Case cases[] = {
        {ChartRange::Month1, history::packDate(2008, 11, 30)}, {ChartRange::Month3, history::packDate(2008, 9, 30)},
        {ChartRange::Month6, history::packDate(2008, 6, 30)},  {ChartRange::Year1, history::packDate(2007, 12, 31)},
        {ChartRange::Year2, history::packDate(2006, 12, 31)},  {ChartRange::Year5, 0},
        {ChartRange::All, bars.front().date},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(chartRangeLabel(c.range));
        const int32_t start = ChartView::rangeStart(*series, c.range);
        if (c.from == 0) {
            EXPECT_EQ(start, -1);
            continue;
        }
        ASSERT_GE(start, 0);
        // This bar is on or after the start date and the one before it is earlier, so together the
        // two checks prove it is the first bar of the range.
        EXPECT_GE(bars[static_cast<size_t>(start)].date, c.from);
        if (start > 0) {
            EXPECT_LT(bars[static_cast<size_t>(start - 1)].date, c.from);
        }
        ChartView v;
        v.reset(series->count());
        ASSERT_TRUE(v.showRange(*series, c.range));
        EXPECT_EQ(v.last(), series->count() - 1);
        // A range with fewer than `kChartFewestBars` bars starts earlier than its date, so that
        // the view still holds that many and ends at the newest bar.
        EXPECT_EQ(v.first(), std::min(start, series->count() - kChartFewestBars));
    }
}

TEST(ChartInput, ZoomAndPanKeepTheBarUnderThePointer) {
    RefPtr<PriceSeries> series = seriesFrom("XYZ", weekdayBars(5000, 2010, 80));
    PaintedChart p(series.get(), 640, 400);
    const ChartLayout& l = p.chart.layout();
    const double y = l.priceArea.y + l.priceArea.height / 2;
    struct Case {
        double fraction;  // where the pointer stands across the plot
        int32_t notches;
    };
    const Case cases[] = {{0.5, 1}, {0.1, 3}, {0.9, 2}, {0.33, 6}, {0.5, -1}, {0.7, 10}, {0.2, -3}};
    p.chart.chooseRange(ChartRange::Year5);
    p.paint();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fraction << " " << c.notches);
        const double x = p.chart.layout().priceArea.x + p.chart.layout().priceArea.width * c.fraction;
        // The bar is read before the wheel turns and again after the repaint. The two must match
        // exactly although the bar width has changed. Each case starts from the view the previous
        // one left.
        const int32_t under = p.chart.barAt(x), before = p.chart.view().count();
        ASSERT_GE(under, 0);
        // One notch is 120 units, the convention of the Windows wheel message; positive turns zoom
        // in.
        EXPECT_TRUE(p.chart.wheel(x, y, c.notches * 120));
        p.paint();
        EXPECT_EQ(p.chart.barAt(x), under);
        if (c.notches > 0) {
            EXPECT_LT(p.chart.view().count(), before);
        } else {
            EXPECT_GT(p.chart.view().count(), before);
        }
    }
    // A drag carries the bar it started on along with the pointer.
    for (const double dx : {-120.0, 75.0, 200.0, -3.0}) {
        SCOPED_TRACE(dx);
        const double x0 = p.chart.layout().priceArea.x + p.chart.layout().priceArea.width / 2;
        const int32_t grabbed = p.chart.barAt(x0);
        ASSERT_TRUE(p.chart.pointerDown(x0, y));
        // The first move stops halfway. The view must follow the whole distance from where the
        // button went down, so moves that are added up twice would carry the bar too far.
        p.chart.pointerMove(x0 + dx / 2, y, true);
        p.chart.pointerMove(x0 + dx, y, true);
        p.chart.pointerUp(x0 + dx, y);
        p.paint();
        // One bar of slack, because the drag is measured in pixels while the view moves by whole
        // bars.
        EXPECT_NEAR(p.chart.barAt(x0 + dx), grabbed, 1);
    }
    // Half a notch does nothing until the other half comes.
    const int32_t count = p.chart.view().count();
    // Turns smaller than a notch are added up: 60 changes nothing and returns false, and the
    // second 60 completes 120 and zooms.
    EXPECT_FALSE(p.chart.wheel(320, y, 60));
    EXPECT_EQ(p.chart.view().count(), count);
    EXPECT_TRUE(p.chart.wheel(320, y, 60));
    EXPECT_LT(p.chart.view().count(), count);
}

TEST(ChartInput, KeysPanZoomAndReachBothEnds) {
    RefPtr<PriceSeries> series = seriesFrom("XYZ", weekdayBars(3000, 2010, 80));
    PaintedChart p(series.get(), 640, 400);
    // A reference to the chart's own view, so each check below sees the state after the key just
    // sent.
    const ChartView& v = p.chart.view();
    EXPECT_EQ(v.first(), 2200);  // the newest 800
    EXPECT_TRUE(p.chart.key(CanvasKey::Left, false));
    // An arrow pans by a tenth of the bars in view: 800 / 10 = 80, from 2200 to 2120.
    EXPECT_EQ(v.first(), 2120);
    EXPECT_TRUE(p.chart.key(CanvasKey::Right, false));
    EXPECT_EQ(v.first(), 2200);
    EXPECT_FALSE(p.chart.key(CanvasKey::Right, false));  // already at the newest
    EXPECT_TRUE(p.chart.key(CanvasKey::Home, false));
    EXPECT_EQ(v.first(), 0);
    EXPECT_TRUE(p.chart.key(CanvasKey::End, false));
    EXPECT_EQ(v.last(), 2999);
    EXPECT_TRUE(p.chart.character('+'));
    // A zoom step in keeps four fifths of the bars, 800 to 640, and a step out undoes it exactly.
    EXPECT_EQ(v.count(), 640);
    EXPECT_TRUE(p.chart.character('-'));
    EXPECT_EQ(v.count(), 800);
    // With shift the arrows walk a cursor from bar to bar, the view following it.
    EXPECT_TRUE(p.chart.key(CanvasKey::Left, true));
    // The first press only places the cursor, on the newest bar. The 900 that follow take it to
    // 2999 - 900 = 2099, and the view scrolls just far enough to have it as its first bar.
    EXPECT_EQ(p.chart.crosshairBar(), 2999);
    for (int i = 0; i < 900; ++i) p.chart.key(CanvasKey::Left, true);
    EXPECT_EQ(p.chart.crosshairBar(), 2099);
    EXPECT_EQ(v.first(), 2099);
    EXPECT_TRUE(p.chart.key(CanvasKey::Escape, false));
    EXPECT_EQ(p.chart.crosshairBar(), -1);
}

TEST(ChartInput, AnotherStockKeepsTheChosenRange) {
    RefPtr<PriceSeries> a = seriesFrom("AAA", weekdayBars(3000, 2010, 80));
    RefPtr<PriceSeries> b = seriesFrom("BBB", weekdayBars(400, 2010, 30));
    PaintedChart p(a.get(), 640, 400);
    EXPECT_TRUE(p.chart.rangeEnabled(ChartRange::Year5));
    ASSERT_TRUE(p.chart.chooseRange(ChartRange::Year1));
    const int32_t yearOfA = p.chart.view().count();
    p.chart.setSeries(b.get());
    EXPECT_FALSE(p.chart.rangeEnabled(ChartRange::Year2));
    EXPECT_TRUE(p.chart.hasChosenRange());
    EXPECT_EQ(p.chart.view().last(), 399);
    EXPECT_EQ(p.chart.view().first(), ChartView::rangeStart(*b, ChartRange::Year1));
    // The range is applied again to the new stock's dates instead of copying a bar count, so the
    // counts need only be close.
    EXPECT_NEAR(p.chart.view().count(), yearOfA, 3);
    // A range longer than the new stock shows all of it, and is kept for the next.
    ASSERT_TRUE(p.chart.chooseRange(ChartRange::All));
    p.chart.setSeries(a.get());
    ASSERT_TRUE(p.chart.chooseRange(ChartRange::Year5));
    p.chart.setSeries(b.get());
    // The 400 bars are far fewer than five years of weekdays, about 1305, so all of them show. The
    // choice itself survives, as the return to the first stock proves.
    EXPECT_EQ(p.chart.view().count(), 400);
    p.chart.setSeries(a.get());
    EXPECT_EQ(p.chart.view().first(), ChartView::rangeStart(*a, ChartRange::Year5));
    // After a zoom the bar count carries over instead.
    p.paint();
    // Zooming by hand drops the chosen range. What carries over from then on is the number of
    // bars, counted back from the newest bar of the other stock.
    p.chart.wheel(300, 200, 10 * 120);
    const int32_t zoomed = p.chart.view().count();
    EXPECT_FALSE(p.chart.hasChosenRange());
    p.chart.setSeries(b.get());
    EXPECT_EQ(p.chart.view().count(), zoomed);
    EXPECT_EQ(p.chart.view().last(), 399);
}

// --- read-out and averages ---

TEST(ChartReadoutTest, TextsOfAKnownBar) {
    const std::vector<SeriesBar> bars = {
        {history::packDate(2008, 10, 13), 10.00, 10.50, 9.75, 10.00, 500},
        {history::packDate(2008, 10, 14), 10.10, 10.81, 9.99, 10.25, 1234567},
        {history::packDate(2008, 10, 15), 10.25, 10.30, 9.00, 9.02, 21770000},
        {history::packDate(2008, 10, 16), 700, 741, 690, 735, 0},
    };
    RefPtr<PriceSeries> series = seriesFrom("XYZ", bars);
    StockChart chart(series.get());
    struct Case {
        int32_t bar;
        ChartReadout r;
    };
    // The change compares the close with the previous close, not with the day's open: 10.25 /
    // 10.00 is +2.50%, 9.02 / 10.25 is -12.00% and 735 / 9.02 is +8048.56%. The oldest bar has
    // nothing before it and reads "n/a".
    const Case cases[] = {
        {0, {"2008-10-13", "10.00", "10.50", "9.75", "10.00", "500", "n/a"}},
        {1, {"2008-10-14", "10.10", "10.81", "9.99", "10.25", "1,234,567", "+2.50%"}},
        {2, {"2008-10-15", "10.25", "10.30", "9.00", "9.02", "21,770,000", "-12.00%"}},
        {3, {"2008-10-16", "700.00", "741.00", "690.00", "735.00", "0", "+8048.56%"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        const ChartReadout r = chart.readout(c.bar);
        EXPECT_EQ(r.date, c.r.date);
        EXPECT_EQ(r.open, c.r.open);
        EXPECT_EQ(r.high, c.r.high);
        EXPECT_EQ(r.low, c.r.low);
        EXPECT_EQ(r.close, c.r.close);
        EXPECT_EQ(r.volume, c.r.volume);
        EXPECT_EQ(r.change, c.r.change);
    }
    // An index just past the last bar gives an empty read-out.
    EXPECT_TRUE(chart.readout(4).date.empty());
}

TEST(ChartAverages, AgainstAPlainComputation) {
    const std::vector<SeriesBar> bars = weekdayBars(700, 2010, 55, 11);
    RefPtr<PriceSeries> series = seriesFrom("XYZ", bars);
    StockChart chart(series.get());
    const std::vector<double> shortLine = chart.shortAverage(), longLine = chart.longAverage();
    ASSERT_EQ(shortLine.size(), bars.size());
    ASSERT_EQ(longLine.size(), bars.size());
    const int32_t total = series->count();
    for (int32_t i = 0; i < total; ++i) {
        SCOPED_TRACE(i);
        // The screener's average at the same bar, to the last bit.
        if (i >= kScreenAveragePeriod - 1) {
            // `emaAt` counts from the newest bar, hence the turned index. Exact equality matters:
            // the line on the chart and the screen's average must agree on which side of it a
            // close lies.
            EXPECT_EQ(shortLine[static_cast<size_t>(i)], series->emaAt(kScreenAveragePeriod, total - 1 - i));
        } else {
            // Bars too early to have a full period behind them hold NaN, so the line stays as long
            // as the series and the indices match.
            EXPECT_TRUE(std::isnan(shortLine[static_cast<size_t>(i)]));
        }
        if (i < kChartLongAverage - 1) {
            EXPECT_TRUE(std::isnan(longLine[static_cast<size_t>(i)]));
            continue;
        }
        double sum = 0;
        for (int32_t k = i - kChartLongAverage + 1; k <= i; ++k) sum += bars[static_cast<size_t>(k)].close;
        // The long line is a plain mean of the last `kChartLongAverage` closes. The tolerance
        // allows for the sum being formed in another order than here.
        EXPECT_NEAR(longLine[static_cast<size_t>(i)], sum / kChartLongAverage, 1e-9);
    }
    // An exponential average of a constant is that constant from the first value on.
    std::vector<SeriesBar> flat(60, SeriesBar{history::packDate(2008, 1, 2), 5, 5, 5, 5, 100});
    RefPtr<PriceSeries> flatSeries = seriesFrom("FLAT", flat);
    const std::vector<double> flatLine = screenAverageLine(*flatSeries);
    EXPECT_DOUBLE_EQ(flatLine.back(), 5);
}

// The registry in a folder of its own for the length of a test.
struct ScratchRegistry {
    ScratchRegistry() {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltrasco-chart-XXXXXX").string();
        // `mkdtemp` writes the unique name into the string itself. On failure `folder` stays
        // empty, which the test checks before it stores anything.
        if (::mkdtemp(pattern.data())) folder = pattern;
        platform::setRegistryFilePath(folder + "/registry");
    }
    ~ScratchRegistry() {
        platform::setRegistryFilePath("");
        std::error_code ignored;
        // The overload with an error code does not throw for file system errors, which matters in
        // a destructor.
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
};

TEST(ChartAverages, SwitchesAreRememberedAndDrawn) {
    ScratchRegistry registry;
    ASSERT_FALSE(registry.folder.empty());
    SettingsStore settings(kSettingsKeyPath, kSettingsVersion);
    // Both averages are switched off in the store before the chart is given it, so the first count
    // starts from none drawn.
    settings.setInteger(kChartShortAverageSetting, 0);
    settings.setInteger(kChartLongAverageSetting, 0);
    RefPtr<PriceSeries> series = seriesFrom("XYZ", weekdayBars(600, 2010, 55, 5));
    PaintedChart p(series.get(), 640, 400);
    p.chart.setSettings(&settings);
    p.paint();
    // Counts the pixels in the short average's colour within the rows of the price area, the label
    // column included.
    auto orange = [&] {
        int n = 0;
        const ChartLayout& l = p.chart.layout();
        for (int y = static_cast<int>(l.priceArea.y); y < l.priceArea.y + l.priceArea.height; ++y)
            for (int x = 0; x < p.width; ++x) n += p.memory.bitmap().pixel(x, y) == platform::Color{kChartShortAverageColour};
        return n;
    };
    EXPECT_EQ(orange(), 0);
    const ChartBox entry = p.chart.legendEntry(ChartAverage::Short);
    ASSERT_GT(entry.width, 0);
    // A press inside the legend entry's box flips the switch at once; the line itself shows only
    // after the repaint.
    EXPECT_TRUE(p.chart.pointerDown(entry.x + 3, entry.y + 5));
    p.paint();
    EXPECT_TRUE(p.chart.averageShown(ChartAverage::Short));
    EXPECT_GT(orange(), 100);
    // The fallback of -1 tells a setting that was never written from one stored as 0.
    EXPECT_EQ(settings.getNumber(kChartShortAverageSetting, -1), 1);
    // A chart made later, with the settings read afresh, shows the same.
    SettingsStore reread(kSettingsKeyPath, kSettingsVersion);
    StockChart later;
    later.setSettings(&reread);
    EXPECT_TRUE(later.averageShown(ChartAverage::Short));
    EXPECT_FALSE(later.averageShown(ChartAverage::Long));
}

} // namespace
} // namespace vt

namespace vt {
namespace {

TEST(ChartInput, TinyAreasAndInputBeforeAnyPaintDrawNothingOutside) {
    RefPtr<PriceSeries> series = seriesFrom("XYZ", weekdayBars(300, 2010, 80));
    {
        StockChart chart(series.get());
        // Nothing painted yet, so no size: every input is taken without harm.
        chart.wheel(10, 10, 120);
        chart.pointerDown(10, 10);
        chart.pointerMove(20, 10, true);
        chart.pointerUp(20, 10);
        chart.key(CanvasKey::Left, true);
        chart.character('+');
        // Without a paint there is no layout to map a pixel to a bar, so the answer is -1.
        EXPECT_EQ(chart.barAt(10), -1);
    }
    // Sizes down to a single pixel leave no room for the header or the scales. A margin of 10
    // pixels on each side of the chart keeps the fill colour and shows any drawing that strays.
    for (const int size : {1, 8, 30, 60}) {
        SCOPED_TRACE(size);
        platform::MemoryDc memory(size + 20, size + 20, 0x123456);
        Canvas canvas;
        canvas.attach({}, &memory.dc(), nullptr, kColourWhite, kColourBlack, 0, 0);
        StockChart chart(series.get());
        chart.Paint(canvas, 10, 10, size, size);
        chart.wheel(size / 2.0, size / 2.0, 240);
        chart.pointerMove(size / 2.0, size / 2.0, false);
        // Painted again because the zoom and the pointer change what is drawn, and those marks
        // have to stay inside as well.
        chart.Paint(canvas, 10, 10, size, size);
        canvas.detach();
        const platform::Rect inside = platform::Rect::fromSize(10, 10, size, size);
        int outside = 0;
        for (int y = 0; y < size + 20; ++y)
            for (int x = 0; x < size + 20; ++x)
                outside += !inside.contains({x, y}) && memory.bitmap().pixel(x, y) != platform::Color{0x123456};
        EXPECT_EQ(outside, 0);
    }
}

} // namespace
} // namespace vt
