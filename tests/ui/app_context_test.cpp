#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"
#include "ui/tooltip_window.h"

namespace vt {
namespace {

using namespace platform;
using testing::UiTest;

// Writes down the commands it runs and can post more while running.
class Target : public Window {
public:
    Target(std::vector<std::string>* journal, const char* name) : journal_(journal), name_(name) {}
    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override {
        journal_->push_back(name_ + " " + std::to_string(command) + (source == this ? " self" : " other") +
                            (argument == 0 ? "" : " arg"));
        if (command == postOn && follow) AppContext::Get().PostCommand(follow, command + 1);
        return 1;
    }
    int32_t postOn = 0;
    Window* follow = nullptr;

private:
    std::vector<std::string>* journal_;
    std::string name_;
};

// A main window that can refuse to close and counts what the closing step does.
class MainFrame : public FrameWindow {
public:
    bool CanClose() override {
        ++canCloseCalls;
        return allowClose;
    }
    intptr_t OnCloseRequest() override {
        ++closeRequests;
        return FrameWindow::OnCloseRequest();
    }
    void Paint(Canvas&) override { ++paints; }
    bool allowClose = true;
    int canCloseCalls = 0;
    int closeRequests = 0;
    int paints = 0;
};

class AppContextTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        main = makeFrame<MainFrame>(400, 300);
        app().SetMainWindow(main.get());
    }
    void TearDown() override {
        main = nullptr;
        UiTest::TearDown();
    }
    RefPtr<MainFrame> main;
    std::vector<std::string> journal;
};

TEST_F(AppContextTest, TheSameCommandPostedTwiceRunsOnceForTheSecondTarget) {
    auto first = MakeRef<Target>(&journal, "first");
    auto second = MakeRef<Target>(&journal, "second");
    app().PostCommand(first.get(), 4201);
    app().PostCommand(first.get(), 4202);
    app().PostCommand(second.get(), 4201);
    EXPECT_EQ(app().pendingCommands(), 2);
    app().RunPass();
    EXPECT_EQ(journal, (std::vector<std::string>{"second 4201 self", "first 4202 self"}));
    EXPECT_EQ(app().pendingCommands(), 0);
}

TEST_F(AppContextTest, CommandsPostedWhileRunningRunInTheSamePass) {
    auto a = MakeRef<Target>(&journal, "a");
    RefPtr<Target> b = AdoptRef(new Target(&journal, "b"));
    a->postOn = 4201;
    a->follow = b.get();
    app().PostCommand(a.get(), 4201);
    app().RunPass();
    EXPECT_EQ(journal, (std::vector<std::string>{"a 4201 self", "b 4202 self"}));
    // The queue keeps its target alive until the command has run.
    journal.clear();
    app().PostCommand(b.get(), 7);
    b = nullptr;
    app().RunCommands();
    EXPECT_EQ(journal, (std::vector<std::string>{"b 7 self"}));
}

TEST_F(AppContextTest, HoverShowsTheTooltipOnceTheSecondsCounterTicks) {
    auto tipped = MakeRef<Window>();
    tipped->SetBounds(50, 50, 60, 30);
    tipped->SetTooltipText("Shows the short-term score");
    main->AddChild(tipped.get());
    auto plain = MakeRef<Window>();
    plain->SetBounds(200, 50, 60, 30);
    main->AddChild(plain.get());

    nowMs_ = 7000900;  // late in a second: the counter ticks 100 ms later
    moveTo(main.get(), {60, 60});
    settle();
    EXPECT_EQ(app().hoverControl(), tipped.get());
    EXPECT_EQ(app().tooltipControl(), nullptr);
    app().RunPass();
    EXPECT_EQ(tipped->tooltipWindow(), nullptr);  // the counter has not moved yet
    advanceMs(150);
    app().RunPass();
    ASSERT_EQ(app().tooltipControl(), tipped.get());
    FrameWindow* tip = tipped->tooltipWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(IsWindowVisible(tip->handle()));
    const Point cursor = ClientToScreen(main->handle(), {60, 60});
    EXPECT_EQ(GetWindowRect(tip->handle()).left, cursor.x + 2);
    EXPECT_EQ(GetWindowRect(tip->handle()).top, cursor.y - 2);
    EXPECT_STREQ(static_cast<TooltipWindow*>(tip)->text(), "Shows the short-term score");
    // Staying there keeps it; moving to another control hides it.
    advanceMs(5000);
    app().RunPass();
    EXPECT_EQ(app().tooltipControl(), tipped.get());
    moveTo(main.get(), {210, 60});
    settle();
    EXPECT_EQ(tipped->tooltipWindow(), nullptr);
    EXPECT_EQ(app().tooltipControl(), nullptr);
    // A control without a text never shows one.
    advanceMs(3000);
    app().RunPass();
    EXPECT_EQ(app().tooltipControl(), nullptr);
    // A press hides a tooltip that shows.
    moveTo(main.get(), {60, 60});
    settle();
    advanceMs(2000);
    app().RunPass();
    ASSERT_EQ(app().tooltipControl(), tipped.get());
    click(main.get(), {61, 61});
    settle();
    EXPECT_EQ(tipped->tooltipWindow(), nullptr);
    // ...until the counter ticks again.
    advanceMs(1000);
    app().RunPass();
    EXPECT_EQ(app().tooltipControl(), tipped.get());
}

TEST_F(AppContextTest, TooltipsNearTheWorkAreaEdgeStayInside) {
    auto tipped = MakeRef<Window>();
    tipped->SetBounds(0, 0, 2000, 2000);
    tipped->SetTooltipText("A hint wide enough to reach past the edge");
    main->AddChild(tipped.get());
    const Rect work = GetWorkArea();
    const Rect client = GetClientRect(main->handle());
    const Point inside{client.width() - 20, client.height() - 20};
    const struct {
        const char* name;
        Point screen;  // the mouse
        bool pushedLeft;
        bool pushedUp;
    } cases[] = {
        {"right edge", {work.right - 5, work.top + 300}, true, false},
        {"bottom edge", {work.left + 300, work.bottom - 3}, false, true},
        {"corner", {work.right - 1, work.bottom - 1}, true, true},
    };
    for (const auto& c : cases) {
        // The main window moves so that the mouse point lies on its client area.
        const Rect frameRect = GetWindowRect(main->handle());
        const Point origin = ClientToScreen(main->handle(), {0, 0});
        MoveWindow(main->handle(), Rect::fromSize(c.screen.x - inside.x - (origin.x - frameRect.left),
                                                  c.screen.y - inside.y - (origin.y - frameRect.top),
                                                  frameRect.width(), frameRect.height()));
        ASSERT_EQ(ClientToScreen(main->handle(), inside), c.screen) << c.name;
        moveTo(main.get(), inside);
        settle();
        advanceMs(2000);
        app().RunPass();
        ASSERT_EQ(app().tooltipControl(), tipped.get()) << c.name;
        const Rect tip = GetWindowRect(tipped->tooltipWindow()->handle());
        EXPECT_GE(tip.left, work.left) << c.name;
        EXPECT_GE(tip.top, work.top) << c.name;
        // Only as far as needed: flush with the edge it would cross, beside the mouse otherwise.
        if (c.pushedLeft) EXPECT_EQ(tip.right, work.right) << c.name;
        else EXPECT_EQ(tip.left, c.screen.x + 2) << c.name;
        if (c.pushedUp) EXPECT_EQ(tip.bottom, work.bottom) << c.name;
        else EXPECT_EQ(tip.top, c.screen.y - 2) << c.name;
        app().RestartHover();  // the next one waits for the mouse's new place
    }
}

TEST_F(AppContextTest, TooltipSize) {
    const Size one = TooltipWindow::SizeFor("Hint", 0);
    const Size wide = TooltipWindow::SizeFor("A hint long enough to need two lines at least", 100);
    EXPECT_GT(one.width, 16 + 6);
    EXPECT_EQ(wide.width, 100 + 6);
    EXPECT_GT(wide.height, 2 * (one.height - 4));
    EXPECT_EQ(TooltipWindow::SizeFor("", 0).width, 16 + 6);  // at least 16 wide
}

TEST_F(AppContextTest, PumpPaintTakesOnlyPaintMessages) {
    PostMessage(main->handle(), msg::User + 5);
    std::vector<WindowHandle> statics;
    for (int i = 0; i < 40; ++i)
        statics.push_back(CreateWindow("STATIC", "s", style::Child | style::Visible, Rect::fromSize(i * 9, 0, 8, 8),
                                       main->handle(), 100 + i));
    pump();
    PostMessage(main->handle(), msg::User + 5);
    InvalidateRect(main->handle(), std::nullopt, false);
    for (WindowHandle s : statics) InvalidateRect(s);
    const int paintsBefore = main->paints;
    app().PumpPaint();
    EXPECT_EQ(main->paints, paintsBefore + 1);
    int stillInvalid = 0;
    for (WindowHandle s : statics) {
        Rect r;
        if (GetUpdateRect(s, r)) ++stillInvalid;
    }
    EXPECT_EQ(stillInvalid, 41 - 32);  // 32 paint messages at most
    MessageRecord m;
    ASSERT_TRUE(PeekMessage(m, {}, msg::User + 5, msg::User + 5, kPeekNoRemove));
    EXPECT_EQ(m.window, main->handle());
}

TEST_F(AppContextTest, PumpPaintReleasesACaptureNoDragHolds) {
    SetCapture(main->handle());
    app().SetDragging(true);
    app().PumpPaint();
    EXPECT_EQ(GetCapture(), main->handle());
    app().SetDragging(false);
    app().PumpPaint();
    EXPECT_EQ(GetCapture(), WindowHandle{});
}

TEST_F(AppContextTest, TheQuitFlagAtTheThreePoints) {
    // Set before the loop: the loop does not run.
    app().RequestQuit();
    app().Run();
    EXPECT_EQ(main->canCloseCalls, 0);
    // After a pass without a message: the loop ends without the closing step.
    pump();
    EXPECT_FALSE(app().RunPass());
    EXPECT_EQ(main->canCloseCalls, 0);
    // After a message: the main window may refuse; the flag is then cleared.
    main->allowClose = false;
    PostMessage(main->handle(), msg::User + 1);
    EXPECT_TRUE(app().RunPass());
    EXPECT_EQ(main->canCloseCalls, 1);
    EXPECT_FALSE(app().quitRequested());
    // When it may close: Close is sent, the context lets the main window go.
    main->allowClose = true;
    app().RequestQuit();
    PostMessage(main->handle(), msg::User + 1);
    EXPECT_FALSE(app().RunPass());
    EXPECT_EQ(main->canCloseCalls, 2);
    EXPECT_EQ(main->closeRequests, 1);
    EXPECT_EQ(app().mainWindow(), nullptr);
    EXPECT_TRUE(main->isCreated());  // Close does not destroy it; its owner does
}

TEST_F(AppContextTest, PumpPendingDropsWhatLongWorkMustNotRun) {
    RefPtr<FrameWindow> other = makeFrame<FrameWindow>(100, 100);
    pump();
    int others = 0;
    SetWindowProc(other->handle(), [&others](WindowHandle h, Message m, WParam w, LParam l) -> LResult {
        if (m == msg::User + 5) ++others;
        return FrameWindow::WindowProcedure(h, m, w, l);
    });
    PostMessage(main->handle(), msg::LeftButtonDown, 0, pointParam(5, 5));
    PostMessage(other->handle(), msg::Command, commandParam(1, 0), 0);
    for (int i = 0; i < 10; ++i) PostMessage(other->handle(), msg::User + 5);
    EXPECT_EQ(app().PumpPending(8), 8);
    EXPECT_EQ(others, 6);  // the mouse message and the command were taken and dropped
    // Never during a drag.
    app().SetDragging(true);
    EXPECT_EQ(app().PumpPending(8), 0);
    app().SetDragging(false);
    EXPECT_EQ(app().PumpPending(8), 4);
    EXPECT_EQ(others, 10);
}

TEST_F(AppContextTest, WindowRegistryLooksUpAndClimbs) {
    const WindowHandle child = CreateWindow("STATIC", "", style::Child, Rect{}, main->handle(), 3);
    EXPECT_EQ(app().LookupWindow(main->handle()), main.get());
    EXPECT_EQ(app().LookupWindow(child), nullptr);
    EXPECT_EQ(app().LookupWindow(child, true), main.get());
    EXPECT_TRUE(app().IsRegisteredObject(main.get()));
    app().AddDialog(main->handle());
    EXPECT_EQ(app().DialogOwnerOf(child), main->handle());
    app().RemoveDialog(main->handle());
    EXPECT_EQ(app().DialogOwnerOf(child), child);
    const WindowHandle h = main->handle();
    main->DestroyHandle();
    EXPECT_EQ(app().LookupWindow(h), nullptr);
}

}  // namespace
}  // namespace vt
