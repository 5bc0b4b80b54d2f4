#pragma once
// The progress tube the status line draws beside its message: a white core inside rings of
// deepening blue, filled to the width given.
#include <cstdint>

#include "ui/colour.h"

namespace vt {

class Canvas;

// The rings' colours from the middle outwards; the last repeats to the edges.
inline constexpr Colour kProgressTubeColours[4] = {0xD0D0FF, 0xB0B0FF, 0x9090FF, 0x7070FF};

// Draws nothing narrower than 6 pixels; the canvas's colours, pen and clip are kept.
void DrawProgressTube(Canvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height);

}  // namespace vt
