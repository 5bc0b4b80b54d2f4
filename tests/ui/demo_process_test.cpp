// The toolkit demo as a user drives it, run as a process on the headless backend: the tab
// switch, the long task with its progress display, and the tooltip.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/png_codec.h"
#include "tests/platform/scratch_folder.h"
#include "tests/tools/run_tool.h"

namespace vt {
namespace {

using platform::Bitmap;
using platform::readPng;
using platform::testing::ScratchFolder;
using tooltest::runTool;
using tooltest::ToolRun;

int differingPixels(const Bitmap& a, const Bitmap& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// Pixels of the status bar's rows whose blue clearly outweighs red and green.
int bluePixelsAtTheBottom(const Bitmap& shot) {
    int count = 0;
    for (int y = shot.height() - 30; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const uint32_t c = shot.pixel(x, y);
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            count += b > r + 60 && b > g + 60;
        }
    return count;
}

TEST(ToolkitDemo, TabsProgressAndTooltipWorkAsAUserDrivesThem) {
    ScratchFolder dir;
    const std::string first = dir / "first.png", half = dir / "half.png", hover = dir / "hover.png";
    const ToolRun run = runTool(VELTRASCO_TOOLKIT_DEMO,
                                {"--backend", "headless", "--screenshot", first, "--step", "tab:1", "--step", "tab:0",
                                 "--step", "task:50:" + half, "--step", "hover", "--step", "shot:" + hover},
                                dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "demo ready\nscreenshot " + first + "\ntab 1 Canvas\ntab 0 Controls\nscreenshot " + half +
                           "\nstatus: Long task complete.\ntooltip shown\nscreenshot " + hover + "\n");

    Bitmap before, during, withTip;
    ASSERT_TRUE(readPng(first, before));
    ASSERT_TRUE(readPng(half, during));
    ASSERT_TRUE(readPng(hover, withTip));
    ASSERT_EQ(before.size().width, during.size().width);
    ASSERT_EQ(before.size().height, during.size().height);
    // Halfway through the task the status bar shows its blue progress tube; before it, none.
    EXPECT_GT(differingPixels(before, during), 0);
    EXPECT_EQ(bluePixelsAtTheBottom(before), 0);
    EXPECT_GT(bluePixelsAtTheBottom(during), 500);
    // The tooltip stands partly beside the window, so the shot of the screen around it is wider.
    EXPECT_GT(withTip.width(), before.width());
}

TEST(ToolkitDemo, RefusesUnknownStepsAndOptions) {
    ScratchFolder dir;
    const ToolRun step = runTool(VELTRASCO_TOOLKIT_DEMO, {"--backend", "headless", "--step", "dance"}, dir.path());
    EXPECT_EQ(step.exitCode, 1);
    EXPECT_NE(step.out.find("unknown step dance"), std::string::npos) << step.out;
    const ToolRun backend = runTool(VELTRASCO_TOOLKIT_DEMO, {"--backend", "teletype"}, dir.path());
    EXPECT_EQ(backend.exitCode, 2);
    EXPECT_NE(backend.err.find("unknown backend 'teletype'"), std::string::npos) << backend.err;
}

}  // namespace
}  // namespace vt
