/*
 * Tests the bitmap's size limits and pixel access, the system colour table, and region arithmetic.
 * The region tests build a shape by set operations and compare it, through expectPixels, with a
 * predicate that decides each pixel on its own, so a mistake in splitting rectangles cannot hide
 * in the expected value.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/region.h"

namespace vt::platform {
namespace {

TEST(Bitmap, SizesOutsideTheLimitsMakeAnEmptyBitmap) {
    struct Case { int w, h; bool ok; };
    // Zero by zero is a valid size, while a negative side or one past kMaxDimension must fail and
    // leave the bitmap empty.
    const Case cases[] = {{0, 0, true}, {1, 1, true}, {-1, 5, false}, {5, -1, false},
                          {Bitmap::kMaxDimension + 1, 1, false}, {1, Bitmap::kMaxDimension + 1, false}};
    for (const Case& c : cases) {
        Bitmap b;
        EXPECT_EQ(b.reset(c.w, c.h), c.ok) << c.w << "x" << c.h;
        if (!c.ok) { EXPECT_TRUE(b.isEmpty()); }
    }
}

TEST(Bitmap, PixelsAreOpaqueWordsAndOutsideReadsInvalid) {
    Bitmap b(3, 2, 0x112233);
    EXPECT_EQ(b.row(1)[2], 0xFF112233u);
    b.setPixel(1, 1, 0x7F445566);  // the top byte of a colour is not alpha
    EXPECT_EQ(b.row(1)[1], 0xFF445566u);
    EXPECT_EQ(b.pixel(1, 1), 0x445566u);
    // One point past each edge: the valid range is 0 to 2 across and 0 to 1 down.
    for (Point p : {Point{-1, 0}, Point{3, 0}, Point{0, 2}, Point{0, -1}}) {
        EXPECT_EQ(b.pixel(p.x, p.y), kInvalidColor);
        b.setPixel(p.x, p.y, 0);  // ignored, must not write anywhere
    }
    // Six pixels less the one set above. Had an outside write landed in the bitmap, this count
    // could drop.
    EXPECT_EQ(b.countColor(0x112233), 5);
    const std::vector<std::uint8_t> rgba = b.toRgba();
    // 3 x 2 pixels at 4 bytes each, in the order red, green, blue, alpha.
    ASSERT_EQ(rgba.size(), 24u);
    EXPECT_EQ(rgba[0], 0x11);
    EXPECT_EQ(rgba[1], 0x22);
    EXPECT_EQ(rgba[2], 0x33);
    EXPECT_EQ(rgba[3], 0xFF);
}

TEST(Color, SystemColoursComeFromTheTable) {
    EXPECT_EQ(sysColor(SysColor::ButtonFace), 0xF0F0F0u);
    EXPECT_EQ(sysColor(-1), 0u);
    EXPECT_EQ(sysColor(static_cast<int>(SysColor::Count)), 0u);
}

// Checks a region against a brute-force pixel set.
void expectPixels(const Region& r, const std::function<bool(int, int)>& want) {
    // The rectangles must be disjoint, or area() would count shared pixels twice.
    for (const Rect& a : r.rects()) {
        EXPECT_FALSE(a.isEmpty());
        for (const Rect& b : r.rects())
            if (&a != &b) { EXPECT_TRUE(a.intersection(b).isEmpty()) << "overlapping rectangles"; }
    }
    long long n = 0;
    // Shapes must lie within -2 to 29 on both axes, because pixels beyond that add to area() but
    // not to n.
    for (int y = -2; y < 30; ++y)
        for (int x = -2; x < 30; ++x) {
            EXPECT_EQ(r.contains({x, y}), want(x, y)) << x << "," << y;
            n += want(x, y);
        }
    EXPECT_EQ(r.area(), n);
}

TEST(Region, SetOperationsMatchPixelSets) {
    const Rect a{0, 0, 10, 10}, b{5, 5, 20, 15}, hole{3, 3, 6, 6};
    auto inA = [&](int x, int y) { return a.contains({x, y}); };
    auto inB = [&](int x, int y) { return b.contains({x, y}); };
    auto inHole = [&](int x, int y) { return hole.contains({x, y}); };

    Region u(a);
    u.unite(b);
    expectPixels(u, [&](int x, int y) { return inA(x, y) || inB(x, y); });

    Region s(a);
    s.subtract(hole);
    expectPixels(s, [&](int x, int y) { return inA(x, y) && !inHole(x, y); });
    EXPECT_EQ(s.bounds(), a);

    Region i(a);
    i.subtract(hole);
    i.intersect(b);
    // The overlap of a and b is 25 pixels, and the hole takes (5,5) from it, leaving 24.
    expectPixels(i, [&](int x, int y) { return inA(x, y) && inB(x, y) && !inHole(x, y); });

    Region two(a);
    two.unite(Rect{12, 0, 14, 3});
    Region other(b);
    other.unite(Rect{13, 1, 30, 2});
    Region both = two;
    // Besides the 25 pixels shared by a and b, only (13,1) is in both, where the two thin strips
    // cross.
    both.intersect(other);
    expectPixels(both, [&](int x, int y) {
        const bool inTwo = inA(x, y) || Rect{12, 0, 14, 3}.contains({x, y});
        const bool inOther = inB(x, y) || Rect{13, 1, 30, 2}.contains({x, y});
        return inTwo && inOther;
    });
}

TEST(Region, CuttingAndRefillingGivesTheSameSetInFewRectangles) {
    Region r(Rect{0, 0, 20, 20});
    // Ten single pixels on the diagonal are cut out and then put back.
    for (int i = 0; i < 20; i += 2) r.subtract(Rect{i, i, i + 1, i + 1});
    for (int i = 0; i < 20; i += 2) r.unite(Rect{i, i, i + 1, i + 1});
    EXPECT_TRUE(r.sameAs(Region(Rect{0, 0, 20, 20})));
    EXPECT_LE(r.rects().size(), 4u);  // neighbours merge back instead of fragmenting
}

TEST(Region, EmptyPiecesAndOffsets) {
    Region r;
    r.unite(Rect{5, 5, 5, 9});  // empty
    EXPECT_TRUE(r.isEmpty());
    r.unite(Rect{0, 0, 2, 2});
    r.offset(10, -1);
    EXPECT_EQ(r.bounds(), (Rect{10, -1, 12, 1}));
    // Right and bottom edges are exclusive: the region covers x 10 and 11, so a rectangle from 11
    // meets it and one from 12 does not.
    EXPECT_TRUE(r.intersects({11, 0, 50, 50}));
    EXPECT_FALSE(r.intersects({12, 0, 50, 50}));
    r.intersect(Rect{100, 100, 200, 200});
    EXPECT_TRUE(r.isEmpty());
}

}  // namespace
}  // namespace vt::platform
