#include "platform/gdi/edges.h"

#include <algorithm>

namespace vt::platform {

namespace {

// One ring inside r: top and left in `topLeft`, bottom and right in `bottomRight`. The corners
// bottom-left and top-right belong to the bottom-right colour, as on the classic look.
Rect ring(DeviceContext& dc, const Rect& r, Color topLeft, Color bottomRight, unsigned sides) {
    if (r.isEmpty()) return r;
    Rect inner = r;
    // A corner shared with a side that is not drawn belongs to the side that is.
    const int topEnd = (sides & kSideRight) ? r.right - 1 : r.right;
    const int leftEnd = (sides & kSideBottom) ? r.bottom - 1 : r.bottom;
    if (sides & kSideTop) dc.fillRect({r.left, r.top, topEnd, r.top + 1}, topLeft);
    if (sides & kSideLeft) dc.fillRect({r.left, r.top, r.left + 1, leftEnd}, topLeft);
    if (sides & kSideBottom) dc.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    if (sides & kSideRight) dc.fillRect({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    if (sides & kSideTop) ++inner.top;
    if (sides & kSideLeft) ++inner.left;
    if (sides & kSideBottom) --inner.bottom;
    if (sides & kSideRight) --inner.right;
    return inner;
}

}  // namespace

Rect drawEdge(DeviceContext& dc, const Rect& r, Edge edge, unsigned sides) {
    const Color hi = sysColor(SysColor::ButtonHighlight);
    const Color light = sysColor(SysColor::Light3D);
    const Color shadow = sysColor(SysColor::ButtonShadow);
    const Color dark = sysColor(SysColor::DarkShadow3D);
    Rect in = r;
    switch (edge) {
    case Edge::Raised:
        in = ring(dc, in, hi, dark, sides);
        in = ring(dc, in, light, shadow, sides);
        break;
    case Edge::Sunken:
        in = ring(dc, in, shadow, hi, sides);
        in = ring(dc, in, dark, light, sides);
        break;
    case Edge::Etched:
        in = ring(dc, in, shadow, hi, sides);
        in = ring(dc, in, hi, shadow, sides);
        break;
    case Edge::Bump:
        in = ring(dc, in, light, dark, sides);
        in = ring(dc, in, shadow, hi, sides);
        break;
    case Edge::RaisedThin:
        in = ring(dc, in, hi, shadow, sides);
        break;
    case Edge::SunkenThin:
        in = ring(dc, in, shadow, hi, sides);
        break;
    case Edge::Pushed:
        in = ring(dc, in, dark, dark, sides);
        in = ring(dc, in, shadow, shadow, sides);
        break;
    }
    return in.isEmpty() ? Rect{in.left, in.top, std::max(in.left, in.right), std::max(in.top, in.bottom)} : in;
}

void drawCheckMark(DeviceContext& dc, const Rect& r, Color c) {
    // Three pixels thick: a short stroke down to the right, then a long one up to the right.
    const int x = r.left + (r.width() - 7) / 2;
    const int y = r.top + (r.height() - 7) / 2;
    static constexpr int kDrop[7] = {2, 3, 4, 3, 2, 1, 0};  // top of the mark in each column
    for (int i = 0; i < 7; ++i) dc.fillRect({x + i, y + kDrop[i], x + i + 1, y + kDrop[i] + 3}, c);
}

void drawArrowGlyph(DeviceContext& dc, const Rect& r, ArrowDirection dir, Color c, int size) {
    size = std::max(1, size);
    const int depth = (size + 1) / 2;
    const bool vertical = dir == ArrowDirection::Up || dir == ArrowDirection::Down;
    const int w = vertical ? size : depth, h = vertical ? depth : size;
    const int x = r.left + (r.width() - w) / 2;
    const int y = r.top + (r.height() - h) / 2;
    for (int i = 0; i < depth; ++i) {
        const int len = size - 2 * i;  // the row (or column) i steps from the base
        if (len <= 0) break;
        switch (dir) {
        case ArrowDirection::Down: dc.fillRect({x + i, y + i, x + i + len, y + i + 1}, c); break;
        case ArrowDirection::Up: dc.fillRect({x + i, y + depth - 1 - i, x + i + len, y + depth - i}, c); break;
        case ArrowDirection::Right: dc.fillRect({x + i, y + i, x + i + 1, y + i + len}, c); break;
        case ArrowDirection::Left: dc.fillRect({x + depth - 1 - i, y + i, x + depth - i, y + i + len}, c); break;
        }
    }
}

}  // namespace vt::platform
