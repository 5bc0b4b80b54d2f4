// Toolkit drawing costs that every repaint pays: the tiled panel background, word wrapping,
// and the status line's progress part, which is drawn again at every progress step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "core/ref_ptr.h"
#include "platform/gdi/device_context.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/picture.h"
#include "ui/progress_tube.h"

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
    const NonnullRefPtr<Picture> picture = MakeRef<Picture>(tile());
    Canvas canvas;
    canvas.attach({}, &memory.dc(), nullptr, kColourWhite, kColourBlack, 0, 0);
    canvas.setBackgroundPicture(picture.get());
    for (auto _ : state) {
        canvas.fillRect(0, 0, 1024, 600);
        benchmark::DoNotOptimize(memory.bitmap().data());
    }
    canvas.detach();
    state.SetItemsProcessed(state.iterations() * 1024 * 600);
}
BENCHMARK(BM_TiledBackground1024x600);

// Wrapping a paragraph of the user guide's length into a 300-pixel column.
void BM_WrappedText(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "Simulate trades from the time zone of the exchange, day by day. ";
    platform::MemoryDc memory(320, 2000);
    const NonnullRefPtr<Font> font = MakeRef<Font>("Arial", 0, 9);
    Canvas canvas;
    canvas.attach({}, &memory.dc(), font.get(), kColourWhite, kColourBlack, 0, 0);
    const bool draw = state.range(0) != 0;
    for (auto _ : state) {
        CanvasRect r{10, 10, 300, 1980};
        canvas.drawWrappedText(text, r, 0, 0, !draw);
        benchmark::DoNotOptimize(r.height);
    }
    canvas.detach();
    canvas.setFont(nullptr);
}
BENCHMARK(BM_WrappedText)->Arg(0)->Arg(1);

// One progress step's redraw of the status line's message part, as the status bar draws it: the
// message, the tube and the percentage into an off-screen bitmap, then onto the control.
void BM_ProgressStep(benchmark::State& state) {
    platform::MemoryDc control(660, 24);
    const NonnullRefPtr<Font> font = MakeRef<Font>("Arial", 0, 9);
    const platform::Color face = platform::sysColor(platform::SysColor::ButtonFace);
    const int32_t w = 514, h = 16;  // the part's inside
    int32_t step = 0;
    for (auto _ : state) {
        step = (step + 1) % 1000;
        platform::MemoryDc off(w, h, face);
        Canvas canvas;
        canvas.attach({}, &off.dc(), font.get(), face, kColourBlack, 0, 0);
        const double baseline = std::trunc((h - (canvas.ascent() + canvas.descent())) / 2) + canvas.ascent();
        const int32_t half = w / 2;
        canvas.setClip(0, 0, half, h);
        canvas.drawText("Computing stock scores...", 2, baseline);
        canvas.clearClip();
        const int32_t labelWidth = static_cast<int32_t>(canvas.textWidth("100%")) + 5;
        const int32_t barX = half + labelWidth;
        DrawProgressTube(canvas, barX, 0, (w - barX) * step / 1000, h);
        const std::string percent = std::to_string(step / 10) + "%";
        canvas.setBackColour(face);
        canvas.fillRect(half, 0, labelWidth, h);
        canvas.drawText(percent.c_str(), half + std::trunc((labelWidth - canvas.textWidth(percent.c_str())) / 2), baseline);
        canvas.detach();
        control.dc().blit(platform::Rect::fromSize(5, 4, w, h), off.bitmap(), platform::Point{0, 0});
    }
}
BENCHMARK(BM_ProgressStep);

}  // namespace

BENCHMARK_MAIN();
