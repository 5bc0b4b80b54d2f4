/*
 * Drives DeviceContext over small in-memory bitmaps and checks what fills, clips, inversion, the
 * focus rectangle and saved state leave behind. Drawing enters in logical coordinates, is moved by
 * the context's origin and cut to its clip and to the bitmap, and the result is mostly read
 * straight from the Bitmap the context paints on. Rectangles are half-open: the left and top edges
 * belong to them, the right and bottom edges do not. Expected shapes go to onlyInside as a Rect or
 * Region, which fails on missing ink as well as on stray ink.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "platform/gdi/device_context.h"
#include "tests/gdi/gdi_test_util.h"

namespace vt::platform {
namespace {

using testing::onlyInside;

constexpr Color kPaper = 0xFFFFFF;
constexpr Color kInk = 0x0000FF;

struct FillCase {
    const char* name;
    Rect fill;
    Point origin;
    std::optional<Rect> clip;  // logical, set after the origin
    Rect expected;             // device pixels
};

TEST(FillRect, ColoursExactlyTheRectangleThroughOriginAndClip) {
    // {4,4,10,10} moved by (-2,-3) gives {2,1,8,7}. In both extreme cases adding the origin leaves
    // the int range (INT_MAX + 7, 10 + INT_MAX), so a wrapped sum would show: one must cover the
    // whole 20x16 bitmap, the other nothing.
    const FillCase cases[] = {
        {"10x10 at 0,0", {0, 0, 10, 10}, {0, 0}, std::nullopt, {0, 0, 10, 10}},
        {"origin offsets", {0, 0, 10, 10}, {5, 3}, std::nullopt, {5, 3, 15, 13}},
        {"negative origin", {4, 4, 10, 10}, {-2, -3}, std::nullopt, {2, 1, 8, 7}},
        {"cut by the bitmap", {-5, -5, 5, 5}, {0, 0}, std::nullopt, {0, 0, 5, 5}},
        {"cut by the clip", {0, 0, 10, 10}, {0, 0}, Rect{2, 3, 6, 8}, {2, 3, 6, 8}},
        {"clip moves with the origin", {0, 0, 10, 10}, {4, 4}, Rect{0, 0, 3, 3}, {4, 4, 7, 7}},
        {"inverted rectangle draws nothing", {10, 10, 0, 0}, {0, 0}, std::nullopt, {}},
        {"empty clip draws nothing", {0, 0, 10, 10}, {0, 0}, Rect{3, 3, 3, 9}, {}},
        {"extreme coordinates", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {7, 7}, std::nullopt, {0, 0, 20, 16}},
        {"extreme origin", {0, 0, 10, 10}, {INT_MAX, INT_MIN}, std::nullopt, {}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap b(20, 16, kPaper);
        DeviceContext dc(b);
        // The origin goes first because the clip is given in logical units: {0,0,3,3} under (4,4)
        // must land on device {4,4,7,7}.
        dc.setOrigin(c.origin);
        if (c.clip) dc.setClipRect(*c.clip);
        dc.fillRect(c.fill, kInk);
        // An empty expected rectangle contains no point, so those cases demand a bitmap that is
        // still entirely paper.
        EXPECT_TRUE(onlyInside(b, c.expected, kInk, kPaper));
    }
}

TEST(FillRect, TenByTenIsAHundredPixels) {
    Bitmap b(32, 32, kPaper);
    DeviceContext dc(b);
    // 13-3 by 14-4 is 10x10; counting the right and bottom edges in would give 121.
    dc.fillRect({3, 4, 13, 14}, kInk);
    EXPECT_EQ(b.countColor(kInk), 100);
}

TEST(Clip, BaseClipRegionLimitsEveryPainterClip) {
    // The owner allows two separate strips (a window with a child cut out); the painter asks for
    // a rectangle across both and cannot escape them.
    Bitmap b(20, 10, kPaper);
    DeviceContext dc(b);
    Region allowed(Rect{0, 0, 20, 10});
    // Leaves columns 0-7 and 12-19, so a clip spanning 5-14 has to fall apart into 5-7 and 12-14.
    allowed.subtract(Rect{8, 0, 12, 10});
    dc.setBaseClip(allowed);
    dc.setClipRect({5, 2, 15, 6});
    dc.fillRect({0, 0, 20, 10}, kInk);
    Region expected(Rect{5, 2, 8, 6});
    expected.unite(Rect{12, 2, 15, 6});
    EXPECT_TRUE(onlyInside(b, expected, kInk, kPaper));
    // The clip box is the bounding box, so it also spans the forbidden gap from 8 to 12.
    EXPECT_EQ(dc.clipBox(), (Rect{5, 2, 15, 6}));

    dc.resetClip();  // back to the owner's limit, not to the whole bitmap
    // Wipes the first fill, whose ink would otherwise mix with the second result.
    b.fill(kPaper);
    dc.fillRect({0, 0, 20, 10}, kInk);
    EXPECT_TRUE(onlyInside(b, allowed, kInk, kPaper));
}

TEST(Clip, FollowsTheBitmapWhenItChangesSize) {
    Bitmap b(10, 10, kPaper);
    // The context outlives both resets, so its limit must follow the bitmap's current size: 4x3
    // gives 12 pixels, 30x20 gives 600.
    DeviceContext dc(b);
    dc.fillRect({0, 0, 100, 100}, kInk);
    b.reset(4, 3, kPaper);  // a window shrinking: nothing may be written past the new size
    dc.fillRect({0, 0, 100, 100}, kInk);
    EXPECT_EQ(b.countColor(kInk), 12);
    b.reset(30, 20, kPaper);
    dc.fillRect({0, 0, 100, 100}, kInk);
    EXPECT_EQ(b.countColor(kInk), 600);
    EXPECT_EQ(dc.clipBox(), (Rect{0, 0, 30, 20}));
}

TEST(Clip, ContextForAPartOfTheBitmap) {
    Bitmap b(30, 20, kPaper);
    DeviceContext dc(b, Rect{10, 5, 20, 15});
    // The part's top-left corner becomes logical (0,0), so the clip box reads {0,0,10,10} although
    // the part starts at device (10,5).
    EXPECT_EQ(dc.origin(), (Point{10, 5}));
    EXPECT_EQ(dc.clipBox(), (Rect{0, 0, 10, 10}));
    dc.fillRect({-100, -100, 100, 100}, kInk);
    EXPECT_TRUE(onlyInside(b, Rect{10, 5, 20, 15}, kInk, kPaper));
}

TEST(Clip, ExcludeAndIntersect) {
    Bitmap b(12, 12, kPaper);
    DeviceContext dc(b);
    // No clip has been set yet, so the exclusion has to start from the whole bitmap; the later
    // intersection must keep the hole.
    dc.excludeClipRect({4, 4, 8, 8});
    dc.intersectClipRect({2, 2, 10, 10});
    dc.fillRect({0, 0, 12, 12}, kInk);
    Region expected(Rect{2, 2, 10, 10});
    expected.subtract(Rect{4, 4, 8, 8});
    EXPECT_TRUE(onlyInside(b, expected, kInk, kPaper));
    EXPECT_FALSE(dc.ptVisible({5, 5}));
    EXPECT_TRUE(dc.ptVisible({2, 2}));
    EXPECT_FALSE(dc.rectVisible({4, 4, 8, 8}));
    // Partial overlap is enough: {0,0,5,5} meets the clip from (2,2) on, while the rectangle above
    // lies wholly in the hole.
    EXPECT_TRUE(dc.rectVisible({0, 0, 5, 5}));
}

TEST(Clip, PixelReadsAndWritesRespectTheClip) {
    Bitmap b(8, 8, kPaper);
    DeviceContext dc(b);
    dc.setOrigin({1, 1});
    // Covers device {1,1,3,3}, so logical (1,1) is device (2,2), the last pixel inside, and
    // logical (2,2) is device (3,3), just outside.
    dc.setClipRect({0, 0, 2, 2});
    dc.setPixel(1, 1, kInk);
    dc.setPixel(2, 2, kInk);  // outside the clip
    EXPECT_EQ(b.pixel(2, 2), kInk);
    EXPECT_EQ(b.pixel(3, 3), kPaper);
    EXPECT_EQ(dc.pixel(1, 1), kInk);
    // The bitmap holds paper at this spot, but reading through the context reports no colour
    // outside the clip.
    EXPECT_EQ(dc.pixel(2, 2), kInvalidColor);
    EXPECT_EQ(dc.pixel(-5, 0), kInvalidColor);
}

TEST(DcState, SaveAndRestorePutEverythingBack) {
    Bitmap b(10, 10, kPaper);
    DeviceContext dc(b);
    const DcState initial = dc.state();
    const int depth = dc.save();
    EXPECT_EQ(depth, 1);
    dc.setOrigin({3, 3});
    dc.setClipRect({0, 0, 2, 2});
    dc.setPen({0x123456, 3, PenStyle::Dot});
    dc.setBrush({0x654321, BrushStyle::None});
    dc.setTextColor(0x111111);
    dc.setBackColor(0x222222);
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.setTextAlign(kAlignBaseline | kAlignRight);
    dc.moveTo(7, 7);
    dc.save();
    dc.setOrigin({0, 0});
    // Going back to depth 1 drops both saved states, which is why the plain restore below finds
    // nothing.
    EXPECT_TRUE(dc.restore(depth));  // skips the inner save
    EXPECT_EQ(dc.origin(), initial.origin);
    EXPECT_EQ(dc.pen(), initial.pen);
    EXPECT_EQ(dc.brush(), initial.brush);
    EXPECT_EQ(dc.textColor(), initial.textColor);
    EXPECT_EQ(dc.backColor(), initial.backColor);
    EXPECT_EQ(dc.backgroundMode(), initial.backgroundMode);
    EXPECT_EQ(dc.textAlign(), initial.textAlign);
    EXPECT_EQ(dc.currentPosition(), initial.position);
    EXPECT_FALSE(dc.restore());  // nothing left
    // With the 2x2 clip still in force only 4 pixels would be painted, not 100.
    dc.fillRect({0, 0, 10, 10}, kInk);  // the clip came back too
    EXPECT_EQ(b.countColor(kInk), 100);
}

TEST(DcState, StateStructRoundTripsTheClip) {
    Bitmap b(10, 10, kPaper);
    DeviceContext dc(b);
    dc.setClipRect({0, 0, 3, 3});
    const DcState clipped = dc.state();
    dc.resetClip();
    // The state struct must carry the clip itself: 3x3 gives 9 pixels, a lost clip would give 100.
    dc.setState(clipped);
    dc.fillRect({0, 0, 10, 10}, kInk);
    EXPECT_EQ(b.countColor(kInk), 9);
    EXPECT_FALSE(dc.restore(5));
}

TEST(FocusRect, DotsOnTheRimAndASecondCallUndoesIt) {
    Bitmap b(12, 10, kPaper);
    DeviceContext dc(b);
    const Rect r{1, 1, 11, 9};
    dc.drawFocusRect(r);
    Region rim(r);
    // 10x8 less the inner 8x6 leaves a rim of 80 - 48 = 32 pixels.
    rim.subtract(r.inflatedBy(-1, -1));
    int dots = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const bool changed = b.pixel(x, y) != kPaper;
            if (changed) {
                EXPECT_TRUE(rim.contains({x, y})) << x << "," << y;
                EXPECT_EQ(b.pixel(x, y), 0x000000u);
                ++dots;
            }
            // Pins the dot pattern too: rim pixels with an even x + y change, odd ones stay.
            if (rim.contains({x, y})) { EXPECT_EQ(changed, ((x + y) & 1) == 0) << x << "," << y; }
        }
    EXPECT_EQ(dots, 16);  // half of the 32 rim pixels
    // Drawing twice must cancel out, leaving all 12x10 pixels as paper.
    dc.drawFocusRect(r);
    EXPECT_EQ(b.countColor(kPaper), 120);
}

TEST(InvertRect, FlipsRgbInsideOnly) {
    Bitmap b(6, 6, 0x102030);
    DeviceContext dc(b);
    dc.invertRect({1, 1, 3, 4});
    // Each channel becomes 255 minus itself: 0x10 to 0xEF, 0x20 to 0xDF, 0x30 to 0xCF.
    EXPECT_TRUE(onlyInside(b, Rect{1, 1, 3, 4}, 0xEFDFCF, 0x102030));
}

TEST(FillRect, BrushesSolidNoneAndChecker) {
    Bitmap b(4, 4, kPaper);
    DeviceContext dc(b);
    dc.fillRect({0, 0, 4, 4}, Brush{kInk, BrushStyle::None});
    EXPECT_EQ(b.countColor(kPaper), 16);
    // The brush's first colour goes where x + y is even, its last one where it is odd.
    dc.fillRect({0, 0, 4, 4}, Brush{0x000000, BrushStyle::Checker, 0xFFFFFF});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(b.pixel(x, y), ((x + y) & 1) ? 0xFFFFFFu : 0u);
}

}  // namespace
}  // namespace vt::platform
