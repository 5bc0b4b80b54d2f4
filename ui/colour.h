#pragma once
// The toolkit's colours: the drawing layer's 0x00RRGGBB values (platform::rgb makes them,
// platform::redOf and its kin take them apart), written #RRGGBB. Bit 24 on a back or fill colour
// stands for the system's menu colour.
#include <cstdint>

#include "platform/gdi/color.h"

namespace vt {

using Colour = platform::Color;

inline constexpr Colour kColourMenuFlag = 0x01000000;
inline constexpr Colour kColourWhite = 0xFFFFFF;
inline constexpr Colour kColourBlack = 0x000000;
// The toolkit's standard text colour.
inline constexpr Colour kStandardTextColour = 0x000000;

// A text or line colour as it reaches the pixels: flags in the top byte draw nothing.
constexpr platform::Color PaintColour(Colour c) { return platform::rgbOnly(c); }
// A back or fill colour as it reaches the pixels: bit 24 means the menu colour.
platform::Color FillColour(Colour c);

// The shared palette: the 16 basic colours followed by 125 named web colours.
inline constexpr int kPaletteSize = 141;
struct PaletteEntry {
    const char* name;
    Colour colour;
};
// Null name and black outside 0..kPaletteSize-1.
PaletteEntry PaletteColour(int index);
// Index of a name (case ignored) in the palette, -1 when absent.
int PaletteIndexOf(const char* name);

// "#RRGGBB" (hex digits of either case) or a palette name. False, out unchanged, otherwise.
bool ParseColour(const char* text, Colour& out);

}  // namespace vt
