/*
 * Turns the bytes of a bitmap file or a bare DIB into a Bitmap in one forward pass: find the
 * header, vet its fields, read the masks or palette, work out where the pixels lie, then convert
 * row by row. A running position marks the end of what has been parsed, and the length checks
 * compare against it by subtraction, so no sum can wrap. All refusals on account of the input come
 * before the pixel loops, which therefore read without checks of their own.
 */
#include "platform/gdi/bmp_decoder.h"

#include <array>
#include <bit>
#include <limits>

namespace vt::platform {

namespace {

// Assembled from single bytes, so neither the alignment of p nor the machine's byte order matters;
// the caller must have checked the length.
std::uint32_t le16(const std::uint8_t* p) { return p[0] | (static_cast<std::uint32_t>(p[1]) << 8); }
std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16) |
           (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

// A channel of a bit-field pixel scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    // A zero mask leaves shift and bits at 0; the other methods test for it first, as value()
    // would otherwise divide by zero.
    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        bits = std::popcount(m);
    }
    // Moved down to bit 0, an unbroken run of ones plus one shares no bit with itself: 0x1F & 0x20
    // is 0. A mask with a gap, such as 5, gives 5 & 6 = 4 and is refused.
    bool contiguous() const { return !mask || ((mask >> shift) & ((mask >> shift) + 1)) == 0; }
    std::uint32_t value(std::uint32_t px) const {
        if (!mask) return 0;
        const std::uint32_t v = (px & mask) >> shift;
        // Shifting a 32-bit one by 32 is undefined, hence the separate case for a full-width mask.
        const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
        // Adding half of max rounds to nearest: a 5-bit 16 becomes (16 * 255 + 15) / 31 = 132, and
        // 31 becomes 255. The product needs 64 bits when the mask is wide.
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(v) * 255 + max / 2) / max);
    }
};

}  // namespace

const char* bmpStatusText(BmpStatus s) {
    switch (s) {
    case BmpStatus::Ok: return "ok";
    case BmpStatus::Truncated: return "truncated";
    case BmpStatus::BadSignature: return "not a bitmap";
    case BmpStatus::BadHeader: return "bad header";
    case BmpStatus::Unsupported: return "unsupported format";
    case BmpStatus::TooLarge: return "too large";
    }
    return "?";
}

BmpStatus decodeBmp(const std::uint8_t* data, std::size_t size, Bitmap& out) {
    if (!data || size < 4) return BmpStatus::Truncated;

    // A file starts with "BM" and a 14-byte header naming where the pixels start; a resource is
    // the DIB alone, with the pixels right after header and palette.
    std::size_t dib = 0;
    bool haveOffset = false;
    std::uint64_t pixelOffset = 0;
    if (data[0] == 'B' && data[1] == 'M') {
        // Enough for the file header and the size field of the DIB header that follows it, which
        // is read next.
        if (size < 14 + 4) return BmpStatus::Truncated;
        pixelOffset = le32(data + 10);
        haveOffset = true;
        dib = 14;
    }
    const std::uint32_t headerSize = le32(data + dib);
    if (headerSize == 12) return BmpStatus::Unsupported;  // OS/2 core headers: not made any more
    // Without "BM" the size field is the only sign of a DIB, so an unknown value means the bytes
    // are something else; after "BM" it is a broken header.
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return haveOffset ? BmpStatus::BadHeader : BmpStatus::BadSignature;
    // From here on, fields up to headerSize can be read freely; the smallest size let through, 40,
    // covers those read below.
    if (size - dib < headerSize) return BmpStatus::Truncated;

    const std::uint8_t* h = data + dib;
    const std::int32_t width = static_cast<std::int32_t>(le32(h + 4));
    const std::int32_t rawHeight = static_cast<std::int32_t>(le32(h + 8));
    const std::uint32_t planes = le16(h + 12);
    const std::uint32_t bpp = le16(h + 14);
    const std::uint32_t compression = le32(h + 16);
    std::uint32_t colorsUsed = le32(h + 32);

    if (planes != 1 || width <= 0 || rawHeight == 0 || rawHeight == std::numeric_limits<std::int32_t>::min())
        return BmpStatus::BadHeader;
    const bool topDown = rawHeight < 0;
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight;
    // Settled before any size arithmetic, so the stride and the total below stay small.
    if (width > Bitmap::kMaxDimension || height > Bitmap::kMaxDimension) return BmpStatus::TooLarge;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return BmpStatus::Unsupported;
    if (compression != kBiRgb && !(compression == kBiBitfields && (bpp == 16 || bpp == 32)))
        return BmpStatus::Unsupported;

    // Colour masks: in the header (V2 and later) or in the three dwords after a 40-byte header.
    std::size_t afterHeader = dib + headerSize;
    // Masks stay zero for depths that do not use them, and a zero mask passes the contiguity test.
    std::uint32_t rMask = 0, gMask = 0, bMask = 0;
    if (compression == kBiBitfields) {
        if (headerSize >= 52) {
            rMask = le32(h + 40);
            gMask = le32(h + 44);
            bMask = le32(h + 48);
        } else {
            if (size - afterHeader < 12) return BmpStatus::Truncated;
            rMask = le32(data + afterHeader);
            gMask = le32(data + afterHeader + 4);
            bMask = le32(data + afterHeader + 8);
            afterHeader += 12;
        }
    } else if (bpp == 16) {
        rMask = 0x7C00; gMask = 0x03E0; bMask = 0x001F;
    } else if (bpp == 32) {
        rMask = 0x00FF0000; gMask = 0x0000FF00; bMask = 0x000000FF;
    }
    const Channel red(rMask), green(gMask), blue(bMask);
    if (!red.contiguous() || !green.contiguous() || !blue.contiguous()) return BmpStatus::BadHeader;

    // Zero-filled, so an index at or past colorsUsed comes out black instead of reading stray
    // memory.
    std::array<std::uint32_t, 256> palette{};
    if (bpp <= 8) {
        const std::uint32_t maxColors = 1u << bpp;
        if (colorsUsed == 0) colorsUsed = maxColors;
        if (colorsUsed > maxColors) return BmpStatus::BadHeader;
        // Dividing the bytes left, instead of multiplying the count, avoids overflow with a huge
        // colorsUsed.
        if ((size - afterHeader) / 4 < colorsUsed) return BmpStatus::Truncated;
        for (std::uint32_t i = 0; i < colorsUsed; ++i) {
            // Palette entries are stored blue, green, red, with a fourth byte that is not used.
            const std::uint8_t* q = data + afterHeader + 4 * i;
            palette[i] = rgb(q[2], q[1], q[0]);
        }
        afterHeader += 4 * static_cast<std::size_t>(colorsUsed);
    } else if (colorsUsed > 0) {
        // True-colour pixels may follow a colour table kept for other displays; it is skipped.
        if ((size - afterHeader) / 4 < colorsUsed) return BmpStatus::Truncated;
        afterHeader += 4 * static_cast<std::size_t>(colorsUsed);
    }

    if (!haveOffset) pixelOffset = afterHeader;
    // A gap before the pixels is allowed, but an offset pointing back into the header, masks or
    // palette is not.
    if (pixelOffset < afterHeader && haveOffset) return BmpStatus::BadHeader;
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, giving (120 + 31) /
    // 32 = 4 words, or 16 bytes.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bpp + 31) / 32) * 4;
    const std::uint64_t need = stride * static_cast<std::uint64_t>(height);
    if (pixelOffset > size || size - pixelOffset < need) return BmpStatus::Truncated;

    Bitmap bmp;
    if (!bmp.reset(width, static_cast<int>(height))) return BmpStatus::TooLarge;
    for (std::int64_t row = 0; row < height; ++row) {
        const std::uint8_t* src = data + pixelOffset + stride * static_cast<std::uint64_t>(row);
        // The first row stored is the bottom one unless the height was negative.
        const int y = static_cast<int>(topDown ? row : height - 1 - row);
        std::uint32_t* dst = bmp.row(y);
        for (std::int32_t x = 0; x < width; ++x) {
            Color c = 0;
            switch (bpp) {
            // The leftmost pixel is in the highest bit: x = 10 reads byte 1, shifted right by 5.
            case 1: c = palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
            // Even columns take the high half of the byte, odd ones the low half.
            case 4: c = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF]; break;
            case 8: c = palette[src[x]]; break;
            case 16: {
                const std::uint32_t v = le16(src + 2 * x);
                c = rgb(static_cast<int>(red.value(v)), static_cast<int>(green.value(v)), static_cast<int>(blue.value(v)));
                break;
            }
            case 24: c = rgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
            case 32: {
                const std::uint32_t v = le32(src + 4 * x);
                c = rgb(static_cast<int>(red.value(v)), static_cast<int>(green.value(v)), static_cast<int>(blue.value(v)));
                break;
            }
            }
            dst[x] = toPixel(c);
        }
    }
    out = std::move(bmp);
    return BmpStatus::Ok;
}

}  // namespace vt::platform
