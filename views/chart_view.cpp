#include "views/chart_view.h"

#include <algorithm>
#include <cmath>

#include "database/price_series.h"

namespace vt {

namespace {

constexpr const char* kRangeLabels[kChartRangeCount] = {"1M", "3M", "6M", "1Y", "2Y", "5Y", "All"};
constexpr int32_t kRangeMonths[kChartRangeCount] = {1, 3, 6, 12, 24, 60, 0};

// Each notch of the wheel shows this share of the bars (or their inverse when zooming out).
constexpr double kNotchFactor = 0.8;

int32_t daysInMonth(int32_t year, int32_t month) {
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) return 29;
    return month >= 1 && month <= 12 ? kDays[month - 1] : 31;
}

// The packed date `months` months before a packed date; a day the earlier month lacks
// becomes its last (three months before December 31 is September 30).
int32_t monthsBefore(int32_t date, int32_t months) {
    const int32_t year = date >> 16, month = (date >> 8) & 0xFF, day = date & 0xFF;
    const int32_t serial = year * 12 + (month - 1) - months;
    const int32_t y = serial / 12, m = serial % 12 + 1;
    return y * 65536 + m * 256 + std::min(day, daysInMonth(y, m));
}

} // namespace

const char* chartRangeLabel(ChartRange range) {
    const int32_t i = static_cast<int32_t>(range);
    return i >= 0 && i < kChartRangeCount ? kRangeLabels[i] : "";
}

int32_t chartRangeMonths(ChartRange range) {
    const int32_t i = static_cast<int32_t>(range);
    return i >= 0 && i < kChartRangeCount ? kRangeMonths[i] : 0;
}

void ChartView::reset(int32_t total) {
    total_ = std::max(total, 0);
    showNewest(kChartDefaultBars);
}

int32_t ChartView::fewest() const { return std::min(total_, kChartFewestBars); }

void ChartView::showNewest(int32_t count) { show(total_ - count, count); }

void ChartView::show(int32_t first, int32_t count) {
    count_ = std::clamp(count, std::min(total_, 1), total_);
    first_ = std::clamp(first, 0, total_ - count_);
}

void ChartView::pan(int32_t bars) {
    const int64_t moved = int64_t{first_} + bars;
    first_ = static_cast<int32_t>(std::clamp<int64_t>(moved, 0, total_ - count_));
}

bool ChartView::zoomTo(int32_t count, int32_t anchor, int32_t slot) {
    const int32_t before = first_, beforeCount = count_;
    count_ = std::clamp(count, fewest(), total_);
    first_ = std::clamp(anchor - slot, 0, total_ - count_);
    return first_ != before || count_ != beforeCount;
}

int32_t ChartView::zoomedCount(int32_t notches) const {
    notches = std::clamp(notches, -100, 100);
    const double scaled = count_ * std::pow(kNotchFactor, notches);
    int32_t next = static_cast<int32_t>(std::lround(std::min(scaled, 1e9)));
    // A small view still moves by at least one bar per notch.
    if (notches > 0 && next >= count_) next = count_ - 1;
    if (notches < 0 && next <= count_) next = count_ + 1;
    return std::clamp(next, fewest(), total_);
}

int32_t ChartView::rangeStart(const PriceSeries& series, ChartRange range) {
    const int32_t total = series.count();
    if (total <= 0) return -1;
    if (range == ChartRange::All) return 0;
    const int32_t target = monthsBefore(series.bar(0).date, chartRangeMonths(range));
    if (series.bar(total - 1).date > target) return -1;
    // The newest-first position of the oldest bar on or after the target: bars are dated in
    // order, so a binary search over positions.
    int32_t lo = 0, hi = total - 1;  // bar(lo).date >= target holds for lo = 0 unless all older
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo + 1) / 2;
        if (series.bar(mid).date >= target) lo = mid;
        else hi = mid - 1;
    }
    return total - 1 - lo;
}

bool ChartView::showRange(const PriceSeries& series, ChartRange range) {
    const int32_t start = rangeStart(series, range);
    if (start < 0) return false;
    total_ = series.count();
    const int32_t count = std::max(total_ - start, fewest());
    show(total_ - count, count);
    return true;
}

} // namespace vt
