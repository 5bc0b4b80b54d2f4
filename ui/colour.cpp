/*
 * Holds the named colour table and turns text, names and indexes into colour values. ParseColour
 * decodes the # form itself and leaves anything else to PaletteIndexOf, which searches the same
 * table that PaletteColour reads by index. FillColour stands apart, resolving the menu flag when a
 * fill is about to be painted. Nothing here changes after start-up, so the lookups have no order
 * of calls to respect.
 */
#include "ui/colour.h"

#include <cstring>

#include "core/ascii_case.h"

namespace vt {
namespace {

// An entry's position is its public index, so inserting or reordering shifts the indexes callers
// use. The basic 16 come first, the rest alphabetically. The number of entries must equal
// kPaletteSize: with fewer, the tail would hold null names that PaletteIndexOf then compares. Some
// values occur under two names, such as aqua (14) and cyan (33), so a colour does not identify one
// entry. Only the "gray" spelling is listed; "grey" is not found.
const PaletteEntry kPalette[kPaletteSize] = {
    {"black", 0x000000},
    {"maroon", 0x800000},
    {"green", 0x008000},
    {"olive", 0x808000},
    {"navy", 0x000080},
    {"purple", 0x800080},
    {"teal", 0x008080},
    {"silver", 0xC0C0C0},
    {"gray", 0x808080},
    {"red", 0xFF0000},
    {"lime", 0x00FF00},
    {"yellow", 0xFFFF00},
    {"blue", 0x0000FF},
    {"fuchsia", 0xFF00FF},
    {"aqua", 0x00FFFF},
    {"white", 0xFFFFFF},
    {"aliceblue", 0xF0F8FF},
    {"antiquewhite", 0xFAEBD7},
    {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF},
    {"beige", 0xF5F5DC},
    {"bisque", 0xFFE4C4},
    {"blanchedalmond", 0xFFEBCD},
    {"blueviolet", 0x8A2BE2},
    {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887},
    {"cadetblue", 0x5F9EA0},
    {"chartreuse", 0x7FFF00},
    {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50},
    {"cornflowerblue", 0x6495ED},
    {"cornsilk", 0xFFF8DC},
    {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF},
    {"darkblue", 0x00008B},
    {"darkcyan", 0x008B8B},
    {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9},
    {"darkgreen", 0x006400},
    {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B},
    {"darkolivegreen", 0x556B2F},
    {"darkorange", 0xFF8C00},
    {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000},
    {"darksalmon", 0xE9967A},
    {"darkseagreen", 0x8FBC8F},
    {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F},
    {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493},
    {"deepskyblue", 0x00BFFF},
    {"dimgray", 0x696969},
    {"dodgerblue", 0x1E90FF},
    {"firebrick", 0xB22222},
    {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22},
    {"gainsboro", 0xDCDCDC},
    {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520},
    {"greenyellow", 0xADFF2F},
    {"honeydew", 0xF0FFF0},
    {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0},
    {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5},
    {"lawngreen", 0x7CFC00},
    {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080},
    {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90},
    {"lightpink", 0xFFB6C1},
    {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA},
    {"lightslategray", 0x778899},
    {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0},
    {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF},
    {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3},
    {"mediumpurple", 0x9370DB},
    {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE},
    {"mediumspringgreen", 0x00FA9A},
    {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xF5FFFA},
    {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5},
    {"navajowhite", 0xFFDEAD},
    {"oldlace", 0xFDF5E6},
    {"olivedrab", 0x6B8E23},
    {"orange", 0xFFA500},
    {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6},
    {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98},
    {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xDB7093},
    {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9},
    {"peru", 0xCD853F},
    {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6},
    {"rebeccapurple", 0x663399},
    {"rosybrown", 0xBC8F8F},
    {"royalblue", 0x4169E1},
    {"saddlebrown", 0x8B4513},
    {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460},
    {"seagreen", 0x2E8B57},
    {"seashell", 0xFFF5EE},
    {"sienna", 0xA0522D},
    {"skyblue", 0x87CEEB},
    {"slateblue", 0x6A5ACD},
    {"slategray", 0x708090},
    {"snow", 0xFFFAFA},
    {"springgreen", 0x00FF7F},
    {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C},
    {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3},
    {"whitesmoke", 0xF5F5F5},
    {"yellowgreen", 0x9ACD32},
};

// Value 0 to 15 of a hex digit, so 'c' and 'C' both give 12; -1 marks any other character,
// including the terminating zero.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The flag overrides the low 24 bits: 0x01FF0000 paints in the menu colour, not red. The system
// colour is asked for at each call rather than kept, so a change of system colours shows at the
// next paint. Without the flag the colour is treated like a text colour.
platform::Color FillColour(Colour c) {
    if (c & kColourMenuFlag) return platform::sysColor(platform::SysColor::Menu);
    return PaintColour(c);
}

// Test the name, not the colour, to detect a bad index: black is also the genuine entry 0. The
// name points at a string literal, so it stays valid after the entry is copied.
PaletteEntry PaletteColour(int index) {
    if (index < 0 || index >= kPaletteSize) return {nullptr, 0};
    return kPalette[index];
}

// A linear search in table order. The text is compared as given, without trimming, so "red " with
// a trailing space is not found.
int PaletteIndexOf(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < kPaletteSize; ++i)
        if (EqualsNoCase(kPalette[i].name, name)) return i;
    return -1;
}

// Successful results lie in 0 to 0xFFFFFF, so the menu flag cannot be produced from text.
bool ParseColour(const char* text, Colour& out) {
    if (!text) return false;
    if (text[0] == '#') {
        // Exactly # and six digits: the short form "#FFF" and forms with an alpha pair fail. The
        // check also guarantees that the loop below stays inside the string.
        if (std::strlen(text) != 7) return false;
        // Collected in a local so that a bad digit halfway leaves out untouched.
        Colour value = 0;
        for (int i = 1; i < 7; ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0) return false;
            // Each digit moves the earlier ones up four bits: "#1E90FF" grows 0x1, 0x1E, 0x1E9,
            // 0x1E90, 0x1E90F, 0x1E90FF, leaving red in the high byte and blue in the low one.
            value = (value << 4) | static_cast<Colour>(d);
        }
        out = value;
        return true;
    }
    // The index is already known to be in range once it is not negative, so the table is read
    // directly.
    const int index = PaletteIndexOf(text);
    if (index < 0) return false;
    out = kPalette[index].colour;
    return true;
}

}  // namespace vt
