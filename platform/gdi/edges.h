#pragma once
// Classic 3-D edges and small control glyphs, drawn with the system colours.
#include "platform/geometry.h"
#include "platform/gdi/color.h"
#include "platform/gdi/device_context.h"

namespace vt::platform {

// Edge kinds. Each edge is two 1-pixel rings inside the rectangle (outer, then inner):
//   Raised    outer: highlight top-left / dark shadow bottom-right; inner: light / shadow  (buttons)
//   Sunken    outer: shadow top-left / highlight bottom-right; inner: dark shadow / light (edits, lists)
//   Etched    outer sunken, inner raised, one pixel each: shadow/highlight            (group boxes)
//   Bump      outer raised, inner sunken
//   RaisedThin  one ring: highlight top-left / shadow bottom-right (status parts, thin frames)
//   SunkenThin  one ring: shadow top-left / highlight bottom-right
//   Pushed    a pressed push button: a dark-shadow ring then a shadow ring
enum class Edge { Raised, Sunken, Etched, Bump, RaisedThin, SunkenThin, Pushed };

// Which sides to draw.
enum EdgeSides : unsigned {
    kSideLeft = 1,
    kSideTop = 2,
    kSideRight = 4,
    kSideBottom = 8,
    kSidesAll = 15,
};

// Draws the edge inside r and answers the rectangle left inside it.
Rect drawEdge(DeviceContext& dc, const Rect& r, Edge edge, unsigned sides = kSidesAll);

// A check mark (7 x 7 pixels) centred in r.
void drawCheckMark(DeviceContext& dc, const Rect& r, Color c);

enum class ArrowDirection { Up, Down, Left, Right };
// A solid triangle centred in r: its base is `size` pixels (odd sizes centre exactly; 7 is the
// scroll bar's), its height (size + 1) / 2.
void drawArrowGlyph(DeviceContext& dc, const Rect& r, ArrowDirection dir, Color c, int size = 7);

}  // namespace vt::platform
