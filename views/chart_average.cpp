/*
 * Both lines are indexed oldest first while the series stores its bars newest first, so a bar p
 * steps back from the newest lands at total - 1 - p.
 */
#include "views/chart_average.h"

#include <limits>

#include "database/price_series.h"
#include "views/screen_criteria.h"

namespace vt {

std::vector<double> screenAverageLine(const PriceSeries& series) {
    const int32_t total = series.count();
    std::vector<double> line(static_cast<size_t>(total > 0 ? total : 0), std::numeric_limits<double>::quiet_NaN());
    // emaAt(n, p) runs these steps from the oldest bar up to p: one run gives every p.
    double value = 0.0;
    // Each step builds on the value before it, so the loop must run from the oldest bar to the
    // newest.
    for (int32_t q = total - 1; q >= 0; --q) {
        value = series.emaStep(kScreenAveragePeriod, q, value);
        const int32_t i = total - 1 - q;
        // Earlier results feed later steps but stay NaN in the line.
        if (i >= kScreenAveragePeriod - 1) line[static_cast<size_t>(i)] = value;
    }
    return line;
}

std::vector<double> simpleAverageLine(const PriceSeries& series, int32_t length) {
    const int32_t total = series.count();
    std::vector<double> line(static_cast<size_t>(total > 0 ? total : 0), std::numeric_limits<double>::quiet_NaN());
    if (length <= 0) return line;
    const SeriesBar* bars = series.bars();  // newest first
    // With 5 bars and length 3, p runs 0 to 2 and fills line[4], line[3] and line[2].
    for (int32_t p = 0; p + length <= total; ++p) {
        double sum = 0;
        for (int32_t k = 0; k < length; ++k) sum += bars[p + k].close;
        line[static_cast<size_t>(total - 1 - p)] = sum / length;
    }
    return line;
}

} // namespace vt
