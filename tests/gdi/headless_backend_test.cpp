/*
 * Exercises the headless backend, which keeps its surfaces, event queue, clipboard and screen in
 * memory. Tests create surfaces, present bitmaps into them or inject input, then read back pixels,
 * bounds and events through the same object. Injected input is queued and comes out through
 * pollEvent or waitEvent in the order it went in. Unless real waits are switched on, waitEvent on
 * an empty queue returns immediately, so only the last test involves a second thread.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/gdi/png_codec.h"

namespace vt::platform {
namespace {

// Each test gets its own backend, so ids, focus and queued events do not carry over. Surfaces are
// visible unless a test passes other flags.
class Headless : public ::testing::Test {
protected:
    HeadlessBackend backend;
    SurfaceId make(Rect bounds, unsigned flags = kSurfaceVisible, std::string title = "Veltrasco") {
        return backend.createSurface({title, bounds, flags, 0});
    }
};

TEST(BackendFactory, ParsesNamesAndMakesHeadless) {
    struct Case { const char* name; std::optional<BackendKind> kind; };
    // Case is ignored, but the rest of the name must match exactly: a trailing space is rejected.
    const Case cases[] = {{"headless", BackendKind::Headless}, {"HEADLESS", BackendKind::Headless},
                          {"sdl", BackendKind::Sdl},           {"Sdl", BackendKind::Sdl},
                          {"", std::nullopt},                  {"x11", std::nullopt},
                          {"sdl ", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(parseBackendKind(c.name), c.kind) << c.name;
    const std::unique_ptr<Backend> b = createBackend(BackendKind::Headless);
    ASSERT_TRUE(b);
    EXPECT_STREQ(b->name(), "headless");
    EXPECT_EQ(b->screenSize(), (Size{1280, 800}));
    EXPECT_EQ(b->workArea(), (Rect{0, 0, 1280, 800}));
    EXPECT_EQ(b->logicalDpi(), 96);
}

TEST_F(Headless, SurfacesKeepTheirDescriptionAndStartWhite) {
    const SurfaceId main = make(Rect::fromSize(100, 50, 640, 480), kSurfaceVisible | kSurfaceResizable);
    const SurfaceId tip = make(Rect::fromSize(10, 10, 80, 20), kSurfaceVisible | kSurfaceTooltip, "tip");
    const SurfaceId hidden = make(Rect::fromSize(0, 0, 30, 30), 0);
    EXPECT_NE(main, 0u);
    EXPECT_NE(main, tip);
    // The list follows creation order and includes the hidden surface.
    EXPECT_EQ(backend.surfaces(), (std::vector<SurfaceId>{main, tip, hidden}));
    EXPECT_EQ(backend.surfaceBounds(main), Rect::fromSize(100, 50, 640, 480));
    EXPECT_TRUE(backend.isVisible(main));
    EXPECT_FALSE(backend.isVisible(hidden));
    EXPECT_EQ(backend.activeSurface(), main);  // a tooltip does not take the focus
    const auto* info = backend.surface(main);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->pixels.size(), (Size{640, 480}));
    EXPECT_EQ(info->pixels.countColor(0xFFFFFF), 640 * 480);
    backend.setTitle(main, "Veltrasco - Stocks");
    EXPECT_EQ(backend.surface(main)->desc.title, "Veltrasco - Stocks");
    // An unknown id gives an empty rectangle and "not visible" rather than an error.
    EXPECT_EQ(backend.surfaceBounds(999), Rect{});
    EXPECT_FALSE(backend.isVisible(999));
}

TEST_F(Headless, HugeOrNegativeSizesAreClamped) {
    // The width clamps from -5 to 0 and the height from 1 << 30 to the bitmap limit. With zero
    // width the surface has no pixels at all, whatever its height.
    const SurfaceId s = make(Rect::fromSize(0, 0, -5, 1 << 30));
    const Rect b = backend.surfaceBounds(s);
    EXPECT_EQ(b.width(), 0);
    EXPECT_EQ(b.height(), Bitmap::kMaxDimension);
    EXPECT_TRUE(backend.surface(s)->pixels.isEmpty());
    Bitmap frame(4, 4);
    EXPECT_TRUE(backend.present(s, frame, {0, 0, 4, 4}));  // nothing to copy, nothing broken
}

TEST_F(Headless, PresentCopiesOnlyTheDirtyPart) {
    const SurfaceId s = make(Rect::fromSize(0, 0, 20, 10));
    Bitmap frame(20, 10, 0xFF0000);
    EXPECT_TRUE(backend.present(s, frame, {5, 2, 9, 6}));
    const auto* info = backend.surface(s);
    EXPECT_EQ(info->pixels.countColor(0xFF0000), 16);
    // The same count inside the dirty rectangle as on the whole surface proves that the 16 pixels
    // (4x4) are in the right place.
    EXPECT_EQ(info->pixels.countColor(0xFF0000, {5, 2, 9, 6}), 16);
    EXPECT_EQ(info->presents, 1);
    EXPECT_TRUE(backend.present(s, frame, {-100, -100, 100, 100}));  // clamped to the surface
    EXPECT_EQ(backend.surface(s)->pixels.countColor(0xFF0000), 200);
    Bitmap small(4, 4, 0x00FF00);  // smaller frames show from the top-left
    // The dirty area is larger than the frame, so only the 4x4 pixels the frame really has can be
    // copied.
    EXPECT_TRUE(backend.present(s, small, {0, 0, 20, 10}));
    EXPECT_EQ(backend.surface(s)->pixels.countColor(0x00FF00), 16);
    // Presenting to an id that was never created reports failure.
    EXPECT_FALSE(backend.present(12345, frame, {0, 0, 20, 10}));
}

TEST_F(Headless, ResizingKeepsPresentedPixelsThatStillFit) {
    const SurfaceId s = make(Rect::fromSize(0, 0, 10, 10));
    backend.present(s, Bitmap(10, 10, 0x0000FF), {0, 0, 10, 10});
    backend.setBounds(s, Rect::fromSize(7, 8, 15, 5));
    EXPECT_EQ(backend.surfaceBounds(s), Rect::fromSize(7, 8, 15, 5));
    const auto* info = backend.surface(s);
    EXPECT_EQ(info->pixels.size(), (Size{15, 5}));
    // From 10x10 to 15x5 the common part is 10 wide and 5 high, hence 50 blue pixels.
    EXPECT_EQ(info->pixels.countColor(0x0000FF), 50);
    EXPECT_EQ(backend.pendingEvents(), 0u);  // programmatic changes send nothing

    // An injected resize stands for the user's action, so unlike setBounds it both changes the
    // bounds and queues an event.
    backend.injectResize(s, {30, 20});
    EXPECT_EQ(backend.surfaceBounds(s).width(), 30);
    Event e;
    ASSERT_TRUE(backend.pollEvent(e));
    EXPECT_EQ(e.type, EventType::Resized);
    EXPECT_EQ(e.size, (Size{30, 20}));
}

TEST_F(Headless, InjectedEventsComeBackInOrder) {
    const SurfaceId s = make(Rect::fromSize(200, 100, 300, 200));
    backend.injectMouseMove(s, {10, 20}, 1, kModShift);
    // A click queues two events, down and up, and so does a key, while a double click queues one;
    // that makes 10 events from 8 calls.
    backend.injectClick(s, {11, 21}, MouseButton::Right, kModCtrl);
    backend.injectDoubleClick(s, {12, 22});
    backend.injectWheel(s, {5, 5}, -240);
    backend.injectKey(s, Key::Tab, kModShift);
    // Both characters arrive in a single Text event, with the byte above 0x7F unchanged.
    backend.injectText(s, "a\xE9");
    backend.injectClose(s);
    backend.injectQuit();
    struct Want { EventType type; Point pos; MouseButton button; Key key; unsigned mods; };
    const Want want[] = {
        {EventType::MouseMove, {10, 20}, MouseButton::None, Key::Unknown, kModShift},
        {EventType::MouseDown, {11, 21}, MouseButton::Right, Key::Unknown, kModCtrl},
        {EventType::MouseUp, {11, 21}, MouseButton::Right, Key::Unknown, kModCtrl},
        {EventType::MouseDoubleClick, {12, 22}, MouseButton::Left, Key::Unknown, 0},
        {EventType::MouseWheel, {5, 5}, MouseButton::None, Key::Unknown, 0},
        {EventType::KeyDown, {}, MouseButton::None, Key::Tab, kModShift},
        {EventType::KeyUp, {}, MouseButton::None, Key::Tab, kModShift},
        {EventType::Text, {}, MouseButton::None, Key::Unknown, 0},
        {EventType::Close, {}, MouseButton::None, Key::Unknown, 0},
        {EventType::Quit, {}, MouseButton::None, Key::Unknown, 0},
    };
    EXPECT_EQ(backend.pendingEvents(), std::size(want));
    for (const Want& w : want) {
        Event e;
        ASSERT_TRUE(backend.pollEvent(e));
        EXPECT_EQ(e.type, w.type);
        EXPECT_EQ(e.pos, w.pos);
        EXPECT_EQ(e.button, w.button);
        EXPECT_EQ(e.key, w.key);
        EXPECT_EQ(e.modifiers, w.mods);
        // Quit concerns the application rather than one surface, so its surface field is left
        // unchecked.
        if (w.type != EventType::Quit) { EXPECT_EQ(e.surface, s); }
        if (w.type == EventType::MouseMove) { EXPECT_EQ(e.buttons, 1u); }
        if (w.type == EventType::MouseWheel) { EXPECT_EQ(e.wheelDelta, -240); }
        if (w.type == EventType::Text) { EXPECT_EQ(e.text, "a\xE9"); }
    }
    Event none;
    EXPECT_FALSE(backend.pollEvent(none));
    EXPECT_FALSE(backend.waitEvent(none, 60000));  // returns at once without real waits
    // The wheel event at (5,5) came last, and the surface starts at (200,100), which gives
    // (205,105). The key, text and close events after it leave the cursor alone.
    EXPECT_EQ(backend.cursorPosition(), (Point{205, 105}));  // the last mouse event, on the screen
}

TEST_F(Headless, DestroyingASurfaceDropsItsQueuedEvents) {
    const SurfaceId a = make(Rect::fromSize(0, 0, 10, 10));
    const SurfaceId b = make(Rect::fromSize(0, 0, 10, 10));
    backend.injectKey(a, Key::A);
    backend.injectKey(b, Key::B);
    // Surface a holds the mouse when it is destroyed, so the capture has to be released with it,
    // not left on a dead id.
    backend.captureMouse(a, true);
    EXPECT_EQ(backend.captureSurface(), a);
    backend.destroySurface(a);
    EXPECT_EQ(backend.surface(a), nullptr);
    EXPECT_EQ(backend.captureSurface(), 0u);
    EXPECT_EQ(backend.activeSurface(), b);
    // The two left are the key down and key up of surface b; those of a are gone.
    EXPECT_EQ(backend.pendingEvents(), 2u);
    Event e;
    ASSERT_TRUE(backend.pollEvent(e));
    EXPECT_EQ(e.surface, b);
    backend.destroySurface(a);  // twice is harmless
}

TEST_F(Headless, ClipboardCursorAndActivation) {
    EXPECT_EQ(backend.clipboardText(), "");
    backend.setClipboardText("12.5");
    EXPECT_EQ(backend.clipboardText(), "12.5");
    backend.setCursor(CursorShape::Wait);
    EXPECT_EQ(backend.cursor(), CursorShape::Wait);
    const SurfaceId a = make(Rect::fromSize(0, 0, 10, 10));
    // Neither this surface nor the popup may take the focus when it appears, although both are
    // created visible after a.
    const SurfaceId b = make(Rect::fromSize(0, 0, 10, 10), kSurfaceVisible | kSurfaceNoActivate);
    const SurfaceId popup = make(Rect::fromSize(0, 0, 10, 10), kSurfaceVisible | kSurfacePopup);
    EXPECT_EQ(backend.activeSurface(), a);
    const SurfaceId later = make(Rect::fromSize(0, 0, 10, 10), 0);
    backend.setVisible(later, true);  // showing a normal surface activates it
    EXPECT_EQ(backend.activeSurface(), later);
    // Showing a popup again must not activate it either, unlike the normal surface above.
    backend.setVisible(popup, false);
    backend.setVisible(popup, true);
    EXPECT_EQ(backend.activeSurface(), later);
    // The flag only stops activation on showing; an explicit request still works.
    backend.activate(b);
    EXPECT_EQ(backend.activeSurface(), b);
    // Hiding the active surface leaves none active (id 0), even though others are still visible.
    backend.setVisible(b, false);
    EXPECT_EQ(backend.activeSurface(), 0u);
}

TEST_F(Headless, ScreenshotsOfASurfaceAndOfTheScreen) {
    const SurfaceId back = make(Rect::fromSize(0, 0, 40, 30));
    // Covers screen {30,20,50,40}, overlapping the back surface in {30,20,40,30}. Point (35,25)
    // lies in both and shows which one wins, while (45,35) lies in the front one alone.
    const SurfaceId front = make(Rect::fromSize(30, 20, 20, 20));
    const SurfaceId hidden = make(Rect::fromSize(0, 0, 60, 60), 0);
    backend.present(back, Bitmap(40, 30, 0x0000FF), {0, 0, 40, 30});
    backend.present(front, Bitmap(20, 20, 0xFF0000), {0, 0, 20, 20});
    // The hidden surface is the newest and would cover each point sampled below, so any green on
    // the screen means it was drawn by mistake.
    backend.present(hidden, Bitmap(60, 60, 0x00FF00), {0, 0, 60, 60});
    const Bitmap screen = backend.composeScreen();
    EXPECT_EQ(screen.size(), (Size{1280, 800}));
    EXPECT_EQ(screen.pixel(5, 5), 0x0000FFu);
    EXPECT_EQ(screen.pixel(35, 25), 0xFF0000u);  // later surfaces on top
    EXPECT_EQ(screen.pixel(45, 35), 0xFF0000u);
    EXPECT_EQ(screen.pixel(45, 45), 0x000000u);  // below both: the bare screen
    EXPECT_EQ(screen.countColor(0x00FF00), 0);

    const std::string dir = std::filesystem::temp_directory_path().string();
    // The process id keeps test runs going on at the same time from overwriting each other's
    // files.
    const std::string one = dir + "/vt_headless_" + std::to_string(::getpid()) + "_surface.png";
    const std::string all = dir + "/vt_headless_" + std::to_string(::getpid()) + "_screen.png";
    ASSERT_TRUE(backend.saveScreenshot(front, one));
    // Id 0 asks for the whole composed screen instead of a single surface.
    ASSERT_TRUE(backend.saveScreenshot(0, all));
    Bitmap read;
    ASSERT_TRUE(readPng(one, read));
    // PNG is lossless, so the file read back must equal the surface pixel for pixel.
    EXPECT_EQ(read, backend.surface(front)->pixels);
    ASSERT_TRUE(readPng(all, read));
    EXPECT_EQ(read, screen);
    std::filesystem::remove(one);
    std::filesystem::remove(all);
    EXPECT_FALSE(backend.saveScreenshot(777, one));
}

TEST_F(Headless, WakeEndsAWaitFromAnotherThread) {
    // Without this waitEvent could return before the other thread has called wake.
    backend.setRealWaits(true);
    // The wake may come before the wait starts, so it has to be kept as an event and not just
    // signal a thread already waiting.
    std::thread other([this] { backend.wake(); });
    Event e;
    const bool got = backend.waitEvent(e, 600000);  // ends on the wake, not the time-out
    // Joined before the assertion, because a failing ASSERT returns at once and destroying a
    // thread that is still joinable ends the program.
    other.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(e.type, EventType::Wake);
}

}  // namespace
}  // namespace vt::platform
