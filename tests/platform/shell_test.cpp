/*
 * Pins down how a target is handed to the desktop's opener: the argument list, the choice of
 * opener and the result of starting it. The first tests only compare values, while the later ones
 * put a script or a standard command in the opener's place. The VELTRASCO_OPENER variable wins
 * over the process-wide setting, so tests that start something need only the variable.
 */
#include "platform/shell.h"

#include "platform/files.h"
#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace vt::platform {
namespace {

using testing::ScopedEnvironment;
using testing::ScratchFolder;

TEST(ShellTest, TargetTravelsAsOneArgument) {
    ScopedEnvironment env({{"VELTRASCO_OPENER", std::nullopt}});
    setDesktopOpener("");
    const struct {
        std::string target;
        std::string argument;
    } cases[] = {
        {"/data/KVR/Stock Data/UserGuide.pdf", "/data/KVR/Stock Data/UserGuide.pdf"},
        {"http://www.example.com/veltrasco-download.asp", "http://www.example.com/veltrasco-download.asp"},
        {"a\"b'c; rm -rf ~ $(x) `y`", "a\"b'c; rm -rf ~ $(x) `y`"},
        {"--help", "./--help"},  // not an option of the opener
        {"-", "./-"},
    };
    for (const auto& c : cases) {
        // Comparing the whole vector proves there are exactly two elements, however many spaces or
        // quotes the target holds. A leading dash gains "./", so "-" is passed as "./-".
        const std::vector<std::string> expected = {"xdg-open", c.argument};
        EXPECT_EQ(desktopOpenArguments(c.target), expected);
    }
}

TEST(ShellTest, OpenerCanBeChosen) {
    ScopedEnvironment env({{"VELTRASCO_OPENER", std::nullopt}});
    setDesktopOpener("");
    EXPECT_EQ(desktopOpener(), "xdg-open");
    setDesktopOpener("/usr/bin/my-opener");
    EXPECT_EQ(desktopOpener(), "/usr/bin/my-opener");
    // The setting from above is still in place, so this shows which of the two takes precedence.
    env.set("VELTRASCO_OPENER", "/from/environment");
    EXPECT_EQ(desktopOpener(), "/from/environment");
    // ScopedEnvironment restores variables only; the setting outlives the test and is reset by
    // hand.
    setDesktopOpener("");
}

// Waits for a file the started program writes last; gives up after a generous while.
bool waitForFile(const std::string& path) {
    // 1000 rounds of 10 ms give the program about ten seconds.
    for (int i = 0; i < 1000; ++i) {
        if (fileExists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ShellTest, OpensThroughTheHandlerWithoutAShell) {
    ScratchFolder dir;
    const std::string out = dir / "arguments";
    // The script writes to a .part file and renames it, so the awaited name appears only once its
    // content is complete.
    dir.write("opener.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > '" + out +
                               ".part'\nmv '" + out + ".part' '" + out + "'\n");
    ::chmod((dir / "opener.sh").c_str(), 0755);
    ScopedEnvironment env({{"VELTRASCO_OPENER", dir / "opener.sh"}});

    // If a shell ever interpreted this text, one of the touch commands would leave a file behind
    // for the checks below to find.
    const std::string target = "My Guide \"1\"; touch " + dir.path() + "/pwned $(touch " + dir.path() + "/pwned2).pdf";
    ASSERT_TRUE(openWithDesktop(target));
    ASSERT_TRUE(waitForFile(out));
    // The script prints a bar after each argument, so a target split in two would show an extra
    // bar.
    EXPECT_EQ(dir.read("arguments"), target + "|");
    EXPECT_FALSE(fileExists(dir / "pwned"));
    EXPECT_FALSE(fileExists(dir / "pwned2"));
}

TEST(ShellTest, ReportsWhatCannotBeStarted) {
    ScratchFolder dir;
    // Files made by write have no execute permission, so this one exists but cannot be started.
    dir.write("not-executable", "#!/bin/sh\n");
    ScopedEnvironment env({{"VELTRASCO_OPENER", dir / "missing-opener"}});
    EXPECT_FALSE(openWithDesktop("/some/file.pdf"));
    env.set("VELTRASCO_OPENER", dir / "not-executable");
    EXPECT_FALSE(openWithDesktop("/some/file.pdf"));
    // This opener can be started, so the refusals that follow come from the target itself.
    env.set("VELTRASCO_OPENER", "true");
    EXPECT_FALSE(openWithDesktop(""));
    // The explicit length keeps the zero byte in the string. A program argument ends at its first
    // zero, so the opener would otherwise receive just "a".
    EXPECT_FALSE(openWithDesktop(std::string("a\0b", 3)));
    EXPECT_TRUE(openWithDesktop("/some/file.pdf"));  // found in PATH
    EXPECT_EQ(startProgram({}), -1);
    EXPECT_EQ(startProgram({""}), -1);
    EXPECT_EQ(startProgram({"no-such-program-anywhere-vt"}), -1);
}

}  // namespace
}  // namespace vt::platform
