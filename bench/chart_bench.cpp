// The stock chart's paints: a full redraw (a new view, so the scale, the ticks and the bars
// are all drawn afresh) with 5000 and with 60 bars in view, the repaint after a crosshair
// move, which copies the kept picture of the bars and draws only the crosshair and read-out,
// and a repaint clipped to what such a move invalidates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ref_ptr.h"
#include "database/history_format.h"
#include "database/price_series.h"
#include "platform/gdi/device_context.h"
#include "ui/canvas.h"
#include "views/stock_chart_panel.h"

namespace {

using namespace vt;

constexpr int kWidth = 602, kHeight = 259;  // the chart area of the Stocks page at its first size

// 5000 weekdays of a seeded walk from 1990 on, with volume.
NonnullRefPtr<PriceSeries> longSeries() {
    std::vector<SeriesBar> newestFirst;
    uint32_t state = 7;
    double price = 40;
    int32_t year = 1990, month = 1, day = 1;
    for (int32_t i = 0; i < 5000; ++i) {
        state = state * 1664525u + 1013904223u;
        const double move = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.05;
        const double close = std::max(price * (1 + move), 1.0);
        newestFirst.push_back({history::packDate(year, month, day), price, std::max(price, close) * 1.01,
                               std::min(price, close) * 0.99, close, static_cast<int32_t>(100000 + state % 900000)});
        price = close;
        if (++day > 28) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    std::reverse(newestFirst.begin(), newestFirst.end());
    return MakeRef<PriceSeries>("BENCH", newestFirst.data(), static_cast<int32_t>(newestFirst.size()));
}

struct Bench {
    explicit Bench(bool averages) : series(longSeries()), chart(series.get()), memory(kWidth, kHeight) {
        canvas.attach({}, &memory.dc(), nullptr, kColourWhite, kColourBlack, 0, 0);
        chart.setAverageShown(ChartAverage::Short, averages);
        chart.setAverageShown(ChartAverage::Long, averages);
        chart.Paint(canvas, 0, 0, kWidth, kHeight);
    }
    ~Bench() { canvas.detach(); }
    NonnullRefPtr<PriceSeries> series;
    StockChart chart;
    platform::MemoryDc memory;
    Canvas canvas;
};

// state.range(0): bars in view; range(1): the averages drawn as well.
void BM_ChartFullRedraw(benchmark::State& state) {
    Bench b(state.range(1) != 0);
    const int32_t count = static_cast<int32_t>(state.range(0));
    int32_t shift = 0;
    for (auto _ : state) {
        // Two views taken in turn, so that every paint draws the bars anew.
        b.chart.show(5000 - count - shift, count);
        shift ^= 1;
        b.chart.Paint(b.canvas, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(b.memory.bitmap().data());
    }
}
BENCHMARK(BM_ChartFullRedraw)->Args({5000, 0})->Args({5000, 1})->Args({60, 0})->Args({60, 1})->Unit(benchmark::kMicrosecond);

// The pointer moving across the plot with 5000 bars in view; the whole area repainted.
void BM_ChartCrosshairMove(benchmark::State& state) {
    Bench b(true);
    b.chart.show(0, 5000);
    b.chart.Paint(b.canvas, 0, 0, kWidth, kHeight);
    const ChartBox plot = b.chart.layout().priceArea;
    const bool clipped = state.range(0) != 0;
    double x = plot.x + 10;
    for (auto _ : state) {
        x = x + 7 < plot.x + plot.width - 10 ? x + 7 : plot.x + 10;
        b.chart.pointerMove(x, plot.y + plot.height / 2, false);
        if (clipped) {
            // What the move invalidates: the crosshair's lines and the read-out, old and new.
            b.canvas.setClip(x - 10, plot.y, 20, plot.height);
        }
        b.chart.Paint(b.canvas, 0, 0, kWidth, kHeight);
        if (clipped) b.canvas.clearClip();
        benchmark::DoNotOptimize(b.memory.bitmap().data());
    }
}
BENCHMARK(BM_ChartCrosshairMove)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
