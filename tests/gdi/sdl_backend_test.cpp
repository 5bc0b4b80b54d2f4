/*
 * Runs the SDL backend through the life of a surface, the clipboard, wake events and its limit of
 * one instance. The fixture selects SDL's dummy driver and creates a new backend for each test,
 * and the tests are skipped if that fails. The backend must be gone before another can be created,
 * so its owner is the fixture, which is destroyed after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/backend/backend.h"
#include "platform/backend/sdl/sdl_backend.h"

namespace vt::platform {
namespace {

// The dummy video driver needs no display, so this runs anywhere SDL is installed.
class SdlDummy : public ::testing::Test {
protected:
    // The driver variable has to be set before the backend is created, because SDL reads it when
    // video starts. Skipping here also keeps the test body from running with a null backend.
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        backend = createBackend(BackendKind::Sdl);
        if (!backend) GTEST_SKIP() << "SDL video did not start";
    }
    std::unique_ptr<Backend> backend;
};

TEST_F(SdlDummy, CreatesPresentsAndDestroysASurface) {
    EXPECT_STREQ(backend->name(), "sdl");
    const SurfaceId s = backend->createSurface({"Veltrasco \xE9", Rect::fromSize(10, 20, 64, 48), kSurfaceVisible, 0});
    ASSERT_NE(s, 0u);
    EXPECT_EQ(backend->surfaceBounds(s).width(), 64);
    EXPECT_EQ(backend->surfaceBounds(s).height(), 48);
    EXPECT_TRUE(backend->isVisible(s));
    Bitmap frame(64, 48, 0x3399FF);
    EXPECT_TRUE(backend->present(s, frame, {0, 0, 64, 48}));
    // The second call passes the complete frame again but names only a part of it as changed.
    EXPECT_TRUE(backend->present(s, frame, {4, 4, 20, 20}));
    Bitmap bigger(80, 60, 0xF0F0F0);  // a new size makes a new texture
    EXPECT_TRUE(backend->present(s, bigger, {0, 0, 80, 60}));
    backend->setTitle(s, "Other");
    backend->setBounds(s, Rect::fromSize(0, 0, 100, 50));
    EXPECT_EQ(backend->surfaceBounds(s).width(), 100);
    backend->setCursor(CursorShape::IBeam);
    backend->setVisible(s, false);
    EXPECT_FALSE(backend->isVisible(s));
    Event e;
    // Empties the event queue. The limit of 100 ends the loop even if events keep coming.
    for (int i = 0; i < 100 && backend->pollEvent(e); ++i) {
    }
    backend->destroySurface(s);
    // An id that has been destroyed is refused with false.
    EXPECT_FALSE(backend->present(s, frame, {0, 0, 64, 48}));
    EXPECT_GT(backend->screenSize().width, 0);
    EXPECT_FALSE(backend->workArea().isEmpty());
}

TEST_F(SdlDummy, ClipboardCarriesCodePageText) {
    // Neither high byte is valid UTF-8 here, while SDL's clipboard holds UTF-8, so the text must
    // be converted on the way in and back on the way out.
    backend->setClipboardText("caf\xE9 \x80");
    EXPECT_EQ(backend->clipboardText(), "caf\xE9 \x80");
}

TEST_F(SdlDummy, WakeArrivesAsAnEvent) {
    backend->wake();
    Event e;
    bool woke = false;
    // Other events may be queued ahead of the wake, so the loop looks through up to 100 of them.
    // The timeout of 0 keeps it from blocking.
    for (int i = 0; i < 100 && backend->waitEvent(e, 0); ++i) woke = woke || e.type == EventType::Wake;
    EXPECT_TRUE(woke);
}

TEST_F(SdlDummy, OnlyOneAtATime) {
    EXPECT_EQ(createSdlBackend(), nullptr);
    // Destroying the first instance must release whatever blocks a second one.
    backend.reset();
    auto again = createSdlBackend();
    EXPECT_NE(again, nullptr);
}

}  // namespace
}  // namespace vt::platform
