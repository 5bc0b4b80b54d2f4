#pragma once
// Runs the main loop's passes until no message and no command is left; a loop that keeps
// posting stops after 10000 passes instead of hanging the test.
#include "platform/window/window.h"
#include "ui/app_context.h"

namespace vt::testing {

inline void runUntilIdle() {
    AppContext& app = AppContext::Get();
    for (int i = 0; i < 10000; ++i) {
        platform::MessageRecord m;
        if (!platform::PeekMessage(m, {}, 0, 0, platform::kPeekNoRemove) && app.pendingCommands() == 0) break;
        if (!app.RunPass()) break;
    }
}

} // namespace vt::testing
