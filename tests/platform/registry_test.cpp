/*
 * Exercises RegistryKey against a real file in a scratch folder, looking at each change through
 * the key handles and, where it matters, through the file parsed on its own. The path of that file
 * is shared by the whole process, so the fixture sets it before a test and withdraws it
 * afterwards; setting it again also drops what the process remembers. Beyond storing and listing,
 * the tests replace, damage or block the file behind the program's back, and let processes and
 * threads write to it together.
 */
#include "platform/registry.h"

#include "platform/files.h"
#include "platform/registry_file.h"
#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vt::platform {
namespace {

using testing::ScopedEnvironment;
using testing::ScratchFolder;

// The path is set once dir_ exists, and changed again in the destructor body, which runs before
// dir_ is destroyed. No later test is left pointing into this folder.
class RegistryTest : public ::testing::Test {
protected:
    RegistryTest() { setRegistryFilePath(file()); }
    ~RegistryTest() override { setRegistryFilePath(""); }

    std::string file() const { return dir_ / "config/veltrasco/registry"; }

    // The file's own text, parsed afresh: what another copy of the program would read.
    RegistryTree onDisk() const {
        // A read or parse failure is recorded but does not end the test; the caller then gets
        // whatever the tree holds at that point.
        RegistryTree tree;
        std::string text;
        EXPECT_TRUE(readWholeFile(file(), text));
        EXPECT_TRUE(parseRegistryText(text, tree));
        return tree;
    }

    std::vector<std::string> damagedFiles() const {
        std::vector<FolderEntry> entries;
        listFolder(dir_ / "config/veltrasco", entries);
        std::vector<std::string> names;
        // Only the start of the name is compared, because what follows the dash differs from file
        // to file.
        for (const FolderEntry& e : entries)
            if (e.name.rfind("registry.damaged-", 0) == 0) names.push_back(e.name);
        return names;
    }

    ScratchFolder dir_;
};

std::string query(const RegistryKey& key, std::string_view name) {
    std::string data;
    return key.queryValue(name, data) == RegistryStatus::Ok ? data : std::string("<none>");
}

TEST_F(RegistryTest, ValuesReachTheFileAndComeBack) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    // The data holds text that would pass for a key line, the trailer or an escape if it reached
    // the file bare, as well as all 256 byte values.
    const std::pair<std::string, std::string> values[] = {
        {"Databasefolder", "/home/ann/.local/share/KVR\\Stock Data"},
        {"multi\nline=name", "[x]\n# end\n%41"},
        {"", "the default value"},
        {"bytes", bytes},
        {"huge", std::string(10000, 'h')},
    };
    RegistryKey key;
    bool created = false;
    ASSERT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "Software\\KVR\\Veltrasco", key, &created),
              RegistryStatus::Ok);
    EXPECT_TRUE(created);
    for (const auto& [name, data] : values) ASSERT_EQ(key.setValue(name, data), RegistryStatus::Ok);

    setRegistryFilePath(file());  // forget what this process remembers
    RegistryKey again;
    ASSERT_EQ(RegistryKey::open(RegistryRoot::CurrentUser, "Software\\KVR\\Veltrasco", again), RegistryStatus::Ok);
    for (const auto& [name, data] : values) EXPECT_EQ(query(again, name), data) << name;

    const RegistryTree tree = onDisk();
    // Walks Software, KVR, Veltrasco as the first child at each level; at() throws if one is
    // missing.
    const RegistryNode& veltrasco = tree.roots[0].children.at(0).children.at(0).children.at(0);
    EXPECT_EQ(veltrasco.name, "Veltrasco");
    EXPECT_EQ(veltrasco.values.size(), std::size(values));
    // Creating an existing key succeeds and opens it. The flag was left true by the first call, so
    // finding it false shows that this call sets it in both cases.
    EXPECT_TRUE(RegistryKey::create(RegistryRoot::CurrentUser, "Software\\KVR\\Veltrasco", again, &created) ==
                    RegistryStatus::Ok &&
                !created);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "Software\\Lumeridian\\VELTRASCO", key),
              RegistryStatus::Ok);
    // Both calls address one value: the second replaces the data, and the name stays as first
    // written.
    ASSERT_EQ(key.setValue("CommInstance", "one"), RegistryStatus::Ok);
    ASSERT_EQ(key.setValue("COMMINSTANCE", "two"), RegistryStatus::Ok);

    RegistryKey lower;
    ASSERT_EQ(RegistryKey::open(RegistryRoot::CurrentUser, "software\\lumeridian\\veltrasco", lower),
              RegistryStatus::Ok);
    EXPECT_EQ(query(lower, "comminstance"), "two");

    char name[64];
    char data[64];
    // The sizes go in as room in the buffers and come back as lengths, so they have to be set
    // again before every call.
    std::uint32_t nameSize = sizeof name, dataSize = sizeof data;
    ASSERT_EQ(lower.enumValue(0, name, nameSize, data, dataSize), RegistryStatus::Ok);
    EXPECT_STREQ(name, "CommInstance");
    nameSize = sizeof name;
    dataSize = sizeof data;
    // Index 1 being past the end proves that the second spelling did not add a second value.
    EXPECT_EQ(lower.enumValue(1, name, nameSize, data, dataSize), RegistryStatus::NoMoreItems);

    RegistryKey software;
    ASSERT_EQ(RegistryKey::open(RegistryRoot::CurrentUser, "SOFTWARE", software), RegistryStatus::Ok);
    nameSize = sizeof name;
    ASSERT_EQ(software.enumSubkey(0, name, nameSize), RegistryStatus::Ok);
    EXPECT_STREQ(name, "Lumeridian");
    // On success a name's size leaves out the terminating zero: "Lumeridian" has 10 letters.
    EXPECT_EQ(nameSize, 10u);

    // The two roots are separate trees.
    RegistryKey other;
    EXPECT_EQ(RegistryKey::open(RegistryRoot::ClassesRoot, "Software", other), RegistryStatus::NotFound);
    EXPECT_FALSE(other.isOpen());
}

TEST_F(RegistryTest, EnumerationKeepsInsertionOrder) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "Order", key), RegistryStatus::Ok);
    // Neither sorted nor in one case, so any sorting by the registry would be noticed.
    const std::vector<std::string> names = {"zeta", "alpha", "Mid", "beta"};
    for (const std::string& n : names) {
        RegistryKey child;
        ASSERT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "Order\\" + n, child), RegistryStatus::Ok);
        // Values and subkeys share their names here without getting in each other's way, since a
        // key keeps them in separate lists.
        ASSERT_EQ(key.setValue(n, "v" + n), RegistryStatus::Ok);
    }
    key.setValue("alpha", "changed");  // replacing keeps the place
    // Goes one step past the last entry on purpose, to see both lists report their end at the same
    // index.
    for (std::uint32_t i = 0; i <= names.size(); ++i) {
        char name[32], data[32];
        std::uint32_t nameSize = sizeof name, dataSize = sizeof data;
        RegistryStatus value = key.enumValue(i, name, nameSize, data, dataSize);
        std::uint32_t subSize = sizeof name;
        char sub[32];
        RegistryStatus subkey = key.enumSubkey(i, sub, subSize);
        if (i == names.size()) {
            EXPECT_EQ(value, RegistryStatus::NoMoreItems);
            EXPECT_EQ(subkey, RegistryStatus::NoMoreItems);
            continue;
        }
        ASSERT_EQ(value, RegistryStatus::Ok);
        EXPECT_EQ(name, names[i]);
        EXPECT_EQ(data, names[i] == "alpha" ? std::string("changed") : "v" + names[i]);
        ASSERT_EQ(subkey, RegistryStatus::Ok);
        EXPECT_EQ(sub, names[i]);
    }
}

TEST_F(RegistryTest, BuffersAreRespectedAsTheSystemDoes) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "Sizes", key), RegistryStatus::Ok);
    // Lengths are given without the terminating zero, so 259 is the longest text that fits a
    // buffer of 260.
    struct Case {
        std::size_t nameLength;
        std::size_t dataLength;
        bool fits;  // in buffers of 260 bytes
    };
    const Case cases[] = {{5, 0, true}, {259, 259, true}, {5, 260, false}, {260, 5, false}, {5, 4000, false}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The last letter comes from the index, which keeps the names distinct even at equal
        // length: rows 0 and 2 give "nnnna" and "nnnnc". Each round therefore adds a value, and it
        // can be found at index i.
        const std::string name = std::string(c.nameLength - 1, 'n') + static_cast<char>('a' + i);
        ASSERT_EQ(key.setValue(name, std::string(c.dataLength, 'd')), RegistryStatus::Ok);
        char nameBuffer[260], dataBuffer[260];
        std::uint32_t nameSize = sizeof nameBuffer, dataSize = sizeof dataBuffer;
        RegistryStatus status = key.enumValue(static_cast<std::uint32_t>(i), nameBuffer, nameSize, dataBuffer, dataSize);
        SCOPED_TRACE(i);
        if (c.fits) {
            ASSERT_EQ(status, RegistryStatus::Ok);
            EXPECT_EQ(nameSize, c.nameLength);
            EXPECT_EQ(dataSize, c.dataLength + 1);  // the terminating zero counts
            EXPECT_EQ(std::string(nameBuffer), name);
            EXPECT_EQ(std::string(dataBuffer), std::string(c.dataLength, 'd'));
        } else {
            EXPECT_EQ(status, RegistryStatus::MoreData);
            // When either text does not fit, both sizes report the room needed with the
            // terminating zero. For the row {5, 260} that is 6 and 261, although the name alone
            // would have fitted. On success the name size comes back without the zero.
            EXPECT_EQ(nameSize, c.nameLength + 1);
            EXPECT_EQ(dataSize, c.dataLength + 1);
        }
        char small[260];
        std::uint32_t smallSize = sizeof small;
        // Asking by name involves only the data buffer, so the row {260, 5} succeeds here although
        // listing it failed. The size comes back with the zero counted, whether or not the data
        // fitted.
        EXPECT_EQ(key.queryValue(name, small, smallSize), c.dataLength < 260 ? RegistryStatus::Ok : RegistryStatus::MoreData);
        EXPECT_EQ(smallSize, c.dataLength + 1);
    }
    // Learning the size without a data buffer.
    char name[8];
    // A null buffer with size 0 is a question about the length and not an error. The first value
    // has no data, so the answer is 1 for the zero alone.
    std::uint32_t nameSize = sizeof name, dataSize = 0;
    EXPECT_EQ(key.enumValue(0, name, nameSize, nullptr, dataSize), RegistryStatus::Ok);
    EXPECT_EQ(dataSize, 1u);
    // A long subkey name does not fit a short buffer either.
    RegistryKey sub;
    ASSERT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "Sizes\\" + std::string(300, 'k'), sub), RegistryStatus::Ok);
    char subName[260];
    std::uint32_t subSize = sizeof subName;
    EXPECT_EQ(key.enumSubkey(0, subName, subSize), RegistryStatus::MoreData);
    // 300 characters and the terminating zero.
    EXPECT_EQ(subSize, 301u);
}

TEST_F(RegistryTest, DeletesValuesAndWholeKeys) {
    RegistryKey key, sub;
    ASSERT_EQ(RegistryKey::create(RegistryRoot::ClassesRoot, "pdffile\\shell\\open\\command", sub), RegistryStatus::Ok);
    ASSERT_EQ(sub.setValue("", "viewer \"%1\""), RegistryStatus::Ok);
    ASSERT_EQ(RegistryKey::open(RegistryRoot::ClassesRoot, "pdffile", key), RegistryStatus::Ok);
    ASSERT_EQ(key.setValue("a", "1"), RegistryStatus::Ok);
    // Deleting ignores case as well, and the second attempt finds nothing left.
    EXPECT_EQ(key.deleteValue("A"), RegistryStatus::Ok);
    EXPECT_EQ(key.deleteValue("a"), RegistryStatus::NotFound);
    // Removing a value from the parent must not touch the keys below it.
    EXPECT_EQ(query(sub, ""), "viewer \"%1\"");

    // Takes "open" and "command" below it along, which is why the handle held in sub loses its
    // key.
    EXPECT_EQ(RegistryKey::remove(RegistryRoot::ClassesRoot, "PDFFILE\\shell"), RegistryStatus::Ok);
    EXPECT_EQ(RegistryKey::remove(RegistryRoot::ClassesRoot, "pdffile\\shell"), RegistryStatus::NotFound);
    EXPECT_EQ(RegistryKey::remove(RegistryRoot::ClassesRoot, ""), RegistryStatus::Failed);
    // A handle to a deleted key finds nothing and cannot write.
    EXPECT_EQ(query(sub, ""), "<none>");
    // Writing through the old handle must not bring the deleted key back.
    EXPECT_EQ(sub.setValue("x", "y"), RegistryStatus::NotFound);
    RegistryKey opened;
    EXPECT_EQ(key.openSubkey("shell\\open", opened), RegistryStatus::NotFound);
    // Creating the path again makes the missing levels anew, after which the handle to the parent
    // can see them.
    EXPECT_EQ(RegistryKey::create(RegistryRoot::ClassesRoot, "pdffile\\shell\\open", opened), RegistryStatus::Ok);
    EXPECT_EQ(key.openSubkey("Shell\\OPEN", opened), RegistryStatus::Ok);

    key.close();
    std::string data;
    // A closed handle answers Failed, which keeps misuse apart from NotFound, the answer for
    // something that is merely absent.
    EXPECT_EQ(key.queryValue("a", data), RegistryStatus::Failed);
    EXPECT_EQ(key.setValue("a", "b"), RegistryStatus::Failed);
}

TEST_F(RegistryTest, SeesChangesMadeByOthers) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "Shared", key), RegistryStatus::Ok);
    ASSERT_EQ(key.setValue("v", "mine"), RegistryStatus::Ok);
    // Another copy rewrites the file: same length, other content.
    RegistryTree tree = onDisk();
    // "them" is as long as "mine", so the file size stays the same and cannot be what reveals the
    // change.
    tree.roots[0].children[0].values[0].second = "them";
    ASSERT_TRUE(writeFileAtomically(file(), formatRegistryText(tree)));
    // The handle was opened before the file was replaced, and must still deliver the new content.
    EXPECT_EQ(query(key, "v"), "them");
    // A write has to start from the file's present content. Starting from remembered content would
    // put "mine" back.
    ASSERT_EQ(key.setValue("w", "new"), RegistryStatus::Ok);
    EXPECT_EQ(query(key, "v"), "them");  // their value survives our write
}

TEST_F(RegistryTest, DamagedFileIsSetAsideAndReadAsEmpty) {
    // The length is given explicitly because the zeros in the middle would otherwise end the text.
    const std::string junk = std::string("\x89PNG\r\n\x1a\n\0\0garbage", 17);
    // A damaged file can be met first by a read or by a write, and both must set it aside.
    const struct {
        const char* what;
        bool writeFirst;
    } cases[] = {{"read", false}, {"write", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the round before set aside, so that the count of one below belongs to this
        // round.
        for (const std::string& name : damagedFiles()) removeFile(dir_ / ("config/veltrasco/" + name));
        dir_.write("config/veltrasco/registry", junk);
        RegistryKey key;
        if (c.writeFirst) {
            ASSERT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "Fresh", key), RegistryStatus::Ok);
            // The new file holds just the created key, with nothing salvaged from the junk.
            EXPECT_EQ(onDisk().roots[0].children.size(), 1u);
        } else {
            EXPECT_EQ(RegistryKey::open(RegistryRoot::CurrentUser, "Anything", key), RegistryStatus::NotFound);
            // Reading moves the damaged file away but does not put an empty one in its place.
            EXPECT_FALSE(fileExists(file()));
        }
        const std::vector<std::string> aside = damagedFiles();
        ASSERT_EQ(aside.size(), 1u);
        // The set-aside copy keeps the original bytes, so its content is not lost to the user.
        EXPECT_EQ(dir_.read("config/veltrasco/" + aside[0]), junk);
    }
}

TEST_F(RegistryTest, AHugeFileIsDamagedWithoutBeingReadWhole) {
    // A sparse file of 3 GiB: read whole, it would take that much memory.
    ASSERT_TRUE(createFolders(dir_ / "config/veltrasco"));
    const int fd = ::open(file().c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // The 64-bit type is needed because 3 << 30 is 3221225472, more than a 32-bit int can hold.
    // Extending the file this way sets its length without writing data.
    ASSERT_EQ(::ftruncate(fd, std::int64_t{3} << 30), 0);
    ::close(fd);
    RegistryKey key;
    EXPECT_EQ(RegistryKey::open(RegistryRoot::CurrentUser, "Anything", key), RegistryStatus::NotFound);
    // Being set aside is the same treatment that unreadable content gets.
    EXPECT_EQ(damagedFiles().size(), 1u);
    // The oversized file must not stand in the way of later writes, which begin a fresh one.
    ASSERT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "Fresh", key), RegistryStatus::Ok);
    EXPECT_EQ(onDisk().roots[0].children.size(), 1u);
}

TEST_F(RegistryTest, UnwritablePlacesFailWithoutHarm) {
    // A plain file where a folder is needed blocks the path for every user, root included, so this
    // half of the test holds whoever runs it.
    dir_.write("plain-file", "x");
    setRegistryFilePath(dir_ / "plain-file/veltrasco/registry");
    RegistryKey key;
    EXPECT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "A", key), RegistryStatus::Failed);
    EXPECT_FALSE(key.isOpen());
    // A file that cannot be reached reads as an empty registry, so opening says NotFound, while
    // creating, which has to write, says Failed.
    EXPECT_EQ(RegistryKey::open(RegistryRoot::CurrentUser, "A", key), RegistryStatus::NotFound);

    if (::geteuid() != 0) {  // permissions do not stop root
        ASSERT_TRUE(createFolders(dir_ / "locked"));
        ::chmod((dir_ / "locked").c_str(), 0500);
        // Mode 0500 allows listing and entering the folder but not adding files to it.
        setRegistryFilePath(dir_ / "locked/registry");
        EXPECT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "A", key), RegistryStatus::Failed);
    }
}

TEST_F(RegistryTest, FailedWriteKeepsTheOldFile) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "Keep", key), RegistryStatus::Ok);
    ASSERT_EQ(key.setValue("v", "old"), RegistryStatus::Ok);
    std::string before;
    // Taken before the limit is lowered, as the byte-exact state that has to survive.
    ASSERT_TRUE(readWholeFile(file(), before));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the file size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored, the write returns an error that the registry can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again without special rights.
    // The 10000 bytes written below cannot fit into 4096.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The status is kept and checked only after limit and handler are restored. A check that ended
    // the test in between would leave both changed for the tests that follow.
    const RegistryStatus status = key.setValue("big", std::string(10000, 'b'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(status, RegistryStatus::Failed);
    std::string after;
    ASSERT_TRUE(readWholeFile(file(), after));
    EXPECT_EQ(after, before);
    // What the process remembers has to agree with the file: the refused value must not be visible
    // through the handle either.
    EXPECT_EQ(query(key, "v"), "old");
    EXPECT_EQ(query(key, "big"), "<none>");
}

// Runs in forked children and in threads, so it makes no test assertions and ignores failed
// writes; expectAllWritten finds the gaps afterwards. Every tenth step also creates a subkey,
// which mixes two kinds of change: a count of 60 gives 60 values and 6 subkeys.
void writeMany(const std::string& prefix, int count) {
    RegistryKey key;
    if (RegistryKey::create(RegistryRoot::CurrentUser, "Software\\Race", key) != RegistryStatus::Ok) return;
    for (int i = 0; i < count; ++i) {
        key.setValue(prefix + std::to_string(i), std::to_string(i * 7));
        if (i % 10 == 0) {
            RegistryKey child;
            RegistryKey::create(RegistryRoot::CurrentUser, "Software\\Race\\" + prefix + std::to_string(i), child);
        }
    }
}

// Recomputes what writeMany stored, for example "21" for index 3, so a value saved under the wrong
// name is noticed as well as a missing one. Call it once all writers have ended.
void expectAllWritten(const std::vector<std::string>& prefixes, int count) {
    setRegistryFilePath(registryFilePath());  // read the file afresh
    RegistryKey key;
    ASSERT_EQ(RegistryKey::open(RegistryRoot::CurrentUser, "Software\\Race", key), RegistryStatus::Ok);
    for (const std::string& prefix : prefixes) {
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(query(key, prefix + std::to_string(i)), std::to_string(i * 7)) << prefix << i;
            RegistryKey child;
            if (i % 10 == 0) {
                ASSERT_EQ(key.openSubkey(prefix + std::to_string(i), child), RegistryStatus::Ok);
            }
        }
    }
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kCount = 60;
    // Serves as a starting gate: nothing is ever written to it, and the children wait for its end.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::vector<pid_t> children;
    for (const char* prefix : {"first", "second"}) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child leaves through _exit, so it never runs the fixture's destructor or the rest of
        // the test run, which belong to the parent.
        if (pid == 0) {
            char go;
            ::close(ready[1]);
            // The read returns 0 once no process holds the write end open. That is why each child
            // closes its own copy first; otherwise it would wait for itself for ever.
            if (::read(ready[0], &go, 1) < 0) ::_exit(2);  // both start together
            writeMany(prefix, kCount);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    ::close(ready[0]);
    ::close(ready[1]);  // end of file releases both children at once
    // Both children must have ended before the file is judged, and collecting them leaves no
    // zombie processes.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    expectAllWritten({"first", "second"}, kCount);
}

// Unlike the two processes, the threads share the registry's state in memory as well as the file,
// so this covers locking inside one process.
TEST_F(RegistryTest, ThreadsWritingAtOnceLoseNothing) {
    constexpr int kCount = 40;
    std::thread a(writeMany, "left", kCount);
    std::thread b(writeMany, "right", kCount);
    // Both threads have to be finished before the check, which resets the path they use.
    a.join();
    b.join();
    expectAllWritten({"left", "right"}, kCount);
}

// Stands outside the fixture because the fixture would set a path, and here the choice made
// without one is tested. No file is touched; only the resulting path is compared.
TEST(RegistryPathTest, DefaultFollowsXdgConfigHomeThenHome) {
    setRegistryFilePath("");
    {
        ScopedEnvironment env({{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/ann"}});
        EXPECT_EQ(registryFilePath(), "/cfg/veltrasco/registry");
    }
    {
        // The path changes with the environment although nothing was set in between, so it is
        // worked out when asked for and not remembered from the first scope.
        ScopedEnvironment env({{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", "/home/ann"}});
        EXPECT_EQ(registryFilePath(), "/home/ann/.config/veltrasco/registry");
    }
    // A path set explicitly is returned as given, with no folder or file name added.
    setRegistryFilePath("/elsewhere/reg");
    EXPECT_EQ(registryFilePath(), "/elsewhere/reg");
    setRegistryFilePath("");
}

}  // namespace
}  // namespace vt::platform
