/*
 * Runs the file and folder wrappers against the real file system, with a fresh scratch folder for
 * each test. Failures are expected as return values: a File that is not open, -1 from reads,
 * writes and size, or false. Several tests loop over a table of cases. The last ones cover atomic
 * replacement and call POSIX functions directly to set up links, pipes, permissions and a size
 * limit that the wrappers do not provide.
 */
#include "platform/files.h"

#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::platform {
namespace {

using testing::ScratchFolder;

TEST(FilesTest, OpenModesCreateTruncateOrKeep) {
    struct Case {
        FileMode mode;
        bool existing;
        bool opens;
        // Not checked when opens is false, because the loop moves on before writing.
        std::string contentAfterWritingX;
        // Append starts at the end of the old content, so "old" gives 3; the other modes start at
        // 0.
        std::int64_t positionAtOpen;
    };
    const Case cases[] = {
        {FileMode::Read, false, false, "", 0},
        {FileMode::Read, true, true, "old", 0},  // the write fails, content stays
        {FileMode::Write, false, true, "X", 0},
        {FileMode::Write, true, true, "X", 0},
        {FileMode::Append, false, true, "X", 0},
        {FileMode::Append, true, true, "oldX", 3},
    };
    for (const Case& c : cases) {
        ScratchFolder dir;
        if (c.existing) dir.write("f", "old");
        File file = File::open(dir / "f", c.mode);
        // The last digit of the trace number tells whether the file existed and the digits before
        // it give the mode.
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.existing);
        ASSERT_EQ(file.isOpen(), c.opens);
        if (!c.opens) continue;
        EXPECT_EQ(file.position(), c.positionAtOpen);
        std::int64_t wrote = file.write("X", 1);
        EXPECT_EQ(wrote, c.mode == FileMode::Read ? -1 : 1);
        file.close();
        EXPECT_EQ(dir.read("f"), c.contentAfterWritingX);
    }
}

TEST(FilesTest, RefusesFoldersEmptyPathsAndZeroBytes) {
    ScratchFolder dir;
    dir.write("a", "x");
    // POSIX allows opening a folder for reading, so a plain open would succeed here and the
    // refusal needs a check of its own.
    EXPECT_FALSE(File::open(dir.path(), FileMode::Read).isOpen());
    EXPECT_FALSE(File::open("", FileMode::Write).isOpen());
    // "a\0b" must not quietly open "a".
    EXPECT_FALSE(File::open(dir / std::string("a\0b", 3), FileMode::Read).isOpen());
    EXPECT_FALSE(fileExists(dir / std::string("a\0b", 3)));
}

TEST(FilesTest, ReadAtReportsBytesReadAndMovesThePosition) {
    ScratchFolder dir;
    dir.write("f", "0123456789");
    File file = File::open(dir / "f", FileMode::Read);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.size(), 10);
    struct Case {
        std::int64_t offset;
        std::size_t count;
        std::string expected;
    };
    // A read that reaches the end is short, not an error: 10 bytes asked at offset 8 give 2 and
    // leave the position at 10. Starting past the end gives 0 bytes, yet the position still moves
    // to 50.
    const Case cases[] = {{0, 4, "0123"}, {6, 4, "6789"}, {8, 10, "89"}, {10, 5, ""}, {50, 5, ""}, {3, 0, ""}};
    for (const Case& c : cases) {
        char buffer[16] = {};
        std::int64_t got = file.readAt(c.offset, buffer, c.count);
        EXPECT_EQ(got, static_cast<std::int64_t>(c.expected.size())) << c.offset;
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), c.expected);
        EXPECT_EQ(file.position(), c.offset + got);
    }
    char buffer[4];
    // A negative offset is an error, unlike one past the end.
    EXPECT_EQ(file.readAt(-1, buffer, 4), -1);
}

TEST(FilesTest, WritesAtOffsetsAndAtThePosition) {
    ScratchFolder dir;
    File file = File::open(dir / "f", FileMode::Write);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.write("abc", 3), 3);
    // "abc" fills offsets 0 to 2 and XY goes to 6 and 7, so the size becomes 8. The later "B" at
    // offset 1 overwrites in place and leaves the size alone.
    EXPECT_EQ(file.writeAt(6, "XY", 2), 2);  // past the end: the gap reads as zeros
    EXPECT_EQ(file.position(), 8);
    EXPECT_TRUE(file.seek(1));
    EXPECT_EQ(file.write("B", 1), 1);
    EXPECT_EQ(file.size(), 8);
    EXPECT_TRUE(file.flushToDisk());
    EXPECT_FALSE(file.seek(-5));
    file.close();
    EXPECT_EQ(dir.read("f"), std::string("aBc\0\0\0XY", 8));
    // After close, calls answer -1 instead of acting on a descriptor that is gone.
    EXPECT_EQ(file.size(), -1);
    EXPECT_EQ(file.write("x", 1), -1);
}

TEST(FilesTest, MovedFileKeepsItsDescriptor) {
    ScratchFolder dir;
    File a = File::open(dir / "f", FileMode::Write);
    File b = std::move(a);
    // Asking the moved-from object is intended: it must no longer count as open, so that only one
    // object owns the descriptor.
    EXPECT_FALSE(a.isOpen());
    ASSERT_TRUE(b.isOpen());
    EXPECT_EQ(b.write("z", 1), 1);
    b = File();
    EXPECT_EQ(dir.read("f"), "z");
}

TEST(FilesTest, CreatesFoldersOneOrAll) {
    ScratchFolder dir;
    dir.write("file", "x");
    EXPECT_TRUE(createFolder(dir / "new"));
    EXPECT_TRUE(createFolder(dir / "new"));  // existing is fine
    // An existing folder is success, but a file of that name is not. Only the last level is
    // created, so a missing parent fails too.
    EXPECT_FALSE(createFolder(dir / "file"));
    EXPECT_FALSE(createFolder(dir / "missing/child"));
    // Doubled and trailing slashes are tolerated and produce no extra levels.
    EXPECT_TRUE(createFolders(dir / "a/b//c/"));
    EXPECT_TRUE(folderExists(dir / "a/b/c"));
    EXPECT_FALSE(createFolders(dir / "file/sub"));
    EXPECT_TRUE(fileExists(dir / "file"));
    EXPECT_FALSE(folderExists(dir / "file"));
    EXPECT_FALSE(fileExists(dir / "a"));
}

// Cuts at the last slash without looking at the disk, so "a/b/" gives "a/b" and not "a". A name
// without a slash belongs to ".", and the root keeps its slash.
TEST(FilesTest, TheFolderOfAPath) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {{"/home/ann/registry", "/home/ann"}, {"registry", "."}, {"/registry", "/"},
                 {"a/b/", "a/b"},                    {"", "."},         {"./x", "."}};
    for (const auto& c : cases) EXPECT_EQ(folderOfPath(c.path), c.folder) << c.path;
}

TEST(FilesTest, ListsFolderSortedWithKinds) {
    ScratchFolder dir;
    dir.write("b.txt", "");
    dir.write("A.txt", "");
    // Also brings the folder sub into being; inner must not show up, as the listing covers one
    // level.
    dir.write("sub/inner", "");
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(listFolder(dir.path(), entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "A.txt");
    EXPECT_FALSE(entries[0].isFolder);
    EXPECT_EQ(entries[1].name, "b.txt");
    EXPECT_EQ(entries[2].name, "sub");
    EXPECT_TRUE(entries[2].isFolder);
    EXPECT_FALSE(listFolder(dir / "none", entries));
    // A failed listing clears the three entries left from the call before, so stale names cannot
    // be mistaken for a result.
    EXPECT_TRUE(entries.empty());
}

TEST(FilesTest, RemovesAndRenamesReplacingTheTarget) {
    ScratchFolder dir;
    dir.write("from", "new");
    dir.write("to", "old");
    EXPECT_TRUE(renamePath(dir / "from", dir / "to"));
    EXPECT_EQ(dir.read("to"), "new");
    EXPECT_FALSE(fileExists(dir / "from"));
    // The source is gone after the first rename, so this fails, and the target must survive for
    // the removal below.
    EXPECT_FALSE(renamePath(dir / "from", dir / "to"));
    EXPECT_TRUE(removeFile(dir / "to"));
    EXPECT_FALSE(removeFile(dir / "to"));
    createFolder(dir / "d");
    EXPECT_TRUE(removeFolder(dir / "d"));
    EXPECT_FALSE(folderExists(dir / "d"));
}

TEST(FilesTest, ReadsWholeFiles) {
    ScratchFolder dir;
    std::string big(100000, '\0');
    // Since 7 is odd, i * 7 runs through all 256 byte values before repeating, so zeros, line ends
    // and bytes above 127 all have to pass unchanged.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    dir.write("big", big);
    dir.write("empty", "");
    std::string content;
    EXPECT_TRUE(readWholeFile(dir / "big", content));
    EXPECT_EQ(content, big);
    // The string still holds the big file, so this also shows that the content is replaced and not
    // appended to.
    EXPECT_TRUE(readWholeFile(dir / "empty", content));
    EXPECT_EQ(content, "");
    EXPECT_FALSE(readWholeFile(dir / "none", content));
}

// A listing that fails leaves the vector empty, so the comparison with the expected names fails as
// well and the status need not be checked.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<FolderEntry> entries;
    listFolder(folder, entries);
    std::vector<std::string> names;
    for (const FolderEntry& e : entries) names.push_back(e.name);
    return names;
}

TEST(FilesTest, AtomicWriteReplacesWholeAndLeavesNothingBehind) {
    ScratchFolder dir;
    EXPECT_TRUE(writeFileAtomically(dir / "f", "first"));
    EXPECT_TRUE(writeFileAtomically(dir / "f", std::string("second\0", 7)));
    EXPECT_EQ(dir.read("f"), std::string("second\0", 7));
    // No temporary file may remain beside the target.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"f"});
    EXPECT_FALSE(writeFileAtomically(dir / "missing/f", "x"));
    // A path ending in a slash names no file to write.
    EXPECT_FALSE(writeFileAtomically(dir.path() + "/", "x"));
}

TEST(FilesTest, FailedAtomicWriteKeepsTheOldFile) {
    ScratchFolder dir;
    const std::string old(100, 'o');
    ASSERT_TRUE(writeFileAtomically(dir / "f", old));
    // A file-size limit makes the write fail even for root, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises this signal, whose default action ends the process. Ignored, the
    // write fails with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again without privileges. The
    // old 100 bytes fit under 1000; the new 5000 do not.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit and the handler are restored, so that a
    // failing check cannot leave the limit in force for later tests.
    const bool wrote = writeFileAtomically(dir / "f", std::string(5000, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(dir.read("f"), old);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"f"});
}

// What a user may name as the file to write: a link is followed and stays a link, the
// permissions of a replaced file stay, and what is not a regular file is never replaced (as
// root, a write over /dev/full would otherwise put a plain file in the device's place).
TEST(FilesTest, AtomicWriteFollowsLinksAndReplacesOnlyRegularFiles) {
    ScratchFolder dir;
    ASSERT_TRUE(writeFileAtomically(dir / "real", "old"));
    // chmod is not affected by the umask, so the mode is exactly 0640 before the replacement.
    ASSERT_EQ(::chmod((dir / "real").c_str(), 0640), 0);
    ASSERT_EQ(::symlink("real", (dir / "link").c_str()), 0);
    EXPECT_TRUE(writeFileAtomically(dir / "link", "new"));
    EXPECT_EQ(dir.read("real"), "new");
    struct stat st {};
    // lstat describes the link itself, where stat below follows it to the file. Had the link been
    // replaced, this would report a regular file.
    ASSERT_EQ(::lstat((dir / "link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat((dir / "real").c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    ASSERT_TRUE(createFolder(dir / "folder"));
    ASSERT_EQ(::symlink("pipe", (dir / "to-pipe").c_str()), 0);
    // A link to nothing is refused and its target is not created, and a link to a pipe is judged
    // by what it points to. Opening a pipe for writing can block until a reader comes, so the
    // refusal must not depend on trying it.
    for (const char* name : {"dangling", "pipe", "folder", "to-pipe"}) {
        EXPECT_FALSE(writeFileAtomically(dir / name, "x")) << name;
    }
    ASSERT_EQ(::stat((dir / "pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(fileExists(dir / "nowhere"));
    // All six names are still there and no temporary file has joined them, even after the refused
    // writes.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"dangling", "folder", "link", "pipe", "real", "to-pipe"}));
}

}  // namespace
}  // namespace vt::platform
