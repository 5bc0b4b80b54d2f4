#include <filesystem>
#include <string>
#include <vector>

#include "app/status_bar.h"
#include "tests/ui/ui_fixture.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/tooltip_window.h"

namespace vt {
namespace {

using namespace platform;
using testing::UiTest;

std::string screenshotPath(const std::string& name) {
    const std::string folder = std::string(VELTRASCO_BINARY_DIR) + "/screenshots";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder + "/" + name + ".png";
}

class StatusBarWindowTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        frame = makeFrame(400, 300);
        app().SetMainWindow(frame.get());
    }
    void TearDown() override {
        bar = nullptr;
        frame = nullptr;
        UiTest::TearDown();
    }
    // From now on, how many messages of a kind the frame has been dispatched.
    static constexpr Message kProbe = msg::User + 9;
    const int& countFramesMessages(Message kind) {
        SetWindowProc(frame->handle(), [this, kind](WindowHandle h, Message m, WParam w, LParam l) -> LResult {
            if (m == kind) ++dispatched;
            return FrameWindow::WindowProcedure(h, m, w, l);
        });
        return dispatched;
    }
    int dispatched = 0;
    // A status bar in Arial 9 on the frame.
    void attachBar(bool visible) {
        bar = AdoptRef(new StatusBar());
        bar->SetFont(MakeRef<vt::Font>("Arial", 0, 9).get());
        if (visible) bar->ShowBar(true);
        frame->AddChild(bar.get());
    }
    int countIn(const Rect& r, Color c) {
        const Bitmap* b = GetWindowBitmap(frame->handle());
        return b ? b->countColor(c, r) : 0;
    }
    Rect partRect(int index) {
        Rect r;
        SendMessage(bar->controlHandle(), msg::StatusGetRect, static_cast<WParam>(index), reinterpret_cast<LParam>(&r));
        return MapWindowRect(bar->controlHandle(), frame->handle(), r);
    }

    RefPtr<FrameWindow> frame;
    RefPtr<StatusBar> bar;
};

TEST_F(StatusBarWindowTest, TheControlSitsAlongTheBottom) {
    attachBar(true);
    ASSERT_TRUE(bar->hasControl());
    EXPECT_EQ(bar->Kind(), kKindStatusBar);
    const Rect r = GetChildRect(bar->controlHandle());
    EXPECT_EQ(r.bottom, 300);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 400);
    // The font's height + 9 inside the parts.
    const int fontHeight = bar->font()->height();
    EXPECT_GE(r.height(), fontHeight + 9);
    EXPECT_EQ(bar->Height(), r.height() + 1);
    EXPECT_EQ(bar->bounds(), (Bounds{0, r.top, 400, r.height()}));
    // The grip comes and goes with the field.
    bar->setSizeGrip(true);
    EXPECT_TRUE(GetWindowStyle(bar->controlHandle()) & status_style::SizeGrip);
    bar->setSizeGrip(false);
    EXPECT_FALSE(GetWindowStyle(bar->controlHandle()) & status_style::SizeGrip);
    // Resizing the frame keeps it at the bottom.
    MoveWindow(frame->handle(), Rect::fromSize(100, 100, 500, 350));
    EXPECT_EQ(GetChildRect(bar->controlHandle()).bottom, 350);
    EXPECT_EQ(GetChildRect(bar->controlHandle()).right, 500);
    // Hidden: no height; without a control: none either.
    bar->ShowBar(false);
    EXPECT_EQ(bar->Height(), 0);
    EXPECT_FALSE(IsWindowVisible(bar->controlHandle()));
    StatusBar loose;
    loose.ShowBar(true);
    EXPECT_EQ(loose.Height(), 0);
}

TEST_F(StatusBarWindowTest, BeginShowsAHiddenBarAndEndHidesItAgain) {
    attachBar(false);
    ASSERT_TRUE(bar->hasControl());
    EXPECT_FALSE(IsWindowVisible(bar->controlHandle()));
    CommandTarget* target = bar.get();
    EXPECT_EQ(target->OnCommand(150, 0, nullptr), 1);
    EXPECT_TRUE(IsWindowVisible(bar->controlHandle()));
    EXPECT_GT(bar->Height(), 0);
    EXPECT_EQ(target->OnCommand(160, 10, nullptr), 1);
    EXPECT_EQ(target->OnCommand(161, 4, nullptr), 1);
    EXPECT_EQ(bar->progressPosition(), 4);
    EXPECT_EQ(target->OnCommand(162, 0, nullptr), 1);
    EXPECT_FALSE(IsWindowVisible(bar->controlHandle()));
    EXPECT_EQ(bar->Height(), 0);
    // A visible bar stays visible.
    bar->ShowBar(true);
    target->OnCommand(151, 0, nullptr);
    target->OnCommand(163, 0, nullptr);
    EXPECT_TRUE(IsWindowVisible(bar->controlHandle()));
    // Other commands go on to the owner.
    EXPECT_EQ(target->OnCommand(200, 0, nullptr), 0);
}

TEST_F(StatusBarWindowTest, PartZeroKeepsTwentyFivePixels) {
    MoveWindow(frame->handle(), Rect::fromSize(100, 100, 120, 200));
    attachBar(true);
    for (int i = 0; i < 3; ++i) bar->AddPart(50, "x");
    int edges[8] = {};
    ASSERT_EQ(SendMessage(bar->controlHandle(), msg::StatusGetParts, 8, reinterpret_cast<LParam>(edges)), 4);
    EXPECT_EQ(edges[0], 25);
    EXPECT_EQ(edges[1], 75);
    EXPECT_EQ(edges[3], 175);
    // On a wide frame the other parts stand at the right, with a square left for the grip.
    MoveWindow(frame->handle(), Rect::fromSize(100, 100, 600, 200));
    SendMessage(bar->controlHandle(), msg::StatusGetParts, 8, reinterpret_cast<LParam>(edges));
    const int height = GetClientRect(bar->controlHandle()).height();
    EXPECT_EQ(edges[3], 600 - height);
    EXPECT_EQ(edges[0], 600 - height - 150);
}

TEST_F(StatusBarWindowTest, ProgressBarNarrowerThanSixPixelsDrawsNothing) {
    const struct {
        int32_t width;
        bool drawn;
    } cases[] = {{0, false}, {5, false}, {6, true}, {40, true}};
    for (const auto& c : cases) {
        MemoryDc memory(50, 12, 0xFFFFFF);
        Canvas canvas;
        canvas.attach({}, &memory.dc(), nullptr, kColourWhite, kColourBlack, 0, 0);
        StatusBar::DrawProgressBar(canvas, 2, 1, c.width, 10);
        canvas.detach();
        const int inked = 50 * 12 - memory.bitmap().countColor(0xFFFFFF);
        EXPECT_EQ(inked > 0, c.drawn) << c.width;
        // Never outside its rectangle.
        EXPECT_EQ(memory.bitmap().countColor(0xFFFFFF, {0, 0, 2, 12}), 24) << c.width;
    }
}

TEST_F(StatusBarWindowTest, ProgressTubeDarkensTowardsTheEdges) {
    MemoryDc memory(40, 12, 0x000000);
    Canvas canvas;
    canvas.attach({}, &memory.dc(), nullptr, kColourWhite, kColourBlack, 0, 0);
    StatusBar::DrawProgressBar(canvas, 0, 0, 30, 10);
    canvas.detach();
    const Bitmap& b = memory.bitmap();
    EXPECT_EQ(b.pixel(15, 4), 0xFFFFFFu);  // the white line at height / 2 - 1
    EXPECT_EQ(b.pixel(15, 3), 0xD0D0FFu);
    EXPECT_EQ(b.pixel(15, 2), 0xB0B0FFu);
    EXPECT_EQ(b.pixel(15, 1), 0x9090FFu);
    EXPECT_EQ(b.pixel(15, 0), Color{0x7070FF});
    EXPECT_EQ(b.pixel(15, 9), Color{0x7070FF});
    EXPECT_EQ(b.pixel(30, 4), Color{0x000000});  // clipped to the bar
}

TEST_F(StatusBarWindowTest, PartZeroShowsTextAndProgress) {
    attachBar(true);
    bar->AddPart(120, "Version 1.4");
    bar->SetProgressRange(3);
    bar->SetProgress(1, false);
    bar->SetProgressMode(true);
    const Rect part = partRect(0);
    // The bar area fills a third of its width with the tube; the rest keeps the face colour.
    const int tube = countIn(part, 0x7070FF) + countIn(part, 0x9090FF);
    EXPECT_GT(tube, 0);
    const Rect rightEnd{part.right - 12, part.top, part.right, part.bottom};
    EXPECT_EQ(countIn(rightEnd, 0x7070FF), 0);
    // Full progress reaches the right end.
    bar->SetProgress(3, false);
    EXPECT_GT(countIn(rightEnd, 0x7070FF), 0);
    // Text mode again: no tube left after the repaint.
    bar->SetProgressMode(false);
    pump();
    EXPECT_EQ(countIn(part, 0x7070FF), 0);
    // Parts 1 and up carry their text, redrawn as it changes.
    const Rect version = partRect(1);
    const int before = countIn(version, 0x000000);
    EXPECT_GT(before, 0);
    bar->SetPartText(1, "");
    EXPECT_EQ(countIn(version, 0x000000), 0);
    EXPECT_TRUE(bar->lastFailure().ok()) << bar->lastFailure().reason();
}

// A stop handler puts a Stop button at the right end of the progress display; a click on it,
// and only on it, calls the handler. Without one the display is as it always was.
TEST_F(StatusBarWindowTest, TheProgressDisplaysStopButtonCallsItsHandler) {
    attachBar(true);
    bar->AddPart(120, "Version 1.4");
    bar->SetMessage("Downloading the stock data...");
    bar->SetProgressRange(3);
    bar->SetProgress(3, false);
    bar->SetProgressMode(true);
    pump();
    const Rect part = partRect(0);
    const Bitmap* bitmap = GetWindowBitmap(frame->handle());
    ASSERT_TRUE(bitmap);
    const Bitmap plain = *bitmap;
    EXPECT_FALSE(bar->stopShown());
    EXPECT_TRUE(bar->stopRect().isEmpty());

    int stops = 0;
    bar->setStopHandler([&] { ++stops; });
    ASSERT_TRUE(bar->stopShown());
    const Rect stop = MapWindowRect(bar->controlHandle(), frame->handle(), bar->stopRect());
    // At the right end of part 0, with the full tube stopping short of it.
    EXPECT_EQ(stop.right, part.right - 2);
    EXPECT_GT(stop.width(), 20);
    EXPECT_GT(countIn(stop, 0x000000), 0);
    EXPECT_EQ(countIn(stop, 0x7070FF), 0);
    EXPECT_GT(countIn(part, 0x7070FF), 0);
    const SurfaceId surface = GetWindowSurface(frame->handle());
    FlushPresents();
    EXPECT_TRUE(backend_.saveScreenshot(surface, screenshotPath("status_bar_stop")));

    const struct {
        const char* where;
        Point point;
        int stops;
    } clicks[] = {
        {"on Stop", Point{stop.left + stop.width() / 2, stop.top + stop.height() / 2}, 1},
        {"on the tube", Point{stop.left - 20, stop.top + stop.height() / 2}, 0},
        {"on the message", Point{part.left + 10, stop.top + stop.height() / 2}, 0},
        {"on the version part", Point{partRect(1).left + 10, stop.top + stop.height() / 2}, 0},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.where);
        stops = 0;
        backend_.injectClick(surface, c.point);
        pump();
        EXPECT_EQ(stops, c.stops);
    }

    // Off again: the plain display, pixel for pixel, and no button to click.
    bar->setStopHandler({});
    pump();
    EXPECT_TRUE(*GetWindowBitmap(frame->handle()) == plain);
    stops = 0;
    bar->setStopHandler([&] { ++stops; });
    bar->SetProgressMode(false);
    pump();
    EXPECT_FALSE(bar->stopShown());
    backend_.injectClick(surface, Point{stop.left + stop.width() / 2, stop.top + stop.height() / 2});
    pump();
    EXPECT_EQ(stops, 0);
}

// On a scaled display the Stop button's frame, padding and gap grow with its text.
TEST_F(StatusBarWindowTest, TheStopButtonGrowsWithTheDisplayScale) {
    const struct {
        int dpi;
        int line;
        int gap;
    } cases[] = {{96, 1, 2}, {192, 2, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        setLogicalPixelsPerInch(c.dpi);
        bar = nullptr;
        attachBar(true);
        bar->SetMessage("Downloading the stock data...");
        bar->SetProgressRange(3);
        bar->SetProgress(3, false);
        bar->SetProgressMode(true);
        bar->setStopHandler([] {});
        pump();
        const Rect stop = MapWindowRect(bar->controlHandle(), frame->handle(), bar->stopRect());
        const Bitmap* bitmap = GetWindowBitmap(frame->handle());
        ASSERT_TRUE(bitmap);
        const int32_t y = stop.top + stop.height() / 2;
        // The frame: this many black columns at the left edge, then the face.
        for (int32_t i = 0; i < c.line; ++i) EXPECT_EQ(bitmap->pixel(stop.left + i, y), Color{0x000000}) << i;
        EXPECT_NE(bitmap->pixel(stop.left + c.line, y), Color{0x000000});
        // Between the full tube and the button (along the tube's plain top row).
        int32_t tubeEnd = stop.left - 1;
        while (tubeEnd > 0 && bitmap->pixel(tubeEnd, stop.top + 1) != Color{0x7070FF}) --tubeEnd;
        EXPECT_EQ(stop.left - 1 - tubeEnd, c.gap);
        frame->RemoveChild(bar.get(), false);
    }
    setLogicalPixelsPerInch(96);
}

// A message too long for part 0 is cut there and shown whole as the part's tooltip while the
// mouse rests on it; one that fits has none.
TEST_F(StatusBarWindowTest, ACutMessageIsShownWholeAsTheMessagePartsTooltip) {
    attachBar(true);
    bar->AddPart(120, "Version 1.4");
    pump();
    const Rect part = partRect(0);
    const Point onMessage{part.left + 30, part.top + part.height() / 2};
    const Point onVersion{partRect(1).left + 10, onMessage.y};
    const std::string longText =
        "Some settings could not be read and were reset: the old file is at /root/.config/veltrasco/registry.damaged";
    const struct {
        const char* text;
        bool progress;
        bool cut;
    } cases[] = {
        {"Ready.", false, false},
        {"Data server not reachable (Could not connect to server): showing the local data.", false, true},
        {longText.c_str(), false, true},
        {"Scoring...", true, false},
        {"Data server not reachable (timed out): showing the local data.", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bar->SetProgressMode(c.progress);
        bar->SetMessage(c.text);
        pump();
        EXPECT_EQ(bar->messageCut(), c.cut);
        moveTo(frame.get(), onVersion);
        pump();
        moveTo(frame.get(), onMessage);
        pump();
        advanceMs(1000);
        pump();
        ASSERT_EQ(bar->tooltipWindow() != nullptr, c.cut);
        if (!c.cut) continue;
        EXPECT_STREQ(static_cast<TooltipWindow*>(bar->tooltipWindow())->text(), c.text);
        // Off the part it goes; a new message takes the old one's tooltip away at once.
        moveTo(frame.get(), onVersion);
        pump();
        EXPECT_EQ(bar->tooltipWindow(), nullptr);
        moveTo(frame.get(), onMessage);
        pump();
        advanceMs(1000);
        pump();
        ASSERT_NE(bar->tooltipWindow(), nullptr);
        FlushPresents();
        EXPECT_TRUE(backend_.saveScreenshot(GetWindowSurface(bar->tooltipWindow()->handle()),
                                            screenshotPath("status_bar_tooltip")));
        bar->SetMessage("Ready.");
        EXPECT_EQ(bar->tooltipWindow(), nullptr);
        pump();
        EXPECT_FALSE(bar->messageCut());
    }
    bar->SetProgressMode(false);
}

TEST_F(StatusBarWindowTest, CommandPositionPumpsPendingMessages) {
    attachBar(true);
    pump();
    const int& seen = countFramesMessages(kProbe);
    for (int i = 0; i < 12; ++i) PostMessage(frame->handle(), kProbe);
    bar->OnCommand(160, 100, nullptr);
    bar->OnCommand(161, 10, nullptr);
    EXPECT_EQ(seen, 8);
    bar->OnCommand(161, 20, nullptr);
    EXPECT_EQ(seen, 12);
}

TEST_F(StatusBarWindowTest, CommandPositionLeavesQuitForTheMainLoop) {
    attachBar(true);
    pump();
    const int& seen = countFramesMessages(kProbe);
    for (int i = 0; i < 2; ++i) PostMessage(frame->handle(), kProbe);
    PostQuitMessage(3);
    for (int i = 0; i < 3; ++i) PostMessage(frame->handle(), kProbe);
    bar->OnCommand(160, 100, nullptr);
    bar->OnCommand(161, 10, nullptr);
    // The pump stops at Quit although its limit would let more through.
    EXPECT_EQ(seen, 2);
    MessageRecord quit;
    ASSERT_TRUE(PeekMessage(quit, {}, msg::Quit, msg::Quit, kPeekNoRemove));
    EXPECT_EQ(quit.wparam, 3u);
    // The main loop still ends the session.
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) ended = !app().RunPass();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(app().quitRequested());
    EXPECT_EQ(app().mainWindow(), nullptr);
}

TEST_F(StatusBarWindowTest, AControlThatCannotBeMadeIsReportedNotThrown) {
    ASSERT_TRUE(UnregisterClass("STATUSBAR"));
    attachBar(true);
    EXPECT_FALSE(bar->hasControl());
    EXPECT_EQ(bar->lastFailure().reason(), "the status bar control cannot be created");
    EXPECT_EQ(bar->Height(), 0);
    bar->SetMessage("still works");
    bar->SetProgressMode(true);
    EXPECT_STREQ(bar->displayedText(), "still works");
}

TEST_F(StatusBarWindowTest, DetachingDestroysTheControl) {
    attachBar(true);
    const WindowHandle control = bar->controlHandle();
    RefPtr<StatusBar> held = bar;
    frame->RemoveChild(bar.get(), false);
    EXPECT_FALSE(IsWindow(control));
    EXPECT_FALSE(bar->hasControl());
    bar->SetMessage("kept");
    frame->AddChild(bar.get());
    held = nullptr;
    ASSERT_TRUE(bar->hasControl());
    EXPECT_STREQ(bar->displayedText(), "kept");
}

// Counts the redraws of part 0 that really reach the screen.
class CountingStatusBar : public StatusBar {
public:
    int redraws = 0;

protected:
    void RedrawPart(int index) override {
        if (index == 0) ++redraws;
        StatusBar::RedrawPart(index);
    }
};

TEST_F(StatusBarWindowTest, ProgressIsRedrawnOnlyWhenWhatItShowsChanges) {
    auto counting = MakeRef<CountingStatusBar>();
    bar = counting;
    bar->SetFont(MakeRef<vt::Font>("Arial", 0, 9).get());
    bar->ShowBar(true);
    frame->AddChild(bar.get());
    app().PumpPaint();
    const Rect part = partRect(0);
    const struct {
        int32_t range;
        int32_t step;
        bool everyStepShows;  // each step moves the percentage
    } cases[] = {{10000000, 8192, false}, {50, 1, true}, {100, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        bar->SetProgressMode(true);
        bar->SetProgressRange(c.range);
        bar->SetProgress(0, false);
        counting->redraws = 0;
        int steps = 0;
        for (int32_t at = c.step; at <= c.range; at += c.step, ++steps) bar->SetProgress(at, false);
        if (c.everyStepShows) {
            EXPECT_EQ(counting->redraws, steps);
        } else {
            // At most one a percent and one a pixel of fill, far fewer than the reports.
            EXPECT_LE(counting->redraws, 101 + part.width());
            EXPECT_LT(counting->redraws, steps / 3);
        }
        // What shows is the last position, as a full repaint would draw it.
        const Bitmap* shown = GetWindowBitmap(frame->handle());
        ASSERT_TRUE(shown);
        const Bitmap before = *shown;
        InvalidateRect(bar->controlHandle(), std::nullopt, true);
        app().PumpPaint();
        const Bitmap* after = GetWindowBitmap(frame->handle());
        int differing = 0;
        for (int y = part.top; y < part.bottom; ++y)
            for (int x = part.left; x < part.right; ++x) differing += !(after->pixel(x, y) == before.pixel(x, y));
        EXPECT_EQ(differing, 0);
        bar->SetProgressMode(false);
    }
}

}  // namespace
}  // namespace vt
