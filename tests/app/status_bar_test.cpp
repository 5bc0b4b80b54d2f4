/*
 * Exercises the status bar without a window. Messages and progress go in through the ProgressSink
 * interface or through numbered commands, and the bar answers by calling virtual hooks for
 * redrawing, layout and message pumping. RecordingStatusBar overrides those hooks and keeps their
 * calls, so tests can check the cost of a change as well as its result. Part 0 shows the message
 * or the progress, while later parts hold texts of their own.
 */
#include "app/status_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt {
namespace {

// Records what a window side would be asked to draw.
class RecordingStatusBar : public StatusBar {
public:
    using StatusBar::StatusBar;

    // Part indexes in the order of the calls, repeats included, so both the number and the order
    // of redraws can be compared.
    std::vector<int> redrawn;
    int invalidations = 0;
    int layouts = 0;
    std::vector<int> pumps;

    // Forgets the recorded calls only; the bar's own message, parts and progress stay, which lets
    // a test measure from the middle of a sequence.
    void clear() {
        redrawn.clear();
        invalidations = layouts = 0;
        pumps.clear();
    }

protected:
    void RedrawPart(int index) override { redrawn.push_back(index); }
    void InvalidateAll() override { ++invalidations; }
    void LayoutParts() override { ++layouts; }
    void PumpMessages(int limit) override { pumps.push_back(limit); }
};

// Turns the "no percentage" result into a visible word, so that a bar without a maximum can be
// told from one at "0%".
std::string percentText(const StatusBar& bar) {
    TextString text;
    return bar.appendPercentText(text) ? std::string(text.data()) : std::string("<none>");
}

TEST(StatusBarTest, StartsReadyWithOnePart) {
    StatusBar bar;
    EXPECT_STREQ(bar.displayedText(), "Ready");
    EXPECT_EQ(bar.message(), nullptr);
    EXPECT_EQ(bar.partCount(), 1);
    EXPECT_EQ(bar.progressMaximum(), 0);
    EXPECT_EQ(bar.progressPosition(), 0);
    EXPECT_FALSE(bar.progressMode());
    EXPECT_EQ(percentText(bar), "<none>");
    StatusBar idle("Idle");
    EXPECT_STREQ(idle.displayedText(), "Idle");
}

TEST(StatusBarTest, MessageIsCopiedAndNullBringsBackTheDefault) {
    RecordingStatusBar bar;
    // A writable array, because the test overwrites its first letter after the call to prove that
    // the bar kept its own copy.
    char text[] = "Computing stock scores...";
    bar.SetMessage(text);
    text[0] = 'X';
    EXPECT_STREQ(bar.displayedText(), "Computing stock scores...");
    bar.SetMessage(nullptr);
    EXPECT_EQ(bar.message(), nullptr);
    EXPECT_STREQ(bar.displayedText(), "Ready");
    bar.SetMessage("");
    EXPECT_STREQ(bar.displayedText(), "");  // an empty message is still a message
    // Each of the three SetMessage calls redraws part 0, including the ones with null and with an
    // empty text.
    EXPECT_EQ(bar.redrawn, (std::vector<int>{0, 0, 0}));
}

// One call on the progress interface; a list of these is replayed on a fresh bar for each case.
struct Step {
    enum Op { Range, Absolute, Relative } op;
    int32_t value;
};

struct ProgressCase {
    const char* name;
    std::vector<Step> steps;
    int32_t position;
    const char* percent;
};

// The position stays between 0 and the maximum. An absolute value may only raise it, except that 0
// restarts it; a relative value may go either way. Without a positive maximum the position is 0
// and there is no percentage.
TEST(StatusBarTest, ProgressRules) {
    using S = Step;
    // Percentages are cut, not rounded: 2 of 3 is 66.67 and shows 66%. The two large cases need
    // wider than 32-bit arithmetic: 1999999999 * 100 is far beyond int32_t, and so is 2147483600 +
    // 2147483647, which has to end at the maximum instead of wrapping to a negative number.
    const ProgressCase cases[] = {
        {"no maximum shows no percentage", {{S::Absolute, 5}}, 0, "<none>"},
        {"absolute never moves back", {{S::Range, 10}, {S::Absolute, 7}, {S::Absolute, 5}}, 7, "70%"},
        {"absolute 0 resets", {{S::Range, 10}, {S::Absolute, 7}, {S::Absolute, 0}}, 0, "0%"},
        {"absolute is capped", {{S::Range, 200}, {S::Absolute, 500}}, 200, "100%"},
        {"percentage is cut", {{S::Range, 3}, {S::Absolute, 1}}, 1, "33%"},
        {"two of three", {{S::Range, 3}, {S::Absolute, 2}}, 2, "66%"},
        {"a lower range lowers the position", {{S::Range, 20}, {S::Absolute, 15}, {S::Range, 10}}, 10, "100%"},
        {"relative adds up to the maximum", {{S::Range, 10}, {S::Relative, 4}, {S::Relative, 4}, {S::Relative, 4}},
         10, "100%"},
        {"relative may move back", {{S::Range, 10}, {S::Absolute, 6}, {S::Relative, -2}}, 4, "40%"},
        {"never below 0", {{S::Range, 10}, {S::Relative, -5}}, 0, "0%"},
        {"a negative range is none", {{S::Range, 10}, {S::Absolute, 5}, {S::Range, -3}}, 0, "<none>"},
        {"large counts do not overflow", {{S::Range, 2000000000}, {S::Absolute, 1999999999}}, 1999999999, "99%"},
        {"relative does not overflow", {{S::Range, 2147483647}, {S::Absolute, 2147483600}, {S::Relative, 2147483647}},
         2147483647, "100%"},
    };
    for (const ProgressCase& c : cases) {
        StatusBar bar;
        // Calls go through the interface, as a long operation that knows nothing of the status bar
        // would make them. The second argument of SetProgress selects relative movement.
        ProgressSink& sink = bar;
        for (const Step& step : c.steps) {
            switch (step.op) {
                case Step::Range: sink.SetProgressRange(step.value); break;
                case Step::Absolute: sink.SetProgress(step.value, false); break;
                case Step::Relative: sink.SetProgress(step.value, true); break;
            }
        }
        EXPECT_EQ(bar.progressPosition(), c.position) << c.name;
        EXPECT_EQ(percentText(bar), c.percent) << c.name;
    }
}

TEST(StatusBarTest, ProgressRedrawsOnlyWhileItIsShown) {
    RecordingStatusBar bar;
    bar.SetProgressRange(10);
    bar.SetProgress(3, false);
    EXPECT_TRUE(bar.redrawn.empty());  // text mode: part 0 does not change

    bar.SetProgressMode(true);
    EXPECT_EQ(bar.redrawn, (std::vector<int>{0}));
    bar.SetProgressMode(true);  // no change, no redraw
    EXPECT_EQ(bar.redrawn.size(), 1u);
    bar.SetProgress(4, false);
    bar.SetProgress(1, true);
    bar.SetProgressRange(20);
    // One redraw from switching the mode on, then one each for the position 4, the step to 5 and
    // the new range.
    EXPECT_EQ(bar.redrawn, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(bar.invalidations, 0);

    bar.clear();
    bar.SetProgressMode(false);
    EXPECT_EQ(bar.redrawn, (std::vector<int>{0}));
    EXPECT_EQ(bar.invalidations, 1);  // switching off redraws the whole control
    // Switching off twice must not invalidate the control again.
    bar.SetProgressMode(false);
    EXPECT_EQ(bar.invalidations, 1);
}

TEST(StatusBarTest, PartsUpToThirtyOne) {
    RecordingStatusBar bar;
    for (int i = 1; i <= 31; ++i) {
        const std::string text = "Part " + std::to_string(i);
        // Odd parts get a text and even ones null. The return value is the new part's index, which
        // starts at 1 because part 0 exists from the start.
        EXPECT_EQ(bar.AddPart(10 * i, i % 2 ? text.c_str() : nullptr), i);
    }
    EXPECT_EQ(bar.partCount(), 32);
    EXPECT_EQ(bar.layouts, 31);
    EXPECT_EQ(bar.redrawn.size(), 16u);  // the parts added with a text
    // The bar is full at 32 parts including part 0. A refused part returns -1 and triggers no
    // layout.
    EXPECT_EQ(bar.AddPart(120, "Version 1.4"), -1);
    EXPECT_EQ(bar.partCount(), 32);
    EXPECT_EQ(bar.layouts, 31);
    EXPECT_EQ(bar.partWidth(31), 310);
    EXPECT_STREQ(bar.partText(31), "Part 31");
    EXPECT_STREQ(bar.partText(30), "");
    // Index 32 is one past the end and reads as width 0. Part 0 is a valid index, but partText
    // does not return its message.
    EXPECT_EQ(bar.partWidth(32), 0);
    EXPECT_STREQ(bar.partText(0), "");
}

TEST(StatusBarTest, PartTextOnlyForExistingParts) {
    RecordingStatusBar bar;
    EXPECT_EQ(bar.AddPart(120, nullptr), 1);
    bar.clear();
    bar.SetPartText(1, "Version 1.4");
    EXPECT_STREQ(bar.partText(1), "Version 1.4");
    EXPECT_EQ(bar.redrawn, (std::vector<int>{1}));
    // Part 0 is refused along with the missing indexes, since its text changes only through
    // SetMessage; none of these calls may redraw.
    for (int index : {0, 2, 31, 32, -1}) bar.SetPartText(index, "ignored");
    EXPECT_EQ(bar.redrawn.size(), 1u);
    EXPECT_STREQ(bar.partText(2), "");
    EXPECT_STREQ(bar.displayedText(), "Ready");
    bar.SetPartText(1, nullptr);
    EXPECT_STREQ(bar.partText(1), "");
}

TEST(StatusBarTest, TextsHandedBackToTheBarSurvive) {
    RecordingStatusBar bar;
    bar.AddPart(120, "Version 1.4");
    bar.SetMessage("Loading stock data...");
    // The pointer may refer to the bar's own storage, so the setter must not let go of the old
    // text before it has taken the new one. The next line asks the same of part texts.
    bar.SetMessage(bar.message());
    bar.SetPartText(1, bar.partText(1));
    EXPECT_STREQ(bar.displayedText(), "Loading stock data...");
    EXPECT_STREQ(bar.partText(1), "Version 1.4");
}

// The last edge is the client width less the height, which is kept free for the grip: 300 - 20 =
// 280, and part 0 gets the remaining 280 - 120 = 160. With three parts of 50 in a width of 100,
// only 80 - 150 = -70 would be left, so part 0 is held at 25 and the others run past the right
// side.
TEST(StatusBarTest, PartLayoutLeavesRoomForTheGripAndPartZero) {
    // client width, height, widths of parts 1..n, expected right edges of parts 0..n
    const struct {
        int32_t width;
        int32_t height;
        std::vector<int32_t> parts;
        std::vector<int32_t> edges;
    } cases[] = {
        {300, 20, {120}, {160, 280}},
        {100, 20, {50, 50, 50}, {25, 75, 125, 175}},  // part 0 keeps 25 pixels
        {400, 22, {}, {378}},
    };
    for (const auto& c : cases) {
        StatusBar bar;
        for (int32_t w : c.parts) bar.AddPart(w, nullptr);
        // The caller supplies room for partCount() edges, part 0 included. The -1 filling makes an
        // edge that was not written show up in the comparison.
        std::vector<int32_t> edges(static_cast<size_t>(bar.partCount()), -1);
        bar.partRightEdges(c.width, c.height, edges.data());
        EXPECT_EQ(edges, c.edges) << c.width;
    }
}

TEST(StatusBarTest, ProgressBarFill) {
    StatusBar bar;
    // No maximum is set yet, so the fill must be 0 and not a division by zero.
    EXPECT_EQ(bar.progressFillWidth(100), 0);
    bar.SetProgressRange(3);
    bar.SetProgress(1, false);
    EXPECT_EQ(bar.progressFillWidth(100), 33);
    bar.SetProgress(3, false);
    EXPECT_EQ(bar.progressFillWidth(100), 100);
    // The bar is at its maximum here, so 0 comes from the negative width alone.
    EXPECT_EQ(bar.progressFillWidth(-4), 0);
}

TEST(StatusBarTest, CommandsDriveTheProgressDisplay) {
    RecordingStatusBar bar;
    ASSERT_FALSE(bar.IsBarVisible());
    // Leaves an old range and position behind, so that the checks after the begin command prove it
    // clears both.
    bar.SetProgressRange(50);
    bar.SetProgress(20, false);
    EXPECT_TRUE(bar.HandleProgressCommand(150, 0));  // begin
    EXPECT_TRUE(bar.progressMode());
    EXPECT_EQ(bar.progressMaximum(), 0);
    EXPECT_EQ(bar.progressPosition(), 0);
    EXPECT_TRUE(bar.IsBarVisible());
    EXPECT_TRUE(bar.shownForProgress());

    EXPECT_TRUE(bar.HandleProgressCommand(160, 40));
    EXPECT_TRUE(bar.HandleProgressCommand(161, 12));
    EXPECT_EQ(bar.progressMaximum(), 40);
    EXPECT_EQ(bar.progressPosition(), 12);
    // Of the three commands so far, one has pumped messages, once and with a limit of 8.
    EXPECT_EQ(bar.pumps, (std::vector<int>{8}));

    EXPECT_TRUE(bar.HandleProgressCommand(163, 0));  // end
    // Ending moves the position from 12 up to the maximum, although the last reported step fell
    // short of it.
    EXPECT_EQ(bar.progressPosition(), 40);
    EXPECT_FALSE(bar.progressMode());
    EXPECT_FALSE(bar.IsBarVisible());  // hidden again: begin had shown it
    EXPECT_FALSE(bar.shownForProgress());

    // On a bar that was visible already, end leaves it visible.
    bar.ShowBar(true);
    EXPECT_TRUE(bar.HandleProgressCommand(151, 0));
    EXPECT_FALSE(bar.shownForProgress());
    EXPECT_TRUE(bar.HandleProgressCommand(162, 0));
    EXPECT_TRUE(bar.IsBarVisible());

    // Numbers outside the handled commands return false, so a caller can tell that they were not
    // consumed.
    for (int32_t other : {149, 153, 158, 164, 200}) EXPECT_FALSE(bar.HandleProgressCommand(other, 0)) << other;
}

TEST(StatusBarTest, TheUsualLongOperation) {
    RecordingStatusBar bar;
    ProgressSink& sink = bar;
    sink.SetMessage("Rebuilding...");
    sink.SetProgressRange(4);
    sink.SetProgress(0, false);
    // Switched on only after range and position are set; in text mode those two calls cause no
    // redraw, which is why they are absent from the count below.
    sink.SetProgressMode(true);
    std::vector<std::string> shown;
    for (int step = 1; step <= 4; ++step) {
        sink.SetProgress(step, false);
        shown.push_back(std::string(bar.displayedText()) + " " + percentText(bar));
    }
    sink.SetProgressMode(false);
    sink.SetMessage("Rebuild complete.");
    EXPECT_EQ(shown, (std::vector<std::string>{"Rebuilding... 25%", "Rebuilding... 50%", "Rebuilding... 75%",
                                               "Rebuilding... 100%"}));
    EXPECT_STREQ(bar.displayedText(), "Rebuild complete.");
    // message, mode on, four steps, mode off, closing message
    EXPECT_EQ(bar.redrawn.size(), 8u);
}

}  // namespace
}  // namespace vt
