/*
 * Checks the pixels painted by drawEdge, drawArrowGlyph and drawCheckMark on small bitmaps. Edges
 * are tested by sampling the corners of each ring and then counting the paper left over, which
 * catches stray pixels anywhere else. Glyphs are tested by pixel count, ink size and, for arrows,
 * mirror symmetry.
 */
#include <gtest/gtest.h>

#include "platform/gdi/edges.h"
#include "tests/gdi/gdi_test_util.h"

namespace vt::platform {
namespace {

// Must differ from the system colours used by the edges, or the paper counts would include painted
// pixels.
constexpr Color kPaper = 0x123456;

TEST(DrawEdge, RingColoursAtTheCornersAndTheRectangleLeft) {
    const Color hi = sysColor(SysColor::ButtonHighlight), light = sysColor(SysColor::Light3D);
    const Color shadow = sysColor(SysColor::ButtonShadow), dark = sysColor(SysColor::DarkShadow3D);
    struct Case {
        Edge edge;
        int rings;
        Color outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
    };
    // One-ring edges expect paper at the inner positions, because nothing may be drawn there.
    // Etched and Bump swap the light and dark sides between the rings, while Pushed has the same
    // colour on all sides of a ring.
    const Case cases[] = {
        {Edge::Raised, 2, hi, dark, light, shadow},       {Edge::Sunken, 2, shadow, hi, dark, light},
        {Edge::Etched, 2, shadow, hi, hi, shadow},        {Edge::Bump, 2, light, dark, shadow, hi},
        {Edge::RaisedThin, 1, hi, shadow, kPaper, kPaper}, {Edge::SunkenThin, 1, shadow, hi, kPaper, kPaper},
        {Edge::Pushed, 2, dark, dark, shadow, shadow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.edge));
        Bitmap b(20, 12, kPaper);
        DeviceContext dc(b);
        const Rect r{2, 1, 18, 11};
        const Rect inside = drawEdge(dc, r, c.edge);
        // The returned rectangle is what remains for content: r shrunk by one pixel per ring on
        // each side.
        EXPECT_EQ(inside, r.inflatedBy(-c.rings, -c.rings));
        EXPECT_EQ(b.pixel(2, 1), c.outerTopLeft);
        EXPECT_EQ(b.pixel(17, 10), c.outerBottomRight);
        EXPECT_EQ(b.pixel(17, 1), c.outerBottomRight);  // top-right corner goes with the right side
        EXPECT_EQ(b.pixel(2, 10), c.outerBottomRight);  // bottom-left with the bottom
        EXPECT_EQ(b.pixel(3, 2), c.innerTopLeft);
        EXPECT_EQ(b.pixel(16, 9), c.innerBottomRight);
        // The inside and the outside are untouched.
        EXPECT_EQ(b.countColor(kPaper, inside), inside.width() * inside.height());
        // For two rings r covers 16 * 10 = 160 pixels and the inside 12 * 6 = 72, so 88 are
        // painted and 240 - 88 = 152 stay paper.
        EXPECT_EQ(b.countColor(kPaper), 20 * 12 - (r.width() * r.height() - inside.width() * inside.height()));
    }
}

TEST(DrawEdge, OnlyTheRequestedSides) {
    Bitmap b(10, 10, kPaper);
    DeviceContext dc(b);
    const Rect inside = drawEdge(dc, {0, 0, 10, 10}, Edge::SunkenThin, kSideTop | kSideBottom);
    // Sides that are not drawn take no room, so left and right stay at 0 and 10.
    EXPECT_EQ(inside, (Rect{0, 1, 10, 9}));
    EXPECT_EQ(b.countColor(sysColor(SysColor::ButtonShadow), {0, 0, 10, 1}), 10);  // no right side to share with
    EXPECT_EQ(b.countColor(sysColor(SysColor::ButtonHighlight), {0, 9, 10, 10}), 10);
    EXPECT_EQ(b.countColor(kPaper), 80);
}

TEST(Glyphs, ArrowsAreSymmetricTriangles) {
    for (ArrowDirection d : {ArrowDirection::Up, ArrowDirection::Down, ArrowDirection::Left, ArrowDirection::Right}) {
        Bitmap b(17, 17, 0xFFFFFF);
        DeviceContext dc(b);
        drawArrowGlyph(dc, b.bounds(), d, 0x000000, 7);
        // Size 7 gives lines of 7, 5, 3 and 1 pixels, 16 in all.
        EXPECT_EQ(b.countColor(0x000000), 7 + 5 + 3 + 1);
        const bool vertical = d == ArrowDirection::Up || d == ArrowDirection::Down;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 17; ++x) {
                // Up and down arrows are mirrored left to right, the others top to bottom. The
                // 17-pixel bitmap has a middle line at 8, so 16 - x maps it onto itself.
                const int mx = vertical ? 16 - x : x, my = vertical ? y : 16 - y;
                EXPECT_EQ(b.pixel(x, y), b.pixel(mx, my));
            }
        const Rect ink = testing::inkBounds(b, 0xFFFFFF);
        // The ink is 7 by 4 or 4 by 7 depending on direction; the product fits both.
        EXPECT_EQ(ink.width() * ink.height(), 7 * 4);
    }
}

TEST(Glyphs, CheckMarkFitsItsBox) {
    Bitmap b(13, 13, 0xFFFFFF);
    DeviceContext dc(b);
    drawCheckMark(dc, b.bounds(), 0x000000);
    const Rect ink = testing::inkBounds(b, 0xFFFFFF);
    // A 7 by 7 mark in a 13-pixel box, with 21 of its 49 pixels set.
    EXPECT_EQ(ink.width(), 7);
    EXPECT_EQ(ink.height(), 7);
    EXPECT_EQ(b.countColor(0x000000), 21);
}

}  // namespace
}  // namespace vt::platform
