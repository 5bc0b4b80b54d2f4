#pragma once
// Windows bitmap (BMP/DIB) decoding from bytes: a file with its "BM" header or a bare DIB as a
// resource holds it. Uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel, bottom-up or top-down,
// BI_RGB or BI_BITFIELDS. Anything else, or any field that points past the bytes, is refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gdi/bitmap.h"

namespace vt::platform {

enum class BmpStatus {
    Ok,
    Truncated,        // the bytes end before a header, the palette or the pixel rows
    BadSignature,     // neither "BM" nor a known DIB header size
    BadHeader,        // sizes, planes or offsets that make no sense
    Unsupported,      // compression or depth not handled
    TooLarge,         // larger than Bitmap::kMaxDimension
};

// Decodes into `out` (left unchanged unless Ok). Alpha of 32-bit images is ignored; pixels are opaque.
BmpStatus decodeBmp(const std::uint8_t* data, std::size_t size, Bitmap& out);
const char* bmpStatusText(BmpStatus s);

}  // namespace vt::platform
