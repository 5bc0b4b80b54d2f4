#include "ui/scaled_picture.h"

#include <gtest/gtest.h>

#include "core/ref_ptr.h"
#include "platform/gdi/font.h"
#include "ui/layout.h"
#include "ui/picture.h"

namespace vt {
namespace {

using platform::Bitmap;
using platform::Color;

Bitmap checker() {
    // Black and white corners: every blend between them is a grey.
    Bitmap b(2, 2);
    b.setPixel(0, 0, 0x000000);
    b.setPixel(1, 0, 0xFFFFFF);
    b.setPixel(0, 1, 0xFFFFFF);
    b.setPixel(1, 1, 0x000000);
    return b;
}

TEST(ScaledPictureTest, PixelsAreBlendedNotRepeated) {
    const struct {
        double factor;
        int size;
    } cases[] = {{1.0, 2}, {1.5, 3}, {2.0, 4}, {4.0, 8}, {0.5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        const Bitmap out = SmoothlyScaled(checker(), c.factor);
        ASSERT_EQ(out.width(), c.size);
        ASSERT_EQ(out.height(), c.size);
        int greys = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const Color p = out.pixel(x, y);
                // Blends of black and white stay grey: the three channels move together.
                EXPECT_EQ(platform::redOf(p), platform::greenOf(p));
                EXPECT_EQ(platform::greenOf(p), platform::blueOf(p));
                if (p != 0x000000 && p != 0xFFFFFF) ++greys;
            }
        if (c.factor == 1.0) {
            EXPECT_EQ(greys, 0);  // nothing to blend at the same size
        } else {
            EXPECT_GT(greys, 0);  // a stretched copy would have only black and white
        }
    }
    // One colour stays exactly that colour, whatever the factor.
    const Bitmap plain = SmoothlyScaled(Bitmap(5, 3, 0x3399FF), 2.5);
    EXPECT_EQ(plain.width(), 13);
    EXPECT_EQ(plain.height(), 8);
    EXPECT_EQ(plain.countColor(0x3399FF), 13 * 8);
}

TEST(ScaledPictureTest, APictureFollowsTheDisplayScale) {
    auto source = MakeRef<Picture>(Bitmap(10, 6, 0x123456));
    const struct {
        int dpi;
        int width, height;
        bool same;
        int32_t fifteen;  // Scaled(15): rounded to the nearest pixel
    } cases[] = {{96, 10, 6, true, 15}, {144, 15, 9, false, 23}, {192, 20, 12, false, 30}};
    for (const auto& c : cases) {
        platform::setLogicalPixelsPerInch(c.dpi);
        RefPtr<Picture> scaled = AdoptRef(PictureAtDisplayScale(source.get()));
        EXPECT_EQ(scaled.get() == source.get(), c.same) << c.dpi;
        EXPECT_EQ(scaled->width(), c.width) << c.dpi;
        EXPECT_EQ(scaled->height(), c.height) << c.dpi;
        EXPECT_EQ(Scaled(15), c.fifteen) << c.dpi;
    }
    platform::setLogicalPixelsPerInch(96);
}

}  // namespace
}  // namespace vt
