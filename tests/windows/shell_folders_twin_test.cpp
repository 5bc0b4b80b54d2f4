/*
 * Checks program starting, the choice of opener and the special folders on a real Windows system.
 * The start test launches this very test program as a child, which writes its arguments to a file,
 * and compares that file with what was passed. The other tests look at returned argument lists and
 * paths without opening anything on the desktop.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <thread>

#include "platform/files.h"
#include "platform/shell.h"
#include "platform/special_folders.h"
#include "tests/platform/scratch_folder.h"

namespace vt::platform {
namespace {

// Narrowing each character this way holds only for ASCII paths. The returned count leaves out the
// terminator.
std::string ownProgram() {
    wchar_t path[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::string narrow;
    for (DWORD i = 0; i < n; ++i) narrow += static_cast<char>(path[i]);  // the build path is ASCII
    return narrow;
}

TEST(WindowsShellTest, AStartedProgramGetsEachArgumentWhole) {
    testing::ScratchFolder folder;
    const std::string out = folder / "arguments.txt";
    // Windows hands a new process one command line string, so these cover what quoting can spoil:
    // spaces, quotes, backslashes before a quote or at the end, an empty argument and UTF-8.
    const std::vector<std::string> arguments = {
        "plain", "two words", "quote\"inside", "trailing\\", "back\\\\slashes \\\"quoted\\\"", "", "K\xC3\xA4se",
    };
    std::vector<std::string> command = {ownProgram(), "--write-arguments", out};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ASSERT_GT(startProgram(command), 0);
    // The program is not waited for by the call; its file appears once it has run.
    std::string text;
    // Waits up to 500 times 20 ms, about 10 seconds. Counting line breaks avoids accepting a
    // half-written file; the 7 must match the number of arguments.
    for (int i = 0; i < 500 && !(readWholeFile(out, text) && std::count(text.begin(), text.end(), '\n') == 7); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string expected;
    for (const std::string& a : arguments) expected += a + "\n";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(startProgram({"no-such-program-anywhere.exe"}), -1);
    EXPECT_EQ(startProgram({std::string("a\0b", 3)}), -1);
    EXPECT_EQ(startProgram({}), -1);
}

TEST(WindowsShellTest, TheOpenerIsTheShellsAssociationUnlessOneIsNamed) {
    setDesktopOpener("");
    EXPECT_EQ(desktopOpenArguments("C:/guide.pdf"), (std::vector<std::string>{"C:/guide.pdf"}));
    // A leading dash gets "./" in front, so that a program does not take the file name for an
    // option.
    EXPECT_EQ(desktopOpenArguments("-odd.pdf"), (std::vector<std::string>{"./-odd.pdf"}));
    setDesktopOpener("viewer.exe");
    EXPECT_EQ(desktopOpenArguments("a b.pdf"), (std::vector<std::string>{"viewer.exe", "a b.pdf"}));
    // The opener is shared by the whole process, so the named one is cleared again for whatever
    // runs next.
    setDesktopOpener("");
    EXPECT_FALSE(openWithDesktop(""));
}

TEST(WindowsSpecialFoldersTest, FoldersAreAbsoluteWithForwardSlashes) {
    for (int kind = 0; kind <= 8; ++kind) {
        const std::string path = specialFolderPath(kind);
        SCOPED_TRACE(kind);
        ASSERT_GE(path.size(), 3u);
        EXPECT_EQ(path[1], ':');
        EXPECT_EQ(path[2], '/');
        EXPECT_EQ(path.find('\\'), std::string::npos);
        // Only a drive root such as "C:/", three characters long, may end in a slash.
        EXPECT_TRUE(path.size() == 3 || path.back() != '/');
        EXPECT_TRUE(folderExists(path) || kind == 6) << path;  // the Start menu's may be missing
    }
    EXPECT_EQ(specialFolderPath(-1), "");
    EXPECT_EQ(specialFolderPath(9), "");
    EXPECT_EQ(specialFolderPath(SpecialFolder::WorkingDirectory), specialFolderPath(SpecialFolder::CurrentDirectory));
    // Compares just the drive, such as "C:", as the two folders themselves differ.
    EXPECT_EQ(homeFolder().substr(0, 2), specialFolderPath(SpecialFolder::AppData).substr(0, 2));
}

}  // namespace
}  // namespace vt::platform
