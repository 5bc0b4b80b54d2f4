// Tooltips at the display's scale: their margins and their distance from the cursor are 96-dpi
// pixels drawn at the scale, so the text keeps clear of the outline on a dense screen.
#include "platform/gdi/font.h"
#include "tests/ui/ui_fixture.h"
#include "ui/canvas.h"
#include "ui/layout.h"
#include "ui/tooltip_window.h"

namespace vt {
namespace {

using namespace platform;
using testing::UiTest;

class ScaledTooltipTest : public UiTest {
protected:
    void TearDown() override {
        setLogicalPixelsPerInch(96);
        UiTest::TearDown();
    }
};

// The bounds of the pixels in r darker than 0x80 in every channel.
Rect inkBounds(const Bitmap& b, const Rect& r) {
    Rect out{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const Color c = b.pixel(x, y);
            if (redOf(c) < 0x80 && greenOf(c) < 0x80 && blueOf(c) < 0x80) {
                out.left = std::min(out.left, x);
                out.top = std::min(out.top, y);
                out.right = std::max(out.right, x + 1);
                out.bottom = std::max(out.bottom, y + 1);
            }
        }
    return out;
}

TEST_F(ScaledTooltipTest, TheTextKeepsScaledMarginsInsideTheOutline) {
    struct Case {
        int dpi;
        int pen;  // the outline's thickness
    };
    for (const Case& c : {Case{96, 1}, Case{144, 1}, Case{192, 2}}) {
        setLogicalPixelsPerInch(c.dpi);
        RefPtr<FrameWindow> main = makeFrame(600, 400);
        RefPtr<TooltipWindow> tip = AdoptRef(new TooltipWindow("Hint: the short-term score"));
        const Point cursor{150, 150};
        ASSERT_TRUE(tip->Open(main.get(), cursor, 0));
        settle();
        const Rect place = GetWindowRect(tip->handle());
        EXPECT_EQ(place.left, cursor.x + Scaled(2)) << c.dpi;
        EXPECT_EQ(place.top, cursor.y - Scaled(2)) << c.dpi;
        const Bitmap& b = *GetWindowBitmap(tip->handle());
        const Rect all = Rect::fromSize(0, 0, b.width(), b.height());
        EXPECT_EQ(vt::DevicePenWidth(1), c.pen) << c.dpi;
        const Rect text = inkBounds(b, all.inflatedBy(-c.pen, -c.pen));
        ASSERT_FALSE(text.isEmpty()) << c.dpi;
        // The text starts Scaled(3) in and Scaled(2) down; a glyph's bearing may add a pixel or two.
        EXPECT_GE(text.left, Scaled(3)) << c.dpi;
        EXPECT_LE(text.left, Scaled(3) + Scaled(2)) << c.dpi;
        EXPECT_GE(text.top, Scaled(2) + c.pen) << c.dpi;
        EXPECT_GE(b.width() - text.right, Scaled(3)) << c.dpi;
        tip = nullptr;
        settle();
    }
}

}  // namespace
}  // namespace vt
