// Input routing: hit-testing to the deepest enabled visible child, capture, focus, activation,
// hover and leave, wheel, double clicks and cursors.
#include "tests/window/window_fixture.h"

namespace vt::platform::testing {
namespace {

// A small window tree shared by the tests. In top's client coordinates the panel starts at (10,
// 10), the button covers (30, 30) to (110, 60), the hidden child (130, 30) to (190, 60) and the
// disabled one (30, 90) to (110, 120). Adding top's own position (50, 60) gives screen
// coordinates.
class InputTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        top = makeTop(Rect::fromSize(50, 60, 300, 200));
        panel = makeChild(top, Rect::fromSize(10, 10, 200, 150), 1);
        button = makeChild(panel, Rect::fromSize(20, 20, 80, 30), 2);
        // A style of 0 leaves out Visible, which is what hides this child.
        hidden = makeChild(panel, Rect::fromSize(120, 20, 60, 30), 3, 0);
        disabled = makeChild(panel, Rect::fromSize(20, 80, 80, 30), 4, style::Visible | style::Disabled);
        pump();
        clearReceived();
    }

    // Where a click at a top-level client point lands, and at which client point.
    std::pair<WindowHandle, Point> landing(Point topClient) {
        clearReceived();
        click(top, topClient);
        pump();
        const std::vector<Received> downs = receivedOf(msg::LeftButtonDown);
        // Anything but exactly one button-down returns an empty handle, so a lost or repeated
        // click fails the caller's comparison instead of indexing an empty list.
        if (downs.size() != 1) return {{}, {}};
        return {downs[0].window, pointFromParam(downs[0].lparam)};
    }

public:
    // Public because the click table forms pointers such as &InputTest::button. Test bodies belong
    // to derived classes, and C++ does not let those form a pointer to a protected member through
    // the base class name.
    WindowHandle top, panel, button, hidden, disabled;
};

TEST_F(InputTest, ClicksGoToTheDeepestEnabledVisibleWindow) {
    struct Case {
        Point at;
        WindowHandle InputTest::*expected;
        Point local;
    };
    // The local point is the click less the receiver's origin: (35, 35) less the button's (30, 30)
    // is (5, 5), and (135, 35) less the panel's (10, 10) is (125, 25).
    const Case cases[] = {
        {{35, 35}, &InputTest::button, {5, 5}},       // inside the button
        {{15, 15}, &InputTest::panel, {5, 5}},        // panel outside the button
        {{135, 35}, &InputTest::panel, {125, 25}},    // where the hidden child would be
        {{35, 95}, &InputTest::panel, {25, 85}},      // a disabled child gives the click to its parent
        {{250, 180}, &InputTest::top, {250, 180}},    // outside the panel
    };
    for (const Case& c : cases) {
        const auto [w, p] = landing(c.at);
        EXPECT_EQ(w, this->*c.expected) << c.at.x << "," << c.at.y;
        EXPECT_EQ(p, c.local) << c.at.x << "," << c.at.y;
    }
    // WindowFromPoint takes screen coordinates, hence top's position added to each part.
    EXPECT_EQ(WindowFromPoint({50 + 35, 60 + 35}), button);
    // The last argument says whether to skip invisible children. The point lies in the hidden
    // child, so it is found with false; with true the result is empty rather than the panel
    // itself.
    EXPECT_EQ(ChildWindowFromPoint(panel, {130, 30}, false), hidden);
    EXPECT_FALSE(ChildWindowFromPoint(panel, {130, 30}, true));
}

TEST_F(InputTest, WindowsThatAnswerTransparentLetTheMouseThrough) {
    // Only the hit test is answered here; nullopt leaves the other messages to the normal
    // handling. The button then counts as absent, and the window behind it at that point, the
    // panel, gets the click.
    onMessage(button, [](WindowHandle, Message m, WParam, LParam) -> std::optional<LResult> {
        if (m == msg::HitTest) return hit_test::Transparent;
        return std::nullopt;
    });
    EXPECT_EQ(landing({35, 35}).first, panel);
}

TEST_F(InputTest, CaptureTakesTheMouseEverywhere) {
    SetCapture(button);
    EXPECT_EQ(GetCapture(), button);
    const auto [w, p] = landing({250, 180});
    EXPECT_EQ(w, button);
    // The point is still given relative to the capturing window, here (220, 150), far outside the
    // button's 80 by 30. Code that handles captured mouse input must expect such values, and
    // negative ones on the other sides.
    EXPECT_EQ(p, (Point{250 - 30, 180 - 30}));
    clearReceived();
    EXPECT_TRUE(ReleaseCapture());
    // Read without a pump(), since ReleaseCapture delivers the message before it returns.
    const std::vector<Received> changed = receivedOf(msg::CaptureChanged, button);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(landing({250, 180}).first, top);
}

TEST_F(InputTest, CaptureMovesWithSetCaptureAndDiesWithTheWindow) {
    SetCapture(button);
    clearReceived();
    SetCapture(panel);
    ASSERT_EQ(receivedOf(msg::CaptureChanged, button).size(), 1u);
    // The window losing the capture is told in lparam which window takes it over.
    EXPECT_EQ(handleFromParam(receivedOf(msg::CaptureChanged, button)[0].lparam), panel);
    // Destroying the holder must clear the capture, or the click below would be routed to a window
    // that is gone.
    DestroyWindow(panel);
    EXPECT_FALSE(GetCapture());
    EXPECT_EQ(landing({250, 180}).first, top);
}

TEST_F(InputTest, FocusSendsKillFocusThenSetFocusAndKeysFollowIt) {
    SetFocus(panel);
    clearReceived();
    // SetFocus returns the window that had the focus before.
    EXPECT_EQ(SetFocus(button), panel);
    // Exactly two messages are expected, the loser's before the winner's, and each names the other
    // window in wparam. The fatal check also protects the indexing below.
    ASSERT_EQ(received_.size(), 2u);
    EXPECT_EQ(received_[0].window, panel);
    EXPECT_EQ(received_[0].message, msg::KillFocus);
    EXPECT_EQ(handleFromParam(received_[0].wparam), button);
    EXPECT_EQ(received_[1].window, button);
    EXPECT_EQ(received_[1].message, msg::SetFocus);
    EXPECT_EQ(handleFromParam(received_[1].wparam), panel);
    EXPECT_EQ(GetFocus(), button);

    clearReceived();
    key(key::Left);
    pump();
    EXPECT_EQ(receivedOf(msg::KeyDown, button).size(), 1u);
    EXPECT_EQ(receivedOf(msg::KeyUp, button).size(), 1u);
    EXPECT_EQ(receivedOf(msg::KeyDown, button)[0].wparam, static_cast<WParam>(key::Left));
}

TEST_F(InputTest, DisabledWindowsCannotTakeTheFocusAndDisablingDropsIt) {
    EXPECT_FALSE(SetFocus(disabled));
    EXPECT_NE(GetFocus(), disabled);
    SetFocus(button);
    clearReceived();
    // Disabling a parent takes the focus away from a child inside it, although the child's own
    // enabled flag stays set.
    EnableWindow(panel, false);
    EXPECT_FALSE(GetFocus());
    EXPECT_EQ(receivedOf(msg::KillFocus, button).size(), 1u);
    EXPECT_EQ(receivedOf(msg::Enable, panel).size(), 1u);
    EXPECT_TRUE(IsWindowEnabled(button));  // its own flag is untouched
    // The disabled panel is skipped together with everything in it, so a click over the button
    // falls through to top.
    EXPECT_EQ(landing({35, 35}).first, top);
}

TEST_F(InputTest, DestroyingTheFocusedWindowLeavesNoFocus) {
    SetFocus(button);
    DestroyWindow(button);
    // The focus is simply empty afterwards; it does not pass to the parent.
    EXPECT_FALSE(GetFocus());
}

TEST_F(InputTest, MouseLeaveOnceWhenTheMouseGoesElsewhere) {
    moveTo(top, {35, 35});
    pump();
    clearReceived();
    // The first move stays in the button, the second crosses into the panel and the third stays
    // there. That makes one move and one leave for the button, and two moves without a leave for
    // the panel. The two panel moves are counted separately although a single pump() handles them
    // all.
    moveTo(top, {36, 36});
    moveTo(top, {15, 15});
    moveTo(top, {16, 16});
    pump();
    EXPECT_EQ(receivedOf(msg::MouseMove, button).size(), 1u);
    EXPECT_EQ(receivedOf(msg::MouseLeave, button).size(), 1u);
    EXPECT_EQ(receivedOf(msg::MouseMove, panel).size(), 2u);
    EXPECT_TRUE(receivedOf(msg::MouseLeave, panel).empty());
}

TEST_F(InputTest, HoverComesOnceAfterTheMouseRests) {
    moveTo(top, {35, 35});
    pump();
    clearReceived();
    // Time in these tests is the now_ counter, so waiting means adding to it and pumping. After
    // 100 the hover is not yet due, after 500 in all it has come, and resting another 5000 brings
    // no second one.
    now_ += 100;
    pump();
    EXPECT_TRUE(receivedOf(msg::MouseHover).empty());
    now_ += 400;
    pump();
    ASSERT_EQ(receivedOf(msg::MouseHover, button).size(), 1u);
    EXPECT_EQ(pointFromParam(receivedOf(msg::MouseHover, button)[0].lparam), (Point{5, 5}));
    now_ += 5000;
    pump();
    EXPECT_EQ(receivedOf(msg::MouseHover).size(), 1u);
    EXPECT_EQ(GetCursorPos(), (Point{50 + 35, 60 + 35}));
}

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskForThem) {
    WindowClass plain;
    plain.name = "NoDoubles";
    // Records messages in received_ as well, so that receivedOf() can also be used for windows of
    // this class.
    plain.proc = [this](WindowHandle h, Message m, WParam w, LParam l) -> LResult {
        received_.push_back({h, m, w, l});
        return DefWindowProc(h, m, w, l);
    };
    ASSERT_TRUE(RegisterClass(plain));
    // Placed right of the panel, which ends at x = 210, so no other child covers it.
    const WindowHandle other = CreateWindow("NoDoubles", "", style::Child | style::Visible,
                                            Rect::fromSize(220, 20, 50, 50), top, 9);
    pump();
    clearReceived();
    doubleClick(button, {5, 5});
    doubleClick(other, {5, 5});
    pump();
    EXPECT_EQ(receivedOf(msg::LeftButtonDown, button).size(), 1u);
    EXPECT_EQ(receivedOf(msg::LeftButtonDoubleClick, button).size(), 1u);
    // A class that has not asked for double clicks gets the second press as another ordinary
    // button-down.
    EXPECT_EQ(receivedOf(msg::LeftButtonDown, other).size(), 2u);
    EXPECT_TRUE(receivedOf(msg::LeftButtonDoubleClick, other).empty());
}

TEST_F(InputTest, WheelGoesToTheWindowUnderTheMouseAndClimbsByDefault) {
    moveTo(top, {35, 35});
    backend_.injectWheel(GetWindowSurface(top), onSurface(top, {35, 35}), -240);
    pump();
    const std::vector<Received> atButton = receivedOf(msg::MouseWheel, button);
    // Two wheel steps down arrive as one message carrying -240.
    ASSERT_EQ(atButton.size(), 1u);
    EXPECT_EQ(signedHighWord(atButton[0].wparam), -240);
    EXPECT_EQ(pointFromParam(atButton[0].lparam), (Point{50 + 35, 60 + 35}));  // screen position
    // Default handling passes an unhandled wheel message to the parent, so one turn is recorded
    // once each at the button, the panel and top.
    EXPECT_EQ(receivedOf(msg::MouseWheel, panel).size(), 1u);
    EXPECT_EQ(receivedOf(msg::MouseWheel, top).size(), 1u);
}

TEST_F(InputTest, ADisabledTopLevelWindowGetsNoInput) {
    EnableWindow(top, false);
    clearReceived();
    click(top, {35, 35});
    key(key::Return);
    pump();
    // The filter names no window, so this also rules out delivery to the children of the disabled
    // window.
    EXPECT_TRUE(receivedOf(msg::LeftButtonDown).empty());
    EXPECT_TRUE(receivedOf(msg::KeyDown).empty());
}

TEST_F(InputTest, ShowingATopLevelWindowActivatesItAndFocusReturns) {
    SetFocus(button);
    const WindowHandle second = makeTop(Rect::fromSize(400, 400, 100, 100));
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_TRUE(receivedOf(msg::Activate, top).size() >= 1u);
    // Destroying the active window makes top active again, and the focus goes back to the button
    // that held it before, not to top itself.
    DestroyWindow(second);
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetFocus(), button);
}

TEST_F(InputTest, ClassCursorsComeBackUnlessTheWaitCursorIsOn) {
    WindowClass edit;
    // Class names match regardless of case: "edit" here and "EDIT" below find the same class.
    ASSERT_TRUE(GetClassInfo("edit", edit));
    const WindowHandle field = CreateWindow("EDIT", "", style::Child | style::Visible | style::Border,
                                            Rect::fromSize(220, 100, 60, 20), top, 10);
    pump();
    moveTo(field, {5, 5});
    pump();
    EXPECT_EQ(backend_.cursor(), CursorShape::IBeam);
    // While the wait cursor is set, mouse moves do not replace it with a class cursor. Setting the
    // arrow ends that state, and the next move over the field brings back its I-beam.
    SetCursorShape(CursorShape::Wait);
    moveTo(top, {250, 180});
    pump();
    EXPECT_EQ(backend_.cursor(), CursorShape::Wait);
    SetCursorShape(CursorShape::Arrow);
    moveTo(field, {6, 6});
    pump();
    EXPECT_EQ(backend_.cursor(), CursorShape::IBeam);
}

TEST_F(InputTest, CoordinatesMapBetweenWindows) {
    // A child's screen position is the sum of the origins up the tree: 50 + 10 + 20 = 80 and 60 +
    // 10 + 20 = 90, plus the point itself.
    EXPECT_EQ(ClientToScreen(button, {1, 2}), (Point{50 + 10 + 20 + 1, 60 + 10 + 20 + 2}));
    EXPECT_EQ(ScreenToClient(button, {81, 92}), (Point{1, 2}));
    EXPECT_EQ(MapWindowPoint(button, top, {0, 0}), (Point{30, 30}));
    EXPECT_EQ(GetWindowRect(button), Rect::fromSize(80, 90, 80, 30));
    // MoveWindow takes a child's rectangle relative to its parent, as GetChildRect returns it.
    // GetWindowRect uses screen coordinates, and the client rectangle starts at (0, 0).
    MoveWindow(button, Rect::fromSize(40, 40, 10, 10));
    EXPECT_EQ(GetChildRect(button), Rect::fromSize(40, 40, 10, 10));
    EXPECT_EQ(GetClientRect(button), (Rect{0, 0, 10, 10}));
}

}  // namespace
}  // namespace vt::platform::testing
