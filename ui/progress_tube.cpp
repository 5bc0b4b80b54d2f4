/*
 * Paints two white rows across the middle, then draws one-pixel outlines around them, each a pixel
 * further out, until they reach the top and bottom; the clip cuts off what passes the sides.
 */
#include "ui/progress_tube.h"

#include <algorithm>

#include "ui/canvas.h"

namespace vt {

void DrawProgressTube(Canvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (width < 6 || height <= 0) return;
    const Colour savedText = canvas.textColour();
    const int16_t savedPen = canvas.penWidth();
    const int32_t savedSides = canvas.borderSides();
    canvas.setPenWidth(1);
    canvas.setBorderSides(0);
    canvas.setClip(x, y, width, height);
    const int32_t middle = y + height / 2 - 1;
    canvas.setTextColour(kColourWhite);
    canvas.paintRect(x + 3, middle, width - 6 + 1, 2);
    int32_t left = x + 3, top = middle, right = x + width - 3, bottom = middle + 1;
    // With y 0 and height 14 the core is rows 6 and 7: six rings bring top to 0, a seventh brings
    // bottom to 14.
    for (int ring = 0; (top > y || bottom < y + height) && ring < 2 * Canvas::kCoordinateLimit; ++ring) {
        --left;
        --top;
        ++right;
        ++bottom;
        canvas.setTextColour(kProgressTubeColours[std::min(ring, 3)]);
        canvas.drawOutline(left, top, right - left, bottom - top);
    }
    canvas.clearClip();
    canvas.setTextColour(savedText);
    canvas.setPenWidth(savedPen);
    canvas.setBorderSides(savedSides);
}

}  // namespace vt
