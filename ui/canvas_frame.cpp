// Bevel frames and the light and dark shades they are drawn with.
#include <algorithm>

#include "ui/canvas.h"

namespace vt {

// Mixes a brightness l of 0 to 254 from the three channels, then moves each channel toward 0
// (dark) or toward 255 (light) by a percentage chosen from l. 0xC0C0C0 gives l = 191: dark loses
// 41 percent, 0x727272, and light goes 64 percent of the way up, 0xE8E8E8.
void Canvas::Shades(Colour k, Colour& light, Colour& dark) {
    const int lo = static_cast<int>(k & 0xFF);
    const int mid = static_cast<int>((k >> 8) & 0xFF);
    const int hi = static_cast<int>((k >> 16) & 0xFF);
    const int y = lo * 30 / 100 + mid * 59 / 100 + hi * 11 / 100;
    const int a = (lo + mid + hi) / 3;
    const int l = 25 * (3 * y + a) / 100;
    auto darkOf = [l](int v) {
        if (l < 51) return v - v * 30 / 100;
        if (l > 204) return v - v * 45 / 100;
        const int t = 15 * l / 255 + 30;
        return v - v * t / 100;
    };
    auto lightOf = [l](int v) {
        int out;
        if (l < 51) out = v + (12750 - 50 * v) / 100;
        else if (l > 204) out = v + (17850 - 70 * v) / 100;
        else {
            const int r = 20 * l / 255 + 50;
            out = v + (255 - v) * r / 100;
        }
        return std::min(out, 255);
    };
    auto pack = [](int h, int m, int lw) {
        return (static_cast<Colour>(h) << 16) | (static_cast<Colour>(m) << 8) | static_cast<Colour>(lw);
    };
    const Colour key = k & 0xFFFFFF;
    light = pack(lightOf(hi), lightOf(mid), lightOf(lo));
    dark = pack(darkOf(hi), darkOf(mid), darkOf(lo));
    // Near white (all channels 254 or 255) the light shade equals the colour, near black (all 3 or
    // less) the dark one does, and that edge would vanish; fixed greys replace both.
    if (light == key || dark == key) {
        light = 0xC6C6C6;
        dark = 0x848484;
    }
}

// The sunken look: dark along the top and left, light along the bottom and right, each edge a
// 1-pixel line; with border sides only those sides.
void Canvas::sunkenEdges(double x, double y, double w, double h, Colour dark, Colour light, int32_t sides) {
    if (h > 0.99 && h < 1.01) {
        setTextColour(dark);
        drawLine(x, y, x + w - 1, y);
        return;
    }
    const bool all = sides == 0;
    setTextColour(dark);
    if (all || (sides & kSideTop)) drawLine(x, y, x + w - 1, y);
    if (all || (sides & kSideLeft)) drawLine(x, y, x, y + h - 1);
    setTextColour(light);
    // These two edges lie at y + h and x + w, so with x = 10 and w = 20 the bevel spans columns 10
    // to 30.
    if (all || (sides & kSideBottom)) drawLine(x + 1, y + h, x + w - 1, y + h);
    if (all || (sides & kSideRight)) drawLine(x + w, y + 1, x + w, y + h - 1);
}

void Canvas::drawFrame(double x, double y, double w, double h, int32_t flags) {
    if (!dc_) return;
    const int style = (flags & kFrameStyleMask) >> kFrameStyleShift;
    const bool flat = (flags & kFrameFlat) != 0;
    const Colour explicitColour = static_cast<Colour>(flags & kFrameColourMask);
    const Colour savedText = textColour_;
    const int16_t savedPen = penWidth_;

    Colour light = 0, dark = 0;
    if (style == 1 || style == 2 || style == 3 || style == 6) {
        Shades(backColour_, light, dark);
        if (flat) light = dark;
        // An explicit colour wins over the flat shade; 0 means none, so black cannot be asked for
        // here.
        if (explicitColour != 0) light = dark = explicitColour;
    }
    // Border sides of -1 are used up by this call: the 0 stored here is not undone at the end.
    if ((style == 4 || style == 5 || style == 7) && borderSides_ == -1) borderSides_ = 0;

    penWidth_ = 1;
    switch (style) {
        case 1: sunkenEdges(x, y, w, h, dark, light, borderSides_); break;
        case 2:
            // The light outline must come second. For x = 0 and w = 10 dark covers columns 0, 1, 8
            // and 9, then light takes 0 and 8, leaving a groove.
            setTextColour(dark);
            penWidth_ = 2;
            drawOutline(x, y, w, h);
            setTextColour(light);
            penWidth_ = 1;
            drawOutline(x, y, w - 1, h - 1);
            break;
        case 3:
            // Sides of -1 turn this one raised frame into a sunken one; the reset makes the next
            // call raised again, on all sides. Raised is the same routine with the shades swapped.
            if (borderSides_ == -1) {
                borderSides_ = 0;
                sunkenEdges(x, y, w, h, dark, light, 0);
            } else {
                sunkenEdges(x, y, w, h, light, dark, borderSides_);
            }
            break;
        case 4:
            setTextColour(kColourBlack);
            drawOutline(x, y, w, h);
            break;
        case 5:
            setTextColour(kColourBlack);
            penWidth_ = 3;
            drawOutline(x, y, w, h);
            break;
        case 6:
            if (flat) break;
            setTextColour(kColourBlack);
            drawOutline(x, y, w, h);
            sunkenEdges(x + 1, y + 1, w - 2, h - 2, light, dark, borderSides_);
            break;
        case 7: drawGlow(x, y, w, h); break;
        default: break;
    }
    textColour_ = savedText;
    penWidth_ = savedPen;
}

// Grows outlines from a white middle line: three rings widen it to the full width, then one colour
// extends it up and down. With y = 0 and h = 21 the rings go from row 10 to row 7, and seven more
// outlines reach row 0. The text colour is left changed for drawFrame to restore.
void Canvas::drawGlow(double x, double y, double w, double h) {
    const double middle = y + static_cast<double>(static_cast<int64_t>(h / 2));
    const int32_t savedSides = borderSides_;
    // Stored sides would reduce the rings to single bars, so they are set aside until the end.
    borderSides_ = 0;
    setTextColour(kColourWhite);
    paintRect(x + 3, middle, w - 6 + 1, 2);  // one pixel high
    static const Colour kInner[3] = {0xC0C0FF, 0xBD90FF, 0xBA60FF};
    CanvasRect ring{x + 3, middle, w - 6, 1};
    for (Colour c : kInner) {
        ring = {ring.x - 1, ring.y - 1, ring.width + 2, ring.height + 2};
        setTextColour(c);
        drawOutline(ring.x, ring.y, ring.width, ring.height);
    }
    setTextColour(0x3030FF);
    for (int guard = 0; ring.y > y && guard < 2 * kCoordinateLimit; ++guard) {
        ring = {ring.x, ring.y - 1, ring.width, ring.height + 2};
        drawOutline(ring.x, ring.y, ring.width, ring.height);
    }
    borderSides_ = savedSides;
}

}  // namespace vt
