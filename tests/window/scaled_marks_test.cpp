// The small marks of the controls at the display's scale: focus rectangles, the status bar's size
// grip and the save dialog's icons grow with it, and at 96 dpi they are pixel for pixel as before.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gdi/font.h"
#include "platform/window/classic_look.h"
#include "platform/window/combo_box.h"
#include "platform/window/save_file_dialog.h"
#include "tests/window/window_fixture.h"

namespace vt::platform::testing {
namespace {

namespace fs = std::filesystem;

struct Scale {
    int dpi;
    int ring;   // lines and dots of focus rectangles
    int block;  // a pixel of the 96-dpi grip, at whole scales
};
constexpr Scale kScales[] = {{96, 1, 1}, {144, 1, 0}, {192, 2, 2}};

class ScaledMarksTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        host = makeTop(Rect::fromSize(0, 0, 400, 300));
        pump();
    }
    void TearDown() override {
        setLogicalPixelsPerInch(96);
        WindowTest::TearDown();
    }

    WindowHandle make(const char* cls, Style type, const Rect& r, const char* text = "") {
        const WindowHandle w = CreateWindow(cls, text, style::Child | style::Visible | type, r, host, ++lastId);
        EXPECT_TRUE(w);
        pump();
        return w;
    }

    WindowHandle host;
    int lastId = 0;
};

// The smallest rectangle around the pixels of `area` that differ between a and b.
Rect changedBounds(const Bitmap& a, const Bitmap& b, const Rect& area) {
    Rect out{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (rgbOnly(a.pixel(x, y)) != rgbOnly(b.pixel(x, y))) {
                out.left = std::min(out.left, x);
                out.top = std::min(out.top, y);
                out.right = std::max(out.right, x + 1);
                out.bottom = std::max(out.bottom, y + 1);
            }
    return out;
}

// Rows of the upper half of `ring`, in its middle third, holding a changed pixel: the thickness of
// the top line of a focus rectangle drawn there.
int topLineRows(const Bitmap& a, const Bitmap& b, const Rect& ring) {
    int rows = 0;
    for (int y = ring.top; y < ring.top + ring.height() / 2; ++y) {
        bool changed = false;
        for (int x = ring.left + ring.width() / 3; x < ring.right - ring.width() / 3; ++x)
            changed = changed || rgbOnly(a.pixel(x, y)) != rgbOnly(b.pixel(x, y));
        rows += changed ? 1 : 0;
    }
    return rows;
}

TEST_F(ScaledMarksTest, AFocusRectangleIsDottedAsThickAsTheBevelAndUndoesItself) {
    const Rect r{5, 7, 47, 30};
    for (const Scale& s : kScales) {
        setLogicalPixelsPerInch(s.dpi);
        MemoryDc before(60, 40, rgb(0x30, 0x60, 0x90));
        MemoryDc m(60, 40, rgb(0x30, 0x60, 0x90));
        m.dc().setOrigin({1, 0});
        drawScaledFocusRect(m.dc(), r);
        const Bitmap& a = before.bitmap();
        const Bitmap& b = m.bitmap();
        const Rect d = r.offsetBy(1, 0);
        EXPECT_EQ(changedBounds(a, b, a.bounds()), d) << s.dpi;
        EXPECT_EQ(changedBounds(a, b, d.inflatedBy(-s.ring, -s.ring)), (Rect{d.right - s.ring, d.bottom - s.ring,
                                                                              d.left + s.ring, d.top + s.ring}))
            << "nothing inside the ring at " << s.dpi;
        EXPECT_EQ(topLineRows(a, b, d), s.ring) << s.dpi;
        // Along every side the dots and gaps are `ring` pixels long, and each dot fills the line
        // across: a thick line does not zigzag.
        const auto changedAt = [&](int x, int y) { return b.pixel(x, y) != a.pixel(x, y); };
        struct Side {
            Point from;
            int dx, dy, n;
            Point across;  // from a pixel of the line's outer edge to the same pixel of its inner edge
        };
        const Side sides[] = {
            {{d.left, d.top}, 1, 0, d.width(), {0, s.ring - 1}},
            {{d.left, d.bottom - 1}, 1, 0, d.width(), {0, 1 - s.ring}},
            {{d.left, d.top}, 0, 1, d.height(), {s.ring - 1, 0}},
            {{d.right - 1, d.top}, 0, 1, d.height(), {1 - s.ring, 0}},
        };
        for (const Side& side : sides) {
            std::vector<int> runs;
            bool last = !changedAt(side.from.x, side.from.y);
            for (int i = 0; i < side.n; ++i) {
                const Point p{side.from.x + i * side.dx, side.from.y + i * side.dy};
                const bool on = changedAt(p.x, p.y);
                EXPECT_EQ(changedAt(p.x + side.across.x, p.y + side.across.y), on) << p.x << "," << p.y << " at " << s.dpi;
                if (runs.empty() || on != last) runs.push_back(0);
                ++runs.back();
                last = on;
            }
            ASSERT_GE(runs.size(), 4u) << s.dpi;
            for (std::size_t i = 1; i + 1 < runs.size(); ++i) EXPECT_EQ(runs[i], s.ring) << i << " at " << s.dpi;
        }
        // Each dot is inverted.
        EXPECT_EQ(b.countColor(rgb(0x30, 0x60, 0x90)) + b.countColor(rgb(0xCF, 0x9F, 0x6F)), 60 * 40) << s.dpi;
        drawScaledFocusRect(m.dc(), r);
        EXPECT_TRUE(changedBounds(a, b, a.bounds()).isEmpty()) << "drawn twice at " << s.dpi;
        // Rectangles thinner than two lines: every pixel once, so a second call still undoes the first.
        for (const Rect& thin : {Rect{4, 4, 40, 5}, Rect{4, 4, 5, 30}, Rect{4, 4, 40, 7}, Rect{4, 4, 7, 7}}) {
            drawScaledFocusRect(m.dc(), thin);
            EXPECT_FALSE(changedBounds(a, b, a.bounds()).isEmpty()) << s.dpi;
            drawScaledFocusRect(m.dc(), thin);
            EXPECT_TRUE(changedBounds(a, b, a.bounds()).isEmpty()) << s.dpi;
        }
    }
    setLogicalPixelsPerInch(96);
    for (const Rect& odd : {Rect{3, 3, 40, 4}, Rect{3, 3, 4, 30}, Rect{2, 5, 41, 36}}) {
        MemoryDc plain(60, 40), scaled(60, 40);
        plain.dc().drawFocusRect(odd);
        drawScaledFocusRect(scaled.dc(), odd);
        EXPECT_TRUE(changedBounds(plain.bitmap(), scaled.bitmap(), plain.bitmap().bounds()).isEmpty());
    }
}

TEST_F(ScaledMarksTest, FocusedControlsDrawTheirFocusAtTheDisplaysScale) {
    for (const Scale& s : kScales) {
        setLogicalPixelsPerInch(s.dpi);
        const int inset = scaledToDisplay(4);
        const WindowHandle push = make("BUTTON", button_style::PushButton, Rect::fromSize(10, 10, 150, 60), "Go");
        const WindowHandle check = make("BUTTON", button_style::AutoCheckBox, Rect::fromSize(10, 80, 200, 60), "Check");
        const WindowHandle list = make("LISTBOX", style::Border, Rect::fromSize(220, 10, 150, 150));
        for (const char* item : {"First", "Second"})
            SendMessage(list, msg::ListAddString, 0, reinterpret_cast<LParam>(item));
        SendMessage(list, msg::ListSetCurSel, 1);
        pump();
        const Bitmap unfocused = *GetWindowBitmap(host);
        struct Case {
            const char* what;
            WindowHandle control;
            Rect ring;  // where the focus rectangle stands, or empty to measure only its line
        };
        Rect item;
        SendMessage(list, msg::ListGetItemRect, 1, reinterpret_cast<LParam>(&item));
        const Rect listRect = GetChildRect(list);
        const Case cases[] = {
            {"push button", push, GetChildRect(push).inflatedBy(-inset, -inset)},
            {"check box", check, {}},
            {"list item", list, item.offsetBy(listRect.left, listRect.top)},
        };
        for (const Case& c : cases) {
            SetFocus(c.control);
            pump();
            const Bitmap& focused = *GetWindowBitmap(host);
            const Rect area = GetChildRect(c.control);
            const Rect changed = changedBounds(unfocused, focused, area);
            if (!c.ring.isEmpty()) {
                EXPECT_EQ(changed, c.ring) << c.what << " at " << s.dpi;
            }
            EXPECT_EQ(topLineRows(unfocused, focused, changed), s.ring) << c.what << " at " << s.dpi;
            SetFocus(host);
            pump();
        }
        DestroyWindow(push);
        DestroyWindow(check);
        DestroyWindow(list);
        pump();
    }
}

TEST_F(ScaledMarksTest, TheSizeGripsStrokesGrowWithTheScaleInWholePixels) {
    const Color shadow = sysColor(SysColor::ButtonShadow), hi = sysColor(SysColor::ButtonHighlight);
    const Color face = sysColor(SysColor::ButtonFace);
    for (const Scale& s : kScales) {
        setLogicalPixelsPerInch(s.dpi);
        const auto px = [](int v) { return scaledToDisplay(v); };
        const double area = (s.dpi / 96.0) * (s.dpi / 96.0);
        const WindowHandle bar = make("STATUSBAR", status_style::SizeGrip, Rect{}, "Ready");
        // As tall as a scaled font makes it.
        SendMessage(bar, msg::StatusSetMinHeight, static_cast<WParam>(px(18)));
        pump();
        const Rect r = GetChildRect(bar);
        const Rect grip{r.right - r.height(), r.top, r.right, r.bottom};
        ASSERT_GE(grip.width(), px(13)) << s.dpi;
        const Bitmap& b = *GetWindowBitmap(host);
        // Three strokes of 3, 7 and 11 pixels at 96 dpi, each two shadow pixels and one highlight across.
        EXPECT_NEAR(b.countColor(shadow, grip), 2 * 21 * area, 2 * 21 * area * 0.15) << s.dpi;
        EXPECT_NEAR(b.countColor(hi, grip), 21 * area, 21 * area * 0.15) << s.dpi;
        if (s.dpi % 96 == 0) {
            EXPECT_EQ(b.countColor(shadow, grip), 2 * 21 * s.block * s.block) << s.dpi;
            EXPECT_EQ(b.countColor(hi, grip), 21 * s.block * s.block) << s.dpi;
        }
        Rect drawn{grip.right, grip.bottom, grip.left, grip.top};
        for (int y = grip.top; y < grip.bottom; ++y)
            for (int x = grip.left; x < grip.right; ++x)
                if (rgbOnly(b.pixel(x, y)) != face) {
                    drawn.left = std::min(drawn.left, x);
                    drawn.top = std::min(drawn.top, y);
                    drawn.right = std::max(drawn.right, x + 1);
                    drawn.bottom = std::max(drawn.bottom, y + 1);
                }
        EXPECT_EQ(drawn, (Rect{grip.right - px(13), grip.bottom - px(12), grip.right, grip.bottom - px(1)})) << s.dpi;
        // The corner stroke read along its bottom row from the right: gap, gap, shadow, shadow, light.
        const int y = grip.bottom - px(1) - 1;
        const Color row[] = {face, face, shadow, shadow, hi};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(rgbOnly(b.pixel(grip.right - px(i) - 1, y)), row[i]) << i << " at " << s.dpi;
        DestroyWindow(bar);
        pump();
    }
}

// The bounds of the pixels in r whose every channel lies in [lo, hi].
Rect boundsWithin(const Bitmap& b, int lo, int hi, const Rect& r) {
    Rect out{r.right, r.bottom, r.left, r.top};
    const auto in = [&](int v) { return v >= lo && v <= hi; };
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const Color c = b.pixel(x, y);
            if (in(redOf(c)) && in(greenOf(c)) && in(blueOf(c))) {
                out.left = std::min(out.left, x);
                out.top = std::min(out.top, y);
                out.right = std::max(out.right, x + 1);
                out.bottom = std::max(out.bottom, y + 1);
            }
        }
    return out;
}

TEST_F(ScaledMarksTest, EmbossedAndPressedCaptionsMoveByTheBevel) {
    // Black ink on a 0xF0 face; disabled, grey over a white copy of the caption.
    const Color faceColour = sysColor(SysColor::ButtonFace);
    for (const Scale& s : kScales) {
        setLogicalPixelsPerInch(s.dpi);
        const int t = s.ring;
        const Rect area = Rect::fromSize(10, 10, 200, 80);
        // Inside the face's rings, where only the caption draws.
        const Rect face = area.inflatedBy(-3 * t, -3 * t);
        const WindowHandle push = make("BUTTON", button_style::PushButton, area, "HILT");
        const Bitmap& b = *GetWindowBitmap(host);
        const Bitmap plain = b;
        const Rect up = boundsWithin(b, 0, 0x60, face);
        ASSERT_FALSE(up.isEmpty()) << s.dpi;
        SendMessage(push, msg::ButtonSetState, 1);
        pump();
        EXPECT_EQ(boundsWithin(b, 0, 0x60, face), up.offsetBy(t, t)) << "pressed at " << s.dpi;
        SendMessage(push, msg::ButtonSetState, 0);
        EnableWindow(push, false);
        pump();
        const Rect ink = boundsWithin(plain, 0, 0xEF, face);
        ASSERT_EQ(ink.intersection(up), up) << s.dpi;
        EXPECT_EQ(changedBounds(Bitmap(b.width(), b.height(), faceColour), b, face),
                  (Rect{ink.left, ink.top, ink.right + t, ink.bottom + t}))
            << "disabled at " << s.dpi;
        EXPECT_FALSE(boundsWithin(b, 0xF8, 0xFF, face).isEmpty()) << s.dpi;
        DestroyWindow(push);
        pump();
    }
}

TEST_F(ScaledMarksTest, AListOnlyComboBoxAndItsPopUpKeepTheirMarginsAtTheScale) {
    for (const Scale& s : kScales) {
        setLogicalPixelsPerInch(s.dpi);
        const WindowHandle combo = make("COMBOBOX", combo_style::DropDownList, Rect::fromSize(20, 20, 150, 200));
        for (const char* item : {"- none -", "Short-term", "Long-term"})
            SendMessage(combo, msg::ComboAddString, 0, reinterpret_cast<LParam>(item));
        SendMessage(combo, msg::ComboSetCurSel, 0);
        pump();
        const int font = GetWindowFont(combo)->height();
        // The item is the font and 2 pixels; the field adds its sunken edge and margin, 6 at 96 dpi.
        const int item = font + scaledToDisplay(2);
        EXPECT_EQ(SendMessage(combo, msg::ComboGetItemHeight, static_cast<WParam>(-1)), item) << s.dpi;
        EXPECT_EQ(GetChildRect(combo).height(), item + scaledToDisplay(6)) << s.dpi;
        // Open, the list shows every item inside its frame, a bevel thick.
        SendMessage(combo, msg::ComboShowDropDown, 1);
        pump();
        const WindowHandle popup = dynamic_cast<ComboBoxControl*>(ControlOf(combo))->popup();
        ASSERT_TRUE(popup) << s.dpi;
        const int listItem = static_cast<int>(SendMessage(popup, msg::ListGetItemHeight));
        EXPECT_EQ(GetWindowRect(popup).height(), 3 * listItem + 2 * s.ring) << s.dpi;
        SendMessage(combo, msg::ComboShowDropDown, 0);
        DestroyWindow(combo);
        pump();
    }
}

TEST_F(ScaledMarksTest, TextKeepsItsScaledDistanceFromTheFrames) {
    // Where the text starts, counted from the control's left: the frame, then 2 pixels at 96 dpi.
    struct Control {
        const char* what;
        const char* cls;
        Style type;
        int frameRings;  // rings of bevel thickness before the text's margin
    };
    const Control controls[] = {
        {"list box", "LISTBOX", style::Border, 2},
        {"list-only combo box", "COMBOBOX", combo_style::DropDownList, 3},
        {"sunken static", "STATIC", static_style::Left | static_style::Sunken, 1},
        {"status bar part", "STATUSBAR", 0, 1},
    };
    for (const Scale& s : kScales) {
        setLogicalPixelsPerInch(s.dpi);
        for (const Control& c : controls) {
            const WindowHandle w = make(c.cls, c.type, Rect::fromSize(20, 20, 200, 60), "Hint");
            if (std::string(c.cls) == "LISTBOX") SendMessage(w, msg::ListAddString, 0, reinterpret_cast<LParam>("Hint"));
            if (std::string(c.cls) == "COMBOBOX") {
                SendMessage(w, msg::ComboAddString, 0, reinterpret_cast<LParam>("Hint"));
                SendMessage(w, msg::ComboSetCurSel, 0);
            }
            pump();
            const Rect r = GetChildRect(w);
            const Bitmap& b = *GetWindowBitmap(host);
            const Rect inside = r.inflatedBy(-(c.frameRings * s.ring + 1), -(c.frameRings * s.ring + 1));
            const Rect ink = boundsWithin(b, 0, 0x60, inside);
            ASSERT_FALSE(ink.isEmpty()) << c.what << " at " << s.dpi;
            const int start = r.left + c.frameRings * s.ring + scaledToDisplay(2);
            // The H's side bearing may add a pixel.
            EXPECT_GE(ink.left, start) << c.what << " at " << s.dpi;
            EXPECT_LE(ink.left, start + 1) << c.what << " at " << s.dpi;
            DestroyWindow(w);
            pump();
        }
    }
}

TEST_F(ScaledMarksTest, DisabledArrowsAreEmbossedByTheBevel) {
    const Color shadow = sysColor(SysColor::ButtonShadow), light = sysColor(SysColor::ButtonHighlight);
    for (const Scale& s : kScales) {
        setLogicalPixelsPerInch(s.dpi);
        const int w = GetSystemMetric(SystemMetric::ScrollBarWidth);
        const WindowHandle combo = make("COMBOBOX", combo_style::DropDownList, Rect::fromSize(20, 20, 150, 20));
        const WindowHandle bar = make("SCROLLBAR", scroll_style::Vertical, Rect::fromSize(200, 20, w, 150));
        EnableWindow(combo, false);
        EnableWindow(bar, false);
        pump();
        const Bitmap& b = *GetWindowBitmap(host);
        const Rect field = GetChildRect(combo);
        // The drop-down button and the upper arrow box, inside their raised edges.
        const Rect boxes[] = {
            Rect{field.right - 2 * s.ring - w, field.top + 2 * s.ring, field.right - 2 * s.ring, field.bottom - 2 * s.ring},
            Rect::fromSize(200, 20, w, w),
        };
        for (const Rect& box : boxes) {
            const Rect in = box.inflatedBy(-2 * s.ring, -2 * s.ring);
            const Rect grey = boundsWithin(b, redOf(shadow), redOf(shadow), in);
            const Rect white = boundsWithin(b, redOf(light), redOf(light), in);
            ASSERT_FALSE(grey.isEmpty()) << s.dpi;
            // The white copy peeks out below and to the right of the grey arrow.
            EXPECT_EQ(white.right - grey.right, s.ring) << s.dpi;
            EXPECT_EQ(white.bottom - grey.bottom, s.ring) << s.dpi;
        }
        DestroyWindow(combo);
        DestroyWindow(bar);
        pump();
    }
}

class ScaledSaveDialogTest : public ScaledMarksTest {
protected:
    void SetUp() override {
        ScaledMarksTest::SetUp();
        folder = fs::path(VELTRASCO_BINARY_DIR) / ("window-scaled-save-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "sub");
        std::ofstream(folder / "a.csv") << "x";
    }
    void TearDown() override {
        ScaledMarksTest::TearDown();
        fs::remove_all(folder);
    }
    fs::path folder;
};

// The bounds of the pixels of colour c in r, and their number.
std::pair<Rect, int> colourBounds(const Bitmap& b, Color c, const Rect& r) {
    Rect out{r.right, r.bottom, r.left, r.top};
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (rgbOnly(b.pixel(x, y)) == c) {
                ++n;
                out.left = std::min(out.left, x);
                out.top = std::min(out.top, y);
                out.right = std::max(out.right, x + 1);
                out.bottom = std::max(out.bottom, y + 1);
            }
    return {out, n};
}

TEST_F(ScaledSaveDialogTest, FolderAndFileIconsAreDrawnAtTheDisplaysScale) {
    const Color folderBody = rgb(0xF0, 0xC8, 0x50), folderEdge = rgb(0xA0, 0x80, 0x20);
    const Color pageEdge = rgb(0x70, 0x70, 0x70), pageLine = rgb(0xA0, 0xA0, 0xA0);
    for (const Scale& s : kScales) {
        setLogicalPixelsPerInch(s.dpi);
        const auto px = [](int v) { return scaledToDisplay(v); };
        const int t = s.ring;
        SaveFileOptions o;
        o.initialFolder = folder.string();
        std::vector<Rect> items;
        std::pair<Rect, int> body, edge, page, lines;
        (void)runSaveDialog(host, o, {[&](WindowHandle dlg) {
                                const WindowHandle list = GetDlgItem(dlg, save_dialog_id::FileList);
                                ASSERT_EQ(saveDialogNames(dlg), (std::vector<std::string>{"..", "sub", "a.csv"}));
                                const Bitmap& b = *GetWindowBitmap(dlg);
                                const Point l = ClientToScreen(list, {0, 0}), d = ClientToScreen(dlg, {0, 0});
                                for (int i = 1; i <= 2; ++i) {
                                    Rect r;
                                    SendMessage(list, msg::ListGetItemRect, static_cast<WParam>(i),
                                                reinterpret_cast<LParam>(&r));
                                    items.push_back(r.offsetBy(l.x - d.x, l.y - d.y));
                                }
                                // Only where the icons stand: the names' anti-aliased greys lie further right.
                                const auto icon = [](const Rect& r) {
                                    return Rect{r.left, r.top, r.left + scaledToDisplay(19), r.bottom};
                                };
                                body = colourBounds(b, folderBody, icon(items[0]));
                                edge = colourBounds(b, folderEdge, icon(items[0]));
                                page = colourBounds(b, pageEdge, icon(items[1]));
                                lines = colourBounds(b, pageLine, icon(items[1]));
                            },
                                      [&](WindowHandle) { key(key::Escape); }});
        ASSERT_EQ(items.size(), 2u) << s.dpi;
        const Rect& f = items[0];
        const int x = f.left + px(3);
        const int cy = f.top + (f.height() - px(12)) / 2;
        // The folder: a tab on a framed body 14 x 9, the frame as thick as a bevel.
        EXPECT_EQ(edge.first, (Rect{x, cy + px(3), x + px(14), cy + px(12)})) << s.dpi;
        EXPECT_EQ(body.first, (Rect{x, cy + px(1), x + px(14) - t, cy + px(12) - t})) << s.dpi;
        EXPECT_EQ(body.second, px(6) * (px(3) - px(1)) + (px(14) - 2 * t) * (px(12) - px(3) - 2 * t)) << s.dpi;
        // The page: a framed sheet 10 x 12 with four ruled lines.
        const Rect& p = items[1];
        const int py = p.top + (p.height() - px(12)) / 2;
        EXPECT_EQ(page.first, (Rect{x + px(2), py, x + px(12), py + px(12)})) << s.dpi;
        EXPECT_EQ(lines.second, 4 * px(6) * t) << s.dpi;
        EXPECT_EQ(lines.first, (Rect{x + px(4), py + px(3), x + px(10), py + px(9) + t})) << s.dpi;
    }
}

}  // namespace
}  // namespace vt::platform::testing
