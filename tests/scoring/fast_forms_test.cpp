// The families' forms over runs of positions and over several series at once, against each
// indicator's compute at every single position: awkward random series (zero closes, flat
// stretches, huge volumes), positions before, inside and beyond the bars, and series of
// different lengths walked side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/base_object.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "scoring/indicator.h"
#include "scoring/indicator_list.h"
#include "scoring/oscillators_volume.h"
#include "scoring/position_scorer.h"
#include "scoring/trend_momentum.h"

namespace vt {
namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

NonnullRefPtr<PriceSeries> awkwardSeries(std::mt19937& rng, int32_t count) {
    std::vector<SeriesBar> bars(static_cast<size_t>(count));
    std::uniform_real_distribution<double> move(-0.06, 0.06);
    std::uniform_int_distribution<int32_t> pick(0, 99);
    double close = 1.0 + pick(rng);
    for (SeriesBar& bar : bars) {
        const int32_t kind = pick(rng);
        if (kind >= 8) close = std::max(0.01, close * (1.0 + move(rng)));
        if (kind == 0) close = 0.0;
        if (kind == 1) close = 65535.0;
        bar.close = std::round(close * 100.0) / 100.0;
        bar.open = kind < 6 ? bar.close : std::round(close * (1.0 + move(rng)) * 100.0) / 100.0;
        bar.high = std::max(bar.open, bar.close);
        bar.low = std::min(bar.open, bar.close);
        bar.volume = kind == 3 ? 0 : kind == 4 ? 2000000000 : 1000 + pick(rng) * 500;
        bar.date = 1;
    }
    return MakeRef<PriceSeries>("RND", bars.data(), count);
}

// Positions around and inside a series of count bars, ascending, some repeated.
std::vector<int32_t> probePositions(int32_t count) {
    std::vector<int32_t> p = {-3, -1, 0, 0, 1, 2, 9, 10, 17, 18, 19, 30};
    for (int32_t d : {-20, -10, -2, -1, 0, 1, 5}) p.push_back(count + d);
    std::sort(p.begin(), p.end());
    return p;
}

TEST(FastForms, ValuesAtPositionsMatchCompute) {
    std::mt19937 rng(23);
    const NonnullRefPtr<PriceSeries> reference = awkwardSeries(rng, 70);
    for (int32_t count : {0, 1, 2, 3, 10, 19, 20, 29, 45, 160}) {
        const NonnullRefPtr<PriceSeries> series = awkwardSeries(rng, count);
        const std::vector<int32_t> positions = probePositions(count);
        PositionScratch scratch;
        for (const IndicatorInfo& info : kIndicatorTable) {
            const RefPtr<Indicator> indicator = AdoptRef(createIndicator(info.id));
            indicator->setReferenceSeries(reference.get());
            for (const int32_t window : {kScoringWindow, 7}) {
                std::vector<double> values(positions.size(), -1.0);
                indicatorValues(info.id, *series, reference.get(), window, positions.data(),
                                static_cast<int32_t>(positions.size()), values.data(), scratch);
                for (size_t i = 0; i < positions.size(); ++i) {
                    indicator->compute(*series, positions[i], window);
                    ASSERT_TRUE(sameBits(values[i], indicator->value()))
                        << info.displayName << " count " << count << " position " << positions[i] << " window "
                        << window << ": " << values[i] << " vs " << indicator->value();
                }
            }
        }
    }
}

TEST(FastForms, RunsOverEveryPositionMatchTheLiteralWalks) {
    std::mt19937 rng(29);
    for (int32_t count : {1, 2, 27, 120}) {
        const NonnullRefPtr<PriceSeries> series = awkwardSeries(rng, count);
        std::vector<int32_t> positions(static_cast<size_t>(count));
        for (int32_t p = 0; p < count; ++p) positions[static_cast<size_t>(p)] = p;
        std::vector<double> macd(positions.size());
        std::vector<double> stochastic(positions.size());
        std::vector<double> k, fast;
        macdXRun(*series, positions.data(), count, macd.data());
        stochasticRun(*series, positions.data(), count, stochastic.data(), k, fast);
        for (int32_t p = 0; p < count; ++p) {
            ASSERT_TRUE(sameBits(macd[static_cast<size_t>(p)], macdXHistogram(*series, p))) << count << " " << p;
            ASSERT_TRUE(sameBits(stochastic[static_cast<size_t>(p)], stochasticValue(*series, p))) << count << " " << p;
        }
    }
}

TEST(FastForms, SideBySideWalksMatchOneAtATime) {
    std::mt19937 rng(31);
    // Groups of equal lengths, of different ones, with empty and missing series, all-zero
    // closes (the averages seeded again at every bar), a slow average brought to exactly 0
    // midway (seeded again from the closes behind it) and a last group that is not full.
    const std::vector<int32_t> lengths = {-3, -3, -3, -3, 300, 300, 300, 300, 300, 57, 299, 120, 1, 0, -1, 2,
                                          -2, 80, -2, 80, 500, 500, 3};
    // held owns the series; the walks take the plain pointers.
    std::vector<RefPtr<PriceSeries>> held;
    for (int32_t n : lengths) {
        if (n == -1) {
            held.push_back(nullptr);
        } else if (n == -2) {
            std::vector<SeriesBar> zeros(90);
            held.push_back(MakeRef<PriceSeries>("ZERO", zeros.data(), 90));
        } else if (n == -3) {
            // Newest first: 20 varied closes, then -25 after forty closes of 2, where the slow
            // average steps from 2 to 2 + (-27) * 2 / 27 = 0.
            std::vector<SeriesBar> bars(61);
            for (size_t i = 0; i < bars.size(); ++i) bars[i].close = i < 20 ? 1.0 + static_cast<double>(i % 7) : 2.0;
            bars[20].close = -25.0;
            held.push_back(MakeRef<PriceSeries>("CUT", bars.data(), 61));
        } else {
            held.push_back(awkwardSeries(rng, n));
        }
    }
    std::vector<PriceSeries*> series;
    for (const RefPtr<PriceSeries>& s : held) series.push_back(s.get());
    for (size_t from = 0; from < series.size(); ++from) {
        const size_t take = series.size() - from;
        std::vector<double> values(take, -1.0);
        macdXNewest(series.data() + from, static_cast<int32_t>(take), values.data());
        for (size_t i = 0; i < take; ++i) {
            const PriceSeries* s = series[from + i];
            const double expected = s ? macdXHistogram(*s, 0) : 0.0;
            ASSERT_TRUE(sameBits(values[i], expected)) << "from " << from << " series " << from + i;
        }
    }
    // At several positions, unsorted, before, inside and beyond the bars.
    const std::vector<int32_t> positions = {40, -2, 0, 5, 59, 61, 300, 1000, 10};
    const int32_t m = static_cast<int32_t>(positions.size());
    for (size_t from = 0; from < series.size(); ++from) {
        const size_t take = series.size() - from;
        std::vector<double> values(take * positions.size(), -1.0);
        macdXSideBySide(series.data() + from, static_cast<int32_t>(take), positions.data(), m, values.data());
        for (size_t i = 0; i < take; ++i) {
            const PriceSeries* s = series[from + i];
            for (size_t k = 0; k < positions.size(); ++k) {
                const double expected = s ? macdXHistogram(*s, positions[k]) : 0.0;
                ASSERT_TRUE(sameBits(values[i * positions.size() + k], expected))
                    << "from " << from << " series " << from + i << " position " << positions[k];
            }
        }
    }
}

} // namespace
} // namespace vt
