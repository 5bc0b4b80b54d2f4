/*
 * Checks what a canvas paints by drawing on in-memory bitmaps and reading the pixels back. Most
 * tests build a Surface, set colours, pen, clip or origin on its canvas, make a drawing call, then
 * count pixels of a colour or compare the bitmap with an expected rectangle. Fills take the back
 * colour and lines, outlines and shapes the text colour, so a test has to set the right one before
 * it draws. Tables of cases make a new Surface per row, which keeps one row's pixels and canvas
 * state out of the next. The display scale is shared by the whole process, so the test that
 * changes it sets it back to 96.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/ref_ptr.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "ui/canvas.h"
#include "ui/colour.h"
#include "ui/font.h"
#include "ui/picture.h"

namespace vt {
namespace {

using platform::Bitmap;
using platform::Color;
using platform::MemoryDc;
using platform::Rect;

constexpr Color kPaper = 0xFFFFFF;
constexpr Colour kInk = 0x102030;

// A canvas on an in-memory bitmap, white, with black text.
struct Surface {
    // The bitmap starts as pure paper, so a pixel of another colour must come from the canvas. The
    // canvas gets white as back colour and black as text colour, which several tests rely on when
    // they check that a frame left the text colour alone.
    explicit Surface(int w = 40, int h = 30) : memory(w, h, kPaper) {
        canvas.attach({}, &memory.dc(), nullptr, kColourWhite, kColourBlack, 0, 0);
    }
    // The destructor body runs before the members are destroyed, so the canvas lets go of the
    // context while that still exists.
    ~Surface() { canvas.detach(); }
    const Bitmap& bitmap() const { return memory.bitmap(); }
    int count(Color c) const { return memory.bitmap().countColor(c); }
    int inked() const { return memory.bitmap().width() * memory.bitmap().height() - count(kPaper); }

    // Declared before the canvas so that it is built first and destroyed last; the canvas draws on
    // this object's context.
    MemoryDc memory;
    Canvas canvas;
};

// Every pixel inside `where` is `ink`, every other one paper.
::testing::AssertionResult onlyInside(const Bitmap& b, const Rect& where, Color ink) {
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            // The right and bottom edges of a Rect are exclusive: {0, 0, 10, 10} holds 100 pixels,
            // and (10, 0) must be paper.
            const Color want = where.contains({x, y}) ? ink : kPaper;
            if (b.pixel(x, y) != want)
                return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << std::hex << b.pixel(x, y);
        }
    return ::testing::AssertionSuccess();
}

TEST(CanvasTest, PrimitivesColourExactlyTheirPixels) {
    struct Case {
        const char* name;
        std::function<void(Canvas&)> draw;
        int pixels;
        Rect bounds;
    };
    // Fills cover width x height, while paintRect covers one pixel less each way: 10 x 10 gives 9
    // x 9 = 81, and 2 x 11 gives a line of 1 x 10. In the fractional fill each number is cut on
    // its own: 2.9 and 4.9 become 2 and 4, so the right edge is 6, where cutting the sum 7.8 would
    // give 7. Lines include both end points in either direction, so 9 to 3 is 7 pixels.
    const Case cases[] = {
        {"fillRect 10x10", [](Canvas& c) { c.setBackColour(kInk); c.fillRect(0, 0, 10, 10); }, 100, {0, 0, 10, 10}},
        {"fillRect cuts toward zero", [](Canvas& c) { c.setBackColour(kInk); c.fillRect(2.9, 3.7, 4.9, 2.2); }, 8,
         {2, 3, 6, 5}},
        {"paintRect 10x10", [](Canvas& c) { c.setTextColour(kInk); c.paintRect(0, 0, 10, 10); }, 81, {0, 0, 9, 9}},
        {"paintRect width 2 is a line", [](Canvas& c) { c.setTextColour(kInk); c.paintRect(4, 0, 2, 11); }, 10,
         {4, 0, 5, 10}},
        {"vertical line has both ends", [](Canvas& c) { c.setTextColour(kInk); c.drawLine(5, 0, 5, 10); }, 11,
         {5, 0, 6, 11}},
        {"horizontal line drawn backwards", [](Canvas& c) { c.setTextColour(kInk); c.drawLine(9, 2, 3, 2); }, 7,
         {3, 2, 10, 3}},
        {"a point", [](Canvas& c) { c.setTextColour(kInk); c.drawLine(7, 7, 7, 7); }, 1, {7, 7, 8, 8}},
        {"rectangle shape as paintRect", [](Canvas& c) { c.setTextColour(kInk); c.drawRectangle(1, 1, 5, 5); }, 16,
         {1, 1, 5, 5}},
        {"origin moves everything", [](Canvas& c) { c.setOrigin(10, 5); c.setBackColour(kInk); c.fillRect(0, 0, 3, 3); },
         9, {10, 5, 13, 8}},
    };
    for (const Case& c : cases) {
        Surface s;
        c.draw(s.canvas);
        // The count checks the table's rectangle independently: onlyInside alone would accept a
        // wrong rectangle that the drawing happened to match.
        EXPECT_EQ(s.count(PaintColour(kInk)), c.pixels) << c.name;
        EXPECT_TRUE(onlyInside(s.bitmap(), c.bounds, PaintColour(kInk))) << c.name;
    }
}

TEST(CanvasTest, OutlinesCoverTheOuterPenWidthWithBorderSides) {
    struct Case {
        int pen;
        int32_t sides;
        int pixels;
    };
    // Sides 0 stands for all four. A one-pixel ring on 10 x 10 has 100 - 64 = 36 pixels and a pen
    // of 2 leaves 6 x 6 free, so 100 - 36 = 64. A single side is a bar of the full length times
    // the pen, so the bottom with pen 3 is 10 x 3 = 30.
    const Case cases[] = {
        {1, 0, 36},                                          // all four sides of 10x10
        {2, 0, 64},                                          // two rings
        {1, Canvas::kSideTop, 10},                           // one bar
        {1, Canvas::kSideLeft | Canvas::kSideRight, 20},     // two bars
        {3, Canvas::kSideBottom, 30},
    };
    for (const Case& c : cases) {
        Surface s;
        s.canvas.setTextColour(kInk);
        s.canvas.setPenWidth(static_cast<int16_t>(c.pen));
        s.canvas.setBorderSides(c.sides);
        s.canvas.drawOutline(5, 5, 10, 10);
        EXPECT_EQ(s.count(PaintColour(kInk)), c.pixels) << "pen " << c.pen << " sides " << c.sides;
        // The interior beyond the pen stays untouched.
        EXPECT_EQ(s.bitmap().pixel(10, 10), kPaper);
    }
}

TEST(CanvasTest, PensWidenWithTheDisplayScaleInWholePixels) {
    struct Case {
        int dpi;
        int pen;
        int device;  // rows a horizontal line covers, and the outline's thickness
    };
    // The scaled width is cut to whole pixels: at 144 dpi the factor is 1.5, so pen 1 stays 1 and
    // pen 2 becomes 3. At 120 dpi pen 1 would be 1.25 and stays 1.
    const Case cases[] = {
        {96, 1, 1}, {96, 2, 2}, {120, 1, 1}, {144, 1, 1}, {144, 2, 3}, {192, 1, 2}, {192, 2, 4}, {288, 1, 3},
    };
    for (const Case& c : cases) {
        // The scale is set before the canvas gets its pen width, so both the conversion and the
        // drawing see the same dpi.
        platform::setLogicalPixelsPerInch(c.dpi);
        EXPECT_EQ(DevicePenWidth(c.pen), c.device) << c.dpi << " pen " << c.pen;
        Surface line;
        line.canvas.setTextColour(kInk);
        line.canvas.setPenWidth(static_cast<int16_t>(c.pen));
        // From x = 2 to x = 11 are ten pixels. With a device pen of 3 the line is 10 + 2 = 12 long
        // and 3 high, which makes 36.
        line.canvas.drawLine(2, 10, 11, 10);
        // A square of the device pen on each of the ten pixels from end to end.
        EXPECT_EQ(line.count(PaintColour(kInk)), c.device * (10 + c.device - 1)) << c.dpi << " pen " << c.pen;
        Surface box;
        box.canvas.setTextColour(kInk);
        box.canvas.setPenWidth(static_cast<int16_t>(c.pen));
        box.canvas.drawOutline(5, 5, 20, 20);
        // Row 15 crosses the left side halfway down the box. With a device pen of 3, x = 7 is the
        // last inked pixel and x = 8 the first free one.
        EXPECT_EQ(box.bitmap().pixel(5 + c.device - 1, 15), PaintColour(kInk)) << c.dpi << " pen " << c.pen;
        EXPECT_EQ(box.bitmap().pixel(5 + c.device, 15), kPaper) << c.dpi << " pen " << c.pen;
    }
    // Later tests count pixels for an unscaled pen. The loop uses EXPECT and not ASSERT, so a
    // failed check does not return before this reset.
    platform::setLogicalPixelsPerInch(96);
}

TEST(CanvasTest, ColoursReachTheDeviceUnswapped) {
    const struct {
        Colour colour;
        // The values differ between their red and blue bytes, so an exchange of the two would
        // show: 0xDF0000 would come out as 0x0000DF.
        Color pixel;
    } cases[] = {{0x0000FF, 0x0000FF}, {0xDF0000, 0xDF0000}, {0x123456, 0x123456}};
    for (const auto& c : cases) {
        Surface s;
        s.canvas.setBackColour(c.colour);
        s.canvas.fillRect(0, 0, 2, 2);
        s.canvas.setTextColour(c.colour);
        s.canvas.drawLine(10, 10, 20, 10);
        EXPECT_EQ(s.bitmap().pixel(1, 1), c.pixel);
        EXPECT_EQ(s.bitmap().pixel(15, 10), c.pixel);
    }
    // Bit 24 on a fill colour means the menu colour.
    Surface s;
    s.canvas.setBackColour(kColourMenuFlag | 0x00FF00);
    s.canvas.fillRect(0, 0, 3, 3);
    // The green in the low bits must have no effect once the flag is set; the pixel is the
    // system's menu colour.
    EXPECT_EQ(s.bitmap().pixel(1, 1), platform::sysColor(platform::SysColor::Menu));
}

TEST(CanvasTest, ColourTextAndPalette) {
    // ParseColour reports success through its result and writes the colour to the second argument.
    // Hex digits may be in either case, and names are matched without regard to case as well,
    // since the palette spells them its own way.
    Colour c = 0;
    EXPECT_TRUE(ParseColour("#F0a0B0", c));
    EXPECT_EQ(c, 0xF0A0B0u);
    EXPECT_TRUE(ParseColour("SteelBlue", c));
    EXPECT_EQ(c, 0x4682B4u);
    for (const char* bad : {"#F0A0B", "#F0A0B0A", "F0A0B0", "#GG0000", "", "nocolour"}) {
        // The 7 is a marker: a failed parse must leave the caller's colour as it was.
        c = 7;
        EXPECT_FALSE(ParseColour(bad, c)) << bad;
        EXPECT_EQ(c, 7u) << bad;
    }
    EXPECT_EQ(kPaletteSize, 141);
    EXPECT_STREQ(PaletteColour(0).name, "black");
    EXPECT_STREQ(PaletteColour(15).name, "white");
    EXPECT_EQ(PaletteColour(12).colour, 0x0000FFu);
    // Valid indices run from 0 to 140. The first one past the end gives an entry with a null name
    // instead of reading beyond the table.
    EXPECT_EQ(PaletteColour(141).name, nullptr);
    // Every name appears once.
    for (int i = 0; i < kPaletteSize; ++i) EXPECT_EQ(PaletteIndexOf(PaletteColour(i).name), i) << PaletteColour(i).name;
}

TEST(CanvasTest, CoordinatesAreClamped) {
    // The second argument is an origin added to the value before the limit of 16000 either way
    // applies: 15999.9 is cut to 15999, plus 5 is 16004, which becomes 16000. Fractions go toward
    // zero, so -0.9 is 0.
    EXPECT_EQ(Canvas::DeviceCoordinate(20000.7, 0), 16000);
    EXPECT_EQ(Canvas::DeviceCoordinate(-1e12, 0), -16000);
    EXPECT_EQ(Canvas::DeviceCoordinate(15999.9, 5), 16000);
    EXPECT_EQ(Canvas::DeviceCoordinate(-0.9, 0), 0);
    // NaN gives 0 and not the origin 3, so the origin is not added to it.
    EXPECT_EQ(Canvas::DeviceCoordinate(std::numeric_limits<double>::quiet_NaN(), 3), 0);
    EXPECT_EQ(Canvas::DeviceCoordinate(std::numeric_limits<double>::infinity(), 0), 16000);

    Surface s(20, 10);
    s.canvas.setBackColour(kInk);
    s.canvas.fillRect(-50000, 0, 1e12, 5);
    EXPECT_TRUE(onlyInside(s.bitmap(), {0, 0, 20, 5}, PaintColour(kInk)));
    s.canvas.setTextColour(0x00FF00);
    // Both ends lie far outside the limits, yet the line must stay on row 7 and cross all 20
    // columns.
    s.canvas.drawLine(-1e9, 7, 1e9, 7);
    EXPECT_EQ(s.bitmap().countColor(0x00FF00, {0, 7, 20, 8}), 20);

    // The far edge is the near edge plus the width before clamping: a rectangle that starts far
    // to the left ends where its width says, with or without an origin.
    for (const auto& [origin, x] : {std::pair{0, -20000.0}, std::pair{-20000, 0.0}}) {
        Surface t(20, 10);
        t.canvas.setOrigin(origin, 0);
        t.canvas.setBackColour(kInk);
        t.canvas.fillRect(x, 0, 20005, 5);
        // The right edge is -20000 + 20005 = 5, so 5 columns x 5 rows = 25. If the left edge were
        // clamped first, the right one would be -16000 + 20005 = 4005 and the fill would cover all
        // 20 columns.
        EXPECT_EQ(t.bitmap().countColor(PaintColour(kInk)), 25) << "origin " << origin;
    }
}

TEST(CanvasTest, NothingHappensWithoutAContext) {
    Canvas canvas;
    canvas.fillRect(0, 0, 10, 10);
    canvas.drawLine(0, 0, 5, 5);
    canvas.drawFrame(0, 0, 10, 10, Canvas::kFrameGlow);
    CanvasRect r{0, 0, 100, 100};
    // drawText returns the x where the text ends. Without a context nothing is measured, so the
    // starting x comes back.
    EXPECT_EQ(canvas.drawText("x", 3, 4), 3);
    canvas.drawWrappedText("some text", r, 0, 0, false);
    // The rectangle is passed in as a variable and its height must keep the value it had.
    EXPECT_EQ(r.height, 100);
    EXPECT_FALSE(canvas.isAttached());
}

TEST(CanvasTest, SetClipLimitsEveryPrimitive) {
    Surface s;
    // The arguments are left, top, width and height, so 2, 2, 4, 4 lets through x and y from 2 to
    // 5.
    s.canvas.setClip(2, 2, 4, 4);
    s.canvas.setBackColour(kInk);
    s.canvas.fillRect(0, 0, 40, 30);
    EXPECT_TRUE(onlyInside(s.bitmap(), {2, 2, 6, 6}, PaintColour(kInk)));
    s.canvas.clearClip();
    s.canvas.fillRect(0, 0, 1, 1);
    EXPECT_EQ(s.bitmap().pixel(0, 0), PaintColour(kInk));

    // A context handed over with a clip (an owner-drawn item's area) keeps it, and gets its own
    // state back at detach.
    {
        MemoryDc memory(20, 10, kPaper);
        memory.dc().intersectClipRect(Rect{2, 2, 6, 6});
        Canvas canvas;
        // The ink goes in as the back colour at attach, so the fill below needs no setBackColour.
        canvas.attach({}, &memory.dc(), nullptr, kInk, kColourBlack, 0, 0);
        canvas.fillRect(0, 0, 20, 10);
        // The detach comes before the check of clipBox, because that check is about the state the
        // context gets back.
        canvas.detach();
        EXPECT_TRUE(onlyInside(memory.bitmap(), {2, 2, 6, 6}, PaintColour(kInk)));
        EXPECT_EQ(memory.dc().clipBox(), (Rect{2, 2, 6, 6}));
    }

    // The clip rectangle applies at attach and narrows every later clip.
    Surface t;
    // This rectangle spans 10 to 14 both ways and the later clip 0 to 11, so only the 2 x 2 pixels
    // at 10 and 11 remain.
    t.canvas.setClipRectangle({10, 10, 5, 5});
    t.canvas.setClip(0, 0, 12, 12);
    t.canvas.setBackColour(kInk);
    t.canvas.fillRect(0, 0, 40, 30);
    EXPECT_TRUE(onlyInside(t.bitmap(), {10, 10, 12, 12}, PaintColour(kInk)));
}

// Shades of the bevel frames: light, dark.
TEST(CanvasTest, ShadesFollowTheLuminanceRules) {
    // In the middle case 0x80 is 128, and the expected shades agree with percentages cut to whole
    // numbers: 128 + 127 * 59 / 100 = 202 = 0xCA and 128 - 128 * 37 / 100 = 81 = 0x51. White and
    // black get one fixed pair, so neither shade can vanish into the colour.
    const struct {
        Colour colour;
        Colour light;
        Colour dark;
    } cases[] = {
        {0xF0F0F0, 0xFAFAFA, 0x848484},  // light colours
        {0x808080, 0xCACACA, 0x515151},  // middle: t = 37, r = 59
        {0x202020, 0x8F8F8F, 0x171717},  // dark colours
        {0xFFFFFF, 0xC6C6C6, 0x848484},  // the light shade would be the colour itself
        {0x000000, 0xC6C6C6, 0x848484},  // so would the dark one
    };
    for (const auto& c : cases) {
        Colour light = 0, dark = 0;
        Canvas::Shades(c.colour, light, dark);
        EXPECT_EQ(light, c.light) << std::hex << c.colour;
        EXPECT_EQ(dark, c.dark) << std::hex << c.colour;
    }
}

TEST(CanvasTest, SunkenFramePutsItsEdgesOnTheBorders) {
    Surface s(80, 30);
    s.canvas.setBackColour(0xF0F0F0);
    // The right and bottom lines lie at 3 + 60 = 63 and 3 + 14 = 17, one pixel past what a
    // fillRect with the same numbers would cover. The surface is large enough to hold them.
    s.canvas.drawFrame(3, 3, 60, 14, Canvas::kFrameSunken);
    const Color dark = 0x848484, light = 0xFAFAFA;
    EXPECT_EQ(s.bitmap().countColor(dark, {3, 3, 63, 4}), 60);   // along y = 3
    EXPECT_EQ(s.bitmap().countColor(dark, {3, 3, 4, 17}), 14);   // along x = 3
    EXPECT_EQ(s.bitmap().countColor(light, {4, 17, 63, 18}), 59);  // along y = 17
    EXPECT_EQ(s.bitmap().countColor(light, {63, 4, 64, 17}), 13);  // along x = 63
    // The dark left line adds 13 and not 14, because its top pixel (3, 3) already belongs to the
    // top line. The sum also proves that the corner (63, 17) stays unpainted.
    EXPECT_EQ(s.count(dark) + s.count(light), 60 + 13 + 59 + 13);
    // Nothing inside, and the text colour survives.
    EXPECT_EQ(s.bitmap().pixel(30, 10), kPaper);
    EXPECT_EQ(s.canvas.textColour(), kColourBlack);
}

TEST(CanvasTest, FrameStylesTable) {
    struct Case {
        const char* name;
        int32_t flags;
        int32_t sides;
        std::function<void(const Bitmap&)> check;
    };
    // These are the shades for the back colour 0xF0F0F0 that the loop below sets; another back
    // colour would need other values here.
    const Color dark = 0x848484, light = 0xFAFAFA;
    const Case cases[] = {
        {"raised exchanges the shades", Canvas::kFrameRaised, 0,
         [&](const Bitmap& b) {
             EXPECT_EQ(b.pixel(5, 2), light);
             EXPECT_EQ(b.pixel(5, 12), dark);
         }},
        {"raised with sides -1 stays sunken", Canvas::kFrameRaised, -1,
         [&](const Bitmap& b) {
             EXPECT_EQ(b.pixel(5, 2), dark);
             EXPECT_EQ(b.pixel(5, 12), light);
         }},
        {"sunken with the top side only", Canvas::kFrameSunken, Canvas::kSideTop,
         [&](const Bitmap& b) {
             // The top line alone is 10 pixels long. Both light lines belong to sides that are
             // switched off.
             EXPECT_EQ(b.countColor(dark), 10);
             EXPECT_EQ(b.countColor(light), 0);
         }},
        {"flat makes both shades dark", Canvas::kFrameSunken | Canvas::kFrameFlat, 0,
         [&](const Bitmap& b) {
             EXPECT_EQ(b.countColor(light), 0);
             EXPECT_EQ(b.countColor(dark), 10 + 9 + 9 + 9);  // the corner is shared
         }},
        {"an explicit colour replaces both", Canvas::kFrameSunken | 0x00FF00, 0,
         [&](const Bitmap& b) { EXPECT_EQ(b.countColor(0x00FF00), 10 + 9 + 9 + 9); }},
        {"etched: two rings that share the pixels", Canvas::kFrameEtched, 0,
         [&](const Bitmap& b) {
             // The light ring of 9 x 9 lies on the outer dark ring of 10 x 10 at the top and left
             // and on its inner ring at the bottom and right.
             EXPECT_EQ(b.countColor(light), 32);
             // Two rings on 10 x 10 cover 100 - 36 = 64 pixels. The light ring on 9 x 9 has 81 -
             // 49 = 32, all on top of dark ones, so 32 dark ones are left.
             EXPECT_EQ(b.countColor(dark), 64 - 32);
             EXPECT_EQ(b.pixel(5, 2), light);
             EXPECT_EQ(b.pixel(5, 3), dark);
             EXPECT_EQ(b.pixel(5, 10), light);
             EXPECT_EQ(b.pixel(5, 11), dark);
         }},
        {"outline in black", Canvas::kFrameOutline, -1, [&](const Bitmap& b) { EXPECT_EQ(b.countColor(0), 36); }},
        {"thick outline", Canvas::kFrameThickOutline, 0, [&](const Bitmap& b) { EXPECT_EQ(b.countColor(0), 100 - 16); }},
        {"button: black outline and raised edges inside", Canvas::kFrameButton, 0,
         [&](const Bitmap& b) {
             // The inner edges' bottom and right lines lie on the outline.
             EXPECT_EQ(b.countColor(0), 36 - 7 - 7);
             // The raised edges start one pixel in, at (3, 3) with size 8. Their far lines fall at
             // 3 + 8 = 11, the last row and column of the outline, and hide 7 black pixels each.
             EXPECT_EQ(b.pixel(4, 3), light);
             EXPECT_EQ(b.pixel(4, 11), dark);
         }},
        {"flat button draws nothing", Canvas::kFrameButton | Canvas::kFrameFlat, 0,
         [&](const Bitmap& b) { EXPECT_EQ(b.countColor(kPaper), b.width() * b.height()); }},
        {"glow: white middle, blue to the edges", Canvas::kFrameGlow, 0,
         [&](const Bitmap& b) {
             // The middle row is 2 + 10 / 2 = 7. The other rows read in this column show the
             // colour turning to blue toward the top.
             EXPECT_EQ(b.pixel(6, 7), 0xFFFFFFu);
             EXPECT_EQ(b.pixel(6, 6), 0xC0C0FFu);
             EXPECT_EQ(b.pixel(6, 2), 0x3030FFu);
             EXPECT_EQ(b.pixel(6, 4), 0xBA60FFu);
             EXPECT_EQ(b.pixel(2, 7), 0x3030FFu);  // the blue outlines cover the sides
             // The bottom blue line is at 2 + 10 = 12, as with the edges of the bevel frames.
             EXPECT_EQ(b.pixel(6, 12), 0x3030FFu);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(16, 16);
        s.canvas.setBackColour(0xF0F0F0);
        // The sides must be set before drawFrame, which reads them from the canvas; the value -1
        // is what keeps the raised case sunken.
        s.canvas.setBorderSides(c.sides);
        s.canvas.drawFrame(2, 2, 10, 10, c.flags);
        c.check(s.bitmap());
        // A frame draws in its own colours and, for the thick outline, 3 pixels wide, but the
        // caller's text colour and pen width must be in force again afterwards.
        EXPECT_EQ(s.canvas.textColour(), kColourBlack);
        EXPECT_EQ(s.canvas.penWidth(), 1);
    }
}

TEST(CanvasTest, BackgroundPictureTilesFromTheOffset) {
    // A 4 x 3 tile whose pixels tell their position.
    Bitmap tile(4, 3);
    // The twelve pixels all differ from each other and from paper, so a tile shifted by one pixel
    // in any direction is noticed.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) tile.setPixel(x, y, platform::rgb(10 * x, 10 * y, 7));
    auto picture = MakeRef<Picture>(tile);
    const struct {
        int32_t offsetX, offsetY, originX, originY;
    } cases[] = {{0, 0, 0, 0}, {-1, -2, 0, 0}, {3, 1, 0, 0}, {-5, -4, 2, 3}};
    for (const auto& c : cases) {
        Surface s(20, 12);
        s.canvas.setOrigin(c.originX, c.originY);
        s.canvas.setBackgroundPicture(picture.get());
        s.canvas.setPictureOffset(c.offsetX, c.offsetY);
        s.canvas.fillRect(1, 1, 12, 7);
        // The origin moves the tiles along with the rectangle. In the last case the tiles start at
        // (-3, -1) and the fill at (3, 4), so its first pixel is tile column 6 % 4 = 2 and row 5 %
        // 3 = 2.
        const int sx = c.offsetX + c.originX, sy = c.offsetY + c.originY;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool inside = x >= 1 + c.originX && x < 13 + c.originX && y >= 1 + c.originY && y < 8 + c.originY;
                // Tiles start at the offset and go right and down only.
                const bool covered = inside && x >= sx && y >= sy;
                // The remainder is taken only for covered pixels, where x - sx and y - sy cannot
                // be negative; a negative one would give an index outside the tile.
                const Color want = covered ? tile.pixel((x - sx) % 4, (y - sy) % 3) : kPaper;
                // ASSERT stops at the first wrong pixel, since one shifted tile would otherwise
                // report almost the whole rectangle.
                ASSERT_EQ(s.bitmap().pixel(x, y), want) << x << "," << y << " offset " << c.offsetX << "," << c.offsetY;
            }
    }
    // A picture without an image falls back to the back colour.
    auto missing = MakeRef<Picture>("NO_SUCH_BITMAP");
    EXPECT_FALSE(missing->isLoaded());
    Surface s;
    s.canvas.setBackgroundPicture(missing.get());
    s.canvas.setBackColour(kInk);
    s.canvas.fillRect(0, 0, 5, 5);
    EXPECT_EQ(s.count(PaintColour(kInk)), 25);
    // A pattern brush without its bitmap paints nothing.
    s.canvas.setBackgroundPicture(nullptr);
    s.canvas.setBrushKind(Canvas::kBrushChecked);
    // Green is not yet on this surface, so the count below cannot be confused by the square filled
    // before.
    s.canvas.setBackColour(0x00FF00);
    s.canvas.fillRect(10, 10, 5, 5);
    EXPECT_EQ(s.count(0x00FF00), 0);
}

TEST(CanvasTest, PicturesComeFromTheBitmapResources) {
    auto panel = MakeRef<Picture>("PANEL");
    // The checks below read the picture's pixels, so the test has to stop here if the resource did
    // not load.
    ASSERT_TRUE(panel->isLoaded());
    EXPECT_EQ(panel->width(), 64);
    EXPECT_EQ(panel->height(), 64);
    Surface s(80, 80);
    panel->Draw(s.canvas, 5, 6);
    EXPECT_EQ(s.bitmap().pixel(5, 6), panel->bitmap().pixel(0, 0));
    // The last pixel of the 64 x 64 picture lands at 5 + 63 = 68 and 6 + 63 = 69; one step further
    // must be paper.
    EXPECT_EQ(s.bitmap().pixel(68, 69), panel->bitmap().pixel(63, 63));
    EXPECT_EQ(s.bitmap().pixel(69, 70), kPaper);
}

TEST(CanvasTest, DetachForgetsThePictureAndKeepsTheFont) {
    auto picture = MakeRef<Picture>(Bitmap(2, 2, 0x00FF00));
    auto font = MakeRef<Font>("Arial", 0, 9);
    Surface s;
    s.canvas.setBackgroundPicture(picture.get());
    s.canvas.setFont(font.get());
    // The destructor of Surface detaches again at the end, so detach has to accept a canvas that
    // is already detached.
    s.canvas.detach();
    EXPECT_EQ(s.canvas.backgroundPicture(), nullptr);
    EXPECT_EQ(s.canvas.font(), font.get());
    s.canvas.setFont(nullptr);
    // A null font selects the canvas's default font, so font() does not return null here.
    EXPECT_EQ(s.canvas.font(), s.canvas.defaultFont());
    // Only the test's own reference is left; a count of 2 would mean that the detached canvas
    // still held the picture.
    EXPECT_EQ(picture->RefCount(), 1);
}

TEST(CanvasTest, TextOnABaselineAndItsMeasures) {
    auto font = MakeRef<Font>("Arial", 0, 12);
    Surface s(200, 40);
    s.canvas.setFont(font.get());
    s.canvas.setTextColour(kColourBlack);
    const double width = s.canvas.textWidth("Veltrasco");
    EXPECT_GT(width, 30);
    // The returned x is the start plus the measured width, so a caller can place the next piece of
    // text there.
    EXPECT_EQ(s.canvas.drawText("Veltrasco", 10, 25), 10 + width);
    // Ink lies above the baseline (no descenders in the word) and starts near x = 10.
    int top = 40, bottom = -1, left = 200;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (s.bitmap().pixel(x, y) != kPaper) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
            }
    EXPECT_LE(bottom, 25);
    EXPECT_GE(top, 25 - static_cast<int>(s.canvas.ascent()));
    EXPECT_GE(left, 10);
    // The starting values lie outside what a pixel can give: with nothing drawn, left would still
    // be 200 and this check would fail.
    EXPECT_LE(left, 12);
    const std::vector<int32_t> widths = s.canvas.partialWidths("abc");
    // There is one entry per character plus a leading 0, so entry i is the width of the first i
    // characters and the last equals textWidth. An empty text still gives the single 0.
    ASSERT_EQ(widths.size(), 4u);
    EXPECT_EQ(widths[0], 0);
    EXPECT_EQ(widths[3], s.canvas.textWidth("abc"));
    EXPECT_LT(widths[1], widths[2]);
    EXPECT_EQ(s.canvas.partialWidths("").size(), 1u);
    s.canvas.setFont(nullptr);
}

TEST(CanvasTest, ShapesFillInTheTextColour) {
    Surface s(40, 40);
    s.canvas.setTextColour(kInk);
    s.canvas.drawEllipse(0, 0, 20, 10);
    const int ellipse = s.count(PaintColour(kInk));
    // The bounds are wide because the exact edge pixels of a curve are not fixed here; the centre
    // and the empty corner pin down the shape.
    EXPECT_GT(ellipse, 120);  // about pi * 10 * 5 = 157
    EXPECT_LT(ellipse, 200);
    EXPECT_EQ(s.bitmap().pixel(10, 5), PaintColour(kInk));
    EXPECT_EQ(s.bitmap().pixel(0, 0), kPaper);
    const CanvasPoint triangle[] = {{0, 0}, {10, 0}, {0, 10}};
    s.canvas.setTextColour(0x00FF00);
    // The last two numbers move the points, so the corners are (25, 25), (35, 25) and (25, 35).
    // The slanted side lies on x + y = 60: (26, 26) with 52 is inside and (34, 34) with 68 is
    // outside.
    s.canvas.drawPolygon(triangle, 3, 25, 25);
    EXPECT_EQ(s.bitmap().pixel(26, 26), 0x00FF00u);
    EXPECT_EQ(s.bitmap().pixel(34, 34), kPaper);
    // A null array must be tolerated even with a count of 3; the test only needs the call to
    // return.
    s.canvas.drawPolygon(nullptr, 3, 0, 0);
}

}  // namespace
}  // namespace vt
