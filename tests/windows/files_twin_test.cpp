#include "platform/files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "tests/platform/scratch_folder.h"

namespace vt::platform {
namespace {

using testing::ScratchFolder;

TEST(WindowsFilesTest, AtomicSaveReplacesAFileAReaderHoldsOpen) {
    ScratchFolder folder;
    const std::string path = folder / "History.bin";
    ASSERT_TRUE(writeFileAtomically(path, "old bytes"));
    File reader = File::open(path, FileMode::Read);
    ASSERT_TRUE(reader.isOpen());
    ASSERT_TRUE(writeFileAtomically(path, "new bytes, longer"));
    char held[9] = {};
    EXPECT_EQ(reader.readAt(0, held, sizeof held), 9);
    EXPECT_EQ(std::string(held, 9), "old bytes");  // the reader keeps the file it opened
    std::string now;
    ASSERT_TRUE(readWholeFile(path, now));
    EXPECT_EQ(now, "new bytes, longer");
    reader.close();
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(listFolder(folder.path(), entries));
    ASSERT_EQ(entries.size(), 1u);  // nothing left behind once the reader is done
    EXPECT_EQ(entries[0].name, "History.bin");
}

TEST(WindowsFilesTest, BytesAndNamesArriveUnchanged) {
    ScratchFolder folder;
    // UTF-8 names (a folder and a file), written with one separator and read with the other.
    const std::string sub = folder / "Donn\xC3\xA9" "es \xE2\x82\xAC";
    ASSERT_TRUE(createFolders(sub + "/deeper\\deepest"));
    const std::string bytes("line\r\nnext\n\x1A\0end", 16);  // no text-mode translation, no stop at ^Z
    ASSERT_TRUE(writeFileAtomically(sub + "/K\xC3\xA4se.csv", bytes));
    std::string back;
    std::string backslashed = sub + "\\K\xC3\xA4se.csv";
    ASSERT_TRUE(readWholeFile(backslashed, back));
    EXPECT_EQ(back, bytes);
    EXPECT_TRUE(fileExists(backslashed));
    EXPECT_TRUE(folderExists(sub + "\\deeper/deepest"));
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(listFolder(sub, entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "K\xC3\xA4se.csv");
    EXPECT_FALSE(entries[0].isFolder);
    EXPECT_EQ(entries[1].name, "deeper");
    EXPECT_TRUE(entries[1].isFolder);
}

TEST(WindowsFilesTest, OpenModesAndOffsets) {
    ScratchFolder folder;
    const std::string path = folder / "data";
    {
        File file = File::open(path, FileMode::Write);
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(file.write("abcdef", 6), 6);
        EXPECT_EQ(file.writeAt(2, "XY", 2), 2);
        EXPECT_EQ(file.position(), 4);
        EXPECT_TRUE(file.flushToDisk());
    }
    {
        File file = File::open(path, FileMode::Append);
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(file.position(), 6);
        EXPECT_EQ(file.write("gh", 2), 2);
        EXPECT_EQ(file.writeAt(0, "A", 1), 1);  // no append flag: lands where it is told
    }
    File file = File::open(path, FileMode::Read);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.size(), 8);
    char buffer[16] = {};
    EXPECT_EQ(file.readAt(5, buffer, sizeof buffer), 3);  // short only at the end
    EXPECT_EQ(std::string(buffer, 3), "fgh");
    EXPECT_EQ(file.write("z", 1), -1);  // opened for reading
    std::string whole;
    ASSERT_TRUE(readWholeFile(path, whole, 4));
    EXPECT_EQ(whole, "AbXYe");  // limit + 1 bytes tell a longer file
    EXPECT_FALSE(File::open(folder.path(), FileMode::Read).isOpen());  // a folder is not a file
    EXPECT_FALSE(File::open(folder / "missing", FileMode::Read).isOpen());
    EXPECT_FALSE(File::open(std::string("a\0b", 3), FileMode::Write).isOpen());
}

TEST(WindowsFilesTest, FolderOfPathTakesEitherSeparatorAndDrives) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"name", "."},          {"/name", "/"},          {"C:/name", "C:/"},   {"C:\\name", "C:\\"},
        {"C:/a/b.txt", "C:/a"}, {"C:\\a\\b.txt", "C:\\a"}, {"a/b\\c", "a/b"}, {"a\\b/c", "a\\b"},
    };
    for (const auto& c : cases) EXPECT_EQ(folderOfPath(c.path), c.folder) << c.path;
}

TEST(WindowsFilesTest, StaleTemporaryFilesOfEndedProcessesAreRemoved) {
    ScratchFolder folder;
    // An ended process: its id is free once its handle is closed, and no live process had it
    // while this test checks (a process id is not handed out again at once).
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    wchar_t commandLine[] = L"cmd.exe /c exit";
    ASSERT_TRUE(::CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    ::WaitForSingleObject(process.hProcess, INFINITE);
    const std::string ended = std::to_string(process.dwProcessId);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    const std::string own = std::to_string(::GetCurrentProcessId());
    folder.write(".History.bin.tmp-" + ended + "-0", "x");
    folder.write(".History.bin.tmp-" + own + "-0", "x");
    folder.write(".Other.tmp-" + ended + "-0", "x");
    EXPECT_EQ(removeStaleTemporaryFiles(folder.path(), "History.bin"), 1);
    EXPECT_FALSE(fileExists(folder / (".History.bin.tmp-" + ended + "-0")));
    EXPECT_TRUE(fileExists(folder / (".History.bin.tmp-" + own + "-0")));
    EXPECT_TRUE(fileExists(folder / (".Other.tmp-" + ended + "-0")));
}

TEST(WindowsFilesTest, RenameReplacesAndRemovingTwiceFails) {
    ScratchFolder folder;
    folder.write("a", "first");
    folder.write("b", "second");
    EXPECT_TRUE(renamePath(folder / "a", folder / "b"));
    EXPECT_EQ(folder.read("b"), "first");
    EXPECT_FALSE(fileExists(folder / "a"));
    EXPECT_TRUE(removeFile(folder / "b"));
    EXPECT_FALSE(removeFile(folder / "b"));
    ASSERT_TRUE(createFolder(folder / "sub"));
    EXPECT_TRUE(createFolder(folder / "sub"));  // an existing folder is success
    folder.write("file", "x");
    EXPECT_FALSE(createFolder(folder / "file"));  // an existing file is not
    EXPECT_TRUE(removeFolder(folder / "sub"));
}

}  // namespace
}  // namespace vt::platform
