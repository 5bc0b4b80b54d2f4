#pragma once
// Writing pixels through a clip: every drawing operation ends in these spans.
// Internal to platform/gdi.
#include <algorithm>
#include <cstdint>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/region.h"

namespace vt::platform::detail {

class Painter {
public:
    // clip: device coordinates, already intersected with the bitmap.
    Painter(Bitmap& target, const Region& clip) : bitmap_(target), clip_(clip) {}

    // [x0, x1) on row y.
    void span(int y, int x0, int x1, Color c);
    void brushSpan(int y, int x0, int x1, const Brush& b);
    void rect(const Rect& r, Color c);
    void brushRect(const Rect& r, const Brush& b);
    void plot(int x, int y, Color c);
    void invertPixel(int x, int y);
    void invertSpan(int y, int x0, int x1);
    // Blends c over a row of coverage values (0..255) starting at x.
    void blendRow(int y, int x, const std::uint8_t* coverage, int n, Color c);

    bool visible(int x, int y) const;
    const Region& clip() const { return clip_; }
    Bitmap& bitmap() { return bitmap_; }

private:
    template <class F>
    void forClipped(int y, int x0, int x1, F&& f);

    Bitmap& bitmap_;
    const Region& clip_;
};

// Pixel paths of shapes, in device coordinates.
// Calls plot(x, y, i) for the pixels of the line from a to b, end point excluded; i counts steps
// from a. Steps whose major coordinate lies outside [lo, hi) of `window` (grown by `margin`) are
// skipped without being walked, so far-away end points cost nothing. The minor coordinate is the
// exact line rounded to the nearest pixel, halves towards a's side.
template <class Plot>
void linePixels(Point a, Point b, const Rect& window, int margin, Plot&& plot) {
    const long long dx = static_cast<long long>(b.x) - a.x, dy = static_cast<long long>(b.y) - a.y;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const long long dMajor = xMajor ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
    const long long dMinor = xMajor ? (dy < 0 ? -dy : dy) : (dx < 0 ? -dx : dx);
    if (dMajor == 0) return;
    const int sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const long long start = xMajor ? a.x : a.y;
    const long long minorStart = xMajor ? a.y : a.x;
    const long long lo = static_cast<long long>(xMajor ? window.left : window.top) - margin;
    const long long hi = static_cast<long long>(xMajor ? window.right : window.bottom) + margin;
    long long i0 = 0, i1 = dMajor;
    if (sMajor > 0) {
        i0 = std::max(i0, lo - start);
        i1 = std::min(i1, hi - start);
    } else {
        i0 = std::max(i0, start - hi + 1);
        i1 = std::min(i1, start - lo + 1);
    }
    if (i0 >= i1) return;
    // off = (2 i dMinor + dMajor - 1) / (2 dMajor), kept as quotient and remainder step by step.
    const long long den = 2 * dMajor;
    const long long num0 = 2 * i0 * dMinor + dMajor - 1;
    long long off = num0 / den, rem = num0 % den;
    for (long long i = i0; i < i1; ++i) {
        const long long major = start + sMajor * i;
        const long long minor = minorStart + sMinor * off;
        if (xMajor) plot(static_cast<int>(major), static_cast<int>(minor), i);
        else plot(static_cast<int>(minor), static_cast<int>(major), i);
        rem += 2 * dMinor;
        if (rem >= den) {
            rem -= den;
            ++off;
        }
    }
}

// The filled span [left, right) of an ellipse inscribed in r on row y; empty when the row misses it.
// Symmetric in both axes by construction.
void ellipseSpan(const Rect& r, int y, int& left, int& right);

}  // namespace vt::platform::detail
