#pragma once
// The toolkit's colours: 0x00RRGGBB values, written #RRGGBB. Bit 24 on a back or fill colour
// stands for the system's menu colour. The device takes the system's own form (red in the low
// byte, 0x02 in the top byte for a palette-relative colour), so every colour is converted on
// its way to the device.
#include <cstdint>

#include "platform/gdi/color.h"

namespace vt {

using Colour = uint32_t;

inline constexpr Colour kColourMenuFlag = 0x01000000;
inline constexpr Colour kColourWhite = 0xFFFFFF;
inline constexpr Colour kColourBlack = 0x000000;
// The toolkit's standard text colour.
inline constexpr Colour kStandardTextColour = 0x000000;

constexpr Colour MakeColour(int red, int green, int blue) {
    return (static_cast<Colour>(red & 0xFF) << 16) | (static_cast<Colour>(green & 0xFF) << 8) |
           static_cast<Colour>(blue & 0xFF);
}
constexpr int RedOf(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr int GreenOf(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(Colour c) { return static_cast<int>(c & 0xFF); }

// The device form: red and blue swapped, marked palette-relative (0x02 in the top byte).
constexpr uint32_t ToDeviceColour(Colour c) {
    return 0x02000000u | (static_cast<uint32_t>(c & 0xFF) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFF);
}
// What a device colour paints, in the drawing layer's form.
constexpr platform::Color DevicePixelColour(uint32_t deviceColour) { return platform::fromColorRef(deviceColour); }

// A text or line colour as it reaches the pixels.
platform::Color PaintColour(Colour c);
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
