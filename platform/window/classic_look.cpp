#include "platform/window/classic_look.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/gdi/font.h"

namespace vt::platform {

int scaledToDisplay(int pixels) {
    return static_cast<int>(std::lround(pixels * (logicalPixelsPerInch() / 96.0)));
}

int bevelThickness() { return std::max(1, logicalPixelsPerInch() / 96); }
int checkGlyphSize() { return scaledToDisplay(kCheckGlyphSize); }
int radioGlyphSize() { return scaledToDisplay(kRadioGlyphSize); }

namespace {

// One ring t pixels thick inside r, with the corner rule of drawEdge's rings: the top-right and
// bottom-left corners belong to the bottom-right colour, and a corner shared with a side that is
// not drawn to the side that is.
Rect thickRing(DeviceContext& dc, const Rect& r, Color topLeft, Color bottomRight, int t, unsigned sides) {
    if (r.isEmpty()) return r;
    const int topEnd = (sides & kSideRight) ? r.right - t : r.right;
    const int leftEnd = (sides & kSideBottom) ? r.bottom - t : r.bottom;
    if (sides & kSideTop) dc.fillRect({r.left, r.top, topEnd, r.top + t}, topLeft);
    if (sides & kSideLeft) dc.fillRect({r.left, r.top, r.left + t, leftEnd}, topLeft);
    if (sides & kSideBottom) dc.fillRect({r.left, r.bottom - t, r.right, r.bottom}, bottomRight);
    if (sides & kSideRight) dc.fillRect({r.right - t, r.top, r.right, r.bottom}, bottomRight);
    Rect in = r;
    if (sides & kSideTop) in.top += t;
    if (sides & kSideLeft) in.left += t;
    if (sides & kSideBottom) in.bottom -= t;
    if (sides & kSideRight) in.right -= t;
    return in;
}

Color mix(const int (&sum)[3], int count) {
    return rgb((sum[0] + count / 2) / count, (sum[1] + count / 2) / count, (sum[2] + count / 2) / count);
}

// Paints an n x n glyph at p from a shape given in its own pixel coordinates: 4 x 4 samples per
// pixel, blended with what lies underneath where the shape leaves a sample uncovered, so curves
// and diagonals come out smooth at any size.
template <class Shape>
void paintSampled(DeviceContext& dc, Point p, int n, Shape shape) {
    constexpr int kSub = 4;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            int sum[3] = {0, 0, 0};
            int covered = 0;
            std::optional<Color> under;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    std::optional<Color> c = shape(x + (sx + 0.5) / kSub, y + (sy + 0.5) / kSub);
                    if (c) {
                        ++covered;
                    } else {
                        if (!under) under = dc.pixel(p.x + x, p.y + y);
                        c = *under;
                    }
                    sum[0] += redOf(*c);
                    sum[1] += greenOf(*c);
                    sum[2] += blueOf(*c);
                }
            }
            // A pixel outside the clip reads as invalid; setPixel leaves it alone anyway.
            if (covered > 0) dc.setPixel(p.x + x, p.y + y, mix(sum, kSub * kSub));
        }
    }
}

}  // namespace

void drawScaledFocusRect(DeviceContext& dc, const Rect& r) {
    const int t = bevelThickness();
    if (t == 1) {
        dc.drawFocusRect(r);
        return;
    }
    if (r.isEmpty()) return;
    // The ring as four bands, each pixel in exactly one, so that inverting is undone by a second call.
    const int topEnd = std::min(r.bottom, r.top + t);
    const int bottomStart = std::max(topEnd, r.bottom - t);
    const int leftEnd = std::min(r.right, r.left + t);
    const int rightStart = std::max(leftEnd, r.right - t);
    const Rect bands[] = {
        {r.left, r.top, r.right, topEnd},
        {r.left, bottomStart, r.right, r.bottom},
        {r.left, topEnd, leftEnd, bottomStart},
        {rightStart, topEnd, r.right, bottomStart},
    };
    // Dots t long, counted from the rectangle's top-left corner, each across its band's whole
    // thickness: aligned to the bitmap instead, a band could straddle two rows of dots and zigzag.
    for (int k = 0; k < 4; ++k) {
        const Rect& b = bands[k];
        if (b.isEmpty()) continue;
        const bool across = k < 2;
        const int from = across ? r.left : r.top;
        const int lo = across ? b.left : b.top, hi = across ? b.right : b.bottom;
        for (int i = (lo - from) / t; from + i * t < hi; ++i) {
            if (i & 1) continue;
            const int a = std::max(lo, from + i * t), e = std::min(hi, from + (i + 1) * t);
            dc.invertRect(across ? Rect{a, b.top, e, b.bottom} : Rect{b.left, a, b.right, e});
        }
    }
}

Rect drawScaledEdge(DeviceContext& dc, const Rect& r, Edge edge, unsigned sides) {
    const int t = bevelThickness();
    if (t == 1) return drawEdge(dc, r, edge, sides);
    const Color hi = sysColor(SysColor::ButtonHighlight);
    const Color light = sysColor(SysColor::Light3D);
    const Color shadow = sysColor(SysColor::ButtonShadow);
    const Color dark = sysColor(SysColor::DarkShadow3D);
    // The rings of each edge, outer first, as drawEdge paints them.
    struct Ring {
        Color topLeft, bottomRight;
    };
    Ring rings[2] = {};
    int count = 2;
    switch (edge) {
        case Edge::Raised: rings[0] = {hi, dark}, rings[1] = {light, shadow}; break;
        case Edge::Sunken: rings[0] = {shadow, hi}, rings[1] = {dark, light}; break;
        case Edge::Etched: rings[0] = {shadow, hi}, rings[1] = {hi, shadow}; break;
        case Edge::Bump: rings[0] = {light, dark}, rings[1] = {shadow, hi}; break;
        case Edge::RaisedThin: rings[0] = {hi, shadow}, count = 1; break;
        case Edge::SunkenThin: rings[0] = {shadow, hi}, count = 1; break;
        case Edge::Pushed: rings[0] = {dark, dark}, rings[1] = {shadow, shadow}; break;
    }
    Rect in = r;
    for (int i = 0; i < count; ++i) in = thickRing(dc, in, rings[i].topLeft, rings[i].bottomRight, t, sides);
    return in.isEmpty() ? Rect{in.left, in.top, std::max(in.left, in.right), std::max(in.top, in.bottom)} : in;
}

int scaledEdgeWidth(Edge edge) {
    const bool thin = edge == Edge::RaisedThin || edge == Edge::SunkenThin;
    return (thin ? 1 : 2) * bevelThickness();
}

void drawScaledFrame(DeviceContext& dc, const Rect& r, Color c) {
    const int t = bevelThickness();
    for (int i = 0; i < t; ++i) dc.frameRect(r.inflatedBy(-i, -i), c);
}

Rect drawButtonFace(DeviceContext& dc, const Rect& r, bool pressed, bool isDefault, bool hot) {
    Rect in = r;
    const Color face = hot && !pressed ? rgb(0xF8, 0xF8, 0xF8) : sysColor(SysColor::ButtonFace);
    dc.fillRect(r, face);
    const int t = bevelThickness();
    auto frame = [&](Color c) {
        for (int i = 0; i < t; ++i) {
            dc.frameRect(in, c);
            in = in.inflatedBy(-1, -1);
        }
    };
    if (isDefault || pressed) {
        if (isDefault) frame(rgb(0, 0, 0));
        if (pressed) {
            frame(sysColor(SysColor::ButtonShadow));
            return in.inflatedBy(-t, -t);
        }
    }
    return drawScaledEdge(dc, in, Edge::Raised).inflatedBy(-t, -t);
}

namespace {

// The check mark of a glyph of another size than 13 pixels: the 7-pixel mark's outline at the glyph's
// scale, three of its pixels thick, smoothly sampled.
void drawScaledCheckMark(DeviceContext& dc, const Rect& inner, int size, Color c) {
    const double unit = size / static_cast<double>(kCheckGlyphSize);
    const int n = static_cast<int>(std::lround(7 * unit));
    const Point at{inner.left + (inner.width() - n) / 2, inner.top + (inner.height() - n) / 2};
    paintSampled(dc, at, n, [&](double x, double y) -> std::optional<Color> {
        const double u = x / unit, v = y / unit;
        // The top of the stroke falls to the third column, then rises to the far corner.
        const double top = u < 2.5 ? 1.5 + u : 4.0 - (u - 2.5);
        if (u < 0 || u >= 7 || v < top || v >= top + 3) return std::nullopt;
        return c;
    });
}

}  // namespace

void drawCheckBoxGlyph(DeviceContext& dc, Point p, int checkState, bool pushed, bool enabled) {
    const int size = checkGlyphSize();
    const Rect box = Rect::fromSize(p.x, p.y, size, size);
    const Rect inner = drawScaledEdge(dc, box, Edge::Sunken);
    const bool grey = pushed || !enabled;
    dc.fillRect(inner, grey ? sysColor(SysColor::ButtonFace) : sysColor(SysColor::Window));
    auto mark = [&](Color c) {
        if (size == kCheckGlyphSize) drawCheckMark(dc, inner, c);
        else drawScaledCheckMark(dc, inner, size, c);
    };
    if (checkState == Checked) {
        mark(enabled ? sysColor(SysColor::WindowText) : sysColor(SysColor::GrayText));
    } else if (checkState == Indeterminate) {
        Brush b;
        b.style = BrushStyle::Checker;
        b.color = sysColor(SysColor::ButtonShadow);
        b.color2 = sysColor(SysColor::ButtonFace);
        dc.fillRect(inner, b);
        mark(sysColor(SysColor::ButtonShadow));
    }
}

namespace {

// A radio glyph of another size: the same two rings, lit from the top left, and the dot, as
// circles sampled at the glyph's size rather than the 12-pixel picture enlarged.
void drawScaledRadioGlyph(DeviceContext& dc, Point p, int n, bool checked, Color face, Color dot) {
    const double c = n / 2.0;
    const double ring = std::max(1.0, std::floor(n / static_cast<double>(kRadioGlyphSize)));
    const double dotRadius = n / 6.0;
    paintSampled(dc, p, n, [&](double x, double y) -> std::optional<Color> {
        const double d = std::hypot(x - c, y - c);
        if (d >= c) return std::nullopt;
        const bool upperLeft = (x - c) + (y - c) < 0;
        if (d >= c - ring) return sysColor(upperLeft ? SysColor::ButtonShadow : SysColor::ButtonHighlight);
        if (d >= c - 2 * ring) return sysColor(upperLeft ? SysColor::DarkShadow3D : SysColor::Light3D);
        if (checked && d < dotRadius) return dot;
        return face;
    });
}

}  // namespace

void drawRadioGlyph(DeviceContext& dc, Point p, bool checked, bool pushed, bool enabled) {
    const Color face = (pushed || !enabled) ? sysColor(SysColor::ButtonFace) : sysColor(SysColor::Window);
    const Color dot = enabled ? sysColor(SysColor::WindowText) : sysColor(SysColor::GrayText);
    if (const int n = radioGlyphSize(); n != kRadioGlyphSize) {
        drawScaledRadioGlyph(dc, p, n, checked, face, dot);
        return;
    }
    // The classic round button, pixel by pixel: outer ring shadow above / highlight below, inner
    // ring dark shadow above / light below, the face inside.
    static constexpr const char* kShape[kRadioGlyphSize] = {
        "....SSSS....",
        "..SSDDDDSS..",
        ".SDDWWWWDDH.",
        ".SDWWWWWWLH.",
        "SDWWWWWWWWLH",
        "SDWWWWWWWWLH",
        "SDWWWWWWWWLH",
        "SDWWWWWWWWLH",
        ".SDWWWWWWLH.",
        ".SLLWWWWLLH.",
        "..HHLLLLHH..",
        "....HHHH....",
    };
    for (int y = 0; y < kRadioGlyphSize; ++y) {
        for (int x = 0; x < kRadioGlyphSize; ++x) {
            Color c;
            switch (kShape[y][x]) {
                case 'S': c = sysColor(SysColor::ButtonShadow); break;
                case 'D': c = sysColor(SysColor::DarkShadow3D); break;
                case 'H': c = sysColor(SysColor::ButtonHighlight); break;
                case 'L': c = sysColor(SysColor::Light3D); break;
                case 'W': c = face; break;
                default: continue;
            }
            dc.setPixel(p.x + x, p.y + y, c);
        }
    }
    if (checked) {
        dc.fillRect({p.x + 5, p.y + 4, p.x + 7, p.y + 8}, dot);
        dc.fillRect({p.x + 4, p.y + 5, p.x + 8, p.y + 7}, dot);
    }
}

int drawControlText(DeviceContext& dc, const Rect& r, std::string_view text, unsigned flags, bool enabled,
                    Color color) {
    dc.setBackgroundMode(BackgroundMode::Transparent);
    if (enabled) {
        dc.setTextColor(color);
        return dc.drawText(r, text, flags);
    }
    dc.setTextColor(sysColor(SysColor::ButtonHighlight));
    const int shift = bevelThickness();
    dc.drawText(r.offsetBy(shift, shift), text, flags);
    dc.setTextColor(sysColor(SysColor::ButtonShadow));
    return dc.drawText(r, text, flags);
}

void paintParentBackground(WindowHandle control, DeviceContext& dc, const Rect& r) {
    const WindowHandle parent = GetParent(control);
    if (!parent) {
        dc.fillRect(r, sysColor(SysColor::ButtonFace));
        return;
    }
    // A context on the same bitmap with the parent's origin, limited to what the control may draw.
    const Point controlPos = GetChildRect(control).isEmpty() ? Point{0, 0}
                                                             : Point{GetChildRect(control).left, GetChildRect(control).top};
    DeviceContext pdc(dc.target());
    // Moves the origin back by the control's place in its parent: with the context at (120, 130)
    // and the control at (20, 30), the parent draws from (100, 100). The clip is in bitmap
    // coordinates, so r is shifted by the control's own origin.
    const Point origin{dc.origin().x - controlPos.x, dc.origin().y - controlPos.y};
    pdc.setOrigin(origin);
    Region clip = dc.effectiveClip();
    clip.intersect(r.offsetBy(dc.origin().x, dc.origin().y));
    pdc.setBaseClip(clip);
    if (clip.isEmpty()) return;
    if (SendMessage(parent, msg::EraseBackground, reinterpret_cast<WParam>(&pdc), 0) == 0)
        dc.fillRect(r, sysColor(SysColor::ButtonFace));
}

Color fillControlBackground(WindowHandle control, DeviceContext& dc, const Rect& r, Color defaultFill,
                            Color defaultText) {
    const WindowHandle parent = GetParent(control);
    // Set before asking, so that a parent which leaves the text colour alone yields the default
    // when it is read back. A top byte of 01 in the answer marks a fill colour: 0x01C0C0C0 fills
    // with 0xC0C0C0. Other answers, 0 included, use defaultFill.
    dc.setTextColor(defaultText);
    const LResult answer =
        parent ? SendMessage(parent, msg::ControlColour, reinterpret_cast<WParam>(&dc), toParam(control)) : 0;
    const Color text = dc.textColor();
    if (answer == control_colour::ParentBackground) {
        paintParentBackground(control, dc, r);
    } else if ((static_cast<std::uint64_t>(answer) & 0xFF000000u) == 0x01000000u) {
        dc.fillRect(r, static_cast<Color>(answer) & 0xFFFFFFu);
    } else {
        dc.fillRect(r, defaultFill);
    }
    return text;
}

}  // namespace vt::platform
