#pragma once
// Pictures at the display's scale: the resources are drawn for 96 dpi, and a larger screen
// gets them smoothly scaled (bilinear) rather than pixels repeated.
#include "platform/gdi/bitmap.h"

namespace vt {

class Picture;

// The bitmap factor times as large (at least 1 by 1), each pixel interpolated between its four
// nearest source pixels.
platform::Bitmap SmoothlyScaled(const platform::Bitmap& source, double factor);

// A new reference: the picture itself at scale 1 (or when it has no image), else a new one
// scaled by DisplayScale().
Picture* PictureAtDisplayScale(Picture* source);

}  // namespace vt
