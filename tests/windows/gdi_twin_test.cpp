/*
 * Sends bitmaps through the PNG codec and checks GDI font measurements. Bitmaps travel through a
 * scratch file or a memory buffer and must come back equal, while shortened or altered bytes must
 * be refused. The font checks mostly compare one measuring call with another, because exact widths
 * depend on the installed fonts.
 */
#include <gtest/gtest.h>

#include "platform/gdi/font.h"
#include "platform/gdi/png_codec.h"
#include "tests/platform/scratch_folder.h"

namespace vt::platform {
namespace {

TEST(WindowsPngTest, WhatIsWrittenReadsBackPixelForPixel) {
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{3, 7}, std::pair{257, 31}}) {
        Bitmap bitmap(w, h);
        // Each channel follows a different rule, so swapped channels, rows or columns show up as a
        // mismatch. Pixel (7, 3) gets 259 & 255 = 3, 273 & 255 = 17 and 7 ^ 3 = 4.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) bitmap.row(y)[x] = toPixel(rgb(x * 37 & 255, y * 91 & 255, (x ^ y) & 255));
        testing::ScratchFolder folder;
        ASSERT_TRUE(writePng(bitmap, folder / "shot.png"));
        Bitmap back;
        ASSERT_TRUE(readPng(folder / "shot.png", back));
        EXPECT_TRUE(back == bitmap) << w << "x" << h;
    }
    EXPECT_TRUE(encodePng(Bitmap()).empty());
}

TEST(WindowsPngTest, DamagedFilesAreRefusedAtEveryCut) {
    Bitmap bitmap(9, 5, 0x336699);
    const std::vector<std::uint8_t> bytes = encodePng(bitmap);
    ASSERT_FALSE(bytes.empty());
    Bitmap out;
    // Every proper prefix is tried, from no bytes to all but the last one. The full buffer decodes
    // further down, so the refusals come from the cut alone.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) EXPECT_FALSE(decodePng(bytes.data(), cut, out)) << cut;
    std::vector<std::uint8_t> flipped = bytes;
    flipped[40] ^= 0x10;  // inside IDAT: its checksum no longer holds
    EXPECT_FALSE(decodePng(flipped.data(), flipped.size(), out));
    ASSERT_TRUE(decodePng(bytes.data(), bytes.size(), out));
    EXPECT_EQ(out.pixel(8, 4), 0x336699u);
}

TEST(WindowsFontTest, GdiGlyphsMeasureAsTheToolkitExpects) {
    for (const char* face : {"Arial", "Times New Roman", "Courier New", "MS Sans Serif"}) {
        SCOPED_TRACE(face);
        // A negative size asks for the em height, as in LOGFONT, hence pixelsPerEm near 13. The
        // range 12 to 14 leaves room for faces that come only in fixed sizes.
        const FontRef font = Font::create({face, -13});
        ASSERT_TRUE(font);
        const TextMetrics& m = font->metrics();
        EXPECT_EQ(m.height, m.ascent + m.descent);
        EXPECT_GT(m.ascent, m.descent);
        EXPECT_GE(m.pixelsPerEm, 12);
        EXPECT_LE(m.pixelsPerEm, 14);
        EXPECT_FALSE(font->family().empty());
        const std::string text = "Stock data good through 10-24-2008";
        const std::vector<int> extents = font->charExtents(text);
        ASSERT_EQ(extents.size(), text.size() + 1);
        EXPECT_EQ(extents.back(), font->textWidth(text));
        EXPECT_EQ(font->textWidth("Stock ") + font->textWidth("data"), font->textWidth("Stock data"));  // no kerning
        EXPECT_EQ(font->charWidth('\t'), 0);  // control characters take no room
        EXPECT_GT(font->charWidth('W'), font->charWidth('.'));
        // Entry i is the width of the first i characters, so extents[5] is exactly the width of
        // "Stock", and text that fills the width exactly still counts as fitting.
        EXPECT_EQ(font->fitCount(text, extents[5]), 5);
        EXPECT_GT(font->underlineOffset(), 0);
        EXPECT_LT(font->strikeOutOffset(), 0);
    }
    EXPECT_EQ(Font::create({"Arial", -13}), Font::create({"Arial", -13}));  // shared
    const FontRef bold = Font::create({"Arial", -13, kWeightBold});
    ASSERT_TRUE(bold);
    EXPECT_GE(bold->textWidth("Bold"), Font::create({"Arial", -13})->textWidth("Bold"));
    EXPECT_TRUE(Font::defaultFont());
}

}  // namespace
}  // namespace vt::platform
