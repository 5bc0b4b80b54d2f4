#pragma once
// Dialog units: a template's rectangles scale with its font. One horizontal unit is a quarter of
// the font's average character width, one vertical unit an eighth of its height.
#include "platform/geometry.h"
#include "platform/gdi/font.h"

namespace vt::platform {

struct DialogBaseUnits {
    int x = 0;  // average character width in pixels
    int y = 0;  // character height in pixels
    friend bool operator==(const DialogBaseUnits&, const DialogBaseUnits&) = default;
};

// value * numerator / denominator, rounded half away from zero; 0 when the denominator is 0.
int ScaleRounded(int value, int numerator, int denominator);

// The average width is measured over the 52 letters A-Z a-z (rounded), the height is the cell
// height. Fonts that measure nothing fall back to 1 pixel so that no size divides by zero.
DialogBaseUnits BaseUnitsForFont(const Font& font);

int DialogXToPixels(int units, const DialogBaseUnits& base);
int DialogYToPixels(int units, const DialogBaseUnits& base);
// A rectangle given as x, y, width, height in dialog units, in pixels.
Rect DialogRectToPixels(int x, int y, int width, int height, const DialogBaseUnits& base);

}  // namespace vt::platform
