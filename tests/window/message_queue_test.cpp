// The queue: order of posted messages, input, paint and timers; paint generation from invalid
// regions; translation; registered messages; creation and destruction order.
#include <algorithm>

#include "tests/window/window_fixture.h"

namespace vt::platform::testing {
namespace {

// Fills the message queue with posted messages, invalid regions, timers and injected input, then
// checks what comes out and in which order. Where the exact order matters a test takes single
// messages with PeekMessage; elsewhere pump() runs the queue and the fixture's record of received
// messages is examined. Handlers set with onMessage replace a window's answer to chosen messages
// and return std::nullopt for the rest. Most tests pump once after creating windows, so that the
// first painting does not mix with the messages under test. Time moves only when a test advances
// now_.
class QueueTest : public WindowTest {};

TEST_F(QueueTest, PostedMessagesComeBeforePaintAndPaintOnlyWhenTheQueueIsEmpty) {
    const WindowHandle top = makeTop();
    pump();
    // Invalidated before anything is posted, so Paint coming last shows that it is made when the
    // queue has nothing else, and not put in line at the time of the call.
    InvalidateRect(top);
    PostMessage(top, msg::User + 1);
    PostMessage(top, msg::User + 2);

    MessageRecord m;
    ASSERT_TRUE(PeekMessage(m));
    EXPECT_EQ(m.message, msg::User + 1);
    ASSERT_TRUE(PeekMessage(m));
    EXPECT_EQ(m.message, msg::User + 2);
    ASSERT_TRUE(PeekMessage(m));
    EXPECT_EQ(m.message, msg::Paint);
    EXPECT_EQ(m.window, top);
    // Paint stays until the window is painted.
    ASSERT_TRUE(PeekMessage(m));
    EXPECT_EQ(m.message, msg::Paint);
    // Dispatching lets the window paint and so validates it. Taking Paint out of the queue does
    // not do that, which is why the two peeks above both return it.
    DispatchMessage(m);
    EXPECT_FALSE(PeekMessage(m));
}

TEST_F(QueueTest, PeekWithoutRemovingLeavesTheMessage) {
    const WindowHandle top = makeTop();
    pump();
    PostMessage(top, msg::User);
    MessageRecord m;
    // The first peek leaves the message in place and the second takes it out. Were the first one
    // to remove it, the second would fail, and were the second to leave it, the last check would.
    ASSERT_TRUE(PeekMessage(m, {}, 0, 0, kPeekNoRemove));
    ASSERT_TRUE(PeekMessage(m, {}, 0, 0, kPeekRemove));
    EXPECT_EQ(m.message, msg::User);
    EXPECT_FALSE(PeekMessage(m));
}

TEST_F(QueueTest, PaintOnlyPeekLeavesOtherMessagesQueued) {
    const WindowHandle top = makeTop();
    pump();
    PostMessage(top, msg::User);
    InvalidateRect(top);
    MessageRecord m;
    // The two limits form a range holding Paint alone. The peek passes over the message posted
    // earlier without removing or reordering it, and the unfiltered peek at the end still finds
    // it.
    ASSERT_TRUE(PeekMessage(m, {}, msg::Paint, msg::Paint));
    EXPECT_EQ(m.message, msg::Paint);
    DispatchMessage(m);
    EXPECT_FALSE(PeekMessage(m, {}, msg::Paint, msg::Paint));
    ASSERT_TRUE(PeekMessage(m));
    EXPECT_EQ(m.message, msg::User);
}

TEST_F(QueueTest, EraseBackgroundComesBeforeThePaintingAndPaintsFirst) {
    const WindowHandle top = makeTop();
    pump();
    std::vector<std::string> order;
    // The handler notes each stage in order. The expected paint, erase, begun shows that the
    // background is erased from inside BeginPaint, after the Paint message has arrived but before
    // the procedure can draw.
    onMessage(top, [&](WindowHandle h, Message m, WParam w, LParam) -> std::optional<LResult> {
        if (m == msg::EraseBackground) {
            order.push_back("erase");
            reinterpret_cast<DeviceContext*>(w)->fillRect(GetClientRect(h), rgb(255, 0, 0));
            // A result other than zero says the background is done, so BeginPaint reports erase as
            // false and the procedure need not clear the area itself.
            return 1;
        }
        if (m == msg::Paint) {
            order.push_back("paint");
            PaintInfo pi;
            DeviceContext* dc = BeginPaint(h, pi);
            order.push_back("begun");
            EXPECT_FALSE(pi.erase);
            dc->fillRect({0, 0, 10, 10}, rgb(0, 0, 255));
            EndPaint(h, pi);
            return 0;
        }
        return std::nullopt;
    });
    InvalidateRect(top, std::nullopt, true);
    pump();
    EXPECT_EQ(order, (std::vector<std::string>{"paint", "erase", "begun"}));
    const Bitmap* bmp = GetWindowBitmap(top);
    ASSERT_NE(bmp, nullptr);
    // The blue square of 10 x 10 covers part of the red, leaving 120000 - 100 red pixels. Had the
    // erasing come after the drawing, no blue would be left.
    EXPECT_EQ(bmp->countColor(rgb(0, 0, 255)), 100);
    EXPECT_EQ(bmp->countColor(rgb(255, 0, 0)), 400 * 300 - 100);
    // What was painted reached the display.
    const HeadlessBackend::SurfaceInfo* info = backend_.surface(GetWindowSurface(top));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->pixels.countColor(rgb(0, 0, 255)), 100);
}

TEST_F(QueueTest, InvalidationWithoutEraseSkipsEraseBackground) {
    const WindowHandle top = makeTop();
    pump();
    clearReceived();
    // The last argument asks for no erasing, so BeginPaint has no reason to send EraseBackground,
    // while the Paint itself still comes.
    InvalidateRect(top, Rect{0, 0, 5, 5}, false);
    pump();
    EXPECT_EQ(receivedOf(msg::EraseBackground, top).size(), 0u);
    EXPECT_EQ(receivedOf(msg::Paint, top).size(), 1u);
}

TEST_F(QueueTest, InvalidRectanglesUniteIntoOnePaint) {
    const WindowHandle top = makeTop();
    pump();
    std::vector<Rect> painted;
    onMessage(top, [&](WindowHandle h, Message m, WParam, LParam) -> std::optional<LResult> {
        if (m != msg::Paint) return std::nullopt;
        PaintInfo pi;
        BeginPaint(h, pi);
        painted.push_back(pi.paintRect);
        EndPaint(h, pi);
        return 0;
    });
    InvalidateRect(top, Rect{10, 10, 20, 20});
    InvalidateRect(top, Rect{50, 40, 60, 45});
    Rect update;
    ASSERT_TRUE(GetUpdateRect(top, update));
    // The update area is kept as one enclosing rectangle: left and top come from the first
    // rectangle, right and bottom from the second. The space between them is repainted too,
    // although nobody invalidated it.
    EXPECT_EQ(update, (Rect{10, 10, 60, 45}));
    pump();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0], (Rect{10, 10, 60, 45}));
    EXPECT_FALSE(GetUpdateRect(top, update));
}

TEST_F(QueueTest, ValidatedWindowsGetNoPaintAndHiddenOnesWait) {
    const WindowHandle top = makeTop();
    // The style 0 leaves the child hidden. Invalidating it below brings no Paint, and showing it
    // then brings exactly one.
    const WindowHandle child = makeChild(top, Rect::fromSize(10, 10, 50, 50), 7, 0);
    pump();
    clearReceived();
    InvalidateRect(top);
    ValidateRect(top);
    InvalidateRect(child);
    pump();
    EXPECT_TRUE(receivedOf(msg::Paint).empty());
    ShowWindow(child, true);
    pump();
    EXPECT_EQ(receivedOf(msg::Paint, child).size(), 1u);
}

TEST_F(QueueTest, AProcedureThatIgnoresPaintIsNotAskedForever) {
    const WindowHandle top = makeTop();
    onMessage(top, [](WindowHandle, Message m, WParam, LParam) -> std::optional<LResult> {
        // A Paint that is merely peeked keeps coming back, so dispatching must settle it even when
        // the procedure skips BeginPaint. Otherwise pump would find the window invalid again and
        // again and not return.
        if (m == msg::Paint) return 0;  // never calls BeginPaint
        return std::nullopt;
    });
    InvalidateRect(top);
    clearReceived();
    pump();
    EXPECT_EQ(receivedOf(msg::Paint, top).size(), 1u);
}

TEST_F(QueueTest, ParentsPaintBeforeChildrenAndSiblingsAboveAreNotOverpainted) {
    const WindowHandle top = makeTop(Rect::fromSize(0, 0, 100, 100));
    // The children cover 10 to 50 and 30 to 70 in both directions, so they share a square of 20 x
    // 20. The one created later lies on top and owns those pixels.
    const WindowHandle lower = makeChild(top, Rect::fromSize(10, 10, 40, 40), 1);
    const WindowHandle upper = makeChild(top, Rect::fromSize(30, 30, 40, 40), 2);
    const std::map<std::uint32_t, Color> colours = {
        {top.value, rgb(200, 200, 200)}, {lower.value, rgb(255, 0, 0)}, {upper.value, rgb(0, 0, 255)}};
    std::vector<WindowHandle> order;
    for (WindowHandle w : {top, lower, upper}) {
        // The handle w is captured by value because the loop variable is gone when the handler
        // runs. The vector and the map outlive the pumping and are captured by reference.
        onMessage(w, [&, w](WindowHandle h, Message m, WParam, LParam) -> std::optional<LResult> {
            if (m != msg::Paint) return std::nullopt;
            order.push_back(w);
            PaintInfo pi;
            DeviceContext* dc = BeginPaint(h, pi);
            // Paint far beyond the window: the clip keeps it inside.
            dc->fillRect({-500, -500, 500, 500}, colours.at(h.value));
            EndPaint(h, pi);
            return 0;
        });
    }
    pump();
    EXPECT_EQ(order, (std::vector<WindowHandle>{top, lower, upper}));
    const Bitmap& bmp = *GetWindowBitmap(top);
    // Of 10000 pixels the upper child keeps all its 1600, the lower one 1600 - 400 = 1200, and the
    // parent the remaining 7200.
    EXPECT_EQ(bmp.countColor(rgb(0, 0, 255)), 40 * 40);
    EXPECT_EQ(bmp.countColor(rgb(255, 0, 0)), 40 * 40 - 20 * 20);
    EXPECT_EQ(bmp.countColor(rgb(200, 200, 200)), 100 * 100 - 40 * 40 - (40 * 40 - 20 * 20));

    // Repainting the lower sibling alone leaves the upper one's pixels.
    order.clear();
    // Just the lower child is asked to paint, so nothing would restore the upper one if the
    // overlap were drawn over. The point (35, 35) lies in the overlap and must stay blue. The
    // reference bmp still shows the current pixels, since painting goes into the same bitmap.
    InvalidateRect(lower);
    pump();
    EXPECT_EQ(order, (std::vector<WindowHandle>{lower}));
    EXPECT_EQ(bmp.countColor(rgb(0, 0, 255)), 40 * 40);
    EXPECT_EQ(bmp.pixel(35, 35), rgb(0, 0, 255));
    EXPECT_EQ(bmp.pixel(15, 15), rgb(255, 0, 0));
}

TEST_F(QueueTest, ChildrenAreClippedToTheirParents) {
    const WindowHandle top = makeTop(Rect::fromSize(0, 0, 100, 100));
    const WindowHandle mid = makeChild(top, Rect::fromSize(50, 50, 30, 30));
    // In the top window's coordinates this child runs from 70 to 110, but its parent ends at 80.
    // Clipping to the top window alone would let 30 x 30 pixels through instead of 10 x 10.
    const WindowHandle inner = makeChild(mid, Rect::fromSize(20, 20, 40, 40));
    onMessage(inner, [](WindowHandle h, Message m, WParam, LParam) -> std::optional<LResult> {
        if (m != msg::Paint) return std::nullopt;
        PaintInfo pi;
        DeviceContext* dc = BeginPaint(h, pi);
        dc->fillRect(GetClientRect(h), rgb(0, 255, 0));
        EndPaint(h, pi);
        return 0;
    });
    pump();
    // Only the 10 x 10 corner of the inner window lies inside its parent.
    EXPECT_EQ(GetWindowBitmap(top)->countColor(rgb(0, 255, 0)), 100);
    EXPECT_EQ(GetWindowBitmap(top)->pixel(75, 75), rgb(0, 255, 0));
}

TEST_F(QueueTest, HidingAChildRepaintsWhatItCovered) {
    const WindowHandle top = makeTop(Rect::fromSize(0, 0, 100, 100));
    const WindowHandle child = makeChild(top, Rect::fromSize(10, 10, 20, 20));
    onMessage(child, [](WindowHandle h, Message m, WParam, LParam) -> std::optional<LResult> {
        if (m != msg::Paint) return std::nullopt;
        PaintInfo pi;
        BeginPaint(h, pi)->fillRect(GetClientRect(h), rgb(255, 0, 255));
        EndPaint(h, pi);
        return 0;
    });
    pump();
    ASSERT_EQ(GetWindowBitmap(top)->countColor(rgb(255, 0, 255)), 400);
    // Hiding must invalidate the area in the parent, since the child's 400 pixels stay in the
    // shared bitmap until the parent paints over them.
    ShowWindow(child, false);
    pump();
    EXPECT_EQ(GetWindowBitmap(top)->countColor(rgb(255, 0, 255)), 0);
}

TEST_F(QueueTest, QuitEndsGetMessageAndDispatchIgnoresIt) {
    makeTop();
    pump();
    PostQuitMessage(3);
    MessageRecord m;
    // GetMessage returns false for Quit, which ends a message loop, but still fills in the record,
    // so the exit code can be read from wparam.
    EXPECT_FALSE(GetMessage(m));
    EXPECT_EQ(m.message, msg::Quit);
    EXPECT_EQ(m.wparam, 3u);
    // Quit belongs to no window, so dispatching it calls no procedure and gives 0.
    EXPECT_EQ(DispatchMessage(m), 0);
}

TEST_F(QueueTest, TimersFireWhenDueAndOnlyWhenNothingElseWaits) {
    const WindowHandle top = makeTop();
    pump();
    ASSERT_TRUE(SetTimer(top, 42, 100));
    clearReceived();
    pump();
    EXPECT_TRUE(receivedOf(msg::Timer).empty());
    // The timer is due from here on, before the other message is posted, and yet the posted one is
    // delivered first.
    now_ += 100;
    PostMessage(top, msg::User);
    MessageRecord m;
    ASSERT_TRUE(PeekMessage(m));
    EXPECT_EQ(m.message, msg::User);
    ASSERT_TRUE(PeekMessage(m));
    EXPECT_EQ(m.message, msg::Timer);
    EXPECT_EQ(m.wparam, 42u);
    EXPECT_FALSE(PeekMessage(m));  // rescheduled, not due again yet
    // Taking the timer message set the next due time 100 later, so the timer repeats without being
    // set again. After KillTimer no amount of time brings it back, and a second KillTimer finds
    // nothing to remove.
    now_ += 100;
    EXPECT_TRUE(PeekMessage(m));
    EXPECT_TRUE(KillTimer(top, 42));
    now_ += 1000;
    EXPECT_FALSE(PeekMessage(m));
    EXPECT_FALSE(KillTimer(top, 42));
}

TEST_F(QueueTest, TranslateQueuesCharactersForControlKeys) {
    const WindowHandle top = makeTop();
    pump();
    SetFocus(top);
    struct Case {
        unsigned key;
        unsigned modifiers;
        int expected;  // -1: no character
    };
    // Ctrl with a letter gives the letter's place in the alphabet: C is 3 and V is 22. A plain A
    // gives no character, because typed text arrives separately and the letter would otherwise
    // come twice. Left has no character at all.
    const Case cases[] = {
        {key::Backspace, kModNone, 8}, {key::Tab, kModNone, 9},     {key::Return, kModNone, 13},
        {key::Escape, kModNone, 27},   {'C', kModCtrl, 3},          {'V', kModCtrl, 22},
        {'A', kModNone, -1},           {key::Left, kModNone, -1},
    };
    for (const Case& c : cases) {
        clearReceived();
        key(c.key, c.modifiers);
        pump();
        const std::vector<Received> chars = receivedOf(msg::Char, top);
        if (c.expected < 0) {
            EXPECT_TRUE(chars.empty()) << "key " << c.key;
        } else {
            ASSERT_EQ(chars.size(), 1u) << "key " << c.key;
            EXPECT_EQ(chars[0].wparam, static_cast<WParam>(c.expected));
        }
    }
    // Typed text arrives as characters of its own.
    clearReceived();
    // The second character is above 127. It must arrive as 0xE9: widening a signed char directly
    // would give a negative value and so a huge wparam.
    type("h\xE9");
    pump();
    const std::vector<Received> chars = receivedOf(msg::Char, top);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wparam, static_cast<WParam>('h'));
    EXPECT_EQ(chars[1].wparam, 0xE9u);
}

TEST_F(QueueTest, RegisteredMessagesAreUniquePerNameIgnoringCase) {
    const Message a = RegisterWindowMessage("VELTRASCO 1.0");
    const Message b = RegisterWindowMessage("veltrasco 1.0");
    const Message c = RegisterWindowMessage("MSWHEEL_ROLLMSG");
    // Registered numbers start at FirstRegistered, which keeps them apart from the fixed message
    // numbers. An empty name is refused with 0.
    EXPECT_GE(a, msg::FirstRegistered);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST_F(QueueTest, CreationAndDestructionOrder) {
    const WindowHandle top = makeTop(Rect::fromSize(0, 0, 100, 100), 0);
    const WindowHandle child = makeChild(top, Rect::fromSize(0, 0, 10, 10));
    const WindowHandle grandchild = makeChild(child, Rect::fromSize(0, 0, 5, 5));
    std::vector<Message> childMsgs = messagesOf(child);
    // Stops the test before the three elements are read if fewer messages arrived. A new window
    // gets Create first, so it can set itself up before it learns its size and position.
    ASSERT_GE(childMsgs.size(), 3u);
    EXPECT_EQ(childMsgs[0], msg::Create);
    EXPECT_EQ(childMsgs[1], msg::Size);
    EXPECT_EQ(childMsgs[2], msg::Move);

    clearReceived();
    EXPECT_TRUE(DestroyWindow(top));
    std::vector<WindowHandle> destroyed;
    for (const Received& r : receivedOf(msg::Destroy)) destroyed.push_back(r.window);
    // Destroy goes from the outside in: a parent hears of it before its children, and one call
    // takes the whole tree away.
    EXPECT_EQ(destroyed, (std::vector<WindowHandle>{top, child, grandchild}));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(grandchild));
    // A dead handle is harmless everywhere.
    EXPECT_EQ(SendMessage(child, msg::User), 0);
    EXPECT_FALSE(PostMessage(child, msg::User));
    EXPECT_FALSE(ShowWindow(child, true));
    EXPECT_EQ(GetWindowText(child), "");
    EXPECT_FALSE(DestroyWindow(child));
}

TEST_F(QueueTest, CreateAnsweringMinusOneRefusesTheWindow) {
    WindowClass cls;
    cls.name = "Refuser";
    cls.proc = [](WindowHandle h, Message m, WParam w, LParam l) -> LResult {
        // Answering -1 to Create refuses the window, and CreateWindow then returns an empty
        // handle. Other messages go to the default procedure.
        return m == msg::Create ? -1 : DefWindowProc(h, m, w, l);
    };
    ASSERT_TRUE(RegisterClass(cls));
    EXPECT_FALSE(RegisterClass(cls));  // the name is taken
    // Class names are matched without regard to case, so this does reach the class registered
    // above, and the refusal comes from its procedure.
    EXPECT_FALSE(CreateWindow("refuser", "", style::Popup, Rect::fromSize(0, 0, 10, 10)));
    EXPECT_FALSE(CreateWindow("NoSuchClass", "", style::Popup, Rect::fromSize(0, 0, 10, 10)));
    EXPECT_FALSE(CreateWindow("Refuser", "", style::Child, Rect::fromSize(0, 0, 10, 10)));  // child without parent
}

TEST_F(QueueTest, OwnedWindowsGoWithTheirOwner) {
    const WindowHandle owner = makeTop();
    const WindowHandle popup = CreateWindow("TestRecorder", "pop", style::Popup | style::Visible,
                                            Rect::fromSize(10, 10, 50, 50), owner);
    ASSERT_TRUE(popup);
    EXPECT_EQ(GetOwnerWindow(popup), owner);
    // A pop-up has a surface of its own, unlike a child. Destroying the owner must release both,
    // which the empty surface list at the end confirms.
    EXPECT_NE(GetWindowSurface(popup), GetWindowSurface(owner));
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_TRUE(backend_.surfaces().empty());
}

TEST_F(QueueTest, TextGoesThroughTheProcedure) {
    const WindowHandle top = makeTop();
    EXPECT_TRUE(SetWindowText(top, "Veltrasco"));
    EXPECT_EQ(GetWindowText(top), "Veltrasco");
    EXPECT_EQ(GetWindowTextLength(top), 9);
    // For a top-level window the text is also passed on as the title of its surface.
    EXPECT_EQ(backend_.surface(GetWindowSurface(top))->desc.title, "Veltrasco");
    // A procedure may answer the text itself.
    onMessage(top, [](WindowHandle, Message m, WParam w, LParam l) -> std::optional<LResult> {
        if (m == msg::GetTextLength) return 3;
        if (m == msg::GetText) {
            // The size in wparam includes the terminating zero, as snprintf writes at most that
            // many bytes with it. For abc to arrive whole, the caller must offer at least 4, one
            // more than the length answered above.
            std::snprintf(reinterpret_cast<char*>(l), w, "%s", "abc");
            return 3;
        }
        return std::nullopt;
    });
    EXPECT_EQ(GetWindowText(top), "abc");
}

TEST_F(QueueTest, BroadcastReachesEveryTopLevelWindow) {
    const WindowHandle a = makeTop();
    const WindowHandle b = makeTop();
    // The child is there to show that a broadcast leaves children out: two messages arrive, not
    // three, in the order the top-level windows were created.
    makeChild(a, Rect::fromSize(0, 0, 5, 5));
    const Message m = RegisterWindowMessage("VELTRASCO 1.0");
    clearReceived();
    BroadcastMessage(m);
    const std::vector<Received> got = receivedOf(m);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].window, a);
    EXPECT_EQ(got[1].window, b);
    // Both windows have this class, and the first one created is found. The class name is compared
    // without regard to case.
    EXPECT_EQ(FindWindow("testrecorder"), a);
}

TEST_F(QueueTest, ResizeByTheUserKeepsTheMinimumTrackingSize) {
    const WindowHandle top = makeTop(Rect::fromSize(0, 0, 400, 300), style::Visible | style::ThickFrame);
    onMessage(top, [](WindowHandle, Message m, WParam, LParam l) -> std::optional<LResult> {
        if (m == msg::GetMinMaxInfo) {
            // The handler fills the caller's structure in place. Width and height are limited
            // separately: a request for 100 x 250 becomes 300 x 250, as only the width is below
            // the minimum.
            reinterpret_cast<MinMaxInfo*>(l)->minTrackSize = {300, 200};
            return 0;
        }
        return std::nullopt;
    });
    pump();
    clearReceived();
    backend_.injectResize(GetWindowSurface(top), {100, 250});
    pump();
    EXPECT_EQ(GetClientRect(top), (Rect{0, 0, 300, 250}));
    EXPECT_EQ(GetWindowBitmap(top)->size(), (Size{300, 250}));
    const std::vector<Received> sizes = receivedOf(msg::Size, top);
    // The window hears of the resize once, with the size already corrected. A message with the
    // requested 100 first would make it lay itself out twice.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].lparam, static_cast<LParam>(makeParam(300, 250)));
}

TEST_F(QueueTest, CloseBoxBecomesSysCommandThenCloseThenDestroy) {
    const WindowHandle top = makeTop();
    pump();
    clearReceived();
    backend_.injectClose(GetWindowSurface(top));
    pump();
    const std::vector<Message> seen = messagesOf(top);
    const auto sys = std::find(seen.begin(), seen.end(), msg::SysCommand);
    const auto close = std::find(seen.begin(), seen.end(), msg::Close);
    const auto destroy = std::find(seen.begin(), seen.end(), msg::Destroy);
    // All three must be present before their places are compared, since a missing one would be the
    // end iterator and could satisfy a comparison by accident. The record outlives the window, so
    // it can be read after the window is destroyed.
    ASSERT_NE(sys, seen.end());
    ASSERT_NE(close, seen.end());
    ASSERT_NE(destroy, seen.end());
    EXPECT_LT(sys, close);
    EXPECT_LT(close, destroy);
    EXPECT_FALSE(IsWindow(top));
}

}  // namespace
}  // namespace vt::platform::testing
