/*
 * Draws lines and polylines into small in-memory bitmaps and checks which pixels changed. Each
 * test attaches a DeviceContext to a paper-coloured Bitmap, selects a pen, draws, and then
 * compares the bitmap with a hand-worked region or looks at single pixels. The expected values
 * rest on one rule: a line leaves out its end point, so the segments of a path can be chained
 * without inking a joint twice.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/device_context.h"
#include "tests/gdi/gdi_test_util.h"

namespace vt::platform {
namespace {

using testing::onlyInside;

constexpr Color kPaper = 0xFFFFFF;
constexpr Color kInk = 0xDF0000;

struct LineCase {
    const char* name;
    Point from, to;
    int width;
    PenStyle style;
    std::vector<Rect> expected;  // union of device pixels
};

// An empty list gives an empty region, which is how the cases that draw nothing state their
// expectation.
Region regionOf(const std::vector<Rect>& rects) {
    Region r;
    for (const Rect& x : rects) r.unite(x);
    return r;
}

TEST(LineTo, PixelsOfTheLineWithoutItsEndPoint) {
    // The end point is dropped before a wide pen is applied. Width 3 from (5, 2) to (5, 8) has
    // centres at rows 2 to 7 and reaches one pixel each way, so rows 1 to 8 and columns 4 to 6 are
    // inked. Width 2 adds its extra pixel to the right and below.
    const LineCase cases[] = {
        {"vertical down", {5, 0}, {5, 10}, 1, PenStyle::Solid, {{5, 0, 6, 10}}},
        {"vertical up", {5, 10}, {5, 0}, 1, PenStyle::Solid, {{5, 1, 6, 11}}},
        {"horizontal right", {0, 3}, {8, 3}, 1, PenStyle::Solid, {{0, 3, 8, 4}}},
        {"horizontal left", {8, 3}, {0, 3}, 1, PenStyle::Solid, {{1, 3, 9, 4}}},
        {"diagonal", {0, 0}, {4, 4}, 1, PenStyle::Solid, {{0, 0, 1, 1}, {1, 1, 2, 2}, {2, 2, 3, 3}, {3, 3, 4, 4}}},
        {"anti-diagonal", {4, 0}, {0, 4}, 1, PenStyle::Solid, {{4, 0, 5, 1}, {3, 1, 4, 2}, {2, 2, 3, 3}, {1, 3, 2, 4}}},
        {"shallow", {0, 0}, {4, 2}, 1, PenStyle::Solid, {{0, 0, 2, 1}, {2, 1, 4, 2}}},
        {"steep", {0, 0}, {1, 3}, 1, PenStyle::Solid, {{0, 0, 1, 2}, {1, 2, 2, 3}}},
        {"zero length draws nothing", {3, 3}, {3, 3}, 1, PenStyle::Solid, {}},
        {"width 3 vertical", {5, 2}, {5, 8}, 3, PenStyle::Solid, {{4, 1, 7, 9}}},
        {"width 2 horizontal", {2, 5}, {6, 5}, 2, PenStyle::Solid, {{2, 5, 7, 7}}},
        {"width 0 draws as 1", {0, 1}, {3, 1}, 0, PenStyle::Solid, {{0, 1, 3, 2}}},
        {"dotted", {0, 0}, {9, 0}, 1, PenStyle::Dot,
         {{0, 0, 1, 1}, {2, 0, 3, 1}, {4, 0, 5, 1}, {6, 0, 7, 1}, {8, 0, 9, 1}}},
        {"no pen", {0, 0}, {9, 9}, 1, PenStyle::None, {}},
        {"leaves the bitmap", {-5, 2}, {30, 2}, 1, PenStyle::Solid, {{0, 2, 16, 3}}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap b(16, 16, kPaper);
        DeviceContext dc(b);
        dc.setPen({kInk, c.width, c.style});
        dc.moveTo(c.from.x, c.from.y);
        dc.lineTo(c.to.x, c.to.y);
        EXPECT_TRUE(onlyInside(b, regionOf(c.expected), kInk, kPaper));
        // The position moves to the requested end even when nothing was drawn or the end lies
        // outside the bitmap.
        EXPECT_EQ(dc.currentPosition(), c.to);
    }
}

TEST(LineTo, WideDiagonalCoversTheThinOneAndIsSymmetric) {
    Bitmap b(21, 21, kPaper);
    DeviceContext dc(b);
    dc.setPen({kInk, 3});
    dc.line({2, 2}, {19, 19});
    for (int i = 2; i < 19; ++i) EXPECT_EQ(b.pixel(i, i), kInk) << i;
    // The line lies on the main diagonal, so swapping x and y must give the same picture.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) EXPECT_EQ(b.pixel(x, y), b.pixel(y, x)) << x << "," << y;
}

TEST(LineTo, LogicalCoordinatesGoThroughTheOriginAndClip) {
    Bitmap b(16, 16, kPaper);
    DeviceContext dc(b);
    dc.setOrigin({2, 3});
    // The clip is in logical units as well: columns 0 to 3 become device columns 2 to 5 after the
    // origin is added, which gives the expected Rect{2, 3, 6, 4}.
    dc.setClipRect({0, 0, 4, 16});
    dc.setPen({kInk, 1});
    dc.line({0, 0}, {10, 0});
    EXPECT_TRUE(onlyInside(b, Rect{2, 3, 6, 4}, kInk, kPaper));
}

TEST(Polyline, JoinsPointsAndSkipsOnlyTheLastOne) {
    Bitmap b(10, 10, kPaper);
    DeviceContext dc(b);
    dc.setPen({kInk, 1});
    // The path ends where it began, so the omitted last point was already inked by the first
    // segment and the ring has no gap.
    const Point pts[] = {{1, 1}, {6, 1}, {6, 6}, {1, 6}, {1, 1}};
    dc.polyline(pts);
    Region ring(Rect{1, 1, 7, 7});
    ring.subtract(Rect{2, 2, 6, 6});
    EXPECT_TRUE(onlyInside(b, ring, kInk, kPaper));
}

}  // namespace
}  // namespace vt::platform
