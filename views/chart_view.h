#pragma once
// Which bars of a series the chart shows: a run of consecutive bars counted oldest first
// (index 0 is the oldest bar), moved by zooming around a point, panning and the range
// choices. Knows nothing of drawing; the chart turns pixels into bar counts for it.
#include <cstdint>

namespace vt {

class PriceSeries;

// The range choices, shortest first.
enum class ChartRange : int32_t { Month1, Month3, Month6, Year1, Year2, Year5, All, kCount };
inline constexpr int32_t kChartRangeCount = static_cast<int32_t>(ChartRange::kCount);
const char* chartRangeLabel(ChartRange range);
// Months the range spans; 0 for All.
int32_t chartRangeMonths(ChartRange range);

// A first view of a series shows at most this many of its newest bars.
inline constexpr int32_t kChartDefaultBars = 800;
// Zooming in stops at this many bars (or the whole series when it is shorter).
inline constexpr int32_t kChartFewestBars = 20;

class ChartView {
public:
    // The default view of a series of total bars: the newest kChartDefaultBars.
    void reset(int32_t total);
    int32_t total() const { return total_; }
    int32_t first() const { return first_; }
    int32_t count() const { return count_; }
    int32_t last() const { return first_ + count_ - 1; }
    // The fewest bars a zoom may leave.
    int32_t fewest() const;

    // Shows count bars ending at the newest one (clamped to what there is).
    void showNewest(int32_t count);
    // Shows count bars from first, both clamped so that the view stays inside the series.
    void show(int32_t first, int32_t count);
    // Moves the view by bars (positive: towards newer bars), clamped at both ends.
    void pan(int32_t bars);
    void toOldest() { pan(-total_); }
    void toNewest() { pan(total_); }
    // Shows count bars (clamped to fewest()..total) with bar `anchor` in slot `slot` of the
    // view (0 the leftmost), as near as the ends of the series allow. Answers whether the
    // view changed.
    bool zoomTo(int32_t count, int32_t anchor, int32_t slot);
    // The bar count after zooming by notches of the wheel (positive: in, fewer bars).
    int32_t zoomedCount(int32_t notches) const;

    // The first bar of the view that a range choice gives: the oldest bar dated on or after
    // the day `months` months before the newest bar's date; -1 when the series does not
    // reach back that far (the range is longer than the series).
    static int32_t rangeStart(const PriceSeries& series, ChartRange range);
    // Shows the range; false (and nothing changes) when the series is shorter than it.
    bool showRange(const PriceSeries& series, ChartRange range);

private:
    int32_t total_ = 0;
    int32_t first_ = 0;
    int32_t count_ = 0;
};

} // namespace vt
