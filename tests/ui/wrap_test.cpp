/*
 * Checks wrapped text in two stages. The line breaker is first run on invented character widths,
 * so the expected breaks depend on no font. Then whole texts are measured and drawn with a real
 * font into a white memory bitmap, and the ink is read back; the expected positions are worked out
 * from the canvas's own ascent, descent and text width. Ink means any pixel that is not white, so
 * the bitmap has to be filled with white again between drawings that are compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ref_ptr.h"
#include "platform/gdi/device_context.h"
#include "ui/canvas.h"
#include "ui/font.h"

namespace vt {
namespace {

// Every character 10 pixels wide.
std::vector<int32_t> evenExtents(const std::string& text) {
    // Entry i is the width of the first i characters, hence one entry more than the text has:
    // "abc" gives 0, 10, 20, 30.
    std::vector<int32_t> extents(text.size() + 1);
    for (size_t i = 0; i <= text.size(); ++i) extents[i] = static_cast<int32_t>(10 * i);
    return extents;
}

// The lines as drawn: without the trailing spaces and line ends.
std::vector<std::string> lines(const std::string& text, double available) {
    const std::vector<int32_t> extents = evenExtents(text);
    std::vector<std::string> out;
    size_t pos = 0;
    // A failed EXPECT_GT does not stop the test, so the guard ends the loop if next ever fails to
    // move forward.
    for (int guard = 0; pos < text.size() && guard < 1000; ++guard) {
        const WrappedLine line = Canvas::NextWrappedLine(text, extents, pos, available);
        EXPECT_GT(line.next, pos) << "no progress at " << pos;
        // Everything below '!' counts as blank: the space, tabs and line ends. The unsigned cast
        // keeps bytes from 0x80 up from turning negative and being trimmed too. Stopping at
        // line.start leaves an empty string for an empty line.
        size_t end = line.end;
        while (end > line.start && static_cast<unsigned char>(text[end - 1]) < '!') --end;
        out.push_back(text.substr(line.start, end - line.start));
        pos = line.next;
    }
    return out;
}

TEST(WrapTest, BreaksOnlyAtSpacesAndSplitsWordsTooLong) {
    using L = std::vector<std::string>;
    // At 10 pixels a character, 150 holds exactly the 15 of "Simulate trades", and 240 exactly the
    // 24 of "Simulate trades from the". A word too long for a line starts on a fresh one, so "a"
    // stands alone before "Extra".
    const struct {
        const char* name;
        std::string text;
        double available;
        L lines;
    } cases[] = {
        {"fits on one line", "Simulate trades", 150, {"Simulate trades"}},
        {"a page label over three lines", "Simulate trades from the time zone of:", 150,
         {"Simulate trades", "from the time", "zone of:"}},
        {"breaks after time at most", "Simulate trades from the time zone of:", 240,
         {"Simulate trades from the", "time zone of:"}},
        {"a word longer than the line is cut", "Extraordinarily", 50, {"Extra", "ordin", "arily"}},
        {"a long word between short ones", "a Extraordinarily b", 50, {"a", "Extra", "ordin", "arily", "b"}},
        {"spaces after a break are skipped", "one     two", 40, {"one", "two"}},
        {"line feeds end lines", "ab\ncd", 100, {"ab", "cd"}},
        {"carriage return with line feed", "ab\r\ncd\rde", 100, {"ab", "cd", "de"}},
        {"an empty line between", "ab\n\ncd", 100, {"ab", "", "cd"}},
        {"every line takes a character", "abc", 0, {"a", "b", "c"}},
        {"exactly the width fits", "abcde fghij", 50, {"abcde", "fghij"}},
    };
    for (const auto& c : cases) EXPECT_EQ(lines(c.text, c.available), c.lines) << c.name;
}

TEST(WrapTest, NoLineEndsInsideAWordThatFits) {
    const std::string text = "Simulate trades from the time zone of:";
    // The longest word, "Simulate", takes 80, so no width here forces a cut. From 380 on, the 38
    // characters fit on one line.
    for (double available = 80; available <= 400; available += 10) {
        for (const std::string& line : lines(text, available)) {
            if (line.size() * 10 > available) continue;  // only words longer than a line are cut
            const size_t at = text.find(line);
            ASSERT_NE(at, std::string::npos);
            const size_t end = at + line.size();
            EXPECT_TRUE(end == text.size() || text[end] == ' ') << "'" << line << "' at width " << available;
            EXPECT_TRUE(at == 0 || text[at - 1] == ' ') << "'" << line << "' at width " << available;
        }
    }
}

class WrapDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        font_ = AdoptRef(new Font("Arial", 0, 10));
        canvas_.attach({}, &memory_.dc(), font_.get(), kColourWhite, kColourBlack, 0, 0);
        a_ = canvas_.ascent();
        d_ = canvas_.descent();
    }
    void TearDown() override {
        canvas_.detach();
        // Members are destroyed in reverse order, font_ before canvas_, so the canvas lets go of
        // the font first.
        canvas_.setFont(nullptr);
    }
    // Bounding box of the ink.
    platform::Rect ink() const {
        // Stays empty on a blank bitmap. Right and bottom are exclusive, hence the + 1 below.
        platform::Rect r;
        const platform::Bitmap& b = memory_.bitmap();
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                if (b.pixel(x, y) != 0xFFFFFF) r = r.united({x, y, x + 1, y + 1});
        return r;
    }

    platform::MemoryDc memory_{300, 200, 0xFFFFFF};
    Canvas canvas_;
    RefPtr<Font> font_;
    double a_ = 0, d_ = 0;
};

TEST_F(WrapDrawTest, MeasuringGivesTheHeightOfTheLines) {
    const double line = a_ + d_;
    const struct {
        const char* text;
        int32_t spacing;
        int lines;
        double extra;
    } cases[] = {
        {"one line", 0, 1, 0},
        {"first\nsecond\nthird", 0, 3, 0},
        {"first\nsecond", 3, 2, 2 * 3},                // the low half before each line
        {"first\nsecond", 4 << 16, 2, 2 * 4},          // the high half after each line
        {"cut at the tab\tnot this", 0, 1, 0},
    };
    for (const auto& c : cases) {
        CanvasRect r{10, 20, 280, 0};
        canvas_.drawWrappedText(c.text, r, 0, c.spacing, true);
        // The height passed in as 0 is replaced by the measured one, which has one descent more
        // than the lines themselves: three plain lines give 3 * (ascent + descent) + descent.
        EXPECT_EQ(r.height, c.lines * line + c.extra + d_) << c.text;
        EXPECT_EQ(ink().isEmpty(), true) << "measuring drew";
    }
    // Starts at 50 to show that empty text overwrites the height with 0, without the extra
    // descent.
    CanvasRect empty{0, 0, 100, 50};
    canvas_.drawWrappedText("", empty, 0, 0, true);
    EXPECT_EQ(empty.height, 0);
    CanvasRect tabFirst{0, 0, 100, 50};
    canvas_.drawWrappedText("\tafter a tab", tabFirst, 0, 0, false);
    EXPECT_TRUE(ink().isEmpty());
}

TEST_F(WrapDrawTest, AlignmentFlagsPlaceTheLines) {
    // The text keeps one pixel clear on either side: 10 + 1 = 11 on the left, and 200 - 2 = 198 to
    // align within. The checks allow 2 pixels because a glyph's ink need not start exactly at its
    // origin.
    const double width = canvas_.textWidth("Short");
    const struct {
        const char* name;
        int32_t flags;
        double left;
    } cases[] = {
        {"left", 0, 11},
        {"centred", Canvas::kWrapCentre, 11 + std::trunc((198 - width) / 2)},
        {"right", Canvas::kWrapRight, 11 + 198 - width},
    };
    for (const auto& c : cases) {
        memory_.bitmap().fill(0xFFFFFF);
        CanvasRect r{10, 10, 200, 100};
        canvas_.drawWrappedText("Short", r, c.flags, 0, false);
        const platform::Rect box = ink();
        ASSERT_FALSE(box.isEmpty()) << c.name;
        EXPECT_NEAR(box.left, c.left, 2) << c.name;
        EXPECT_LE(box.top, 10 + a_) << c.name;
    }
    // Vertical centring and the bottom move the text down by (half) the free height.
    memory_.bitmap().fill(0xFFFFFF);
    CanvasRect top{10, 10, 200, 100};
    canvas_.drawWrappedText("Short", top, 0, 0, false);
    const int topInk = ink().top;
    for (int32_t flags : {Canvas::kWrapVCentre, Canvas::kWrapBottom}) {
        memory_.bitmap().fill(0xFFFFFF);
        CanvasRect r{10, 10, 200, 100};
        canvas_.drawWrappedText("Short", r, flags, 0, false);
        // The text's height is the measured one, extra descent included. With an ascent of 12 and
        // a descent of 3, 100 - 18 leaves 82: centring moves the ink down by 41, the bottom flag
        // by 82.
        const double freeHeight = 100 - (a_ + d_ + d_);
        const double shift = flags == Canvas::kWrapVCentre ? std::trunc(freeHeight / 2) : freeHeight;
        EXPECT_EQ(ink().top, topInk + static_cast<int>(shift));
    }
}

TEST_F(WrapDrawTest, DrawingStopsAtTheBottomAndFramesLast) {
    // One pixel too low for even a single line, and too narrow for the whole text. The first line
    // may still be drawn; ink from a second would pass the limit checked below.
    CanvasRect r{0, 0, 60, a_ + d_ - 1};
    canvas_.drawWrappedText("aaaa bbbb cccc dddd eeee", r, 0, 0, false);
    // Only the first line (and the top of nothing else) is drawn.
    EXPECT_LE(ink().bottom, static_cast<int>(a_ + d_) + 1);

    memory_.bitmap().fill(0xFFFFFF);
    CanvasRect framed{5, 5, 100, 40};
    canvas_.setBackColour(0xF0F0F0);
    canvas_.drawWrappedText("x", framed, Canvas::kFrameSunken, 0, false);
    EXPECT_EQ(memory_.bitmap().pixel(50, 5), 0x848484u);  // the frame's top edge
    const platform::Rect box = ink();
    EXPECT_EQ(box.left, 5);
}

}  // namespace
}  // namespace vt
