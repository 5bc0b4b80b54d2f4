// Drawing throughput: text, fills, lines, shapes and blits into in-memory bitmaps.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/edges.h"
#include "platform/gdi/png_codec.h"

namespace {

using namespace vt::platform;

// 9 points at 96 pixels per inch, as the status bar's Arial.
FontRef statusFont() { return Font::create({"Arial", -(96 * 9 / 72)}); }

// Gives 1000 labels that all differ, since the price part repeats after 900 and the percentage
// after 17: label 0 is "MSFT 100.25 +0%" and label 999 is "MSFT 199.25 +13%".
std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (int i = 0; i < 1000; ++i) out.push_back("MSFT " + std::to_string(100 + i % 900) + ".25 +" + std::to_string(i % 17) + "%");
    return out;
}

void BM_TextOut1000Strings(benchmark::State& state) {
    Bitmap bmp(1024, 600, 0xF0F0F0);
    DeviceContext dc(bmp);
    dc.setFont(statusFont());
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.setTextAlign(kAlignBaseline | kAlignLeft);
    const std::vector<std::string> text = labels();
    for (auto _ : state) {
        // Eight columns 125 pixels apart and rows 4 pixels apart, so the texts overlap. The last
        // one, i = 999, goes to x = 875 and y = 14 + 496 = 510, inside the bitmap.
        for (int i = 0; i < 1000; ++i) dc.textOut((i % 8) * 125, 14 + (i / 8) * 4 % 590, text[static_cast<std::size_t>(i)]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TextOut1000Strings)->Unit(benchmark::kMillisecond);

// Measures without drawing, so no bitmap or device context is needed. The sum goes to
// DoNotOptimize so that the compiler cannot drop the calls.
void BM_TextWidth1000Strings(benchmark::State& state) {
    const FontRef font = statusFont();
    const std::vector<std::string> text = labels();
    long long sum = 0;
    for (auto _ : state) {
        for (const std::string& s : text) sum += font->textWidth(s);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TextWidth1000Strings)->Unit(benchmark::kMicrosecond);

void BM_WrappedText(benchmark::State& state) {
    Bitmap bmp(400, 300, 0xFFFFFF);
    DeviceContext dc(bmp);
    dc.setFont(Font::create({"MS Sans Serif", -11}));
    dc.setBackgroundMode(BackgroundMode::Transparent);
    const std::string para =
        "Simulate trades from the time zone of: the last 30 days, 90 days or six months of history, with entry "
        "and exit conditions on the short-term and long-term scores. Every simulated trade can be inspected.";
    for (auto _ : state) {
        dc.drawText(Rect{10, 10, 390, 290}, para, kTextWordBreak);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WrappedText)->Unit(benchmark::kMicrosecond);

void BM_FillRect(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    Bitmap bmp(1024, 768);
    DeviceContext dc(bmp);
    Color c = 0;
    for (auto _ : state) {
        dc.fillRect({0, 0, size, size}, c++);
        benchmark::ClobberMemory();
    }
    // Items are pixels here, which makes the three sizes comparable as a rate: size 768 counts
    // 589824 per pass.
    state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_FillRect)->Arg(16)->Arg(256)->Arg(768);

void BM_FillRectThroughRegionClip(benchmark::State& state) {
    Bitmap bmp(1024, 768);
    DeviceContext dc(bmp);
    Region visible(Rect{0, 0, 1024, 768});
    // The holes start at x = 60, 180 and so on up to 900 and are 80 wide, leaving 40-pixel strips
    // between them. A single fill therefore has to be split around them.
    for (int i = 0; i < 8; ++i) visible.subtract(Rect::fromSize(60 + i * 120, 100, 80, 500));  // eight children
    dc.setBaseClip(visible);
    for (auto _ : state) {
        dc.fillRect({0, 0, 1024, 768}, 0xF0F0F0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillRectThroughRegionClip);

void BM_Lines(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    Bitmap bmp(640, 400);
    DeviceContext dc(bmp);
    dc.setPen({0x0000FF, width});
    for (auto _ : state) {
        // The factor 7 varies the slope: i = 100 runs from x = 100 to x = 60 and is steep, while i
        // = 91 runs from 91 to 637, wider than its 399-pixel height.
        for (int i = 0; i < 1000; ++i) dc.line({i % 640, 0}, {(i * 7) % 640, 399});
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Lines)->Arg(1)->Arg(3);

// The chart's candles: a wick and a body per bar, 800 bars.
void BM_Candles(benchmark::State& state) {
    Bitmap bmp(640, 400, 0xD9D9D9);
    DeviceContext dc(bmp);
    for (auto _ : state) {
        for (int i = 0; i < 800; ++i) {
            // 800 bars share 586 pixels, so some neighbours fall on the same x and bodies overlap.
            // The last bar starts at 7 + 585 = 592, and top stays between 20 and 219, so the wicks
            // end inside the bitmap.
            const int x = 7 + (i * 586) / 800, top = 20 + (i * 37) % 200;
            dc.setPen({i % 3 ? 0x0000FFu : 0xDF0000u, 1});
            dc.line({x + 1, top}, {x + 1, top + 40});
            // Every third bar gets a body in its pen colour. The others are filled with the
            // bitmap's background, which wipes out the middle of the wick, so the wick has to be
            // drawn first.
            dc.fillRect({x, top + 10, x + 3, top + 30}, i % 3 ? 0xD9D9D9u : 0xDF0000u);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Candles)->Unit(benchmark::kMicrosecond);

void BM_EllipseAndPolygon(benchmark::State& state) {
    Bitmap bmp(256, 256);
    DeviceContext dc(bmp);
    dc.setPen({0x000000, 1});
    dc.setBrush({0xFFFF80});
    // The points are ordered so that the edges cross one another, which makes the fill handle a
    // self-intersecting outline and not just a convex one.
    const Point star[] = {{128, 8}, {200, 240}, {10, 90}, {246, 90}, {56, 240}};
    for (auto _ : state) {
        dc.ellipse({8, 8, 248, 248});
        dc.polygon(star);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EllipseAndPolygon)->Unit(benchmark::kMicrosecond);

void BM_ButtonFaces(benchmark::State& state) {
    Bitmap bmp(1024, 600, 0xF0F0F0);
    DeviceContext dc(bmp);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            // A grid of ten by ten cells, 100 by 60 pixels each. The last button starts at (900,
            // 540) and ends at (990, 563), so none is clipped by the bitmap.
            const Rect r = Rect::fromSize((i % 10) * 100, (i / 10) * 60, 90, 23);
            dc.fillRect(r, sysColor(SysColor::ButtonFace));
            const Rect in = drawEdge(dc, r, Edge::Raised);
            // The label is centred in the rectangle drawEdge returned, not in the whole button.
            dc.drawText(in, "&Apply Now", kTextCenter | kTextVCenter | kTextSingleLine);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ButtonFaces)->Unit(benchmark::kMicrosecond);

void BM_BlitFullWindow(benchmark::State& state) {
    Bitmap src(1024, 600, 0x123456), dst(1024, 600);
    DeviceContext dc(dst);
    for (auto _ : state) {
        dc.blit({0, 0, 1024, 600}, src, {0, 0});
        benchmark::ClobberMemory();
    }
    // Counts 4 bytes for each pixel, 2457600 for one pass.
    state.SetBytesProcessed(state.iterations() * 1024 * 600 * 4);
}
BENCHMARK(BM_BlitFullWindow);

void BM_HeadlessPresent(benchmark::State& state) {
    HeadlessBackend backend;
    const SurfaceId s = backend.createSurface({"bench", Rect::fromSize(0, 0, 1024, 600), kSurfaceVisible, 0});
    Bitmap frame(1024, 600, 0xF0F0F0);
    for (auto _ : state) backend.present(s, frame, frame.bounds());
}
BENCHMARK(BM_HeadlessPresent);

void BM_EncodePngScreenshot(benchmark::State& state) {
    Bitmap bmp(1024, 600, 0xF0F0F0);
    DeviceContext dc(bmp);
    dc.setFont(statusFont());
    // Drawn once before the loop, so the timing covers encoding alone, on an image with text in it
    // instead of one flat colour.
    for (int i = 0; i < 40; ++i) dc.textOut(10, i * 14, "Rebuild complete. 4201 stocks scored.");
    for (auto _ : state) benchmark::DoNotOptimize(encodePng(bmp));
}
BENCHMARK(BM_EncodePngScreenshot)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
