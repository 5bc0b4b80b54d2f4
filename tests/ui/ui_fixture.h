#pragma once
// The toolkit on the headless backend: the window layer with a clock the test moves, the
// application context with its seconds counter on the same clock and no real sleeping, and
// dialog templates given as text.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/ref_ptr.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "ui/app_context.h"
#include "ui/frame_window.h"

namespace vt::testing {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Templates the panels load by name.
    void addTemplate(const std::string& name, const std::string& text) { templates_[name] = text; }

    // A shown frame of the given client size at (100, 100).
    template <class F = FrameWindow>
    RefPtr<F> makeFrame(int32_t width = 400, int32_t height = 300, uint32_t extraFlags = 0) {
        RefPtr<F> frame = AdoptRef(new F());
        WindowDescription d;
        d.title = "test";
        d.x = 100;
        d.y = 100;
        d.width = width;
        d.height = height;
        d.flags = WindowDescription::kShown | extraFlags;
        EXPECT_TRUE(frame->Create(d));
        return frame;
    }

    // Runs the main loop's passes until no message and no command is left.
    void settle();
    // Dispatches every pending message (no commands, no hover).
    void pump();
    // Moves the clock; the context's seconds follow it.
    void advanceMs(uint64_t ms) { nowMs_ += ms; }
    // Input at a client point of a frame.
    void moveTo(FrameWindow* frame, platform::Point client);
    void click(FrameWindow* frame, platform::Point client);
    void clickControl(platform::WindowHandle control);

    AppContext& app() { return AppContext::Get(); }

    platform::HeadlessBackend backend_;
    uint64_t nowMs_ = 5000000;

private:
    std::map<std::string, std::string> templates_;
};

}  // namespace vt::testing
