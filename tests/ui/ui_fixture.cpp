/*
 * Runs the toolkit headless for one test: SetUp starts the window layer before the application
 * context, and TearDown takes them down in reverse. Both read their time from nowMs_, which the
 * shown code moves through clicks, advanceMs and the context's own sleeps. The input helpers
 * inject into the backend, and a test calls pump or settle afterwards to have the result
 * dispatched.
 */
#include "tests/ui/ui_fixture.h"

#include "tests/ui/main_loop.h"

namespace vt::testing {

using namespace platform;

void UiTest::SetUp() {
    WindowingOptions options;
    options.clock = [this] { return nowMs_; };
    ASSERT_TRUE(InitializeWindowing(backend_, options));
    SetDialogTemplateSource([this](std::string_view name, std::string& text) {
        auto it = templates_.find(std::string(name));
        if (it == templates_.end()) return false;
        text = it->second;
        return true;
    });
    ASSERT_TRUE(app().Initialize());
    // Whole seconds: the starting 5000000 ms read as 5000, and 999 ms more change nothing.
    app().SetClock([this] { return static_cast<int64_t>(nowMs_ / 1000); });
    app().SetSleep([this](int ms) { nowMs_ += static_cast<uint64_t>(ms); });
}

void UiTest::TearDown() {
    app().Shutdown();
    // The callbacks capture this fixture, so they must go before it does.
    app().SetClock(nullptr);
    app().SetSleep(nullptr);
    ShutdownWindowing();
    SetDialogTemplateSource(nullptr);
}

void UiTest::settle() { runUntilIdle(); }

void UiTest::pump() {
    MessageRecord m;
    for (int i = 0; i < 10000 && PeekMessage(m); ++i) {
        const WindowHandle owner = app().DialogOwnerOf(m.window);
        // A message the dialog has consumed must not be dispatched a second time.
        if (app().IsDialogRegistered(owner) && IsDialogMessage(owner, m)) continue;
        TranslateMessage(m);
        DispatchMessage(m);
    }
}

void UiTest::moveTo(FrameWindow* frame, Point client) {
    backend_.injectMouseMove(GetWindowSurface(frame->handle()), client);
}

void UiTest::click(FrameWindow* frame, Point client) {
    const SurfaceId s = GetWindowSurface(frame->handle());
    backend_.injectMouseMove(s, client);
    backend_.injectClick(s, client);
    nowMs_ += 1000;  // far apart, so that two clicks never make a double click
}

void UiTest::clickControl(WindowHandle control) {
    const WindowHandle top = GetTopLevel(control);
    const Rect r = MapWindowRect(control, top, GetClientRect(control));
    const Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const SurfaceId s = GetWindowSurface(top);
    backend_.injectMouseMove(s, p);
    backend_.injectClick(s, p);
    nowMs_ += 1000;
}

}  // namespace vt::testing
