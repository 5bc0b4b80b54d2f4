/*
 * Tests drawText both as a measuring call and as a drawing call. With kTextCalcRect it changes the
 * rectangle passed in and paints nothing; otherwise the tests look at the pixels it leaves on a
 * paper-coloured bitmap. Most layouts use a monospace font, so widths are multiples of cw and
 * heights multiples of lh. The last test uses a sans font and allows small tolerances.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/device_context.h"
#include "tests/gdi/gdi_test_util.h"

namespace vt::platform {
namespace {

using testing::inkBounds;
using testing::kMonoRegular;
using testing::kSansRegular;

constexpr Color kPaper = 0xFFFFFF;

// Monospace, so layouts can be stated in characters.
class DrawTextMono : public testing::MonoTextTest {};

TEST_F(DrawTextMono, CalcRectCountsLines) {
    struct Case { const char* name; std::string text; int widthChars; unsigned flags; int lines; int widestChars; };
    // Traced at 16 characters, the sentence breaks into "Simulate trades" (15), "from the time"
    // (13, as " zone" would make 18) and "zone of:". Twelve letters at width 5 are cut into 5, 5
    // and 2. "\r\n" counts as one line end, so the mixed case has four lines, not five.
    const Case cases[] = {
        {"one line", "Ready", 20, kTextSingleLine, 1, 5},
        {"wraps at spaces", "aaaa bbbb cccc", 5, kTextWordBreak, 3, 4},
        {"space at the edge", "aaaaa bbbbb", 5, kTextWordBreak, 2, 5},
        {"two words fit", "aa bb cccc", 5, kTextWordBreak, 2, 5},
        {"long word is cut", "aaaaaaaaaaaa", 5, kTextWordBreak, 3, 5},
        {"line ends", "a\nbb\r\nccc\rd", 20, 0, 4, 3},
        {"empty paragraph kept", "a\n\nb", 20, kTextWordBreak, 3, 1},
        {"single line ignores line ends", "ab\ncd", 20, kTextSingleLine, 1, 4},
        {"prefix not counted", "&Apply", 20, kTextSingleLine, 1, 5},
        {"doubled prefix is one ampersand", "S&&P", 20, kTextSingleLine, 1, 3},
        {"no prefix", "&Apply", 20, kTextSingleLine | kTextNoPrefix, 1, 6},
        {"sentence", "Simulate trades from the time zone of:", 16, kTextWordBreak, 3, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The height of 5 is deliberately wrong for the text: measuring must replace the bottom
        // edge and leave the top at 20.
        Rect r{10, 20, 10 + c.widthChars * cw, 25};
        const int h = dc.drawText(r, c.text, c.flags | kTextCalcRect);
        EXPECT_EQ(h, c.lines * lh);
        EXPECT_EQ(r.bottom, 20 + c.lines * lh);
        if (!(c.flags & kTextWordBreak)) { EXPECT_EQ(r.width(), c.widestChars * cw); }
        EXPECT_EQ(bmp.countColor(kPaper), 300 * 200) << "measuring drew";
    }
}

TEST_F(DrawTextMono, EmptyTextDrawsAndMeasuresNothing) {
    Rect r{5, 5, 100, 100};
    EXPECT_EQ(dc.drawText(r, "", kTextCalcRect | kTextWordBreak), 0);
    // The rectangle collapses onto its top-left corner, rather than keeping its old width.
    EXPECT_EQ(r, (Rect{5, 5, 5, 5}));
    EXPECT_EQ(dc.drawText(Rect{5, 5, 100, 100}, "", 0), 0);
}

TEST_F(DrawTextMono, WrappedTextStaysInItsRectangle) {
    const Rect r{20, 20, 20 + 16 * cw, 20 + 2 * lh};  // room for two of the three lines
    dc.drawText(r, "Simulate trades from the time zone of:", kTextWordBreak);
    const Rect ink = inkBounds(bmp, kPaper);
    EXPECT_FALSE(ink.isEmpty());
    // The intersection equals the ink only if no ink lies outside r, so the third line must have
    // been cut off.
    EXPECT_TRUE(ink.intersection(r) == ink);
    EXPECT_EQ(dc.clipBox(), bmp.bounds());  // the clip is back
}

TEST_F(DrawTextMono, MnemonicIsUnderlinedUnderItsCharacterOnly) {
    const Rect r{10, 10, 200, 10 + lh};
    dc.drawText(r, "A&pply", kTextSingleLine);  // 'p' at index 1
    // First row of the underline: top of the text, plus the ascent down to the baseline, plus the
    // font's own offset.
    const int row = 10 + font->ascent() + font->underlineOffset();
    for (int x = 10; x < 10 + 5 * cw; ++x) {
        // The prefix takes no space, so 'p' covers the second cell, from 10 + cw up to but not
        // including 10 + 2 * cw.
        const bool under = x >= 10 + cw && x < 10 + 2 * cw;
        if (under) { EXPECT_EQ(bmp.pixel(x, row), 0u) << x; }
    }
    // Index 3 is 'l', which has nothing below the baseline, so paper must show there.
    EXPECT_EQ(bmp.pixel(10 + 3 * cw + cw / 2, row + font->underlineThickness()), kPaper);
    // Hidden prefixes draw the same text without the bar.
    Bitmap other(300, 200, kPaper);
    DeviceContext dc2(other);
    dc2.setFont(font);
    dc2.setBackgroundMode(BackgroundMode::Transparent);
    dc2.drawText(r, "A&pply", kTextSingleLine | kTextHidePrefix);
    Bitmap plain(300, 200, kPaper);
    DeviceContext dc3(plain);
    dc3.setFont(font);
    dc3.setBackgroundMode(BackgroundMode::Transparent);
    // Transparent background and equal fonts leave the text as the sole difference, so whole
    // bitmaps can be compared.
    dc3.drawText(r, "Apply", kTextSingleLine);
    EXPECT_EQ(other, plain);
}

TEST_F(DrawTextMono, EllipsisCutsToTheWidth) {
    Rect r{0, 0, 10 * cw, lh};
    dc.drawText(r, "0123456789ABCDEF", kTextSingleLine | kTextEndEllipsis | kTextCalcRect);
    EXPECT_EQ(r.width(), 10 * cw);  // seven characters and "..."
    // Text that fits gets no dots, and the rectangle shrinks from 20 characters to the 10 it
    // needs.
    Rect fits{0, 0, 20 * cw, lh};
    dc.drawText(fits, "0123456789", kTextSingleLine | kTextEndEllipsis | kTextCalcRect);
    EXPECT_EQ(fits.width(), 10 * cw);
}

TEST(DrawText, CentredSingleLineIsCentredBothWays) {
    VT_REQUIRE_FILE(kSansRegular);
    Bitmap bmp(120, 40, kPaper);
    DeviceContext dc(bmp);
    const FontRef font = Font::createFromFile(kSansRegular, {"", -11});
    dc.setFont(font);
    dc.setBackgroundMode(BackgroundMode::Transparent);
    const Rect r{10, 5, 110, 35};
    dc.drawText(r, "OK", kTextSingleLine | kTextCenter | kTextVCenter);
    const Rect ink = inkBounds(bmp, kPaper);
    // The middle of 10 and 110 is 60. The margin allows for blank space beside the letters and for
    // rounding.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 60, 1.5);
    // The whole line height is centred in the 30 rows from 5 to 35, not the ink, so the ink is
    // only bounded by the line's top and baseline.
    const int top = 5 + (30 - font->height()) / 2;
    EXPECT_GE(ink.top, top);
    EXPECT_LE(ink.bottom, top + font->ascent() + 1);

    // Wipes the first drawing, which would otherwise widen the second ink rectangle.
    bmp.fill(kPaper);
    dc.drawText(r, "OK", kTextSingleLine | kTextRight | kTextBottom);
    const Rect ink2 = inkBounds(bmp, kPaper);
    EXPECT_LE(ink2.right, 111);
    // Bottom alignment puts the line's top at 35 minus the font height.
    EXPECT_GE(ink2.top, 35 - font->height());
}

}  // namespace
}  // namespace vt::platform
