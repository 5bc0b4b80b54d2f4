/*
 * Builds small BMP images in memory and checks what decodeBmp makes of them. A BmpSpec describes
 * the layout, makeBmp writes the bytes, and expectedPixel supplies the picture both to the writer
 * and to the comparison, so differing layouts must decode to the same colours. The refusal tests
 * start from a valid image and overwrite header fields or cut it short, then check the status and,
 * in places, that the output bitmap was left alone. Field offsets are relative to the info header,
 * which starts at byte 14 when there is a file header and at 0 in a resource.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/bmp_decoder.h"

namespace vt::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the low 16 bits in little-endian order and drops the rest. The index is not checked, so
// the buffer must already reach past at + 1.
void put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Little-endian like put16. Negative numbers are passed in cast to unsigned, which keeps their
// two's complement bits.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Red depends only on x and green only on y, so swapped axes or flipped rows change the colour.
// Red fits a byte up to x = 6 (250) and green up to y = 4 (245).
Color expectedPixel(int x, int y) { return rgb(40 * x + 10, 60 * y + 5, (x * 7 + y * 13) & 0xFF); }

// The cases fill this by position, so inserting or reordering a field silently changes their
// meaning; add new ones at the end with a default.
struct BmpSpec {
    int width = 3, height = 2, bpp = 24;
    bool topDown = false;
    bool fileHeader = true;
    bool bitfields = false;
    std::uint32_t headerSize = 40;  // 52 and above hold the masks themselves
    std::uint32_t tableColors = 0;  // colour table entries of a 16-, 24- or 32-bit image
};

// Writes a bitmap the way Windows does: rows padded to 4 bytes, bottom-up unless the height is negative.
Bytes makeBmp(const BmpSpec& s) {
    // Bits per row rounded up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) /
    // 32 = 3 words, 12 bytes, of which 3 are padding.
    const std::size_t stride = ((static_cast<std::size_t>(s.width) * s.bpp + 31) / 32) * 4;
    // Up to 8 bits the table has its full size, such as 256 * 4 = 1024 bytes for 8 bits; above
    // that it is optional.
    const std::size_t palette = s.bpp <= 8 ? (std::size_t{1} << s.bpp) * 4 : std::size_t{s.tableColors} * 4;
    // Masks take extra room only behind a 40-byte header. From 52 bytes on they are already
    // counted in headerSize.
    const std::size_t masks = s.bitfields && s.headerSize < 52 ? 12 : 0;
    const std::size_t head = s.fileHeader ? 14 : 0;
    const std::size_t offset = head + s.headerSize + masks + palette;
    // The zero fill matters: unwritten header fields and row padding stay 0, and the 1- and 4-bit
    // cases below OR into these bytes. A plain 3x2 image of 24 bits takes 54 + 2 * 12 = 78 bytes.
    Bytes b(offset + stride * static_cast<std::size_t>(s.height), 0);
    if (s.fileHeader) {
        b[0] = 'B';
        b[1] = 'M';
        put32(b, 2, static_cast<std::uint32_t>(b.size()));
        put32(b, 10, static_cast<std::uint32_t>(offset));
    }
    const std::size_t h = head;
    put32(b, h, s.headerSize);
    put32(b, h + 4, static_cast<std::uint32_t>(s.width));
    // A negative height marks the rows as stored top-down.
    put32(b, h + 8, static_cast<std::uint32_t>(s.topDown ? -s.height : s.height));
    put16(b, h + 12, 1);
    put16(b, h + 14, static_cast<std::uint32_t>(s.bpp));
    // Compression 3 means the channel masks are given, 0 means plain pixels in the default layout.
    put32(b, h + 16, s.bitfields ? 3 : 0);
    // For palette images the colour count stays 0, which stands for the full table of the depth.
    if (s.bpp > 8) put32(b, h + 32, s.tableColors);
    std::size_t at = h + 40;
    if (s.bitfields) {
        const bool is16 = s.bpp == 16;
        // Order is red, green, blue. Byte h + 40 is right both for masks behind a 40-byte header
        // and for masks inside a longer one.
        put32(b, at, is16 ? 0xF800 : 0x00FF0000);
        put32(b, at + 4, is16 ? 0x07E0 : 0x0000FF00);
        put32(b, at + 8, is16 ? 0x001F : 0x000000FF);
        at += 12;
    }
    at = h + s.headerSize + masks;
    // Filler that the picture does not contain: a decoder that skips too little takes these
    // entries for pixels and fails the comparison.
    for (std::size_t i = 0; s.bpp > 8 && i < s.tableColors; ++i) put32(b, at + 4 * i, 0x00ABCDEF);
    // Palettes hold the expected colours of the first pixels, in order.
    std::vector<Color> pal;
    if (s.bpp <= 8) {
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) pal.push_back(expectedPixel(x, y));
        // Cuts or pads to the depth's table size. The 9x2 image of 1 bit pushes 18 colours and
        // keeps two; a 5x3 image of 8 bits pads 15 with black up to 256.
        pal.resize(std::size_t{1} << s.bpp, 0);
        for (std::size_t i = 0; i < pal.size(); ++i) {
            // Entries are stored blue, green, red, with the fourth byte left 0.
            b[at + 4 * i] = static_cast<std::uint8_t>(blueOf(pal[i]));
            b[at + 4 * i + 1] = static_cast<std::uint8_t>(greenOf(pal[i]));
            b[at + 4 * i + 2] = static_cast<std::uint8_t>(redOf(pal[i]));
        }
    }
    for (int y = 0; y < s.height; ++y) {
        // Bottom-up files start with the last row, so with height 2 picture row 0 goes to file row
        // 1.
        const int fileRow = s.topDown ? y : s.height - 1 - y;
        std::uint8_t* row = b.data() + offset + stride * static_cast<std::size_t>(fileRow);
        for (int x = 0; x < s.width; ++x) {
            const Color c = expectedPixel(x, y);
            // Matches the order in which the palette was filled, so entry index holds exactly this
            // pixel's colour as long as the table is large enough.
            const int index = y * s.width + x;
            switch (s.bpp) {
            // The leftmost pixel sits in the top bit: x = 0 is bit 7 of byte 0 and x = 8 is bit 7
            // of byte 1. Only two colours exist, so the index is reduced to its parity.
            case 1: row[x / 8] |= static_cast<std::uint8_t>((index & 1) << (7 - x % 8)); break;
            // Even columns use the high half of the byte, odd ones the low half. The index must
            // stay below 16, which 3x4 pixels do.
            case 4: row[x / 2] |= static_cast<std::uint8_t>(index << ((x & 1) ? 0 : 4)); break;
            case 8: row[x] = static_cast<std::uint8_t>(index); break;
            case 16: {
                // 5-6-5 with masks, else the default 5-5-5.
                const std::uint32_t v = s.bitfields
                                            ? ((redOf(c) >> 3) << 11) | ((greenOf(c) >> 2) << 5) | (blueOf(c) >> 3)
                                            : ((redOf(c) >> 3) << 10) | ((greenOf(c) >> 3) << 5) | (blueOf(c) >> 3);
                row[2 * x] = static_cast<std::uint8_t>(v);
                row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                break;
            }
            case 24:
                row[3 * x] = static_cast<std::uint8_t>(blueOf(c));
                row[3 * x + 1] = static_cast<std::uint8_t>(greenOf(c));
                row[3 * x + 2] = static_cast<std::uint8_t>(redOf(c));
                break;
            case 32:
                row[4 * x] = static_cast<std::uint8_t>(blueOf(c));
                row[4 * x + 1] = static_cast<std::uint8_t>(greenOf(c));
                row[4 * x + 2] = static_cast<std::uint8_t>(redOf(c));
                row[4 * x + 3] = 0;  // alpha bytes are often zero and must not make pixels vanish
                break;
            }
        }
    }
    return b;
}

// What is left of a colour after a trip through 5-6-5. Each channel loses its low bits and is
// scaled back to 0..255 with rounding: red 130 becomes 130 >> 3 = 16, then (16 * 255 + 15) / 31 =
// 132.
Color quantised565(Color c) {
    const int r = redOf(c) >> 3, g = greenOf(c) >> 2, bl = blueOf(c) >> 3;
    return rgb((r * 255 + 15) / 31, (g * 255 + 31) / 63, (bl * 255 + 15) / 31);
}

// Green has one bit less than in quantised565, so the two disagree: green 65 comes back as (8 *
// 255 + 15) / 31 = 66 here and as 65 there. That tells a wrong choice of masks apart.
Color quantised555(Color c) {
    const int r = redOf(c) >> 3, g = greenOf(c) >> 3, bl = blueOf(c) >> 3;
    return rgb((r * 255 + 15) / 31, (g * 255 + 15) / 31, (bl * 255 + 15) / 31);
}

// Compares against the full picture, so it suits 16, 24 and 32 bits but not 1-bit images, which
// keep only two colours. A failed ASSERT leaves this helper, not the calling test.
void expectPixels(const BmpSpec& spec, const Bitmap& out) {
    ASSERT_EQ(out.width(), spec.width);
    ASSERT_EQ(out.height(), spec.height);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            Color want = expectedPixel(x, y);
            if (spec.bpp == 16) want = spec.bitfields ? quantised565(want) : quantised555(want);
            EXPECT_EQ(out.pixel(x, y), want) << x << "," << y;
        }
}

TEST(BmpDecoder, DecodesEveryLayoutToTheSamePixels) {
    struct Case { const char* name; BmpSpec spec; };
    const Case cases[] = {
        {"24-bit bottom-up (padded rows)", {3, 2, 24, false, true, false}},
        {"24-bit top-down", {3, 2, 24, true, true, false}},
        {"32-bit bottom-up", {3, 2, 32, false, true, false}},
        {"32-bit top-down", {5, 3, 32, true, true, false}},
        {"32-bit bit fields", {4, 2, 32, false, true, true}},
        {"24-bit resource without file header", {3, 3, 24, false, false, false}},
        {"8-bit palette", {5, 3, 8, false, true, false}},
        {"4-bit palette", {3, 4, 4, false, true, false}},
        {"4-bit resource", {3, 4, 4, true, false, false}},
        {"1-bit", {9, 2, 1, false, true, false}},
        {"16-bit 5-6-5", {3, 2, 16, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = makeBmp(c.spec);
        Bitmap out;
        ASSERT_EQ(decodeBmp(bytes.data(), bytes.size(), out), BmpStatus::Ok);
        ASSERT_EQ(out.width(), c.spec.width);
        ASSERT_EQ(out.height(), c.spec.height);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                Color want = expectedPixel(x, y);
                // The two palette entries are the colours of pixels (0, 0) and (1, 0), chosen by
                // the parity of the running index: (8, 0) has index 8 and shows entry 0.
                if (c.spec.bpp == 1) want = expectedPixel((y * c.spec.width + x) & 1, 0);
                if (c.spec.bpp == 16) want = quantised565(want);
                EXPECT_EQ(out.pixel(x, y), want) << x << "," << y;
                // pixel() compares without the top byte, so opacity is checked on the raw row; the
                // 32-bit files store 0 there.
                EXPECT_EQ(out.row(y)[x] >> 24, 0xFFu);
            }
    }
}

// Moves the start of the pixels by varying header length, mask position and table size. With 108
// bytes and masks inside, a file's pixels begin at 14 + 108 = 122; with a 16-entry table behind a
// 40-byte header, at 14 + 40 + 64 = 118.
TEST(BmpDecoder, LaterHeaderVersionsAndDefaultMasks) {
    struct Case { const char* name; BmpSpec spec; };
    const Case cases[] = {
        {"V4 header with masks inside, 16-bit", {3, 2, 16, false, true, true, 108}},
        {"V5 header with masks inside, 32-bit top-down", {4, 3, 32, true, true, true, 124}},
        {"V5 header resource, 24-bit", {3, 2, 24, false, false, false, 124}},
        {"V3 header resource with masks inside", {2, 2, 32, false, false, true, 56}},
        {"resource with masks after the header", {3, 2, 16, true, false, true}},
        {"16-bit without masks is 5-5-5", {5, 2, 16, false, true, false}},
        {"file with a colour table before true-colour pixels", {3, 2, 24, false, true, false, 40, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = makeBmp(c.spec);
        Bitmap out;
        ASSERT_EQ(decodeBmp(bytes.data(), bytes.size(), out), BmpStatus::Ok);
        expectPixels(c.spec, out);
    }
}

// A resource has no stored pixel offset, so the decoder must add up header, masks and table
// itself: 40 + 12 + 16 = 68 for the 16-bit case, 40 + 16 = 56 for the others.
TEST(BmpDecoder, ResourceColourTableBeforeTrueColourPixels) {
    for (int bpp : {16, 24, 32}) {
        SCOPED_TRACE(bpp);
        const BmpSpec spec{3, 2, bpp, false, false, bpp == 16, 40, 4};
        const Bytes bytes = makeBmp(spec);
        Bitmap out;
        ASSERT_EQ(decodeBmp(bytes.data(), bytes.size(), out), BmpStatus::Ok);
        expectPixels(spec, out);
    }
}

TEST(BmpDecoder, ShortPaletteAndSizesAtTheLimit) {
    // Two colours declared for an 8-bit image: indices past them are still read safely.
    Bytes bytes = makeBmp({5, 3, 8, false, false, false});
    // Byte 32 is the colour count, as this image has no file header.
    put32(bytes, 32, 2);
    const Bytes shortPalette(bytes.begin(), bytes.begin() + 40 + 8);
    Bytes withPixels = shortPalette;
    // Skips the full 1024-byte table and puts the pixels straight after the two kept entries, at
    // byte 48, where a count of 2 says they start.
    withPixels.insert(withPixels.end(), bytes.begin() + 40 + 256 * 4, bytes.end());
    Bitmap out;
    ASSERT_EQ(decodeBmp(withPixels.data(), withPixels.size(), out), BmpStatus::Ok);
    // Only indices 0 and 1 have a declared colour. The others need only be opaque, so the test
    // does not fix their colour.
    EXPECT_EQ(out.pixel(0, 0), expectedPixel(0, 0));
    EXPECT_EQ(out.pixel(1, 0), expectedPixel(1, 0));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(out.row(y)[x] >> 24, 0xFFu);

    // Dimensions at and past the limit with hardly any bytes: refused without making the bitmap.
    struct Case { const char* name; std::uint32_t width, height; BmpStatus want; };
    // The sizes lie on either side of 16384. An allowed size gets as far as the missing data and
    // reports Truncated; one more reports TooLarge, for negative heights too.
    const Case cases[] = {
        {"largest size, rows missing", 16384, 16384, BmpStatus::Truncated},
        {"largest top-down size, rows missing", 16384, static_cast<std::uint32_t>(-16384), BmpStatus::Truncated},
        {"top-down one row too many", 4, static_cast<std::uint32_t>(-16385), BmpStatus::TooLarge},
        {"one column too many", 16385, 1, BmpStatus::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One bit per pixel makes a file of only 70 bytes, while 16384 rows of 2048 bytes would
        // need 32 MiB.
        Bytes b = makeBmp({3, 2, 1, false, true, false});
        put32(b, 18, c.width);
        put32(b, 22, c.height);
        Bitmap untouched(1, 1, 0x123456);
        EXPECT_EQ(decodeBmp(b.data(), b.size(), untouched), c.want);
        EXPECT_EQ(untouched.pixel(0, 0), 0x123456u);
    }
}

// Each case spoils one field of an otherwise valid image, so the status can only come from that
// field.
TEST(BmpDecoder, RefusesMalformedHeaders) {
    struct Case {
        const char* name;
        std::size_t at;  // offset into the file (file header included)
        int width;       // 2 or 4 bytes written
        std::uint32_t value;
        BmpStatus want;
    };
    // Offsets are 14 plus the place in the info header: planes 26, depth 28, compression 30. A
    // height of 50 needs 50 * 12 = 600 bytes where 24 exist. 0x80000000 has no positive
    // counterpart in 32 bits, so it cannot be negated like other top-down heights. Oversized
    // dimensions must report TooLarge although their rows are missing as well.
    const Case cases[] = {
        {"bad signature", 0, 2, 0x4141, BmpStatus::BadSignature},
        {"unknown header size", 14, 4, 41, BmpStatus::BadHeader},
        {"two planes", 26, 2, 2, BmpStatus::BadHeader},
        {"zero width", 18, 4, 0, BmpStatus::BadHeader},
        {"negative width", 18, 4, 0xFFFFFFFF, BmpStatus::BadHeader},
        {"zero height", 22, 4, 0, BmpStatus::BadHeader},
        {"most negative height", 22, 4, 0x80000000, BmpStatus::BadHeader},
        {"width too large", 18, 4, 100000, BmpStatus::TooLarge},
        {"height too large", 22, 4, 0x7FFFFFFF, BmpStatus::TooLarge},
        {"seven bits per pixel", 28, 2, 7, BmpStatus::Unsupported},
        {"run-length compression", 30, 4, 1, BmpStatus::Unsupported},
        {"JPEG inside", 30, 4, 4, BmpStatus::Unsupported},
        {"pixels past the end", 10, 4, 0xFFFFFF00, BmpStatus::Truncated},
        {"pixels inside the header", 10, 4, 20, BmpStatus::BadHeader},
        {"rows past the end", 22, 4, 50, BmpStatus::Truncated},
        {"OS/2 core header", 14, 4, 12, BmpStatus::Unsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = makeBmp({3, 2, 24, false, true, false});
        if (c.width == 2) put16(bytes, c.at, c.value);
        else put32(bytes, c.at, c.value);
        // A recognisable one-pixel bitmap shows whether a refused image still altered the output.
        Bitmap out(1, 1, 0x123456);
        EXPECT_EQ(decodeBmp(bytes.data(), bytes.size(), out), c.want);
        EXPECT_EQ(out.pixel(0, 0), 0x123456u) << "output touched on failure";
    }
}

TEST(BmpDecoder, PaletteLargerThanTheDepthAllowsIsRefused) {
    Bytes bytes = makeBmp({2, 2, 4, false, true, false});
    put32(bytes, 14 + 32, 17);  // 17 colours for 4 bits
    Bitmap out;
    EXPECT_EQ(decodeBmp(bytes.data(), bytes.size(), out), BmpStatus::BadHeader);
}

TEST(BmpDecoder, EveryTruncationIsRefusedCleanly) {
    for (const BmpSpec& spec : {BmpSpec{3, 2, 24, false, true, false}, BmpSpec{3, 2, 8, true, false, false},
                                BmpSpec{2, 2, 32, false, true, true}}) {
        const Bytes bytes = makeBmp(spec);
        // Stops one byte short of the full size. For the 24-bit image that last byte is mere row
        // padding, yet its absence must be refused too.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            // An exact-size copy, so a read past its end is caught by the sanitizer.
            const Bytes prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
            Bitmap out;
            EXPECT_NE(decodeBmp(prefix.data(), prefix.size(), out), BmpStatus::Ok) << "prefix " << n;
        }
    }
    Bitmap out;
    // A null pointer is refused whatever length comes with it.
    EXPECT_EQ(decodeBmp(nullptr, 100, out), BmpStatus::Truncated);
}

TEST(BmpDecoder, FlippedBytesNeverCrash) {
    const Bytes original = makeBmp({6, 5, 8, false, true, false});
    // The fixed seed and wrapping unsigned arithmetic make every run try the same 2000 inputs, so
    // a failure can be repeated.
    std::uint32_t seed = 12345;
    for (int trial = 0; trial < 2000; ++trial) {
        Bytes bytes = original;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1664525u + 1013904223u;
            // Positions 0 to 59 cover the 54 header bytes and the first 6 palette bytes.
            const std::size_t at = (seed >> 8) % 60;  // the headers and palette start
            bytes[at] ^= static_cast<std::uint8_t>(1u << ((seed >> 4) & 7));
        }
        Bitmap out;
        const BmpStatus s = decodeBmp(bytes.data(), bytes.size(), out);
        // Damaged input may still decode, for example when only a palette colour changed, so
        // either outcome passes as long as a success has a real size.
        if (s == BmpStatus::Ok) {
            EXPECT_GT(out.width(), 0);
            EXPECT_GT(out.height(), 0);
        }
    }
}

}  // namespace
}  // namespace vt::platform
