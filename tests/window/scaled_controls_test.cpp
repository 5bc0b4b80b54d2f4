// Check boxes, radio buttons and scroll bars at the display's scale: their sizes follow it, their
// glyphs are drawn at the size rather than enlarged, and at 96 dpi every pixel is as it always was.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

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

    WindowHandle make(const char* cls, Style type, const Rect& r, Style ex = 0) {
        const WindowHandle w = CreateWindow(cls, "", style::Child | style::Visible | type, r, host, ++lastId, 0, ex);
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
        // The drop-down button of a list-only combo box is a scroll arrow's button, inside the
        // field's sunken edge of two rings.
        const WindowHandle combo = make("COMBOBOX", combo_style::DropDownList, Rect::fromSize(60, 10, 150, 20));
        const Rect field = GetChildRect(combo);
        EXPECT_EQ(b.countColor(text, field), triangle) << c.dpi;
        EXPECT_EQ(b.pixel(field.right - 2 * c.bevel - w + c.bevel - 1, field.top + field.height() / 2),
                  sysColor(SysColor::ButtonHighlight))
            << c.dpi;
        DestroyWindow(combo);
        DestroyWindow(bar);
        pump();
    }
}

// The runs of colour met walking from `from` one pixel at a time by (dx, dy), n pixels far.
std::vector<std::pair<Color, int>> runsAlong(const Bitmap& b, Point from, int dx, int dy, int n) {
    std::vector<std::pair<Color, int>> runs;
    for (int i = 0; i < n; ++i) {
        const Color c = rgbOnly(b.pixel(from.x + i * dx, from.y + i * dy));
        if (runs.empty() || runs.back().first != c) runs.push_back({c, 0});
        ++runs.back().second;
    }
    return runs;
}

TEST_F(ScaledControlsTest, FramesAndLinesOfControlsAreAsThickAsTheBevel) {
    const Color shadow = sysColor(SysColor::ButtonShadow), hi = sysColor(SysColor::ButtonHighlight);
    const Color dark = sysColor(SysColor::DarkShadow3D), light = sysColor(SysColor::Light3D);
    const Color window = sysColor(SysColor::Window), face = sysColor(SysColor::ButtonFace);
    struct Frame {
        const char* what;
        const char* cls;
        Style type, ex;
        Color rings[2];  // outermost first, read across the left side; then what lies inside
        Color inside;
        Color bottomRings[2];  // read up from the bottom side
    };
    const Frame frames[] = {
        {"group box", "BUTTON", button_style::GroupBox, 0, {shadow, hi}, face, {hi, shadow}},
        {"bordered edit", "EDIT", style::Border, 0, {shadow, dark}, window, {hi, light}},
        {"edit with a client edge", "EDIT", 0, ex_style::ClientEdge, {shadow, dark}, window, {hi, light}},
        {"bordered list box", "LISTBOX", style::Border, 0, {shadow, dark}, window, {hi, light}},
        {"etched frame", "STATIC", static_style::EtchedFrame, 0, {shadow, hi}, face, {hi, shadow}},
        {"list-only combo box", "COMBOBOX", combo_style::DropDownList, 0, {shadow, dark}, window, {hi, light}},
    };
    for (const ScaleCase& c : kScales) {
        setLogicalPixelsPerInch(c.dpi);
        for (const Frame& f : frames) {
            const WindowHandle w = make(f.cls, f.type, Rect::fromSize(20, 20, 160, 60), f.ex);
            const Rect r = GetChildRect(w);
            const Bitmap& b = *GetWindowBitmap(host);
            const int y = r.top + r.height() / 2;
            const auto across = runsAlong(b, {r.left, y}, 1, 0, 3 * c.bevel);
            const std::vector<std::pair<Color, int>> expected = {
                {f.rings[0], c.bevel}, {f.rings[1], c.bevel}, {f.inside, c.bevel}};
            EXPECT_EQ(across, expected) << f.what << " at " << c.dpi;
            const auto up = runsAlong(b, {r.left + r.width() / 3, r.bottom - 1}, 0, -1, 2 * c.bevel);
            const std::vector<std::pair<Color, int>> expectedUp = {{f.bottomRings[0], c.bevel},
                                                                   {f.bottomRings[1], c.bevel}};
            EXPECT_EQ(up, expectedUp) << f.what << " at " << c.dpi;
            DestroyWindow(w);
            pump();
        }
        // A one-ring frame and the etched rule: one and two lines as thick as the bevel.
        const WindowHandle thin = make("EDIT", 0, Rect::fromSize(20, 20, 160, 30), ex_style::StaticEdge);
        const Bitmap& b = *GetWindowBitmap(host);
        EXPECT_EQ(runsAlong(b, {20, 35}, 1, 0, 2 * c.bevel),
                  (std::vector<std::pair<Color, int>>{{shadow, c.bevel}, {window, c.bevel}}))
            << c.dpi;
        DestroyWindow(thin);
        const WindowHandle rule = make("STATIC", static_style::EtchedHorizontal, Rect::fromSize(20, 80, 160, 20));
        EXPECT_EQ(runsAlong(b, {60, 80}, 0, 1, 3 * c.bevel),
                  (std::vector<std::pair<Color, int>>{{shadow, c.bevel}, {hi, c.bevel}, {face, c.bevel}}))
            << c.dpi;
        DestroyWindow(rule);
        pump();
    }
}

TEST_F(ScaledControlsTest, TheCaretIsAsWideAsTheBevel) {
    const Color ink = sysColor(SysColor::WindowText);
    for (const ScaleCase& c : kScales) {
        setLogicalPixelsPerInch(c.dpi);
        const WindowHandle e = make("EDIT", style::Border, Rect::fromSize(20, 20, 160, 40));
        SetFocus(e);
        pump();
        const Rect inside = GetChildRect(e).inflatedBy(-2 * c.bevel, -2 * c.bevel);
        const Rect caret = drawnBounds(inside, sysColor(SysColor::Window));
        EXPECT_EQ(caret.width(), c.bevel) << c.dpi;
        EXPECT_EQ(GetWindowBitmap(host)->countColor(ink, caret), caret.width() * caret.height()) << c.dpi;
        DestroyWindow(e);
        pump();
    }
}

TEST_F(ScaledControlsTest, AGroupBoxLineStopsShortOfItsCaptionByScaledMargins) {
    const Color shadow = sysColor(SysColor::ButtonShadow);
    for (const ScaleCase& c : kScales) {
        setLogicalPixelsPerInch(c.dpi);
        const WindowHandle box = make("BUTTON", button_style::GroupBox, Rect::fromSize(20, 20, 200, 80));
        SetWindowText(box, "Range");
        pump();
        const Rect r = GetChildRect(box);
        const Bitmap& b = *GetWindowBitmap(host);
        int lineTop = r.top;
        while (lineTop < r.bottom && rgbOnly(b.pixel(r.left, lineTop)) != shadow) ++lineTop;
        ASSERT_LT(lineTop, r.top + r.height() / 2) << c.dpi;
        // The caption stands 8 pixels in at 96 dpi and clears the line by 2 on its left.
        const auto runs = runsAlong(b, {r.left, lineTop}, 1, 0, 40);
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs[0].first, shadow) << c.dpi;
        EXPECT_EQ(runs[0].second, scaledToDisplay(8) - scaledToDisplay(2)) << c.dpi;
        DestroyWindow(box);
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
