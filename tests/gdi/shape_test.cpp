/*
 * Checks rectangles, ellipses and polygons by counting colours, testing mirror symmetry and
 * probing single pixels. Each test paints with a pen and a brush of different colours on paper, so
 * outline, interior and untouched pixels can be told apart. Rectangles and ellipses keep their
 * outline inside the half-open box, while a polygon's outline includes its vertices and so reaches
 * one pixel further right and down than its fill.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/gdi/device_context.h"
#include "tests/gdi/gdi_test_util.h"

namespace vt::platform {
namespace {

using testing::onlyInside;

constexpr Color kPaper = 0xFFFFFF;
constexpr Color kPen = 0x000080;
constexpr Color kFill = 0xFFFF80;

TEST(Rectangle, OutlineInsideTheRectangleAndBrushWithin) {
    // The box is 10 x 10 and the pen takes its width from each side. Width 2 leaves 6 x 6 = 36 for
    // the brush and 64 for the outline; width 5 leaves nothing.
    struct Case { int penWidth; BrushStyle brush; int outline; int interior; };
    const Case cases[] = {
        {1, BrushStyle::Solid, 36, 64},
        {2, BrushStyle::Solid, 64, 36},
        {5, BrushStyle::Solid, 100, 0},
        {1, BrushStyle::None, 36, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.penWidth);
        Bitmap b(14, 14, kPaper);
        DeviceContext dc(b);
        dc.setPen({kPen, c.penWidth});
        dc.setBrush({kFill, c.brush});
        dc.rectangle({2, 2, 12, 12});
        EXPECT_EQ(b.countColor(kPen), c.outline);
        EXPECT_EQ(b.countColor(kFill), c.interior);
        EXPECT_EQ(b.countColor(kPen, {2, 2, 12, 12}) + b.countColor(kFill, {2, 2, 12, 12}) +
                      b.countColor(kPaper, {2, 2, 12, 12}),
                  100);
        // The bitmap has 14 * 14 = 196 pixels. Without a brush the interior of 64 counts as paper
        // too, which leaves 160.
        EXPECT_EQ(b.countColor(kPaper), 196 - c.outline - c.interior);
    }
}

TEST(Rectangle, NoPenFillsAllOfIt) {
    Bitmap b(14, 14, kPaper);
    DeviceContext dc(b);
    // Without a pen the brush also takes the border pixels that the outline would have covered.
    dc.setPen({kPen, 1, PenStyle::None});
    dc.setBrush({kFill});
    dc.rectangle({2, 2, 12, 12});
    EXPECT_TRUE(onlyInside(b, Rect{2, 2, 12, 12}, kFill, kPaper));
}

// Mirror symmetry of every pixel of a shape drawn inside `box`.
void expectSymmetric(const Bitmap& b, const Rect& box) {
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            // The right and bottom edges are exclusive, hence the - 1: in a box from 2 to 12,
            // column 2 mirrors column 11.
            const int mx = box.left + box.right - 1 - x, my = box.top + box.bottom - 1 - y;
            // A failing ASSERT leaves only this helper, and the calling test goes on with its
            // other checks.
            ASSERT_EQ(b.pixel(x, y), b.pixel(mx, y)) << "left-right at " << x << "," << y;
            ASSERT_EQ(b.pixel(x, y), b.pixel(x, my)) << "top-bottom at " << x << "," << y;
        }
}

TEST(Ellipse, SymmetricClosedRimFilledInside) {
    // Mixes odd and even sizes, since the centre falls on a pixel in one and between two in the
    // other. It also has boxes of one pixel and of 2 x 2, a flat one and some that touch the
    // bitmap's edge.
    const Rect boxes[] = {{2, 2, 12, 12}, {1, 3, 12, 10}, {0, 0, 21, 13}, {4, 4, 5, 5},
                          {4, 4, 6, 6},   {3, 2, 6, 9},   {0, 0, 30, 30}, {5, 5, 25, 8}};
    for (const Rect& box : boxes) {
        SCOPED_TRACE(::testing::Message() << box.left << "," << box.top << "," << box.right << "," << box.bottom);
        Bitmap b(32, 32, kPaper);
        DeviceContext dc(b);
        dc.setPen({kPen, 1});
        dc.setBrush({kFill});
        dc.ellipse(box);
        expectSymmetric(b, box);
        EXPECT_EQ(b.countColor(kPaper, box) + b.countColor(kPen, box) + b.countColor(kFill, box), box.width() * box.height());
        // Paper outside the box plus paper inside it must make up the total, so a stray pixel
        // beyond the box breaks the sum.
        EXPECT_EQ(b.countColor(kPaper), 32 * 32 - box.width() * box.height() + b.countColor(kPaper, box))
            << "drawn outside the box";
        // Every painted pixel next to paper is rim; every fill pixel has painted neighbours only.
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                const Color c = b.pixel(x, y);
                if (c == kPaper) continue;
                // The comparisons with the box sides catch border pixels directly, without relying
                // on what pixel() returns for a neighbour outside the bitmap.
                const bool edge = b.pixel(x - 1, y) == kPaper || b.pixel(x + 1, y) == kPaper ||
                                  b.pixel(x, y - 1) == kPaper || b.pixel(x, y + 1) == kPaper ||
                                  x == box.left || x == box.right - 1 || y == box.top || y == box.bottom - 1;
                if (edge) { EXPECT_EQ(c, kPen) << x << "," << y; }
            }
        // Touches all four sides of the box.
        EXPECT_GT(b.countColor(kPen, {box.left, box.top, box.right, box.top + 1}), 0);
        // Only the top and left sides are counted; the symmetry check above extends the result to
        // the bottom and right.
        EXPECT_GT(b.countColor(kPen, {box.left, box.top, box.left + 1, box.bottom}), 0);
        // The area is close to that of the true ellipse.
        const double area = M_PI / 4 * box.width() * box.height();
        const int painted = box.width() * box.height() - b.countColor(kPaper, box);
        // The tolerance grows with the box's sides, because rounding errors occur along the rim. A
        // 10 x 10 box has an area of about 78.5 and may be off by 14.
        EXPECT_NEAR(painted, area, 0.6 * (box.width() + box.height()) + 2);
    }
}

TEST(Ellipse, WidePenThickensTheRimInwards) {
    Bitmap thin(24, 24, kPaper), wide(24, 24, kPaper);
    DeviceContext a(thin), b(wide);
    a.setPen({kPen, 1});
    b.setPen({kPen, 3});
    a.setBrush({kFill});
    b.setBrush({kFill});
    a.ellipse({2, 2, 22, 22});
    b.ellipse({2, 2, 22, 22});
    EXPECT_EQ(thin.countColor(kPaper), wide.countColor(kPaper));  // same outer shape
    EXPECT_GT(wide.countColor(kPen), 2 * thin.countColor(kPen));
    expectSymmetric(wide, {2, 2, 22, 22});
    // The box starts at row 2, so a pen of 3 covers rows 2, 3 and 4 and the brush begins at row 5.
    EXPECT_EQ(wide.pixel(12, 4), kPen);  // three rows at the top
    EXPECT_EQ(wide.pixel(12, 5), kFill);
}

TEST(Polygon, SquareCoversItsVerticesInclusively) {
    Bitmap b(16, 16, kPaper);
    DeviceContext dc(b);
    dc.setPen({kPen, 1});
    dc.setBrush({kFill});
    const Point square[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
    dc.polygon(square);
    // An 11 x 11 block: the rim in the pen colour, 9 x 9 of fill inside, paper around.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Column and row 12 belong to the outline, so the half-open block ends at 13.
            const bool inBlock = Rect{2, 2, 13, 13}.contains({x, y});
            const bool inside = Rect{3, 3, 12, 12}.contains({x, y});
            EXPECT_EQ(b.pixel(x, y), inside ? kFill : inBlock ? kPen : kPaper) << x << "," << y;
        }
    EXPECT_EQ(b.countColor(kPaper), 256 - 121);
}

TEST(Polygon, FillAloneIsHalfOpen) {
    Bitmap b(16, 16, kPaper);
    DeviceContext dc(b);
    dc.setPen({kPen, 1, PenStyle::None});
    dc.setBrush({kFill});
    const Point square[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
    dc.polygon(square);
    // The same vertices without a pen give 10 x 10 pixels: the right and bottom edges are left
    // out, so polygons that share an edge do not overlap there.
    EXPECT_TRUE(onlyInside(b, Rect{2, 2, 12, 12}, kFill, kPaper));
}

TEST(Polygon, DiamondIsSymmetric) {
    Bitmap b(21, 21, kPaper);
    DeviceContext dc(b);
    dc.setPen({kPen, 1});
    dc.setBrush({kFill});
    const Point diamond[] = {{10, 0}, {20, 10}, {10, 20}, {0, 10}};
    dc.polygon(diamond);
    expectSymmetric(b, {0, 0, 21, 21});
    EXPECT_EQ(b.pixel(10, 10), kFill);
    EXPECT_EQ(b.pixel(0, 0), kPaper);
    for (const Point& p : diamond) EXPECT_EQ(b.pixel(p.x, p.y), kPen);
}

TEST(Polygon, EvenOddLeavesTheMiddleOfAStarEmpty) {
    Bitmap b(41, 41, kPaper);
    DeviceContext dc(b);
    dc.setPen({kPen, 1, PenStyle::None});
    dc.setBrush({kFill});
    std::vector<Point> star;
    for (int i = 0; i < 5; ++i) {
        // Starts at the top and moves on by 144 degrees, two fifths of a turn, so the edges cross
        // and form a five-pointed star.
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star.push_back({static_cast<int>(std::lround(20 + 19 * std::cos(a))), static_cast<int>(std::lround(20 + 19 * std::sin(a)))});
    }
    dc.polygon(star);
    // The outline winds twice around the middle. An even number of crossings counts as outside, so
    // the brush leaves it empty.
    EXPECT_EQ(b.pixel(20, 21), kPaper);  // the pentagon in the middle
    EXPECT_EQ(b.pixel(20, 6), kFill);    // a point of the star
}

TEST(Polygon, DegenerateInputsAreHarmless) {
    Bitmap b(8, 8, kPaper);
    DeviceContext dc(b);
    dc.setPen({kPen, 1});
    dc.setBrush({kFill});
    dc.polygon(std::span<const Point>{});
    const Point one[] = {{3, 3}};
    dc.polygon(one);
    // One pixel in total shows that the empty list drew nothing and that the single point inked
    // just its vertex.
    EXPECT_EQ(b.countColor(kPen), 1);
    // The first two points are 4000000000 apart, which overflows an int. The edge between them
    // crosses x = 0 at about y = 2, so the triangle covers much of the bitmap.
    const Point far[] = {{-2000000000, 0}, {2000000000, 4}, {0, 2000000000}};
    dc.polygon(far);  // clamped, clipped, finite work
    // One pixel was already inked by the single point, so only a count above 1 shows that the
    // triangle was drawn.
    EXPECT_GT(b.countColor(kFill) + b.countColor(kPen), 1);
}

}  // namespace
}  // namespace vt::platform
