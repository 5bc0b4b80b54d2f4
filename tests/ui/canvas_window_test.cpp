// Interactive drawing areas: a plain static control made to take the mouse, the wheel and the
// keys, given back its own procedure, outlived by its hook; and the off-screen picture.
#include <string>
#include <vector>

#include "platform/gdi/device_context.h"
#include "tests/ui/ui_fixture.h"
#include "ui/canvas.h"
#include "ui/canvas_window.h"

namespace vt {
namespace {

using namespace platform;
using testing::UiTest;

// Turns each callback into one line of text, so a test can compare the decoded values and their
// order with a plain list of strings.
class Recorder : public CanvasInputHandler {
public:
    void OnPointerDown(int32_t x, int32_t y) override { add("down", x, y); }
    void OnPointerMove(int32_t x, int32_t y, bool leftHeld) override { add(leftHeld ? "drag" : "move", x, y); }
    void OnPointerUp(int32_t x, int32_t y) override { add("up", x, y); }
    void OnPointerLeave() override { events.push_back("leave"); }
    void OnWheel(int32_t x, int32_t y, int32_t delta) override {
        add("wheel", x, y);
        // Extends the entry that add has just pushed, so a wheel turn stays one event.
        events.back() += " " + std::to_string(delta);
    }
    void OnKey(CanvasKey key, bool shift) override {
        // Keys are recorded by their enum value, so the expected lists hold numbers: Left is 1,
        // Right is 2 and Home is 5.
        events.push_back("key " + std::to_string(static_cast<int>(key)) + (shift ? " shift" : ""));
    }
    void OnCharacter(char c) override { events.push_back(std::string("char ") + c); }
    void OnFocusLost() override { events.push_back("focus lost"); }

    std::vector<std::string> events;

private:
    void add(const char* what, int32_t x, int32_t y) {
        events.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }
};

class CanvasWindowTest : public UiTest {
protected:
    void SetUp() override {
        // The base class is set up before the first window is made and, in TearDown, taken down
        // after the frame is released.
        UiTest::SetUp();
        frame = makeFrame(400, 300);
        area = CreateWindow("STATIC", "", style::Child | style::Visible, Rect::fromSize(50, 40, 200, 100),
                            frame->handle(), 7);
        // A second control that can take the focus, used to move it away from the area and as a
        // live handle beside a destroyed one.
        other = CreateWindow("EDIT", "", style::Child | style::Visible, Rect::fromSize(50, 200, 100, 20),
                             frame->handle(), 8);
        ASSERT_TRUE(IsWindow(area));
        settle();
    }
    void TearDown() override {
        frame = nullptr;
        UiTest::TearDown();
    }
    // Input is injected into the frame's surface, so positions are in the frame's coordinates. The
    // area starts at (50, 40), which the hook has to subtract.
    SurfaceId surface() { return GetWindowSurface(frame->handle()); }

    RefPtr<FrameWindow> frame;
    WindowHandle area, other;
};

TEST_F(CanvasWindowTest, InputArrivesDecodedInTheAreasOwnCoordinates) {
    Recorder r;
    CanvasWindow w;
    w.attach(area, &r);
    ASSERT_TRUE(w.attached());
    backend_.injectMouseMove(surface(), {60, 50});
    // The point (60, 50) less the area's corner (50, 40) gives 10,10. The press also moves the
    // focus to the area, without which the keys below would not arrive.
    backend_.injectMouseDown(surface(), {60, 50});
    // The x becomes 300 - 50 = 250, beyond the area's width of 200. The last argument marks the
    // left button as held, so the event is a drag and not a move.
    backend_.injectMouseMove(surface(), {300, 60}, 1);  // outside, but the area holds the capture
    backend_.injectMouseUp(surface(), {300, 60});
    backend_.injectWheel(surface(), {70, 45}, -240);
    settle();
    EXPECT_EQ(GetFocus(), area);
    backend_.injectKey(surface(), Key::Left);
    backend_.injectKey(surface(), Key::Right, kModShift);
    backend_.injectKey(surface(), Key::Home);
    // This key must leave no entry; the comparison with the full list would show an extra one.
    backend_.injectKey(surface(), Key::A);  // not one of the area's keys
    backend_.injectText(surface(), "+");
    settle();
    SetFocus(other);
    settle();
    const std::vector<std::string> expected = {
        "move 10,10",  "down 10,10", "drag 250,20", "up 250,20", "wheel 20,5 -240",
        "key 1",       "key 2 shift", "key 5",      "char +",    "focus lost"};
    EXPECT_EQ(r.events, expected);
}

TEST_F(CanvasWindowTest, DetachingGivesTheControlItsOwnWays) {
    Recorder r;
    CanvasWindow w;
    // Before: the static lets the mouse through to the frame.
    EXPECT_NE(WindowFromPoint(ClientToScreen(frame->handle(), {60, 50})), area);
    w.attach(area, &r);
    // Hooked, the static answers for its own area, so the same point that went to the frame now
    // finds the control.
    EXPECT_EQ(WindowFromPoint(ClientToScreen(frame->handle(), {60, 50})), area);
    w.detach();
    EXPECT_FALSE(w.attached());
    EXPECT_NE(WindowFromPoint(ClientToScreen(frame->handle(), {60, 50})), area);
    // The control's own procedure answers again.
    SendMessage(area, msg::MouseMove, 0, pointParam(10, 10));
    SendMessage(area, msg::KeyDown, static_cast<WParam>(Key::Left), 0);
    // A plain static reports itself as transparent, which is why the point lookup above passes
    // through it. Getting this answer shows that its own procedure is back.
    EXPECT_EQ(SendMessage(area, msg::HitTest, 0, 0), hit_test::Transparent);
    EXPECT_TRUE(r.events.empty());
    // Attaching again, or to another control, starts afresh.
    w.attach(area, &r);
    // The second attach must replace the first and not stack on it: the one mouse move below has
    // to arrive once.
    w.attach(area, &r);
    backend_.injectMouseMove(surface(), {61, 50});
    settle();
    EXPECT_EQ(r.events, std::vector<std::string>{"move 11,10"});
}

TEST_F(CanvasWindowTest, AControlThatGoesTakesTheHookWithIt) {
    Recorder r;
    {
        CanvasWindow w;
        w.attach(area, &r);
        // The control goes while the hook is still attached, so the hook must let go by itself.
        // The calls that follow have to do nothing on the dead window, and clientSize reports
        // failure.
        DestroyWindow(area);
        EXPECT_FALSE(w.attached());
        w.invalidate();
        w.invalidate(0, 0, 10, 10);
        int32_t width = -1, height = -1;
        EXPECT_FALSE(w.clientSize(width, height));
        w.detach();
    }
    // A dead handle or no handler attaches nothing.
    CanvasWindow w;
    // The variable still holds the handle of the destroyed control, so this attach must be
    // refused.
    w.attach(area, &r);
    EXPECT_FALSE(w.attached());
    w.attach(other, nullptr);
    EXPECT_FALSE(w.attached());
    settle();
    EXPECT_TRUE(r.events.empty());
}

TEST(CanvasPictureTest, DrawsOnceAndCopiesWithinTheTargetsClip) {
    CanvasPicture picture;
    EXPECT_TRUE(picture.resize(20, 10));
    // resize returns true only if the size changed, which tells a caller when the picture has to
    // be drawn again.
    EXPECT_FALSE(picture.resize(20, 10));
    EXPECT_TRUE(picture.resize(30, 10));
    EXPECT_EQ(picture.width(), 30);
    EXPECT_FALSE(picture.resize(30, 10));
    Canvas off;
    picture.attach(off, nullptr, 0xFF0000, 0);
    off.setBackColour(0xFF0000);
    off.fillRect(0, 0, 30, 10);
    // The drawing canvas is detached before the picture is copied; the pixels stay in the picture.
    off.detach();

    MemoryDc target(60, 40, 0xFFFFFF);
    Canvas canvas;
    canvas.attach({}, &target.dc(), nullptr, kColourWhite, kColourBlack, 0, 0);
    picture.drawOnto(canvas, 5, 5);
    EXPECT_EQ(target.bitmap().countColor(0xFF0000, target.bitmap().bounds()), 300);
    // The same 300 = 30 x 10 in the whole target and in this rectangle means that nothing was
    // copied outside it.
    EXPECT_EQ(target.bitmap().countColor(0xFF0000, Rect::fromSize(5, 5, 30, 10)), 300);
    // Only what the clip lets through is copied.
    MemoryDc clipped(60, 40, 0xFFFFFF);
    // The canvas moves from one target to the next without a detach in between, so attach has to
    // accept a canvas that is still attached.
    canvas.attach({}, &clipped.dc(), nullptr, kColourWhite, kColourBlack, 0, 0);
    canvas.setClip(10, 0, 4, 40);
    picture.drawOnto(canvas, 5, 5);
    // The clip leaves columns 10 to 13, and the picture covers rows 5 to 14, so 4 x 10 = 40 pixels
    // arrive.
    EXPECT_EQ(clipped.bitmap().countColor(0xFF0000, clipped.bitmap().bounds()), 40);
    canvas.detach();
    // An empty picture draws nothing.
    CanvasPicture empty;
    EXPECT_EQ(empty.width(), 0);
    canvas.attach({}, &clipped.dc(), nullptr, kColourWhite, kColourBlack, 0, 0);
    empty.drawOnto(canvas, 0, 0);
    // The second target is declared after the canvas and is destroyed before it, so the canvas has
    // to let go of its context here.
    canvas.detach();
}

} // namespace
} // namespace vt
