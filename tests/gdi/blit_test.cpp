/*
 * Exercises DeviceContext's blit and stretchBlit by copying a bitmap whose colours encode their
 * own coordinates onto a plain one. Each destination pixel then tells which source pixel it came
 * from, so offsets, clipping and missing source areas show up as a wrong colour. The expectations
 * are worked out in device pixels, while the calls take logical coordinates that the origin moves.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/gdi/device_context.h"

namespace vt::platform {
namespace {

// Differs from every tag() colour, whose blue is 0x80, so an untouched pixel cannot pass for a
// copied one.
constexpr Color kPaper = 0xFFFFFF;

// Each source pixel names its own position.
Color tag(int x, int y) { return rgb(x * 16, y * 16, 0x80); }

// Coordinates must stay below 16, since tag() multiplies them by 16 to fill one colour byte.
Bitmap pattern(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.setPixel(x, y, tag(x, y));
    return b;
}

struct BlitCase {
    const char* name;
    Rect dst;
    Point srcPos;
    Point origin;
    std::optional<Rect> clip;
    Rect covered;  // device pixels that receive source pixels
    // In "source runs out" the copy starts at source (5, 5), so shift is (-5, -5) and device (2,
    // 2) takes source (7, 7), the last one.
    Point shift;   // source position = device position - shift
};

TEST(Blit, CopiesSourcePixelsOnlyWhereBothExist) {
    const BlitCase cases[] = {
        {"whole source", {2, 3, 10, 11}, {0, 0}, {0, 0}, std::nullopt, {2, 3, 10, 11}, {2, 3}},
        {"part of the source", {0, 0, 4, 4}, {3, 2}, {0, 0}, std::nullopt, {0, 0, 4, 4}, {-3, -2}},
        {"source runs out", {0, 0, 12, 12}, {5, 5}, {0, 0}, std::nullopt, {0, 0, 3, 3}, {-5, -5}},
        {"negative source position", {0, 0, 6, 6}, {-2, -1}, {0, 0}, std::nullopt, {2, 1, 6, 6}, {2, 1}},
        {"destination leaves the bitmap", {10, 10, 18, 18}, {0, 0}, {0, 0}, std::nullopt, {10, 10, 12, 12}, {10, 10}},
        {"through the origin", {0, 0, 8, 8}, {0, 0}, {4, 1}, std::nullopt, {4, 1, 12, 9}, {4, 1}},
        {"clipped", {0, 0, 8, 8}, {0, 0}, {1, 1}, Rect{2, 2, 4, 5}, {3, 3, 5, 6}, {1, 1}},
    };
    const Bitmap src = pattern(8, 8);
    for (const BlitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap dstBmp(12, 12, kPaper);
        DeviceContext dc(dstBmp);
        dc.setOrigin(c.origin);
        // The clip is in logical units: {2, 2, 4, 5} under origin (1, 1) limits drawing to device
        // {3, 3, 5, 6}.
        if (c.clip) dc.setClipRect(*c.clip);
        dc.blit(c.dst, src, c.srcPos);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                const Color want = c.covered.contains({x, y}) ? tag(x - c.shift.x, y - c.shift.y) : kPaper;
                ASSERT_EQ(dstBmp.pixel(x, y), want) << x << "," << y;
            }
    }
}

TEST(Blit, FromAContextUsesItsOrigin) {
    Bitmap srcBmp = pattern(8, 8);
    DeviceContext src(srcBmp);
    src.setOrigin({2, 2});  // logical (0, 0) of the source is pixel (2, 2)
    Bitmap dstBmp(4, 4, kPaper);
    DeviceContext dst(dstBmp);
    // Logical (1, 0) plus the source origin (2, 2) is pixel (3, 2), hence the x + 3 and y + 2
    // below.
    dst.blit({0, 0, 4, 4}, src, {1, 0});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dstBmp.pixel(x, y), tag(x + 3, y + 2));
}

TEST(Blit, OverlappingCopyWithinOneBitmapReadsTheOldPixels) {
    // Opposite directions are needed because a copy in one fixed order can pass for one shift and
    // smear for the other: moving right by 1 from left to right would spread column 0.
    for (Point shift : {Point{1, 0}, Point{-1, 0}, Point{0, 2}, Point{0, -2}, Point{3, 3}}) {
        SCOPED_TRACE(::testing::Message() << shift.x << "," << shift.y);
        Bitmap b = pattern(8, 8);
        const Bitmap before = b;
        DeviceContext dc(b);
        // The destination hangs over the bitmap's edge by the shift, and the strip it does not
        // reach must keep its old pixels.
        dc.blit({shift.x, shift.y, shift.x + 8, shift.y + 8}, b, {0, 0});
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int sx = x - shift.x, sy = y - shift.y;
                const Color want = (sx >= 0 && sx < 8 && sy >= 0 && sy < 8) ? before.pixel(sx, sy) : before.pixel(x, y);
                ASSERT_EQ(b.pixel(x, y), want) << x << "," << y;
            }
    }
}

TEST(StretchBlit, DoublingRepeatsEachPixel) {
    const Bitmap src = pattern(3, 2);
    Bitmap dstBmp(8, 6, kPaper);
    DeviceContext dc(dstBmp);
    // Three by two pixels fill six by four, so device (4, 3) shows source ((4 - 1) / 2, (3 - 1) /
    // 2) = (1, 1).
    dc.stretchBlit({1, 1, 7, 5}, src, {0, 0, 3, 2});
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool in = Rect{1, 1, 7, 5}.contains({x, y});
            EXPECT_EQ(dstBmp.pixel(x, y), in ? tag((x - 1) / 2, (y - 1) / 2) : kPaper) << x << "," << y;
        }
}

TEST(StretchBlit, SourceRectangleOutsideTheBitmapLeavesThoseDestinationPixels) {
    const Bitmap src = pattern(2, 2);
    Bitmap dstBmp(4, 4, kPaper);
    DeviceContext dc(dstBmp);
    dc.stretchBlit({0, 0, 4, 4}, src, {0, 0, 4, 4});  // 2x2 real pixels in a 4x4 source request
    // Same size: a plain blit.
    EXPECT_EQ(dstBmp.pixel(1, 1), tag(1, 1));
    EXPECT_EQ(dstBmp.pixel(3, 3), kPaper);
    // Taken after the first call, so the comparison covers only what the second one writes.
    const Bitmap before = dstBmp;
    dc.stretchBlit({0, 0, 2, 2}, src, {0, 0, 8, 8});  // samples columns and rows 2 and 6: none exist
    EXPECT_EQ(dstBmp, before);
}

}  // namespace
}  // namespace vt::platform
