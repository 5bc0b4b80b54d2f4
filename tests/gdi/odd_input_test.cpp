// Drawing and text fed what callers and files really hand over now and then: broken bytes, sizes
// and coordinates at the ends of their ranges, degenerate shapes, clips that leave nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "tests/gdi/gdi_test_util.h"

namespace vt::platform {
namespace {

using testing::inkBounds;
using testing::kMonoRegular;
using testing::kSansRegular;
using testing::onlyInside;

constexpr Color kPaper = 0xFFFFFF;
constexpr Color kInk = 0x000080;
constexpr Color kFill = 0xFFFF80;

// The result starts with a NUL and holds 256 bytes, so it has to travel as a std::string with its
// length, not as a C string.
std::string everyByte() {
    std::string s;
    for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
    return s;
}

// Texts that reach the drawing code from files, the clipboard and peers.
const std::vector<std::string>& hostileTexts() {
    // The first entry passes its length of 6 because the literal contains NULs, at which the
    // constructor without a length would stop.
    static const std::vector<std::string> texts = {
        std::string("a\0b\0\0c", 6),
        "\t\r\n\x1B\x7F\x01",
        "\xC3\x28\xE2\x82\xF0\x9F\xFF\xFE",  // broken UTF-8
        "Soci\xE9t\xE9 G\xE9n\xE9rale \x80\x81\x8D\x8F\x90\x9D",  // Latin-1 and undefined bytes
        "&&&\t&",
        std::string(300, ' '),
    };
    return texts;
}

// Checks that the different ways to measure a text agree with one another at each size, rather
// than comparing them with fixed pixel numbers, which would depend on the font file.
TEST(HostileText, MeasuresConsistentlyAtEverySize) {
    VT_REQUIRE_FILE(kSansRegular);
    // INT_MIN has no positive counterpart in int, so code that turns a negative height into a size
    // by plain negation would overflow on it.
    const int heights[] = {0, 1, -1, 2, -2, 10000, -10000, INT_MIN, INT_MAX};
    for (int height : heights) {
        for (bool styled : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "height " << height << (styled ? " bold italic" : ""));
            FontSpec spec{"", height};
            if (styled) {
                spec.weight = kWeightBold;
                spec.italic = spec.underline = spec.strikeOut = true;
            }
            const FontRef f = Font::createFromFile(kSansRegular, spec);
            ASSERT_TRUE(f);
            const TextMetrics& m = f->metrics();
            EXPECT_GE(m.height, 1);
            EXPECT_EQ(m.ascent + m.descent, m.height);
            // The accepted size is limited to 1 to 1000 pixels per em, so a height of 0 still
            // gives a usable font and INT_MAX does not ask for enormous glyphs.
            EXPECT_GE(m.pixelsPerEm, 1);
            EXPECT_LE(m.pixelsPerEm, 1000);

            // This is a copy, because everyByte() is appended for the smaller sizes only and the
            // shared static list must stay as it is.
            std::vector<std::string> texts = hostileTexts();
            // Every glyph of the code page costs too much at the largest sizes.
            if (m.pixelsPerEm <= 64) texts.push_back(everyByte());
            Bitmap bmp(120, 40, kPaper);
            DeviceContext dc(bmp);
            dc.setFont(f);
            for (const std::string& text : texts) {
                const std::vector<int> ext = f->charExtents(text);
                // Entry i is the width of the first i characters, so there is one more entry than
                // there are characters. The check is an ASSERT because the loops below index ext
                // up to text.size().
                ASSERT_EQ(ext.size(), text.size() + 1);
                const int width = f->textWidth(text);
                EXPECT_EQ(ext.back(), width);
                EXPECT_EQ(dc.textExtent(text).width, width);
                EXPECT_EQ(dc.charExtents(text), ext);
                // Each step equals the width of that character alone, so widths add up without
                // kerning. The cast keeps bytes from 0x80 up from turning into negative character
                // codes where char is signed.
                for (std::size_t i = 0; i < text.size(); ++i)
                    ASSERT_EQ(ext[i + 1] - ext[i], f->charWidth(static_cast<unsigned char>(text[i]))) << i;
                // The limit is the exact width of the first k characters. The answer may be larger
                // than k, because characters of zero width that follow still fit. In "a\0b\0\0c"
                // with k = 3 the two NULs after b add nothing, so n is 5 if c has a width. Steps
                // of 3 keep the work down.
                for (std::size_t k = 0; k <= text.size(); k += 3) {
                    // fitCount is the longest prefix no wider than the limit.
                    const auto n = static_cast<std::size_t>(f->fitCount(text, ext[k]));
                    ASSERT_GE(n, k);
                    ASSERT_LE(ext[n], ext[k]);
                    // When the whole text fits there is no next entry to look at, hence the guard.
                    if (n < text.size()) { ASSERT_GT(ext[n + 1], ext[k]); }
                }
                // The return value is the full advance of the text, even where the 120-pixel
                // bitmap cuts off the drawing.
                EXPECT_EQ(dc.textOut(3, 2, text), width);
            }
            // Characters without glyphs show nothing, whatever the size.
            Bitmap blank(60, 30, kPaper);
            DeviceContext dc2(blank);
            dc2.setFont(f);
            // With a transparent background only glyph pixels could change the bitmap, so a full
            // count of paper means that no glyph was drawn.
            dc2.setBackgroundMode(BackgroundMode::Transparent);
            EXPECT_EQ(dc2.textOut(2, 2, std::string("\0\t\r\n\x1B\x1F", 6)), 0);
            EXPECT_EQ(blank.countColor(kPaper), 60 * 30);
        }
    }
}

TEST(FaceNames, UnknownLongAndBrokenNamesStillGiveAFont) {
    VT_REQUIRE_FILE(kSansRegular);
    // The embedded NUL in one of the names again needs an explicit length, or the name would end
    // after three letters.
    const std::string names[] = {
        "No Such Face 123",     std::string(1000, 'x'), "Caf\xE9 Sans",          std::string("Ari\0al", 6),
        "\xFF\xFE\xFD",         "   ",                  "Arial|-12|400|",        "\x1B[31m",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(::testing::PrintToString(name));
        EXPECT_FALSE(isFaceInstalled(name));
        // A name that is not installed must still lead to a real font with a family name and
        // visible widths, so callers need no fallback of their own.
        const FontRef f = Font::create({name, -12});
        ASSERT_TRUE(f);
        EXPECT_FALSE(f->family().empty());
        EXPECT_GT(f->textWidth("Ready"), 0);
        // The same request repeated must give an equal FontRef, also when the name had to be
        // replaced.
        EXPECT_EQ(Font::create({name, -12}), f);
    }
}

class WrapMono : public testing::MonoTextTest {};

TEST_F(WrapMono, BoxesTooNarrowForOneCharacterTakeOnePerLine) {
    struct Case { const char* name; std::string text; int width; int lines; };
    // Wrapping has to advance by at least one character per line, or a box without room would loop
    // forever. "ab cd" then takes the four lines a, b, c and d, since the space is dropped at the
    // break. "Rebuilding" in a box of 4 * cw splits into 4, 4 and 2 letters, which is three lines.
    // Control characters take no width and share one line, and an empty text has no lines.
    const Case cases[] = {
        {"zero width", "abcdef", 0, 6},
        {"negative width", "abcdef", -40, 6},
        {"inverted box", "ab cd", -1000000, 4},  // spaces at a break are dropped
        {"narrower than a character", "ab cd", cw - 1, 4},
        {"only control characters", "\t\t\x01\x02", 0, 1},
        {"word wider than the box", "Rebuilding", 4 * cw, 3},
        {"empty text", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bottom of 30 is only a starting value: with kTextCalcRect the call overwrites it
        // with the top plus the measured height.
        Rect r{50, 10, 50 + c.width, 30};
        EXPECT_EQ(dc.drawText(r, c.text, kTextWordBreak | kTextCalcRect), c.lines * lh);
        EXPECT_EQ(r.bottom, 10 + c.lines * lh);
        // Real drawing must return the same height as measuring, for the same width and with
        // clipping to the box turned off.
        EXPECT_EQ(dc.drawText(Rect{50, 10, 50 + c.width, 190}, c.text, kTextWordBreak | kTextNoClip), c.lines * lh);
    }
}

TEST_F(WrapMono, LongWordIsCutAndStaysInsideItsBox) {
    // Forty letters at seven per line need six lines, but the box has room for three, so the rest
    // must be cut off at its lower edge.
    const Rect box{20, 20, 20 + 7 * cw, 20 + 3 * lh};
    dc.drawText(box, std::string(40, 'W'), kTextWordBreak);
    const Rect ink = inkBounds(bmp, kPaper);
    ASSERT_FALSE(ink.isEmpty());
    // The intersection equals the ink bounds only if no inked pixel lies outside the box.
    EXPECT_EQ(ink.intersection(box), ink);
    EXPECT_GE(ink.bottom, box.bottom - lh);  // all three lines are used
}

TEST_F(WrapMono, MegabyteTextWrapsToWholeLines) {
    std::string text(1 << 20, 'x');
    // The first space is at index 100 and the next at 201, so the text consists of blocks of 101
    // characters: a word and its space.
    for (std::size_t i = 100; i < text.size(); i += 101) text[i] = ' ';  // 100-character words
    // A word wider than the line is cut into full lines; the space after it is the break.
    int lines = 0;
    // Rounds each word up to whole lines of 50. A full word gives (100 + 49) / 50 = 2. The last
    // block has only 95 characters and also gives 2, so the 10382 blocks make 20764 lines.
    for (std::size_t start = 0; start < text.size(); start += 101) {
        const std::size_t word = std::min<std::size_t>(100, text.size() - start);
        lines += static_cast<int>((word + 49) / 50);
    }
    Rect r{0, 0, 50 * cw, 0};
    EXPECT_EQ(dc.drawText(r, text, kTextWordBreak | kTextCalcRect), lines * lh);
    EXPECT_EQ(r.width(), 50 * cw);
    // Draws the same text for real into a box that shows only the first few lines. The ink must
    // stay inside it although the remaining lines run far below.
    dc.drawText(Rect{0, 0, 50 * cw, 200}, text, kTextWordBreak);
    EXPECT_EQ(inkBounds(bmp, kPaper).intersection({0, 0, 50 * cw, 200}), inkBounds(bmp, kPaper));
}

TEST_F(WrapMono, ManyMnemonicsOnManyLines) {
    std::string text;
    while (text.size() < (1 << 20)) text += "&a\n";
    // The loop stops after 349526 repeats, at 1048578 characters, so 349527 lines are expected.
    const int lines = static_cast<int>(text.size() / 3) + 1;  // the final line end opens an empty line
    Rect r{0, 0, 100, 0};
    EXPECT_EQ(dc.drawText(r, text, kTextCalcRect), lines * lh);
    // The ampersand marks the mnemonic and takes no room, so each line is as wide as its single
    // letter.
    EXPECT_EQ(r.width(), cw);
}

// Coordinates near the ends of int: the context clamps them elsewhere, so text must be as safe.
TEST(TextCoordinates, NearTheIntegerLimitsAreSafe) {
    VT_REQUIRE_FILE(kSansRegular);
    const FontRef font = Font::createFromFile(kSansRegular, {"", -12});
    struct Case {
        const char* name;
        std::function<void(DeviceContext&)> draw;
    };
    // Each case puts the text outside the 40 x 20 bitmap, so the right result is an untouched
    // bitmap. The point is the arithmetic on the way there, where adding a text width or a line
    // height to the coordinate would leave the range of int.
    const Case cases[] = {
        {"right end", [](DeviceContext& dc) { dc.textOut(INT_MAX - 3, 0, "Hello"); }},
        {"left end, right aligned",
         [](DeviceContext& dc) {
             // Right alignment subtracts the text width from x, which here would go below INT_MIN.
             dc.setTextAlign(kAlignRight);
             dc.textOut(INT_MIN + 2, 0, "Hello");
         }},
        {"bottom end", [](DeviceContext& dc) { dc.textOut(0, INT_MAX - 2, "Hello"); }},
        {"far origin",
         [](DeviceContext& dc) {
             // The logical position is harmless by itself; only after the origin is added does the
             // text end beyond INT_MAX.
             dc.setOrigin({INT_MAX, INT_MAX});
             dc.textOut(0, 0, "Hello");
         }},
        {"box at the end",
         [](DeviceContext& dc) {
             // Two lines of text need more than the 5 units left below INT_MAX, so growing the
             // rectangle to the measured size meets the limit.
             Rect r{INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX};
             dc.drawText(r, "Hello\nworld", kTextCalcRect);
             dc.drawText(Rect{0, INT_MAX - 5, 10, INT_MAX}, "Hello", kTextSingleLine | kTextVCenter);
         }},
        {"box wider than int",
         [](DeviceContext& dc) {
             // The box is 4000000000 wide, more than an int can hold, and its centre is at x = 0.
             // The text is therefore centred over the bitmap's left edge and stays invisible only
             // because the box ends at y = -80.
             dc.drawText(Rect{-2000000000, -100, 2000000000, -80}, "Hello world", kTextWordBreak | kTextCenter);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bmp(40, 20, kPaper);
        DeviceContext dc(bmp);
        dc.setFont(font);
        c.draw(dc);
        EXPECT_EQ(bmp.countColor(kPaper), 40 * 20);
    }
}

TEST(Clip, NothingIsDrawnThroughAnEmptyOrFarAwayClip) {
    VT_REQUIRE_FILE(kSansRegular);
    const FontRef font = Font::createFromFile(kSansRegular, {"", -12});
    // The source is solid ink, so a single copied pixel would lower the paper count.
    const Bitmap source(16, 16, kInk);
    // Reaches an empty visible area in different ways: a rectangle of zero width, rectangles
    // beside the bitmap, an empty region, an exclusion larger than the bitmap and a base clip to
    // the right of its 32 columns.
    const std::function<void(DeviceContext&)> clips[] = {
        [](DeviceContext& dc) { dc.setClipRect({5, 5, 5, 20}); },
        [](DeviceContext& dc) { dc.setClipRect({100, 100, 200, 200}); },
        [](DeviceContext& dc) { dc.setClipRect({-50, -50, -1, -1}); },
        [](DeviceContext& dc) { dc.setClipRegion(Region()); },
        [](DeviceContext& dc) { dc.excludeClipRect({-1000, -1000, 1000, 1000}); },
        [](DeviceContext& dc) { dc.setBaseClip(Region(Rect{40, 0, 60, 20})); },
        [](DeviceContext& dc) {
            // Rectangles are half-open, so these two meet at the corner (8, 8) without sharing a
            // pixel.
            dc.setClipRect({0, 0, 8, 8});
            dc.intersectClipRect({8, 8, 16, 16});
        },
    };
    for (std::size_t i = 0; i < std::size(clips); ++i) {
        SCOPED_TRACE(i);
        Bitmap bmp(32, 20, kPaper);
        DeviceContext dc(bmp);
        clips[i](dc);
        EXPECT_TRUE(dc.clipBox().isEmpty());
        EXPECT_FALSE(dc.ptVisible({5, 5}));
        // Reading obeys the clip too: the bitmap holds paper at (5, 5), yet the context answers
        // kInvalidColor.
        EXPECT_EQ(dc.pixel(5, 5), kInvalidColor);
        dc.setFont(font);
        // A wide pen makes outlines reach further, so a drawing call that ignored the clip would
        // be easier to notice.
        dc.setPen({kInk, 7});
        dc.setBrush({kFill});
        dc.fillRect({-10, -10, 50, 50}, kInk);
        dc.frameRect({0, 0, 32, 20}, kInk);
        dc.invertRect({0, 0, 32, 20});
        dc.drawFocusRect({0, 0, 32, 20});
        dc.setPixel(5, 5, kInk);
        dc.line({0, 0}, {31, 19});
        dc.rectangle({2, 2, 30, 18});
        dc.ellipse({2, 2, 30, 18});
        const Point tri[] = {{0, 0}, {31, 5}, {10, 19}};
        dc.polygon(tri);
        dc.textOut(1, 1, "Hello");
        // kTextNoClip lifts only the limit set by the text box; the clip of the context still
        // applies.
        dc.drawText(Rect{0, 0, 32, 20}, "Hello world", kTextWordBreak | kTextNoClip);
        dc.blit({0, 0, 32, 20}, source, {0, 0});
        dc.stretchBlit({0, 0, 32, 20}, source, {0, 0, 4, 4});
        EXPECT_EQ(bmp.countColor(kPaper), 32 * 20);
    }
}

TEST(Clip, RegionNearTheLimitsThroughTheOrigin) {
    Bitmap bmp(20, 20, kPaper);
    DeviceContext dc(bmp);
    dc.setOrigin({10, 10});
    // The origin moves the left and top edges from -5 to 5. The far edges would pass INT_MAX when
    // 10 is added, and if they wrapped to negative values the region would come out empty.
    dc.setClipRegion(Region(Rect{-5, -5, INT_MAX, INT_MAX}));  // everything right of and below (5, 5)
    dc.fillRect({-100, -100, 100, 100}, kInk);
    EXPECT_TRUE(onlyInside(bmp, Rect{5, 5, 20, 20}, kInk, kPaper));
}

// Widths below 1 draw as 1, above 4096 as 4096.
struct PenCase {
    const char* name;
    // Runs once on each of two contexts, so it should draw only through its argument and leave the
    // pen alone, since the pen is what differs between them.
    std::function<void(DeviceContext&)> draw;
};

// Answers what the in-range width drew.
Bitmap expectSamePixelsWithWidths(const PenCase& c, int asked, int drawn) {
    SCOPED_TRACE(::testing::Message() << c.name << " width " << asked);
    // Compares complete bitmaps, so the expected picture comes from the drawing code itself with a
    // width inside the range.
    Bitmap got(48, 40, kPaper), want(48, 40, kPaper);
    DeviceContext a(got), b(want);
    a.setPen({kInk, asked});
    b.setPen({kInk, drawn});
    for (DeviceContext* dc : {&a, &b}) dc->setBrush({kFill});
    c.draw(a);
    c.draw(b);
    EXPECT_EQ(got, want);
    // Handing back the reference picture lets the caller check that it is neither blank nor full,
    // in which case equality would prove little.
    return want;
}

// A 4096 pen reaches 2048 to each side, so the horizontal line at y = -2030 inks the bitmap down
// to about row 17 of 40. At an unlimited 10000 it would reach 5000 and cover every row. The
// diagonal follows y = x + 4100, and moving it by 2048 both ways brings its edge to about y = x +
// 4.
TEST(WidePen, OutOfRangeWidthsDrawAsTheNearestLimit) {
    // Far from the bitmap, so that a 4096 pen reaches over part of it and a wider one would reach further.
    const PenCase lines[] = {
        {"diagonal", [](DeviceContext& dc) { dc.line({-3000, 1100}, {3000, 7100}); }},
        {"horizontal", [](DeviceContext& dc) { dc.line({-5000, -2030}, {20, -2030}); }},
        {"vertical", [](DeviceContext& dc) { dc.line({-2030, 4500}, {-2030, 30}); }},
        {"polyline",
         [](DeviceContext& dc) {
             const Point pts[] = {{-5000, -2030}, {20, -2030}, {20, -9000}, {-9000, -9000}};
             dc.polyline(pts);
         }},
        {"polygon outline",
         [](DeviceContext& dc) {
             // The base lies at y = -2030 and the tip points away from the bitmap, so only the
             // widened outline gets there, not the brush.
             const Point pts[] = {{-4500, -2030}, {4500, -2030}, {0, -9000}};
             dc.polygon(pts);
         }},
    };
    for (const PenCase& c : lines) {
        const Bitmap limit = expectSamePixelsWithWidths(c, 10000, 4096);
        // Ink and paper must both be present, which shows that the edge of the 4096 pen crosses
        // the bitmap and that a wider pen would change the picture.
        EXPECT_GT(limit.countColor(kInk), 0) << c.name;
        EXPECT_GT(limit.countColor(kPaper), 0) << c.name;
        expectSamePixelsWithWidths(c, INT_MAX, 4096);
        expectSamePixelsWithWidths(c, 0, 1);
        expectSamePixelsWithWidths(c, INT_MIN, 1);
    }
    const PenCase shapes[] = {
        {"rectangle", [](DeviceContext& dc) { dc.rectangle({4, 4, 40, 30}); }},
        {"ellipse", [](DeviceContext& dc) { dc.ellipse({4, 4, 40, 30}); }},
    };
    // Only the lower limit is tried here, because on shapes this small a pen at either upper width
    // would cover the whole interior.
    for (const PenCase& c : shapes) {
        expectSamePixelsWithWidths(c, 0, 1);
        expectSamePixelsWithWidths(c, -7, 1);
    }
}

// The rectangle starts at -4300 and ends at 4400, so an outline 4096 thick leaves -204 to 304 for
// the brush, which includes the bitmap. Unlimited, a pen of 10000 would leave no interior. The
// ellipse has a radius of 9050, with the same effect.
TEST(WidePen, RectangleAndEllipseLimitTheWidthToo) {
    // The shapes reach far beyond the bitmap, so a 4096 outline leaves the bitmap to the brush.
    const PenCase shapes[] = {
        {"rectangle", [](DeviceContext& dc) { dc.rectangle({-4300, -4300, 4400, 4400}); }},
        {"ellipse", [](DeviceContext& dc) { dc.ellipse({-9000, -9000, 9100, 9100}); }},
    };
    for (const PenCase& c : shapes) {
        expectSamePixelsWithWidths(c, 10000, 4096);
        expectSamePixelsWithWidths(c, INT_MAX, 4096);
    }
}

// A polygon closes itself, so two points give a segment there and one back. Each omits its own
// end, but the other starts there, so both end points are inked. The two directions may step
// differently, which is why the comparison draws both.
TEST(Polygon, TwoPointsAreTheSegmentBothWays) {
    Bitmap poly(12, 12, kPaper), lines(12, 12, kPaper);
    DeviceContext a(poly), b(lines);
    a.setPen({kInk, 1});
    b.setPen({kInk, 1});
    a.setBrush({kFill});
    const Point pts[] = {{1, 1}, {9, 5}};
    a.polygon(pts);
    b.line(pts[0], pts[1]);
    b.line(pts[1], pts[0]);
    EXPECT_EQ(poly, lines);
    EXPECT_EQ(poly.countColor(kFill), 0);
    EXPECT_EQ(poly.pixel(1, 1), kInk);
    EXPECT_EQ(poly.pixel(9, 5), kInk);
}

TEST(Polygon, HundredThousandPointsFillTheirShapeOnly) {
    Bitmap bmp(64, 64, kPaper);
    DeviceContext dc(bmp);
    dc.setPen({kInk, 1, PenStyle::None});
    dc.setBrush({kFill});
    std::vector<Point> circle;
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        // Rounding to whole pixels makes long runs of equal points, so most edges have zero
        // length.
        circle.push_back({static_cast<int>(std::lround(32 + 20 * std::cos(a))),
                          static_cast<int>(std::lround(32 + 20 * std::sin(a)))});
    }
    dc.polygon(circle);
    const Rect ink = inkBounds(bmp, kPaper);
    EXPECT_EQ(bmp.pixel(32, 32), kFill);
    // The radius is 20 around 32, so vertices lie from 12 to 52, and the exclusive right and
    // bottom bounds may be at most 53.
    EXPECT_GE(ink.left, 12);
    EXPECT_LE(ink.right, 53);
    EXPECT_GE(ink.top, 12);
    EXPECT_LE(ink.bottom, 53);
    // Even-odd over the many repeated points still gives a disc: no holes along the middle row.
    for (int x = 14; x < 50; ++x) EXPECT_EQ(bmp.pixel(x, 32), kFill) << x;

    // All on one row: no interior, the outline is the row.
    Bitmap flat(64, 8, kPaper);
    DeviceContext dc2(flat);
    dc2.setPen({kInk, 1});
    dc2.setBrush({kFill});
    std::vector<Point> row;
    // As 7 and 60 have no common factor, the points visit all columns from 0 to 59, jumping back
    // whenever the product passes a multiple of 60.
    for (int i = 0; i < n; ++i) row.push_back({(i * 7) % 60, 3});
    dc2.polygon(row);
    EXPECT_TRUE(onlyInside(flat, Rect{0, 3, 60, 4}, kInk, kPaper));
}

// A line of zero length draws nothing, so the polygon has to ink the vertex itself when its edges
// have no extent.
TEST(Polygon, AllPointsEqualDrawTheVertexLikeOnePoint) {
    for (int count : {2, 3, 50}) {
        SCOPED_TRACE(count);
        Bitmap bmp(8, 8, kPaper);
        DeviceContext dc(bmp);
        dc.setPen({kInk, 1});
        dc.setBrush({kFill});
        const std::vector<Point> same(static_cast<std::size_t>(count), Point{3, 4});
        dc.polygon(same);
        EXPECT_TRUE(onlyInside(bmp, Rect{3, 4, 4, 5}, kInk, kPaper));
    }
}

TEST(Ellipse, EmptyAndHugeBoxes) {
    // A box without width or height draws nothing, even though the pen is 3 wide.
    for (const Rect& r : {Rect{5, 5, 5, 15}, Rect{5, 5, 15, 5}, Rect{5, 5, 5, 5}, Rect{INT_MAX, 0, INT_MAX, 9}}) {
        Bitmap bmp(20, 20, kPaper);
        DeviceContext dc(bmp);
        dc.setPen({kInk, 3});
        dc.setBrush({kFill});
        dc.ellipse(r);
        EXPECT_EQ(bmp.countColor(kPaper), 400);
    }
    // An inverted box is the same ellipse.
    Bitmap straight(20, 20, kPaper), inverted(20, 20, kPaper);
    // No pen is set on either context, so both use the same default and the outlines can be
    // compared as well.
    DeviceContext a(straight), b(inverted);
    a.setBrush({kFill});
    b.setBrush({kFill});
    a.ellipse({2, 3, 17, 15});
    b.ellipse({17, 15, 2, 3});
    EXPECT_EQ(straight, inverted);
    // Near the centre of a box far larger than any bitmap there is only brush.
    for (const Rect& r : {Rect{-1000000000, -1000000000, 1000000000, 1000000000}, Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}}) {
        Bitmap bmp(20, 20, kPaper);
        DeviceContext dc(bmp);
        // Adding 10 to INT_MAX would overflow, and the width from INT_MIN to INT_MAX does not fit
        // in an int either, so the ellipse must cope with both.
        dc.setOrigin({10, 10});
        dc.setPen({kInk, 5});
        dc.setBrush({kFill});
        dc.ellipse(r);
        EXPECT_EQ(bmp.countColor(kFill), 400);
    }
}

TEST(Blit, SourcePositionsAndRectanglesNearTheLimitsCopyNothing) {
    const Bitmap src(10, 10, kInk);
    struct Case {
        const char* name;
        std::function<void(DeviceContext&)> draw;
    };
    // Clipping the destination moves the source position along. With the left edge at -20, the
    // first visible column would read from INT_MAX + 20, which must not wrap round to a column
    // inside the bitmap. The stretched source spans the right columns, but its rows 20 to 30 lie
    // below the 10 rows that exist.
    const Case cases[] = {
        {"source far left", [&](DeviceContext& dc) { dc.blit({0, 0, 10, 10}, src, {INT_MIN, 0}); }},
        {"source far up", [&](DeviceContext& dc) { dc.blit({-5, -5, 10, 10}, src, {0, INT_MIN + 1}); }},
        {"source far right", [&](DeviceContext& dc) { dc.blit({-20, 0, 10, 10}, src, {INT_MAX, 0}); }},
        {"source wider than int",
         [&](DeviceContext& dc) { dc.stretchBlit({0, 0, 10, 10}, src, {-2000000000, 20, 2000000000, 30}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bmp(10, 10, kPaper);
        DeviceContext dc(bmp);
        c.draw(dc);
        EXPECT_EQ(bmp.countColor(kPaper), 100);
    }
}

TEST(Blit, EmptyInvertedAndFarAwayRectanglesCopyNothing) {
    const Bitmap src(10, 10, kInk);
    const Bitmap empty;
    struct Case {
        const char* name;
        std::function<void(DeviceContext&)> draw;
    };
    // Inverted rectangles count as empty here, whereas an ellipse accepts them and draws the same
    // shape. A source starting at column 10 has nothing to give either, as its last column is 9.
    const Case cases[] = {
        {"inverted destination", [&](DeviceContext& dc) { dc.blit({10, 10, 0, 0}, src, {0, 0}); }},
        {"empty source bitmap", [&](DeviceContext& dc) { dc.blit({0, 0, 10, 10}, empty, {0, 0}); }},
        {"destination far away", [&](DeviceContext& dc) { dc.blit({INT_MAX - 10, 0, INT_MAX, 10}, src, {0, 0}); }},
        {"source beyond its bitmap", [&](DeviceContext& dc) { dc.blit({0, 0, 10, 10}, src, {10, 0}); }},
        {"stretch from an inverted source", [&](DeviceContext& dc) { dc.stretchBlit({0, 0, 10, 10}, src, {8, 8, 2, 2}); }},
        {"stretch from outside the source", [&](DeviceContext& dc) { dc.stretchBlit({0, 0, 10, 10}, src, {20, 20, 25, 25}); }},
        {"stretch from an empty bitmap", [&](DeviceContext& dc) { dc.stretchBlit({0, 0, 10, 10}, empty, {0, 0, 4, 4}); }},
        {"stretch onto far away", [&](DeviceContext& dc) { dc.stretchBlit({INT_MIN, INT_MIN, -5, -5}, src, {0, 0, 4, 4}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bmp(10, 10, kPaper);
        DeviceContext dc(bmp);
        c.draw(dc);
        EXPECT_EQ(bmp.countColor(kPaper), 100);
    }
}

}  // namespace
}  // namespace vt::platform
