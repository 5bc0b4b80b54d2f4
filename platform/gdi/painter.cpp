/*
 * Puts solid, patterned, inverted and blended pixels into a 32-bit bitmap, confined to a clip
 * region. Row operations go through forClipped, which cuts a span against the clip rectangles and
 * hands the surviving pieces to a lambda, while single pixels ask visible first. There is no
 * separate check against the bitmap's edges, so a clip reaching outside it would mean writes out
 * of bounds. ellipseSpan stands apart: it only computes a row's extent and draws nothing.
 */
#include "platform/gdi/painter.h"

#include <algorithm>
#include <cmath>

namespace vt::platform::detail {

// The clip rectangles are disjoint, so a pixel reaches f at most once; inverting and blending
// depend on that. With clip pieces [0, 10) and [20, 30) on the row, a span [5, 25) yields f(5, 10)
// and f(20, 25).
template <class F>
void Painter::forClipped(int y, int x0, int x1, F&& f) {
    if (x1 <= x0) return;
    for (const Rect& c : clip_.rects()) {
        if (c.top > y) break;  // sorted by top
        if (y >= c.bottom) continue;
        const int a = std::max(x0, c.left);
        const int b = std::min(x1, c.right);
        if (a < b) f(a, b);
    }
}

void Painter::span(int y, int x0, int x1, Color c) {
    const std::uint32_t px = toPixel(c);
    forClipped(y, x0, x1, [&](int a, int b) {
        std::uint32_t* row = bitmap_.row(y);
        std::fill(row + a, row + b, px);
    });
}

void Painter::brushSpan(int y, int x0, int x1, const Brush& br) {
    switch (br.style) {
    case BrushStyle::None:
        return;
    case BrushStyle::Solid:
        span(y, x0, x1, br.color);
        return;
    case BrushStyle::Checker: {
        const std::uint32_t p0 = toPixel(br.color), p1 = toPixel(br.color2);
        forClipped(y, x0, x1, [&](int a, int b) {
            std::uint32_t* row = bitmap_.row(y);
            // Parity comes from bitmap coordinates, not from the span's start, so the pattern
            // lines up across clip pieces and neighbouring shapes.
            for (int x = a; x < b; ++x) row[x] = ((x + y) & 1) ? p1 : p0;
        });
        return;
    }
    }
}

void Painter::rect(const Rect& r, Color c) {
    // Cutting to the bounds first keeps the loop off rows outside the clip. The spans still clip,
    // because the bounds can include gaps between rectangles.
    const Rect b = r.intersection(clip_.bounds());
    for (int y = b.top; y < b.bottom; ++y) span(y, b.left, b.right, c);
}

void Painter::brushRect(const Rect& r, const Brush& br) {
    if (br.style == BrushStyle::None) return;
    const Rect b = r.intersection(clip_.bounds());
    for (int y = b.top; y < b.bottom; ++y) brushSpan(y, b.left, b.right, br);
}

bool Painter::visible(int x, int y) const {
    const std::vector<Rect>& rects = clip_.rects();
    if (rects.size() == 1) return rects.front().contains({x, y});  // the usual case
    return clip_.contains({x, y});
}

void Painter::plot(int x, int y, Color c) {
    if (visible(x, y)) bitmap_.row(y)[x] = toPixel(c);
}

void Painter::invertPixel(int x, int y) {
    // The mask leaves the top byte alone, and a second inversion restores the pixel.
    if (visible(x, y)) bitmap_.row(y)[x] ^= 0x00FFFFFFu;
}

void Painter::invertSpan(int y, int x0, int x1) {
    forClipped(y, x0, x1, [&](int a, int b) {
        std::uint32_t* row = bitmap_.row(y);
        for (int x = a; x < b; ++x) row[x] ^= 0x00FFFFFFu;
    });
}

void Painter::blendRow(int y, int x, const std::uint8_t* coverage, int n, Color c) {
    const std::uint32_t sr = (c >> 16) & 0xFF, sg = (c >> 8) & 0xFF, sb = c & 0xFF;
    forClipped(y, x, x + n, [&](int a, int b) {
        std::uint32_t* row = bitmap_.row(y);
        for (int px = a; px < b; ++px) {
            // Indexed from the unclipped start x, so a piece cut on the left still reads its own
            // samples.
            const std::uint32_t k = coverage[px - x];
            if (k == 0) continue;
            if (k == 255) {
                row[px] = toPixel(c);
                continue;
            }
            const std::uint32_t d = row[px];
            const std::uint32_t inv = 255 - k;
            // (t + (t >> 8)) >> 8 with t = x + 128 is x / 255 rounded, exactly, for x up to 255 * 255.
            auto mix = [&](std::uint32_t src, std::uint32_t dst) {
                // For example src 200, dst 100, k 51: 10200 + 20400 + 128 = 30728, then (30728 +
                // 120) >> 8 = 120.
                const std::uint32_t t = src * k + dst * inv + 128;
                return (t + (t >> 8)) >> 8;
            };
            const std::uint32_t r = mix(sr, (d >> 16) & 0xFF);
            const std::uint32_t g = mix(sg, (d >> 8) & 0xFF);
            const std::uint32_t bl = mix(sb, d & 0xFF);
            row[px] = 0xFF000000u | (r << 16) | (g << 8) | bl;
        }
    });
}

void ellipseSpan(const Rect& r, int y, int& left, int& right) {
    left = right = 0;
    const int w = r.width(), h = r.height();
    if (w <= 0 || h <= 0 || y < r.top || y >= r.bottom) return;
    // Work in half-pixel units so that the centre and pixel centres are exact and mirrored rows
    // and columns get the same answers.
    const double a = w / 2.0, b = h / 2.0;
    const double dy = (2.0 * (y - r.top) + 1.0 - h) / 2.0;  // pixel centre to centre, rows
    const double t = 1.0 - (dy * dy) / (b * b);
    if (t < 0) return;
    const double hw = a * std::sqrt(t);
    int half;  // pixels on each side of the centre line
    // An odd width has a pixel column on the centre line, an even one has the line between two
    // columns. Top row of a 5 x 5 box: dy = -2, hw = 1.5, half = 1, three pixels. Top row of 4 x
    // 4: dy = -1.5, hw is about 1.32, half = 1, two pixels.
    if (w % 2 == 1) {
        half = static_cast<int>(std::floor(hw));  // centre pixel plus `half` on each side
        const int centre = r.left + w / 2;
        left = centre - half;
        right = centre + half + 1;
    } else {
        half = static_cast<int>(std::floor(hw + 0.5));  // offsets 0.5, 1.5, ... up to hw
        const int centre = r.left + w / 2;  // first pixel right of the centre line
        left = centre - half;
        right = centre + half;
    }
    left = std::max(left, r.left);
    right = std::min(right, r.right);
    // With an even width, hw below 0.5 gives half = 0, so an end row of a tall, narrow ellipse can
    // be empty.
    if (right <= left) left = right = 0;
}

}  // namespace vt::platform::detail
