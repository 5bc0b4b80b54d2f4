/*
 * Converts dialog units to pixels: BaseUnitsForFont measures the font, and the other functions
 * scale by that result through ScaleRounded.
 */
#include "platform/window/dialog_units.h"

#include <cstdint>

namespace vt::platform {

// The product is taken in 64 bits, so two large ints cannot overflow it. Signs are split off so
// halves round away from zero: 7 * 6 / 4 gives (42 + 2) / 4 = 11, and -7 gives -11.
int ScaleRounded(int value, int numerator, int denominator) {
    if (denominator == 0) return 0;
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = (denominator < 0 ? -static_cast<std::int64_t>(denominator) : denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = (product < 0 ? -product : product);
    const std::int64_t d = denominator < 0 ? -static_cast<std::int64_t>(denominator) : denominator;
    const std::int64_t q = (magnitude + half) / d;
    return static_cast<int>(negative ? -q : q);
}

DialogBaseUnits BaseUnitsForFont(const Font& font) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const int total = font.textWidth(kLetters);
    DialogBaseUnits base;
    // Halving the rounded-up 26ths rounds the 52-letter average: a total of 338 gives 13, then 14
    // / 2 = 7.
    base.x = (total / 26 + 1) / 2;
    base.y = font.height();
    if (base.x < 1) base.x = 1;
    if (base.y < 1) base.y = 1;
    return base;
}

int DialogXToPixels(int units, const DialogBaseUnits& base) { return ScaleRounded(units, base.x, 4); }
int DialogYToPixels(int units, const DialogBaseUnits& base) { return ScaleRounded(units, base.y, 8); }

Rect DialogRectToPixels(int x, int y, int width, int height, const DialogBaseUnits& base) {
    const int left = DialogXToPixels(x, base);
    const int top = DialogYToPixels(y, base);
    return {left, top, left + DialogXToPixels(width, base), top + DialogYToPixels(height, base)};
}

}  // namespace vt::platform
