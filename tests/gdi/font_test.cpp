/*
 * Checks how fonts are found, measured and drawn. The first tests ask for faces by name and look
 * at the family and file chosen; the metrics tests load pinned font files and check that heights,
 * widths and caret positions agree with each other; the TextPixels tests draw through a
 * DeviceContext and examine the resulting pixels. Expectations are mostly relations between
 * measured values rather than fixed glyph images. Tests that need a particular font file skip
 * themselves when it is missing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "tests/gdi/gdi_test_util.h"

namespace vt::platform {
namespace {

using testing::inkBounds;
using testing::kDejaVuSans;
using testing::kMonoRegular;
using testing::kSansBold;
using testing::kSansRegular;

constexpr Color kPaper = 0xFFFFFF;
constexpr Color kInk = 0x000000;

TEST(FaceInstalled, StandInsAndRealFamiliesOnly) {
    // The macro expands to GTEST_SKIP, which returns from the enclosing function, so it has to
    // stand directly in the test body or in SetUp.
    VT_REQUIRE_FILE(kSansRegular);
    VT_REQUIRE_FILE(testing::kMonoRegular);
    struct Case { const char* face; bool installed; };
    const Case cases[] = {
        {"Arial", true},           {"arial", true},           {"Times New Roman", true},
        {"Courier New", true},     {"MS Sans Serif", true},   {"Liberation Sans", true},
        {"Helvetica", false},      {"WingDings", false},      {"FixedSys", false},
        {"No Such Face 123", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isFaceInstalled(c.face), c.installed) << c.face;
    // This font is optional, so its absence drops one check instead of skipping the test.
    if (std::filesystem::exists(kDejaVuSans)) { EXPECT_TRUE(isFaceInstalled("DejaVu Sans")); }
    EXPECT_EQ(resolvedFamily("Arial"), "Liberation Sans");
    EXPECT_EQ(resolvedFamily("Courier New"), "Liberation Mono");
}

TEST(FontCreate, PicksStyledFilesAndSharesEqualRequests) {
    VT_REQUIRE_FILE(kSansRegular);
    VT_REQUIRE_FILE(kSansBold);
    const FontRef regular = Font::create({"Arial", -12});
    const FontRef bold = Font::create({"Arial", -12, kWeightBold});
    const FontRef italic = Font::create({"Arial", -12, kWeightNormal, true});
    ASSERT_TRUE(regular && bold && italic);
    EXPECT_EQ(regular->family(), "Liberation Sans");
    EXPECT_EQ(regular->file(), kSansRegular);
    EXPECT_EQ(bold->file(), kSansBold);
    EXPECT_NE(italic->file().find("Italic"), std::string::npos);
    // Asking again with the same spec must give back an equal reference, not a second font.
    EXPECT_EQ(Font::create({"Arial", -12}), regular);
    EXPECT_EQ(Font::create({"", -12})->family(), "Liberation Serif");  // the default face
    EXPECT_NE(Font::defaultFont(), nullptr);
}

// One font file with the spec to load it by; the face name stays empty because the file is named
// directly.
struct MetricsCase {
    std::string file;
    FontSpec spec;
};

TEST(FontMetrics, MeasurementsAgreeWithEachOther) {
    VT_REQUIRE_FILE(kSansRegular);
    VT_REQUIRE_FILE(kSansBold);
    VT_REQUIRE_FILE(kMonoRegular);
    // The spec reads face, height, weight, italic, underline, strike-out. The sign of the height
    // picks its meaning, so negative, positive and zero all appear.
    const MetricsCase cases[] = {
        {kSansRegular, {"", -11}},  {kSansRegular, {"", -12}},       {kSansRegular, {"", -16}},
        {kSansRegular, {"", 15}},   {kSansRegular, {"", 0}},         {kSansBold, {"", -12, kWeightBold}},
        {kMonoRegular, {"", -13}},  {kSansRegular, {"", -12, kWeightBold}},  // synthetic bold
        {kSansRegular, {"", -40, kWeightNormal, true, true, true}},
    };
    // The text includes bytes above 0x7F, since widths are looked up per byte. The space after
    // \x80 also ends the hex escape, which would otherwise swallow the digits.
    const std::string text = "Simulate trades from the time zone of: \xE9\x80 0123456789";
    for (const MetricsCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.file << " height " << c.spec.height << " weight " << c.spec.weight);
        const FontRef f = Font::createFromFile(c.file, c.spec);
        ASSERT_TRUE(f);
        const TextMetrics& m = f->metrics();
        EXPECT_EQ(m.ascent + m.descent, m.height);
        EXPECT_GT(m.ascent, m.descent);
        // A negative height is the em size (-12 gives 12 pixels per em), a positive one the full
        // cell height (15 gives ascent + descent = 15), and zero falls back to 16 pixels per em.
        if (c.spec.height < 0) { EXPECT_EQ(m.pixelsPerEm, -c.spec.height); }
        if (c.spec.height > 0) { EXPECT_EQ(m.height, c.spec.height); }
        if (c.spec.height == 0) { EXPECT_EQ(m.pixelsPerEm, 16); }
        EXPECT_GE(m.internalLeading, 0);
        EXPECT_GT(m.averageCharWidth, 0);
        EXPECT_GE(m.maxCharWidth, m.averageCharWidth);

        const std::vector<int> ext = f->charExtents(text);
        // One entry more than there are characters: entry i is the width before character i, so
        // the first is 0 and the last is the whole width.
        ASSERT_EQ(ext.size(), text.size() + 1);
        EXPECT_EQ(ext.front(), 0);
        EXPECT_EQ(ext.back(), f->textWidth(text));
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The cast keeps bytes such as 0xE9 from turning negative where plain char is signed.
            EXPECT_EQ(ext[i + 1] - ext[i], f->charWidth(static_cast<unsigned char>(text[i])));
            EXPECT_GE(ext[i + 1], ext[i]);
        }
        // Widths add across any split (no kerning), so partial widths place a caret exactly.
        for (std::size_t cut : {std::size_t{1}, std::size_t{9}, text.size() - 1})
            EXPECT_EQ(f->textWidth(text.substr(0, cut)) + f->textWidth(text.substr(cut)), f->textWidth(text));
        for (int k : {0, 5, 17}) {
            // A character that fits exactly counts: with room for precisely the first 5 the answer
            // is 5. This needs a next character of non-zero width, which holds at the three
            // positions used.
            const int n = f->fitCount(text, ext[static_cast<std::size_t>(k)]);
            EXPECT_EQ(n, k);
        }
        EXPECT_EQ(f->fitCount(text, 1 << 30), static_cast<int>(text.size()));
        EXPECT_GE(f->underlineOffset(), 1);
        // Offsets count downwards from the baseline, so the underline must end within the descent
        // and the strike-out, being negative, lies above the baseline.
        EXPECT_LE(f->underlineOffset() + f->underlineThickness(), m.descent);
        EXPECT_LT(f->strikeOutOffset(), 0);
    }
}

TEST(FontMetrics, BoldIsWiderAndMonospaceIsMono) {
    VT_REQUIRE_FILE(kSansRegular);
    VT_REQUIRE_FILE(kSansBold);
    VT_REQUIRE_FILE(kMonoRegular);
    const std::string text = "Rebuild complete.";
    const FontRef normal = Font::createFromFile(kSansRegular, {"", -12});
    const FontRef boldFile = Font::createFromFile(kSansBold, {"", -12, kWeightBold});
    // A bold weight on the regular file forces emboldening in code, which must widen the advances
    // as the real bold file does.
    const FontRef synthetic = Font::createFromFile(kSansRegular, {"", -12, kWeightBold});
    EXPECT_GT(boldFile->textWidth(text), normal->textWidth(text));
    EXPECT_GT(synthetic->textWidth(text), normal->textWidth(text));
    EXPECT_GT(Font::create({"Arial", -12, kWeightBold})->textWidth(text), Font::create({"Arial", -12})->textWidth(text));
    const FontRef mono = Font::createFromFile(kMonoRegular, {"", -13});
    for (char c : std::string("iWm.0 _"))
        EXPECT_EQ(mono->charWidth(static_cast<unsigned char>(c)), mono->charWidth('x')) << c;
}

TEST(FontMetrics, ControlCharactersTakeNoRoom) {
    VT_REQUIRE_FILE(kSansRegular);
    const FontRef f = Font::createFromFile(kSansRegular, {"", -12});
    for (int c : {0, 9, 10, 13, 27, 31}) EXPECT_EQ(f->charWidth(static_cast<unsigned char>(c)), 0) << c;
    // The line break adds nothing to the width, so a string measures the same with or without it.
    EXPECT_EQ(f->textWidth("a\r\nb"), f->textWidth("ab"));
    EXPECT_GT(f->charWidth(' '), 0);
    EXPECT_GT(f->charWidth(0x81), 0);  // undefined in the code page: the missing-glyph box
}

TEST(FontMetrics, PointSizesConvertAtTheLogicalResolution) {
    EXPECT_EQ(logicalPixelsPerInch(), 96);
    setLogicalPixelsPerInch(5);  // nonsense is ignored
    EXPECT_EQ(logicalPixelsPerInch(), 96);
    setLogicalPixelsPerInch(120);
    EXPECT_EQ(logicalPixelsPerInch(), 120);
    // The resolution is set through a free function and outlives this test, so 96 is put back for
    // the tests that follow.
    setLogicalPixelsPerInch(96);
}

// Gives each test a fresh white bitmap with black 16-pixel text and no background. The bitmap is
// declared before the context because members are built in that order and the context is
// constructed from it.
class TextPixels : public ::testing::Test {
protected:
    void SetUp() override {
        VT_REQUIRE_FILE(kSansRegular);
        font = Font::createFromFile(kSansRegular, {"", -16});
        ASSERT_TRUE(font);
        dc.setFont(font);
        dc.setTextColor(kInk);
        dc.setBackgroundMode(BackgroundMode::Transparent);
    }
    Bitmap bmp{200, 60, kPaper};
    DeviceContext dc{bmp};
    FontRef font;
};

TEST_F(TextPixels, TopAlignedInkStaysInTheCell) {
    const int w = dc.textOut(10, 5, "Hxg");
    EXPECT_EQ(w, font->textWidth("Hxg"));
    const Rect ink = inkBounds(bmp, kPaper);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 5 + font->height());
    // One pixel of slack on each side, as glyph edges may spill slightly past the advance width.
    EXPECT_GE(ink.left, 10 - 1);
    EXPECT_LE(ink.right, 10 + w + 1);
    EXPECT_GT(bmp.countColor(kInk), 10);  // hinted stems are solid
    // Anti-aliased edges lie between paper and ink, grey here.
    int greys = 0;
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x) {
            const Color c = bmp.pixel(x, y);
            if (c != kPaper && c != kInk) {
                ++greys;
                // Black on white must blend all three channels equally; sub-pixel colouring would
                // show up here.
                EXPECT_TRUE(redOf(c) == greenOf(c) && greenOf(c) == blueOf(c));
            }
        }
    EXPECT_GT(greys, 0);
}

TEST_F(TextPixels, BaselineAlignmentPutsCapitalsOnTheBaseline) {
    dc.setTextAlign(kAlignBaseline | kAlignLeft);
    dc.textOut(4, 30, "HHH");
    const Rect ink = inkBounds(bmp, kPaper);
    EXPECT_EQ(ink.bottom, 30);  // the last ink row is just above the baseline
    EXPECT_GE(ink.top, 30 - font->ascent());
    // Cleared so that the next bounding box measures the new string alone.
    bmp.fill(kPaper);
    dc.textOut(4, 30, "ggg");
    EXPECT_GT(inkBounds(bmp, kPaper).bottom, 30);  // descenders go below
}

TEST_F(TextPixels, RightAndCentreAlignment) {
    const int w = font->textWidth("Dow");
    dc.setTextAlign(kAlignRight | kAlignTop);
    dc.textOut(150, 5, "Dow");
    Rect ink = inkBounds(bmp, kPaper);
    EXPECT_LE(ink.right, 151);
    EXPECT_GE(ink.left, 150 - w - 1);
    bmp.fill(kPaper);
    dc.setTextAlign(kAlignCenter | kAlignTop);
    dc.textOut(100, 5, "Dow");
    ink = inkBounds(bmp, kPaper);
    // The ink may sit a little off centre in its cell because the space beside the first and last
    // glyph differs, hence the tolerance of 2.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 2.0);
}

TEST_F(TextPixels, SameTextDrawsTheSamePixelsAnywhere) {
    dc.textOut(3, 2, "S&P 500");
    dc.textOut(103, 32, "S&P 500");
    // Compares the 100x28 block at the top left with the one shifted by (100,30), so a glyph's
    // pixels may not depend on its position.
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(bmp.pixel(x, y), bmp.pixel(x + 100, y + 30)) << x << "," << y;
}

TEST_F(TextPixels, OpaqueModeFillsTheCellFirst) {
    dc.setBackgroundMode(BackgroundMode::Opaque);
    // Differs from the paper, so a cell pixel the background missed is told apart from one it
    // filled.
    dc.setBackColor(0xF0F0F0);
    const int w = dc.textOut(10, 10, "Ready");
    const Rect cell{10, 10, 10 + w, 10 + font->height()};
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x) {
            if (cell.contains({x, y})) { ASSERT_NE(bmp.pixel(x, y), kPaper) << x << "," << y; }
            else { ASSERT_EQ(bmp.pixel(x, y), kPaper) << x << "," << y; }
        }
}

TEST_F(TextPixels, ClipAndOriginApplyToText) {
    dc.setOrigin({20, 0});
    // Logical 0-15 under an origin of 20 is device 20-35, and six capital Ms are far wider than
    // that, so the clip has to cut them.
    dc.setClipRect({0, 0, 15, 60});
    dc.textOut(0, 5, "MMMMMM");
    const Rect ink = inkBounds(bmp, kPaper);
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.right, 35);
    EXPECT_FALSE(ink.isEmpty());
}

TEST_F(TextPixels, UnderlineAndStrikeOutSpanTheWidth) {
    const FontRef decorated = Font::createFromFile(kSansRegular, {"", -16, kWeightNormal, false, true, true});
    dc.setFont(decorated);
    // The space matters: both lines must run on through the gap between the letters.
    const int w = dc.textOut(10, 10, "a a");
    const int baseline = 10 + decorated->ascent();
    for (int x = 10; x < 10 + w; ++x) {
        EXPECT_EQ(bmp.pixel(x, baseline + decorated->underlineOffset()), kInk) << x;
        EXPECT_EQ(bmp.pixel(x, baseline + decorated->strikeOutOffset()), kInk) << x;
    }
    // The underline covers exactly w columns, so the one right after it is still paper.
    EXPECT_EQ(bmp.pixel(10 + w, baseline + decorated->underlineOffset()), kPaper);
}

TEST_F(TextPixels, TextColourIsUsed) {
    dc.setTextColor(0x0000FF);
    dc.textOut(5, 5, "IHIH");
    int strong = 0, changed = 0;
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x) {
            const Color c = bmp.pixel(x, y);
            if (c == kPaper) continue;
            ++changed;
            // Between white and blue: red and green fall together, blue stays full.
            EXPECT_EQ(redOf(c), greenOf(c));
            EXPECT_EQ(blueOf(c), 255);
            // Red falls from 255 towards 0 as coverage grows, so a value below 64 marks a pixel
            // that is mostly ink.
            if (redOf(c) < 64) ++strong;
        }
    EXPECT_GT(changed, 20);
    EXPECT_GT(strong, 10);
}

}  // namespace
}  // namespace vt::platform
