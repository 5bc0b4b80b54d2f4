// Long work on the window's thread: one job at a time, input passed on at once while it runs,
// Esc and the program's end stopping it.
#include "app/live_work.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/interrupt.h"
#include "app/main_window.h"
#include "tests/app/app_sandbox.h"
#include "ui/app_context.h"

namespace vt {
namespace {

using namespace platform;

class LiveWorkTest : public apptest::ShellTest {};

TEST_F(LiveWorkTest, OneJobAtATimeAndOnlyTheDataUpdateHoldsBackTheData) {
    LiveWork live;
    EXPECT_EQ(live.busyReason(), nullptr);
    EXPECT_FALSE(live.begin(LiveWork::Job::None));
    ASSERT_TRUE(live.begin(LiveWork::Job::DataUpdate));
    EXPECT_STREQ(live.busyReason(), LiveWork::kUpdatingText);
    EXPECT_FALSE(live.begin(LiveWork::Job::Other));
    live.end();
    ASSERT_TRUE(live.begin(LiveWork::Job::Other));
    EXPECT_EQ(live.busyReason(), nullptr);  // the data may be read meanwhile
    EXPECT_FALSE(live.begin(LiveWork::Job::Other));
    live.end();
    EXPECT_EQ(live.job(), LiveWork::Job::None);
}

TEST_F(LiveWorkTest, InputReachesTheWindowAtOnceAndEscOrTheEndStopTheWork) {
    startLayer();
    RefPtr<MainWindow> main = openMain();
    ASSERT_TRUE(main);
    main->Start();
    settle();
    Application* application = main->application();
    ASSERT_EQ(application->selectedIndex(), 0);
    const SurfaceId surface = GetWindowSurface(main->handle());

    LiveWork& live = application->liveWork();
    ASSERT_TRUE(live.begin(LiveWork::Job::Other));
    // A click on the Screening tab while the work runs switches the page in the same step.
    backend_->injectClick(surface, Point{88, 14});
    EXPECT_TRUE(live.waitStep());
    EXPECT_EQ(application->selectedIndex(), 1);

    // Esc stops the work and goes nowhere else.
    backend_->injectKey(surface, Key::Escape);
    EXPECT_FALSE(live.waitStep());
    EXPECT_TRUE(live.stopAsked());
    EXPECT_EQ(application->selectedIndex(), 1);
    live.end();

    // A new job starts afresh; the window's close ends it, as SIGTERM does.
    ASSERT_TRUE(live.begin(LiveWork::Job::Other));
    EXPECT_TRUE(live.waitStep());
    NoteInterrupt();
    EXPECT_TRUE(LiveWork::quitting());
    EXPECT_FALSE(live.waitStep());
    ClearInterrupt();
    AppContext::Get().RequestQuit();
    EXPECT_FALSE(live.keepGoingUnlessQuitting());
    AppContext::Get().ClearQuit();
    EXPECT_TRUE(live.keepGoingUnlessQuitting());
    live.end();
}

}  // namespace
}  // namespace vt
