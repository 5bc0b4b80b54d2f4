// Toolkit drawing costs that every repaint pays: the tiled panel background, word wrapping,
// and the status bar's progress part, which is drawn again at every progress step.
#include <benchmark/benchmark.h>

#include <string>

#include "app/status_bar.h"
#include "platform/gdi/device_context.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/picture.h"

namespace {

using namespace vt;

platform::Bitmap tile() {
    platform::Bitmap b(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) b.setPixel(x, y, platform::rgb(220 + (x + y) % 20, 230, 240));
    return b;
}

// A panel's background: the picture tiled over (0, 0, 1024, 600).
void BM_TiledBackground1024x600(benchmark::State& state) {
    platform::MemoryDc memory(1024, 600);
    Picture* picture = new Picture(tile());
    Canvas canvas;
    canvas.attach({}, &memory.dc(), nullptr, kColourWhite, kColourBlack, 0, 0);
    canvas.setBackgroundPicture(picture);
    for (auto _ : state) {
        canvas.fillRect(0, 0, 1024, 600);
        benchmark::DoNotOptimize(memory.bitmap().data());
    }
    canvas.detach();
    Release(picture);
    state.SetItemsProcessed(state.iterations() * 1024 * 600);
}
BENCHMARK(BM_TiledBackground1024x600);

// Wrapping a paragraph of the user guide's length into a 300-pixel column.
void BM_WrappedText(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "Simulate trades from the time zone of the exchange, day by day. ";
    platform::MemoryDc memory(320, 2000);
    Font* font = new Font("Arial", 0, 9);
    Canvas canvas;
    canvas.attach({}, &memory.dc(), font, kColourWhite, kColourBlack, 0, 0);
    const bool draw = state.range(0) != 0;
    for (auto _ : state) {
        CanvasRect r{10, 10, 300, 1980};
        canvas.drawWrappedText(text, r, 0, 0, !draw);
        benchmark::DoNotOptimize(r.height);
    }
    canvas.detach();
    canvas.setFont(nullptr);
    Release(font);
}
BENCHMARK(BM_WrappedText)->Arg(0)->Arg(1);

// One progress step's redraw of part 0: text, tube and percentage through an off-screen bitmap.
void BM_StatusBarProgressPart(benchmark::State& state) {
    platform::MemoryDc control(660, 24);
    StatusBar bar;
    Font* font = new Font("Arial", 0, 9);
    bar.SetFont(font);
    Release(font);
    bar.SetMessage("Computing stock scores...");
    bar.SetProgressRange(1000);
    bar.SetProgressMode(true);
    int32_t step = 0;
    for (auto _ : state) {
        bar.SetProgress(step = (step + 1) % 1000, false);
        bar.DrawPart(0, control.dc(), platform::Rect{2, 2, 520, 22});
    }
}
BENCHMARK(BM_StatusBarProgressPart);

}  // namespace

BENCHMARK_MAIN();
