/*
 * Converts sizes drawn for 96 dpi to the display's scale and stretches every child over its
 * window. At 144 dpi the scale is 1.5, so Scaled(5) is 7.5, which lround takes to 8.
 */
#include "ui/layout.h"

#include "core/object_list.h"
#include "ui/window.h"

#include <cmath>

#include "platform/gdi/font.h"

namespace vt {

double DisplayScale() { return platform::logicalPixelsPerInch() / 96.0; }

int32_t Scaled(int32_t pixels) { return static_cast<int32_t>(std::lround(pixels * DisplayScale())); }

double Scaled(double pixels) { return std::round(pixels * DisplayScale()); }

void FillLayout::Arrange(Window& window) {
    const ObjectList* children = window.children();
    if (!children) return;
    const Bounds b = window.bounds();
    for (int32_t i = 0; i < children->count(); ++i)
        children->AtAs<Window>(i)->SetBounds(0, 0, b.width, b.height);
}

}  // namespace vt
