#pragma once
// Inside a Font: the FreeType face and the glyph cache. Internal to platform/gdi.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/font.h"

namespace vt::platform {

struct Glyph {
    int advance = 0;  // pixels
    int left = 0;     // bitmap's left edge relative to the pen position
    int top = 0;      // bitmap's top row, pixels above the baseline
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;  // width * rows grey values
};

struct Font::Impl {
    struct Face;  // FreeType face, defined in font.cpp
    FontSpec spec;
    std::string family;
    std::string file;
    TextMetrics metrics;
    int underlineOffset = 1, underlineThickness = 1, strikeOffset = -3, strikeThickness = 1;
    bool syntheticBold = false;
    bool syntheticItalic = false;
    std::unique_ptr<Face> face;
    mutable std::array<std::unique_ptr<Glyph>, 256> glyphs;

    Impl();
    ~Impl();
    const Glyph& glyph(unsigned char c) const;
};

// Held while fonts are made or their faces asked about.
std::mutex& fontMutex();
// The cache's key of a font request; prefix names the face or the file.
std::string fontCacheKey(const std::string& prefix, const FontSpec& spec);
// The font made earlier for the key, or null; and keeping one. Both under fontMutex().
FontRef cachedFont(const std::string& key);
void keepFont(const std::string& key, const FontRef& font);

}  // namespace vt::platform
