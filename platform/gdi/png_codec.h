#pragma once
// PNG files of bitmaps (libpng), for screenshots and for comparing them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"

namespace vt::platform {

// An opaque RGB PNG of the bitmap; empty on failure (an empty bitmap fails).
std::vector<std::uint8_t> encodePng(const Bitmap& bitmap);
bool writePng(const Bitmap& bitmap, const std::string& path);

// Any PNG the library reads; transparent pixels are composited on white. False for malformed data.
bool decodePng(const std::uint8_t* data, std::size_t size, Bitmap& out);
bool readPng(const std::string& path, Bitmap& out);

}  // namespace vt::platform
