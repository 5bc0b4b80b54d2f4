// What a user and a window manager do to the windows: sizes far below and above the limits,
// clicks anywhere, huge wheel turns, keys on every page, tooltips that outlive the layout they
// were shown for, and closing while something else is up.
#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/main_window.h"
#include "app/program.h"
#include "app/status_bar.h"
#include "tests/app/app_sandbox.h"
#include "tests/platform/scratch_folder.h"
#include "tests/ui/main_loop.h"
#include "tests/ui/ui_fixture.h"
#include "ui/layout.h"
#include "ui/panel.h"
#include "ui/tab_control.h"

namespace vt {
namespace {

using namespace platform;
using vt::testing::UiTest;
using platform::testing::ScopedEnvironment;
using platform::testing::ScratchFolder;

// The largest surface on each axis; both at once would be a gigabyte of pixels per step.
const Size kSizes[] = {{1, 1}, {0, 0}, {7, 3}, {15, 41}, {16384, 64}, {64, 16384}, {40000, 1}, {1, 900}, {900, 1}};

// Every page lies at the page place of the control with a size that is not negative.
void expectPagesInside(const TabControl& tabs, const std::string& where) {
    // The place is fixed at 8, 32 whatever the size, so a control too small for a page may only
    // shrink the page to nothing, not move it.
    for (int32_t i = 0; i < tabs.tabCount(); ++i) {
        const Bounds b = tabs.PageAt(i)->bounds();
        EXPECT_GE(b.width, 0) << where << " page " << i;
        EXPECT_GE(b.height, 0) << where << " page " << i;
        EXPECT_EQ(b.x, 8) << where;
        EXPECT_EQ(b.y, 32) << where;
    }
}

// Puts a tab control with three pages into a 500 by 300 frame. The fill layout makes the control
// follow the frame's client area, and each page holds one child with its own tooltip text, so a
// tooltip can be traced back to the page it belongs to.
class TabsInFrameTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        frame = makeFrame(500, 300);
        app().SetMainWindow(frame.get());
        frame->SetLayout(MakeRef<FillLayout>().get());
        tabs = AdoptRef(new TabControl());
        for (const char* label : {"Stocks", "Screening", "Back-testing"}) {
            Window* page = tabs->AddTab(label, nullptr, nullptr);
            auto tipped = MakeRef<Window>();
            tipped->SetTooltipText((std::string("Hint on ") + label).c_str());
            page->AddChild(tipped.get());
        }
        frame->AddChild(tabs.get());
        frame->Relayout();
        pump();
    }
    void TearDown() override {
        // Both references are dropped before the base teardown, so the test holds no window while
        // the fixture is being taken down.
        tabs = nullptr;
        frame = nullptr;
        UiTest::TearDown();
    }
    SurfaceId surface() { return GetWindowSurface(frame->handle()); }
    void resize(Size s) {
        // The size arrives as an event from the backend, as a window manager would send it, and
        // takes effect for the checks only once it is pumped.
        backend_.injectResize(surface(), s);
        pump();
    }
    // HeaderRect is relative to the control. The control sits at 0, 0 of the frame, so the result
    // also serves as a point in the frame.
    Point headerMiddle(int32_t i) {
        const Bounds h = tabs->HeaderRect(i);
        return {h.x + h.width / 2, h.y + h.height / 2};
    }
    // Hovers over the tipped child of the shown page until its tooltip shows.
    Window* showTip() {
        // The point is inside the page area, which starts at 8, 32, so at 500 by 300 the tipped
        // child is under the mouse. Returns null when no tooltip came up, which callers assert
        // against before using the result.
        moveTo(frame.get(), {100, 100});
        settle();
        advanceMs(2000);
        app().RunPass();
        return app().tooltipControl();
    }

    RefPtr<FrameWindow> frame;
    RefPtr<TabControl> tabs;
};

TEST_F(TabsInFrameTest, ExtremeSizesThenBackLeaveAWorkingLayout) {
    for (const Size& s : kSizes) {
        const std::string where = std::to_string(s.width) + "x" + std::to_string(s.height);
        resize(s);
        // The expected bounds come from the client area the frame really has, not from the size
        // asked for, as the two need not agree for sizes such as 0 by 0.
        const Rect client = GetClientRect(frame->handle());
        EXPECT_EQ(tabs->bounds(), (Bounds{0, 0, client.width(), client.height()})) << where;
        expectPagesInside(*tabs, where);
        // Clicks on every header, painted at every size.
        for (int32_t i = 0; i < tabs->tabCount(); ++i) click(frame.get(), headerMiddle(i));
        pump();
        UpdateWindow(frame->handle());
        EXPECT_TRUE(IsWindow(frame->handle())) << where;
    }
    resize({500, 300});
    EXPECT_EQ(tabs->bounds(), (Bounds{0, 0, 500, 300}));
    // The page loses 8 pixels on each side, 32 above and 10 below: 500 - 16 = 484 and 300 - 42 =
    // 258.
    for (int32_t i = 0; i < tabs->tabCount(); ++i) EXPECT_EQ(tabs->PageAt(i)->bounds(), (Bounds{8, 32, 484, 258}));
    EXPECT_EQ(tabs->PageAt(-1)->childAt(0)->bounds(), (Bounds{0, 0, 484, 258}));
    // Each step picks a page other than the one before, so a click that did nothing would show up
    // in the selected index.
    for (int32_t i : {1, 0, 2}) {
        click(frame.get(), headerMiddle(i));
        pump();
        EXPECT_EQ(tabs->selectedIndex(), i);
        // Only the selected page is a child of the control. The others stay reachable through
        // PageAt, which is how their bounds could be checked above.
        EXPECT_EQ(tabs->childCount(), 1);
        EXPECT_EQ(tabs->childAt(0), tabs->PageAt(i));
    }
}

TEST_F(TabsInFrameTest, ATabAddedWhileTheWindowIsTinyHasNoNegativeSize) {
    resize({1, 1});
    // Plain subtraction of the margins would give 1 - 16 = -15 by 1 - 42 = -41 here, so the size
    // has to be held at zero or more when the tab is added, not only on a later resize.
    Window* late = tabs->AddTab("Support", nullptr, nullptr);
    EXPECT_GE(late->bounds().width, 0);
    EXPECT_GE(late->bounds().height, 0);
    resize({500, 300});
    EXPECT_EQ(late->bounds(), (Bounds{8, 32, 484, 258}));
}

TEST_F(TabsInFrameTest, ManyResizesWithSwitchesInBetween) {
    // The two products make the size jump about rather than grow steadily. Step 0 selects and
    // clicks at 0 by 0; step 77 is 149 by 581, selects page 2 by call and then clicks the middle
    // of header 1.
    for (int i = 0; i < 200; ++i) {
        resize({(i * 37) % 900, (i * 53) % 700});
        if (i % 7 == 0) tabs->SelectTab(i % 3, true);
        if (i % 11 == 0) click(frame.get(), headerMiddle((i / 11) % 3));
    }
    pump();
    resize({640, 480});
    expectPagesInside(*tabs, "after the run");
    // The same margins as at the start: 640 - 16 = 624 and 480 - 42 = 438. Two hundred resizes
    // must not have let rounding or clamping add up.
    EXPECT_EQ(tabs->PageAt(-1)->bounds(), (Bounds{8, 32, 624, 438}));
    EXPECT_EQ(tabs->childCount(), 1);
}

TEST_F(TabsInFrameTest, ClicksAwayFromTheHeadersChangeNothing) {
    // Page 0 is selected at the start, so a point wrongly taken for header 1 or 2 shows as a
    // changed index. A header's right edge is exclusive: x + width is the first pixel past it.
    const Bounds h0 = tabs->HeaderRect(0);
    const Bounds last = tabs->HeaderRect(2);
    const Point points[] = {
        {-5, 10},        {-100000, 10},        {10, -3},       {h0.x + h0.width, 10},  // the gap
        {last.x + last.width + 3, 10},           {100000, 10},   {10, 100000},
        {20000 + headerMiddle(1).x, headerMiddle(1).y},  {-20000, -20000},
    };
    for (const Point& p : points) {
        click(frame.get(), p);
        backend_.injectDoubleClick(surface(), p);
        backend_.injectMouseUp(surface(), p);
        pump();
        EXPECT_EQ(tabs->selectedIndex(), 0) << p.x << "," << p.y;
    }
    // Double and triple clicks on another header select it once.
    const Point h1 = headerMiddle(1);
    backend_.injectMouseMove(surface(), h1);
    backend_.injectClick(surface(), h1);
    backend_.injectDoubleClick(surface(), h1);
    backend_.injectMouseUp(surface(), h1);
    backend_.injectClick(surface(), h1);
    pump();
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(tabs->childCount(), 1);
    // The run of presses and releases must not leave a drag under way.
    EXPECT_FALSE(app().dragging());
}

TEST_F(TabsInFrameTest, HugeWheelTurnsAndKeysOnEveryPage) {
    const int deltas[] = {INT_MAX, INT_MIN, 32767, -32768, 120000, -120000, 1, -1};
    const Key keys[] = {Key::Enter, Key::Tab, Key::Home, Key::End, Key::PageUp, Key::PageDown,
                        Key::Delete, Key::Insert, Key::Left, Key::Right, Key::Up, Key::Down};
    for (int32_t page = 0; page < tabs->tabCount(); ++page) {
        tabs->SelectTab(page, true);
        for (int d : deltas) backend_.injectWheel(surface(), {100, 100}, d);
        for (Key k : keys) backend_.injectKey(surface(), k);
        pump();
        // Tab, Home, End and the arrow keys are among those sent, and none of them may move the
        // selection off the page.
        EXPECT_EQ(tabs->selectedIndex(), page);
        // What stays in the sum must be less than one notch of 120 either way. A turn of 32767,
        // for instance, is 273 notches, or 32760, with 7 left over.
        EXPECT_GT(frame->wheelSum(), -120);
        EXPECT_LT(frame->wheelSum(), 120);
    }
}

TEST_F(TabsInFrameTest, ATooltipGoesWhenTheWindowShrinksOrThePageChanges) {
    Window* tipped = showTip();
    ASSERT_NE(tipped, nullptr);
    ASSERT_NE(tipped->tooltipWindow(), nullptr);
    // The handle is kept because IsWindow can still be asked about it after the tooltip window
    // itself is gone.
    WindowHandle tip = tipped->tooltipWindow()->handle();
    resize({1, 1});
    settle();
    app().RunPass();
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_EQ(app().tooltipControl(), nullptr);
    resize({500, 300});

    tipped = showTip();
    ASSERT_NE(tipped, nullptr);
    tip = tipped->tooltipWindow()->handle();
    // The keyboard switches the page under the mouse.
    tabs->SelectTab(1, true);
    app().RunPass();
    EXPECT_FALSE(IsWindow(tip));
    // The first page is no longer shown, but the control still keeps it and its child, so the
    // pointer can be used here.
    EXPECT_EQ(tipped->tooltipWindow(), nullptr);
    // The new page's own tooltip waits for the mouse to move, then for the next tick.
    moveTo(frame.get(), {101, 100});
    settle();
    advanceMs(2000);
    app().RunPass();
    app().RunPass();
    ASSERT_NE(app().tooltipControl(), nullptr);
    // Every page has a tipped child at the same place, so the parent is what tells the new page's
    // tooltip from the old one's.
    EXPECT_EQ(app().tooltipControl()->parent(), tabs->PageAt(1));
    // A click on a header while it shows.
    tip = app().tooltipControl()->tooltipWindow()->handle();
    click(frame.get(), headerMiddle(2));
    settle();
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_EQ(tabs->selectedIndex(), 2);
}

TEST_F(TabsInFrameTest, ClosingTheMainWindowWhileATooltipShows) {
    Window* tipped = showTip();
    ASSERT_NE(tipped, nullptr);
    const WindowHandle tip = tipped->tooltipWindow()->handle();
    backend_.injectClose(surface());
    bool ended = false;
    // RunPass returns false once the session ends. The limit of 100 passes turns a close that
    // never takes effect into a failed test instead of an endless loop.
    for (int i = 0; i < 100 && !ended; ++i) ended = !app().RunPass();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(IsWindow(tip));
    // The test's own reference to the tab control keeps the pages and their children alive after
    // the frame has closed, so this pointer is still valid.
    EXPECT_EQ(tipped->tooltipWindow(), nullptr);
    EXPECT_EQ(app().tooltipControl(), nullptr);
    EXPECT_EQ(app().mainWindow(), nullptr);
}

TEST_F(TabsInFrameTest, ClosingTheMainWindowWhileAModalDialogShows) {
    addTemplate("MODAL", R"(
dialog 160 60
caption "Modal"
control BUTTON  1    10  40  40  14 "OK"      defpush tabstop
control BUTTON  2    60  40  40  14 "Cancel"  push tabstop
)");
    Window* tipped = showTip();
    ASSERT_NE(tipped, nullptr);
    const WindowHandle tip = tipped->tooltipWindow()->handle();
    struct Modal : Panel {
        // Gives the test a way in while RunModal is running: the callback fires on the created
        // event, when dialog() can already be read.
        intptr_t OnCommand(int32_t command, intptr_t, void*) override {
            if (command == kEventCreated && onCreated) onCreated();
            return 1;
        }
        std::function<void()> onCreated;
    };
    RefPtr<Modal> m = AdoptRef(new Modal());
    m->Setup(frame.get(), "MODAL", "Modal");
    WindowHandle dialog;
    m->onCreated = [&] {
        dialog = m->dialog();
        backend_.injectClose(surface());
        backend_.injectResize(surface(), {1, 1});
        // Presses Cancel, control 2 of the template, so that RunModal returns. It is posted rather
        // than sent, so it is handled after the callback has returned and not within the created
        // event.
        PostMessage(dialog, msg::Command, commandParam(2, notify::ButtonClicked), toParam(GetDlgItem(dialog, 2)));
    };
    m->RunModal();
    m = nullptr;
    EXPECT_FALSE(IsWindow(dialog));
    // The close that came in while the dialog was up must not have ended the frame, and the frame
    // must take input again once the modal run is over.
    EXPECT_TRUE(IsWindowEnabled(frame->handle()));
    settle();
    EXPECT_FALSE(IsWindow(tip));
    // The window can be closed afterwards.
    backend_.injectClose(surface());
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) ended = !app().RunPass();
    EXPECT_TRUE(ended);
}

// --- the program's main window ---

class MainWindowAbuseTest : public UiTest {
protected:
    // Settings and data go below the scratch folder, so a run neither reads nor changes those of
    // the user. The opener is a command that does nothing, so no outside program comes up.
    MainWindowAbuseTest()
        : env_({{"XDG_CONFIG_HOME", dir_ / "config"},
                {"XDG_DATA_HOME", dir_ / "data"},
                {"VELTRASCO_OPENER", std::string("/bin/true")},
                {"http_proxy", std::nullopt},
                {"HTTP_PROXY", std::nullopt}}) {}
    void SetUp() override {
        UiTest::SetUp();
        // The server cannot be reached, so the window starts without its data and the tests do not
        // depend on a network.
        main = openMainWindow(apptest::unreachableServer());
        ASSERT_NE(main.get(), nullptr);
        main->Start();
        settle();
        application = main->application();
        ASSERT_NE(application, nullptr);
    }
    void TearDown() override {
        // A test that closed the window leaves none here, hence the check. The answer of CanClose
        // is not used, as the window is released either way.
        if (FrameWindow* m = app().mainWindow()) m->CanClose();
        main = nullptr;
        UiTest::TearDown();
    }
    SurfaceId surface() { return GetWindowSurface(main->handle()); }
    void resize(Size s) {
        backend_.injectResize(surface(), s);
        settle();
    }
    // Works in the main window's coordinates because the application control sits at its 0, 0.
    Point headerMiddle(int32_t i) {
        const Bounds h = application->HeaderRect(i);
        return {h.x + h.width / 2, h.y + h.height / 2};
    }
    // Every dialog of the shown page lies inside the main window's client area at its place.
    void expectShownPageInside(const std::string& where) {
        const Rect client = GetClientRect(main->handle());
        // The control gets the height the status bar leaves. The max covers a client area lower
        // than the bar: 3 pixels under a bar of 20 would give -17, and 0 is expected.
        EXPECT_EQ(application->bounds(),
                  (Bounds{0, 0, client.width(), std::max(0, client.height() - main->statusBar()->Height())}))
            << where;
        // The bar's client rectangle is in its own coordinates and has to be mapped into the main
        // window before its bottom edge can be compared.
        const Rect bar = MapWindowRect(main->statusBar()->controlHandle(), main->handle(),
                                       GetClientRect(main->statusBar()->controlHandle()));
        EXPECT_EQ(bar.bottom, client.height()) << where;
        EXPECT_EQ(bar.width(), client.width()) << where;
    }

    // Must stay declared before env_, whose initialiser builds its paths from it: members are
    // constructed in the order they are declared and destroyed in reverse.
    ScratchFolder dir_;
    ScopedEnvironment env_;
    RefPtr<MainWindow> main;
    // Borrowed from main, which has to outlive every use of it.
    Application* application = nullptr;
};

TEST_F(MainWindowAbuseTest, SizesAWindowManagerForcesAndBack) {
    const Rect start = GetClientRect(main->handle());
    for (const Size& s : kSizes) {
        const std::string where = std::to_string(s.width) + "x" + std::to_string(s.height);
        resize(s);
        const Rect client = GetClientRect(main->handle());
        // The sizing limits hold: not below the minimum, not above the work area.
        EXPECT_GE(client.width(), main->minTrackWidth()) << where;
        EXPECT_GE(client.height(), main->minTrackHeight()) << where;
        EXPECT_LE(client.width(), GetWorkArea().width()) << where;
        expectShownPageInside(where);
    }
    // Below the limits for a manager that ignores them.
    main->SetMinTrackSize(0, 0);
    for (const Size& s : kSizes) {
        const std::string where = "no limit " + std::to_string(s.width) + "x" + std::to_string(s.height);
        resize(s);
        expectShownPageInside(where);
        // With no minimum size, headers may lie outside the client area. Such clicks may miss, but
        // they must not bring the window down.
        for (int32_t i = 0; i < application->tabCount(); ++i) click(main.get(), headerMiddle(i));
        settle();
        EXPECT_TRUE(IsWindow(main->handle())) << where;
    }
    resize({start.width(), start.height()});
    expectShownPageInside("back");
    // Compares before it decrements, so it runs from kPageCount - 1 down to and including 0.
    for (int32_t i = Application::kPageCount; i-- > 0;) {
        click(main.get(), headerMiddle(i));
        settle();
        EXPECT_EQ(application->selectedIndex(), i);
        expectShownPageInside("page " + std::to_string(i));
    }
}

TEST_F(MainWindowAbuseTest, EveryPageTakesResizesWheelAndKeys) {
    const int deltas[] = {INT_MAX, INT_MIN, 32767, -32768, 120000, -1};
    const Key keys[] = {Key::Enter, Key::Tab, Key::Home, Key::End, Key::PageUp, Key::PageDown,
                        Key::Delete, Key::Insert, Key::Left, Key::Right, Key::Up, Key::Down};
    main->SetMinTrackSize(0, 0);
    for (int32_t page = 0; page < Application::kPageCount; ++page) {
        // The window is made large first so that the header can be hit; the small size follows
        // once the page is selected. The wheel point 100, 60 still lies inside 200 by 90.
        resize({830, 658});
        click(main.get(), headerMiddle(page));
        settle();
        ASSERT_EQ(application->selectedIndex(), page);
        resize({200, 90});
        for (int d : deltas) backend_.injectWheel(surface(), {100, 60}, d);
        for (Key k : keys) backend_.injectKey(surface(), k);
        // The keys again where the shown page has the keyboard.
        const WindowHandle focus = GetFocus();
        for (unsigned k : {key::Home, key::End, key::PageUp, key::PageDown, key::Left, key::Right, key::Up,
                           key::Down}) {
            SendMessage(main->handle(), msg::KeyDown, k, 0);
            SendMessage(main->handle(), msg::KeyUp, k, 0);
            // Asked anew for each key, because handling an earlier one may have destroyed the
            // window that had the focus.
            if (IsWindow(focus)) {
                SendMessage(focus, msg::KeyDown, k, 0);
                SendMessage(focus, msg::KeyUp, k, 0);
            }
        }
        settle();
        resize({830, 658});
        EXPECT_EQ(application->selectedIndex(), page);
        expectShownPageInside("page " + std::to_string(page));
        EXPECT_FALSE(app().quitRequested());
    }
}

// Parts of the given widths on the main window's bar, through every size and back.
void driveBar(MainWindow* main, const std::vector<int32_t>& widths, const std::function<void(Size)>& resize) {
    // Checks little itself: it drives layout and painting, and the caller's resize callback adds
    // whatever checks hold for its widths.
    StatusBar* bar = main->statusBar();
    for (int32_t w : widths) bar->AddPart(w, "wider than any screen");
    bar->SetMessage("A message");
    main->SetMinTrackSize(0, 0);
    for (const Size& s : kSizes) {
        resize(s);
        // Invalidating and updating paints at once, so the part edges are worked out and drawn at
        // each size and not just at the last one.
        InvalidateRect(main->handle());
        UpdateWindow(main->handle());
    }
    bar->SetProgressMode(true);
    bar->SetProgressRange(10);
    // Half of the range, so the final paint also draws a partly filled progress display beside the
    // oversized parts.
    bar->SetProgress(5, false);
    resize({830, 658});
    UpdateWindow(main->handle());
    EXPECT_STREQ(bar->partText(bar->partCount() - 1), "wider than any screen");
}

TEST_F(MainWindowAbuseTest, AStatusBarWithPartsWiderThanTheWindow) {
    // Together the parts take 405000 pixels, more than ten times the widest size asked for, yet
    // the bar must still span the client area and sit at its bottom.
    driveBar(main.get(), {100000, 300000, 5000}, [this](Size s) {
        resize(s);
        expectShownPageInside(std::to_string(s.width) + "x" + std::to_string(s.height));
    });
}

TEST_F(MainWindowAbuseTest, AStatusBarPartAsWideAsAnIntCanHold) {
    // The sum of these widths, 2147483647 + 100000, does not fit in a 32-bit int, so part edges
    // cannot be found by simply adding widths up. The run has to get through every size and keep
    // the last part's text.
    driveBar(main.get(), {INT_MAX, 100000}, [this](Size s) { resize(s); });
}

TEST_F(MainWindowAbuseTest, ClosingWhileATooltipShows) {
    Window* tipped = nullptr;
    {
        auto held = MakeRef<Window>();
        // On the header strip, where no page dialog covers it.
        held->SetBounds(700, 0, 100, 20);
        held->SetTooltipText("A hint");
        main->AddChild(held.get());
        tipped = held.get();  // the main window keeps it
    }
    // The middle of the tipped window, which covers 700 to 800 across and 0 to 20 down.
    moveTo(main.get(), {750, 10});
    settle();
    advanceMs(2000);
    app().RunPass();
    ASSERT_NE(tipped->tooltipWindow(), nullptr);
    const WindowHandle tip = tipped->tooltipWindow()->handle();
    // The layout changes while the tooltip is up and the close follows directly, so the tooltip
    // has to go whichever of the two removes it.
    resize({1000, 700});
    backend_.injectClose(surface());
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) ended = !app().RunPass();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_EQ(app().tooltipControl(), nullptr);
}

}  // namespace
}  // namespace vt
