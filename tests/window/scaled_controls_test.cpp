// Check boxes, radio buttons and scroll bars at the display's scale: their sizes follow it, their
// glyphs are drawn at the size rather than enlarged, and at 96 dpi every pixel is as it always was.
#include <cmath>
#include <cstdint>

#include "platform/gdi/font.h"
#include "platform/window/classic_look.h"
#include "platform/window/scroll_bar.h"
#include "tests/window/window_fixture.h"

namespace vt::platform::testing {
namespace {

class ScaledControlsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        host = makeTop(Rect::fromSize(0, 0, 300, 200));
        pump();
    }
    void TearDown() override {
        setLogicalPixelsPerInch(96);
        WindowTest::TearDown();
    }

    WindowHandle make(const char* cls, Style type, const Rect& r) {
        const WindowHandle w = CreateWindow(cls, "", style::Child | style::Visible | type, r, host, ++lastId);
        EXPECT_TRUE(w);
        pump();
        return w;
    }

    // The smallest rectangle around the pixels inside `area` that differ from `background`.
    Rect drawnBounds(const Rect& area, Color background) const {
        const Bitmap& b = *GetWindowBitmap(host);
        Rect out{area.right, area.bottom, area.left, area.top};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (b.pixel(x, y) != background) {
                    out.left = std::min(out.left, x);
                    out.top = std::min(out.top, y);
                    out.right = std::max(out.right, x + 1);
                    out.bottom = std::max(out.bottom, y + 1);
                }
        return out;
    }

    // Pixels in `area` at least as dark as `limit` in every channel.
    int darkPixels(const Rect& area, int limit) const {
        const Bitmap& b = *GetWindowBitmap(host);
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const Color c = b.pixel(x, y);
                if (redOf(c) <= limit && greenOf(c) <= limit && blueOf(c) <= limit) ++n;
            }
        return n;
    }

    WindowHandle host;
    int lastId = 0;
};

struct ScaleCase {
    int dpi;
    int checkBox, radio, scrollBar, bevel;
    int arrowBase;  // the scroll arrow's triangle, pixels along its base
};
constexpr ScaleCase kScales[] = {
    {96, 13, 12, 17, 1, 7},
    {144, 20, 18, 26, 1, 11},
    {192, 26, 24, 34, 2, 15},
};

TEST_F(ScaledControlsTest, GlyphsAndScrollBarsMeasureInDisplayPixels) {
    for (const ScaleCase& c : kScales) {
        setLogicalPixelsPerInch(c.dpi);
        EXPECT_EQ(checkGlyphSize(), c.checkBox) << c.dpi;
        EXPECT_EQ(radioGlyphSize(), c.radio) << c.dpi;
        EXPECT_EQ(GetSystemMetric(SystemMetric::ScrollBarWidth), c.scrollBar) << c.dpi;
        EXPECT_EQ(GetSystemMetric(SystemMetric::ScrollArrowSize), c.scrollBar) << c.dpi;
        EXPECT_EQ(bevelThickness(), c.bevel) << c.dpi;
    }
}

TEST_F(ScaledControlsTest, PaintedGlyphsFillTheirScaledBoxAndTheCaptionMovesAside) {
    const Color face = sysColor(SysColor::ButtonFace);
    for (const ScaleCase& c : kScales) {
        setLogicalPixelsPerInch(c.dpi);
        const Rect area = Rect::fromSize(10, 10, 120, 40);
        const WindowHandle check = make("BUTTON", button_style::AutoCheckBox | button_style::Top, area);
        EXPECT_EQ(drawnBounds(area, face), Rect::fromSize(10, 10, c.checkBox, c.checkBox)) << c.dpi;
        // The sunken edge: its outer ring shadow, then the dark inner ring, each `bevel` thick.
        const Bitmap& b = *GetWindowBitmap(host);
        EXPECT_EQ(b.pixel(10 + c.bevel - 1, 10 + c.checkBox / 2), sysColor(SysColor::ButtonShadow)) << c.dpi;
        EXPECT_EQ(b.pixel(10 + c.bevel, 10 + c.checkBox / 2), sysColor(SysColor::DarkShadow3D)) << c.dpi;
        EXPECT_EQ(b.pixel(10 + 2 * c.bevel, 10 + c.checkBox / 2), sysColor(SysColor::Window)) << c.dpi;
        DestroyWindow(check);
        pump();

        const WindowHandle radio = make("BUTTON", button_style::AutoRadioButton | button_style::Top, area);
        EXPECT_EQ(drawnBounds(area, face), Rect::fromSize(10, 10, c.radio, c.radio)) << c.dpi;
        DestroyWindow(radio);
        pump();
    }
}

TEST_F(ScaledControlsTest, MarksAndDotsKeepTheirProportionAtEveryScale) {
    for (const ScaleCase& c : kScales) {
        setLogicalPixelsPerInch(c.dpi);
        const double unit = c.checkBox / 13.0;
        const WindowHandle check = make("BUTTON", button_style::AutoCheckBox | button_style::Top,
                                        Rect::fromSize(10, 10, 40, 40));
        SendMessage(check, msg::ButtonSetCheck, Checked);
        pump();
        // The 7 x 3 stroke of the 13-pixel mark, its area grown with the square of the scale.
        const int mark = darkPixels(Rect::fromSize(10, 10, c.checkBox, c.checkBox), 64);
        EXPECT_NEAR(mark, 21 * unit * unit, 21 * unit * unit * 0.25) << c.dpi;

        const WindowHandle radio = make("BUTTON", button_style::AutoRadioButton | button_style::Top,
                                        Rect::fromSize(10, 60, 40, 40));
        SendMessage(radio, msg::ButtonSetCheck, Checked);
        pump();
        // The dot is a third of the glyph across; the dark inner ring is lighter than the limit.
        const double r = c.radio / 6.0;
        EXPECT_NEAR(darkPixels(Rect::fromSize(10, 60, c.radio, c.radio), 64), 3.14159 * r * r, 3.14159 * r * r * 0.3)
            << c.dpi;
        DestroyWindow(check);
        DestroyWindow(radio);
        pump();
    }
}

TEST_F(ScaledControlsTest, ScrollArrowsAndThumbGrowWithTheBar) {
    const Color text = sysColor(SysColor::ButtonText);
    for (const ScaleCase& c : kScales) {
        setLogicalPixelsPerInch(c.dpi);
        const int w = GetSystemMetric(SystemMetric::ScrollBarWidth);
        const WindowHandle bar = make("SCROLLBAR", scroll_style::Vertical, Rect::fromSize(20, 10, w, 180));
        ScrollInfo si;
        si.min = 0;
        si.max = 100000;
        si.page = 1;
        SendMessage(bar, msg::ScrollSetInfo, 1, reinterpret_cast<LParam>(&si));
        pump();
        const Bitmap& b = *GetWindowBitmap(host);
        // A triangle of base n has rows n, n - 2, ... 1.
        const int depth = (c.arrowBase + 1) / 2;
        const int triangle = depth * depth;
        EXPECT_EQ(b.countColor(text, Rect::fromSize(20, 10, w, w)), triangle) << c.dpi;
        // The raised arrow box: highlight outside, then the light inner ring, each `bevel` thick.
        EXPECT_EQ(b.pixel(20 + c.bevel - 1, 10 + w / 2), sysColor(SysColor::ButtonHighlight)) << c.dpi;
        EXPECT_EQ(b.pixel(20 + c.bevel, 10 + w / 2), sysColor(SysColor::Light3D)) << c.dpi;
        // Held down, the arrow box goes flat: a shadow frame as thick as the bevel.
        press(bar, {w / 2, 180 - w / 2});
        pump();
        EXPECT_EQ(b.pixel(20 + c.bevel - 1, 10 + 180 - w / 2), sysColor(SysColor::ButtonShadow)) << c.dpi;
        EXPECT_EQ(b.pixel(20 + c.bevel, 10 + 180 - w / 2), sysColor(SysColor::ButtonFace)) << c.dpi;
        release(bar, {w / 2, 180 - w / 2});
        pump();
        // With a tiny page the thumb keeps its least length, 8 pixels at 96 dpi.
        ScrollBarModel model;
        model.setVertical(true);
        model.setRect(Rect::fromSize(0, 0, w, 180));
        model.setRange(0, 100000, 1);
        EXPECT_EQ(model.thumbRect().height(), static_cast<int>(std::lround(8 * c.dpi / 96.0))) << c.dpi;
        // The drop-down button of a list-only combo box is a scroll arrow's button.
        const WindowHandle combo = make("COMBOBOX", combo_style::DropDownList, Rect::fromSize(60, 10, 150, 20));
        const Rect field = GetChildRect(combo);
        EXPECT_EQ(b.countColor(text, field), triangle) << c.dpi;
        EXPECT_EQ(b.pixel(field.right - 2 - w + c.bevel - 1, field.top + field.height() / 2),
                  sysColor(SysColor::ButtonHighlight))
            << c.dpi;
        DestroyWindow(combo);
        DestroyWindow(bar);
        pump();
    }
}

// FNV-1a over the pixels of a rectangle of the host.
std::uint64_t pixelHash(const Bitmap& b, const Rect& r) {
    std::uint64_t h = 1469598103934665603ull;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            h ^= rgbOnly(b.pixel(x, y));
            h *= 1099511628211ull;
        }
    return h;
}

TEST_F(ScaledControlsTest, AtNinetySixDpiEveryGlyphAndBarIsPixelForPixelAsBefore) {
    // Every state of both glyphs, both bars with a thumb and a held arrow, combo
    // buttons, and push buttons plain, default and held down.
    struct Glyph {
        Style type;
        int check;
        bool enabled;
    };
    const Glyph glyphs[] = {
        {button_style::AutoCheckBox, Unchecked, true},  {button_style::AutoCheckBox, Checked, true},
        {button_style::AutoThreeState, Indeterminate, true}, {button_style::AutoCheckBox, Checked, false},
        {button_style::AutoRadioButton, Checked, true}, {button_style::AutoRadioButton, Unchecked, true},
        {button_style::AutoRadioButton, Checked, false},
    };
    int x = 4;
    for (const Glyph& g : glyphs) {
        const WindowHandle b = make("BUTTON", g.type | button_style::Top, Rect::fromSize(x, 4, 16, 16));
        SendMessage(b, msg::ButtonSetCheck, static_cast<WParam>(g.check));
        EnableWindow(b, g.enabled);
        x += 18;
    }
    ScrollInfo si;
    si.max = 99;
    si.page = 10;
    si.pos = 30;
    const WindowHandle vertical = make("SCROLLBAR", scroll_style::Vertical, Rect::fromSize(4, 30, 17, 120));
    SendMessage(vertical, msg::ScrollSetInfo, 1, reinterpret_cast<LParam>(&si));
    const WindowHandle horizontal = make("SCROLLBAR", scroll_style::Horizontal, Rect::fromSize(30, 30, 150, 17));
    SendMessage(horizontal, msg::ScrollSetInfo, 1, reinterpret_cast<LParam>(&si));
    const WindowHandle idle = make("SCROLLBAR", scroll_style::Horizontal, Rect::fromSize(30, 60, 150, 17));
    make("COMBOBOX", combo_style::DropDownList, Rect::fromSize(30, 90, 120, 20));
    const WindowHandle disabledCombo = make("COMBOBOX", combo_style::DropDownList, Rect::fromSize(30, 120, 120, 20));
    EnableWindow(disabledCombo, false);
    make("BUTTON", button_style::PushButton, Rect::fromSize(200, 4, 60, 20));
    make("BUTTON", button_style::DefaultPushButton, Rect::fromSize(200, 30, 60, 20));
    const WindowHandle held = make("BUTTON", button_style::PushButton, Rect::fromSize(200, 56, 60, 20));
    SendMessage(held, msg::ButtonSetState, 1);
    pump();
    press(horizontal, {150 - 5, 8});
    pump();
    (void)idle;
    EXPECT_EQ(pixelHash(*GetWindowBitmap(host), Rect::fromSize(0, 0, 300, 200)), 10917651888239976563u);
    release(horizontal, {150 - 5, 8});
    pump();
}

}  // namespace
}  // namespace vt::platform::testing
