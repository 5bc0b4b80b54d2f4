// History.bin on disk: the path from the data-folder setting, save then load byte for byte,
// and failures that leave both the file and the database as they were.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/ref_ptr.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "io/settings_store.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "tests/core/recording_sink.h"
#include "tests/database/test_image.h"
#include "tests/platform/scratch_folder.h"

namespace vt {
namespace {

using dbtest::blockOf;
using testing::RecordingSink;
using dbtest::packImage;
using dbtest::stock;
using platform::testing::ScratchFolder;

// Gives each test its own scratch folder with a registry file in it, so that the settings a test
// writes stay inside that folder.
class Storage : public ::testing::Test {
protected:
    Storage() {
        // The registry path has to be set before the SettingsStore is made, so that the store
        // works on the scratch registry from its first access.
        platform::setRegistryFilePath(dir / "registry");
        settings = AdoptRef(new SettingsStore("Software\\KVR\\Veltrasco", "1.00"));
        db->setSettingsStore(settings.get());
    }
    ~Storage() override {
        // Members are destroyed after this body has run, so without these two lines the database
        // and the settings would outlive the reset of the registry path. The database goes first
        // because it was given the settings.
        db = nullptr;
        settings = nullptr;
        platform::setRegistryFilePath("");
    }

    std::vector<std::string> listed() const {
        std::vector<std::string> symbols;
        for (BaseObject* item : *db->entries()) symbols.push_back(static_cast<StockEntry*>(item)->symbol);
        return symbols;
    }
    // Tests compare the whole listing, so a temporary file left by a save shows up as an extra
    // name.
    std::vector<std::string> folderNames(const std::string& folder) const {
        std::vector<platform::FolderEntry> entries;
        platform::listFolder(folder, entries);
        std::vector<std::string> names;
        for (const auto& e : entries) names.push_back(e.name);
        return names;
    }

    ScratchFolder dir;
    RefPtr<SettingsStore> settings;
    RefPtr<StockDatabase> db = AdoptRef(new StockDatabase());
};

TEST_F(Storage, PathFromTheDataFolderSetting) {
    struct Case {
        std::string folder;
        std::string path;
    };
    // Backslashes come out as forward slashes, and a trailing separator is not doubled. An empty
    // setting gives an empty path, not a History.bin in the root or the current folder.
    const Case cases[] = {
        {"/data/stocks", "/data/stocks/History.bin"},
        {"/data/stocks/", "/data/stocks/History.bin"}, // no doubled separator
        {"C:\\Stock Data\\", "C:/Stock Data/History.bin"},
        {"", ""},                                      // no folder, no file
    };
    for (const Case& c : cases) {
        settings->setText("Databasefolder", c.folder.c_str());
        EXPECT_EQ(db->historyPath(), c.path) << c.folder;
    }
    RefPtr<StockDatabase> unset = AdoptRef(new StockDatabase());
    EXPECT_EQ(unset->historyPath(), "");
    EXPECT_FALSE(unset->load());
}

TEST_F(Storage, SaveThenLoadGivesTheSameBytes) {
    ASSERT_TRUE(platform::createFolder(dir / "data"));
    settings->setText("Databasefolder", (dir / "data/").c_str());
    dbtest::TestRecord scored = stock("AAA", "scored", 6);
    scored.shortTerm = 1234;
    scored.longTerm = -77;
    for (int i = 0; i < 8; ++i) scored.reserved[i] = static_cast<uint8_t>(i + 1);
    // The index record _SPX sits between the stocks, so BBB is record 2 of the image but entry 1
    // of the list, the one checked at the end.
    const std::vector<uint8_t> image = packImage({scored, stock("_SPX", "index", 4), stock("BBB", "", 2)});
    ASSERT_TRUE(db->adoptImage(blockOf(image)));
    db->findIndexEntry("BBB").setShortTermScore(5);
    db->findIndexEntry("BBB").setLongTermScore(6);
    ASSERT_TRUE(db->save()) << db->lastError();
    EXPECT_EQ(folderNames(dir / "data"), (std::vector<std::string>{"History.bin"})); // no temporary left

    // A second database has nothing in memory to fall back on, so equal bytes prove that the file
    // holds the image, including the scores 5 and 6 set after adoption.
    RefPtr<StockDatabase> again = AdoptRef(new StockDatabase());
    again->setSettingsStore(settings.get());
    ASSERT_TRUE(again->load()) << again->lastError();
    EXPECT_EQ(dbtest::bytesOf(again->image()), dbtest::bytesOf(db->image()));
    EXPECT_FALSE(again->scoresMissing());
    EXPECT_TRUE(again->loaded());
    EXPECT_EQ(again->entries()->AtAs<StockEntry>(1)->longTermScore, 6 * 0.0001);
}

TEST_F(Storage, MissingOrRejectedFileKeepsTheLoadedImage) {
    settings->setText("Databasefolder", dir.path().c_str());
    ASSERT_TRUE(db->adoptImage(blockOf(packImage({stock("OLD", "")}))));
    // Compared after each failure: the same handle and the same list mean that a load gives up the
    // old image only once the new one has been accepted.
    MemHandle before = db->image();

    EXPECT_FALSE(db->load()); // no History.bin yet
    EXPECT_NE(std::string(db->lastError()).find("cannot open"), std::string::npos) << db->lastError();
    EXPECT_EQ(db->image(), before);
    EXPECT_EQ(listed(), (std::vector<std::string>{"OLD"}));

    // 100 bytes are one record of 76 and a part of a second, so the index ends before any
    // terminator.
    dir.write("History.bin", std::string(100, 'x'));
    EXPECT_FALSE(db->load());
    EXPECT_NE(std::string(db->lastError()).find("truncated index"), std::string::npos) << db->lastError();
    EXPECT_EQ(db->image(), before);
    EXPECT_EQ(listed(), (std::vector<std::string>{"OLD"}));

    // A folder where the file should be cannot be read either.
    EXPECT_FALSE(db->loadFile(dir.path()));
    EXPECT_EQ(db->image(), before);
}

TEST_F(Storage, FailedSaveLeavesTheOldFileWhole) {
    ASSERT_TRUE(db->adoptImage(blockOf(packImage({stock("NEW", "")}))));
    // No such folder.
    EXPECT_FALSE(db->saveFile(dir / "missing/History.bin"));
    EXPECT_NE(std::string(db->lastError()).find("cannot write"), std::string::npos);
    // The target is a folder holding a file: it is neither replaced nor emptied.
    dir.write("taken/History.bin/keep", "old");
    EXPECT_FALSE(db->saveFile(dir / "taken/History.bin"));
    EXPECT_EQ(dir.read("taken/History.bin/keep"), "old");
    EXPECT_EQ(folderNames(dir / "taken"), (std::vector<std::string>{"History.bin"}));
    // The image in memory is untouched and saves fine elsewhere.
    EXPECT_TRUE(db->saveFile(dir / "History.bin"));
    EXPECT_EQ(dir.read("History.bin").size(), static_cast<size_t>(db->imageSize()));

    RefPtr<StockDatabase> empty = AdoptRef(new StockDatabase());
    EXPECT_FALSE(empty->saveFile(dir / "History.bin"));
    EXPECT_EQ(dir.read("History.bin").size(), static_cast<size_t>(db->imageSize()));
}

TEST_F(Storage, SaveReplacesAnExistingFile) {
    // The old file is longer than the new image, 5000 bytes against 184 (two records of 76, two
    // bars of 16), so writing over it without cutting it would leave a tail of z.
    dir.write("History.bin", std::string(5000, 'z'));
    settings->setText("Databasefolder", dir.path().c_str());
    const std::vector<uint8_t> image = packImage({stock("AAA", "", 2)});
    ASSERT_TRUE(db->adoptImage(blockOf(image)));
    ASSERT_TRUE(db->save());
    const std::string written = dir.read("History.bin");
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), image);
}

// A file-size limit fails writes past it even for root, as a full disk would; SIGXFSZ is
// ignored so that the write reports the failure instead of ending the process.
class FileSizeLimit {
public:
    // Only the soft limit is lowered, since an ordinary process may not raise a hard limit again.
    // The signal is ignored before the limit takes effect; in the other order a write between the
    // two could end the process. The destructor undoes both in reverse.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, handler_);
    }

private:
    rlimit saved_{};
    void (*handler_)(int) = nullptr;
};

std::string textOf(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST_F(Storage, FullDiskDuringSaveKeepsTheOldFileAndTheImage) {
    settings->setText("Databasefolder", dir.path().c_str());
    const std::vector<uint8_t> old = packImage({stock("OLD", "", 2)});
    dir.write("History.bin", textOf(old));
    const std::vector<uint8_t> image = packImage({stock("AAA", "", 40), stock("BBB", "", 40)});
    ASSERT_TRUE(db->adoptImage(blockOf(image)));
    MemHandle block = db->image();
    RecordingSink sink;
    db->setProgressSink(&sink);
    // The disk fills before the first byte, inside the index, and one byte short of the end.
    for (const rlim_t room : {rlim_t{0}, rlim_t{76}, rlim_t(image.size() - 1)}) {
        bool saved;
        {
            // The limit covers every regular file the process writes, a redirected test log
            // included, so it ends with this block, before a check prints anything.
            FileSizeLimit limit(room);
            // With room for 1507 of the 1508 bytes, a write can return a short count instead of an
            // error; the save has to notice that and not take it for success.
            saved = db->save();
        }
        EXPECT_FALSE(saved) << room;
        EXPECT_NE(std::string(db->lastError()).find("cannot write"), std::string::npos) << db->lastError();
        // The old file stays whole because the new bytes do not go into it while writing them can
        // still fail. The listing after it shows that the unfinished file was removed.
        EXPECT_EQ(dir.read("History.bin"), textOf(old)) << room;
        EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"History.bin"})) << room;
        EXPECT_EQ(db->image(), block);
        EXPECT_EQ(dbtest::bytesOf(db->image()), image);
        EXPECT_EQ(listed(), (std::vector<std::string>{"AAA", "BBB"}));
    }
    EXPECT_TRUE(sink.events.empty());
    // With room again the same image saves whole.
    ASSERT_TRUE(db->save()) << db->lastError();
    EXPECT_EQ(dir.read("History.bin"), textOf(image));
}

TEST_F(Storage, UnusableDataFolderFailsBothWaysAndCreatesNothing) {
    // A regular file where a folder is expected makes every path below it fail, even for root,
    // which a folder without permissions would not.
    dir.write("plain", "not a folder");
    ASSERT_TRUE(db->adoptImage(blockOf(packImage({stock("OLD", "")}))));
    MemHandle before = db->image();
    // Deleted after the first run, a regular file in its place, and a path through a regular file.
    for (const std::string& folder : {dir / "gone", dir / "plain", dir / "plain/sub"}) {
        settings->setText("Databasefolder", folder.c_str());
        EXPECT_FALSE(db->load()) << folder;
        EXPECT_NE(std::string(db->lastError()).find("cannot open"), std::string::npos) << db->lastError();
        EXPECT_EQ(db->image(), before);
        EXPECT_EQ(listed(), (std::vector<std::string>{"OLD"}));
        EXPECT_FALSE(db->save()) << folder;
        EXPECT_NE(std::string(db->lastError()).find("cannot write"), std::string::npos) << db->lastError();
        // The listing still has plain alone, so neither call makes the missing folder on its way.
        EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"plain"})) << folder;
        EXPECT_EQ(dir.read("plain"), "not a folder");
    }
}

// Makes a file of that size without writing its bytes.
bool makeSparse(const std::string& path, int64_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    // Growing the file by ftruncate leaves a hole, so where the file system supports sparse files
    // even 2^40 bytes take next to no disk space.
    const bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    ::close(fd);
    return ok;
}

TEST_F(Storage, FilesThatAreNoImageKeepTheLoadedOne) {
    // The good image is 388 bytes: 228 of index and 160 of bars. Its first 100 bytes end inside
    // the second record; without the last 7 the bars come to 153 bytes, which is no multiple of
    // 16.
    const std::vector<uint8_t> good = packImage({stock("AAA", "", 5), stock("BBB", "", 5)});
    dir.write("cut-index.bin", textOf(std::vector<uint8_t>(good.begin(), good.begin() + 100)));
    dir.write("cut-bars.bin", textOf(std::vector<uint8_t>(good.begin(), good.end() - 7)));
    dir.write("empty.bin", "");
    // The addition is done in 64 bits, as INT32_MAX + 1 overflows an int. The result is the
    // smallest size that an int32_t cannot hold.
    ASSERT_TRUE(makeSparse(dir / "limit-plus-one.bin", int64_t{INT32_MAX} + 1));
    ASSERT_TRUE(makeSparse(dir / "huge.bin", int64_t{1} << 40));
    // Opening a pipe for reading normally waits for a writer, so this case would hang if loadFile
    // opened it in blocking mode.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("loop", (dir / "loop").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
    struct Case {
        std::string path;
        const char* error; // part of lastError
    };
    // The devices report size 0 and /dev/zero never ends, so the load has to go by the reported
    // size and must not read until the data stops.
    const Case cases[] = {
        {dir / "cut-index.bin", "truncated index"},
        {dir / "cut-bars.bin", "not a multiple of 16"},
        {dir / "empty.bin", "the image is empty"},
        {dir / "limit-plus-one.bin", "too large"},
        {dir / "huge.bin", "too large"},
        {dir / "pipe", "the image is empty"},     // nobody writes to it
        {dir / "loop", "cannot open"},
        {dir / "dangling", "cannot open"},
        {dir.path(), "cannot open"},
        {"/proc/self/status", "the image is empty"}, // sized 0, whatever it holds
        {"/dev/null", "the image is empty"},
        {"/dev/zero", "the image is empty"},
        {"/dev/full", "the image is empty"},
    };
    ASSERT_TRUE(db->adoptImage(blockOf(packImage({stock("OLD", "", 4)}))));
    // The bytes are copied now, because a block changed by a bad load would still be equal to
    // itself later.
    const std::vector<uint8_t> kept = dbtest::bytesOf(db->image());
    MemHandle before = db->image();
    RecordingSink sink;
    db->setProgressSink(&sink);
    for (const Case& c : cases) {
        EXPECT_FALSE(db->loadFile(c.path)) << c.path;
        const std::string error = db->lastError();
        EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_EQ(db->image(), before) << c.path;
        EXPECT_TRUE(db->loaded());
        EXPECT_EQ(db->imageSize(), static_cast<int32_t>(kept.size()));
        EXPECT_EQ(listed(), (std::vector<std::string>{"OLD"})) << c.path;
    }
    EXPECT_TRUE(sink.events.empty());
    // The kept image still saves whole.
    ASSERT_TRUE(db->saveFile(dir / "History.bin"));
    EXPECT_EQ(dir.read("History.bin"), textOf(kept));
}

// A file that says it is longer than what it gives (sysfs attributes report a page).
TEST_F(Storage, AFileShorterThanItsSizeIsNotTakenAsAPrefix) {
    const std::string path = "/sys/kernel/mm/transparent_hugepage/enabled";
    struct stat st {};
    // GTEST_SKIP leaves the test at once, for instance on a kernel built without this feature.
    if (::stat(path.c_str(), &st) != 0 || st.st_size <= 0) GTEST_SKIP() << "no sysfs attribute here";
    std::string content;
    ASSERT_TRUE(platform::readWholeFile(path, content));
    if (static_cast<int64_t>(content.size()) >= st.st_size) GTEST_SKIP() << "the attribute gives its whole size";
    ASSERT_TRUE(db->adoptImage(blockOf(packImage({stock("OLD", "")}))));
    MemHandle before = db->image();
    // The short read has to be an error of its own: checking the shorter content as an image would
    // blame its format, and could even accept a prefix that happens to be valid.
    EXPECT_FALSE(db->loadFile(path));
    EXPECT_NE(std::string(db->lastError()).find("cannot read"), std::string::npos) << db->lastError();
    EXPECT_EQ(db->image(), before);
    EXPECT_EQ(listed(), (std::vector<std::string>{"OLD"}));
}

TEST_F(Storage, AFileReplacedOrCutBetweenLoadsIsReadAfresh) {
    settings->setText("Databasefolder", dir.path().c_str());
    const std::vector<uint8_t> first = packImage({stock("AAA", "", 3)});
    const std::vector<uint8_t> second = packImage({stock("BBB", "", 3), stock("CCC", "", 3)});
    dir.write("History.bin", textOf(first));
    ASSERT_TRUE(db->load()) << db->lastError();
    EXPECT_EQ(listed(), (std::vector<std::string>{"AAA"}));

    // Another program renames a new file into place.
    dir.write("next", textOf(second));
    ASSERT_TRUE(platform::renamePath(dir / "next", dir / "History.bin"));
    ASSERT_TRUE(db->load()) << db->lastError();
    EXPECT_EQ(listed(), (std::vector<std::string>{"BBB", "CCC"}));
    MemHandle loaded = db->image();

    // It cuts the file in place: inside the bars, then inside the index.
    for (const int64_t length : {int64_t(second.size() - 16 * 3 + 5), int64_t{150}}) {
        // The second image is 324 bytes, 228 of index and 96 of bars. The first cut leaves 281, so
        // 53 bytes of bars; the next leaves 150, not quite two records. They go from long to
        // short, as truncate would pad with zeros if it had to grow the file.
        ASSERT_EQ(::truncate((dir / "History.bin").c_str(), static_cast<off_t>(length)), 0);
        EXPECT_FALSE(db->load()) << length;
        EXPECT_EQ(db->image(), loaded);
        EXPECT_EQ(dbtest::bytesOf(db->image()), second);
        EXPECT_EQ(listed(), (std::vector<std::string>{"BBB", "CCC"}));
    }
}

TEST_F(Storage, AFileGrowingWhileItIsReadGivesItsImageOrNothing) {
    settings->setText("Databasefolder", dir.path().c_str());
    const std::vector<uint8_t> image = packImage({stock("AAA", "", 3), stock("BBB", "", 3)});
    dir.write("History.bin", textOf(image));
    ASSERT_TRUE(db->load()) << db->lastError();
    // A separate process appends while this one loads. The child must end in _exit: returning from
    // here would run the fixture's cleanup and the remaining tests a second time.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Appends odd-sized pieces until stopped, and stops by itself well before a test would notice.
        const int fd = ::open((dir / "History.bin").c_str(), O_WRONLY | O_APPEND);
        // Seven shares no factor with 16, so the bars part is a multiple of 16 again only after
        // every sixteenth piece, 112 bytes on. Loads can therefore meet lengths that pass that
        // check as well as lengths that fail it.
        const char piece[7] = {1, 2, 3, 4, 5, 6, 7};
        for (int i = 0; fd >= 0 && i < 200000; ++i)
            if (::write(fd, piece, sizeof piece) < 0) break;
        ::_exit(0);
    }
    // Loads start once the file has begun to grow.
    struct stat st {};
    // The wait gives up after 100000 rounds, so a writer that fails to start cannot hang the test;
    // the loads then just see an unchanged file.
    for (int wait = 0; wait < 100000 && ::stat((dir / "History.bin").c_str(), &st) == 0 &&
                       st.st_size == static_cast<off_t>(image.size());
         ++wait)
        ::usleep(10);
    for (int i = 0; i < 200; ++i) {
        // Taken anew each round, since a load that succeeds may bring in another block.
        MemHandle before = db->image();
        if (db->load()) {
            // Whatever length was read, the records and their bars are the file's own.
            EXPECT_EQ(listed(), (std::vector<std::string>{"AAA", "BBB"}));
            // Appended bytes may be part of the loaded image, yet the counts stay those of the
            // file: two stocks with three bars each, and the terminator.
            EXPECT_EQ(db->indexRecordCount(), 3);
            EXPECT_EQ(db->totalBars(), 6);
        } else {
            EXPECT_EQ(db->image(), before);
            EXPECT_EQ(listed(), (std::vector<std::string>{"AAA", "BBB"}));
        }
    }
    ::kill(writer, SIGKILL);
    // The child is waited for so that nothing writes into the scratch folder any more when the
    // fixture cleans up.
    int status = 0;
    ::waitpid(writer, &status, 0);
}

TEST_F(Storage, TwoProcessesSavingAtOnceLeaveOneWholeImage) {
    settings->setText("Databasefolder", dir.path().c_str());
    // The images differ in length, 4952 and 8388 bytes, as well as in content, so a file mixed
    // from both, or a short one written over a long one, matches neither.
    const std::vector<uint8_t> ours = packImage({stock("OURS", "", 300)});
    const std::vector<uint8_t> theirs = packImage({stock("THEIRS", "", 500), stock("MORE", "", 10)});
    ASSERT_TRUE(db->adoptImage(blockOf(ours)));
    RefPtr<StockDatabase> other = AdoptRef(new StockDatabase());
    other->setSettingsStore(settings.get());
    ASSERT_TRUE(other->adoptImage(blockOf(theirs)));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool all = true;
        // save stands first, so it runs all 20 times; with all in front, the first failure would
        // end the contest between the processes.
        for (int i = 0; i < 20; ++i) all = other->save() && all;
        ::_exit(all ? 0 : 1);
    }
    bool all = true;
    for (int i = 0; i < 20; ++i) all = db->save() && all;
    int status = 0;
    // The child has to be finished before the folder is looked at, or its last temporary file
    // could still be there.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(all);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    other = nullptr;
    const std::string file = dir.read("History.bin");
    // Either process may save last, so both results are right. EXPECT_TRUE with the size keeps a
    // failure from printing kilobytes of binary data.
    EXPECT_TRUE(file == textOf(ours) || file == textOf(theirs)) << file.size();
    // Both processes save into the same folder, so their temporary files need different names, or
    // one could rename or remove the other's.
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"History.bin"}));
    RefPtr<StockDatabase> again = AdoptRef(new StockDatabase());
    again->setSettingsStore(settings.get());
    EXPECT_TRUE(again->load()) << again->lastError();
}

TEST_F(Storage, SaveAfterAFailedLoadWritesOnlyAnImageItHolds) {
    settings->setText("Databasefolder", dir.path().c_str());
    const std::string damaged(1000, 'x');
    dir.write("History.bin", damaged);

    // Nothing held: the damaged file is the user's, and stays.
    RefPtr<StockDatabase> fresh = AdoptRef(new StockDatabase());
    fresh->setSettingsStore(settings.get());
    EXPECT_FALSE(fresh->load());
    // The save is refused before the file is touched, as there are no bytes to put in its place.
    EXPECT_FALSE(fresh->save());
    EXPECT_NE(std::string(fresh->lastError()).find("no image"), std::string::npos) << fresh->lastError();
    EXPECT_EQ(dir.read("History.bin"), damaged);
    fresh = nullptr;

    // A refill of the held block that was refused leaves nothing sound to write either.
    MemHandle block = blockOf(packImage({stock("AAA", "")}));
    ASSERT_TRUE(db->adoptImage(block));
    // This fills the very block the database holds, so its own image is destroyed, not a copy.
    // Adopting it again is refused, and from then on the database has nothing to save.
    std::memset(mem::Lock(block), 0xff, static_cast<size_t>(mem::Count(block)));
    mem::Unlock(block);
    EXPECT_FALSE(db->adoptImage(block));
    EXPECT_FALSE(db->save());
    EXPECT_EQ(dir.read("History.bin"), damaged);

    // A held image survives the failed load and replaces the damaged file.
    const std::vector<uint8_t> image = packImage({stock("KEPT", "", 4)});
    ASSERT_TRUE(db->adoptImage(blockOf(image)));
    EXPECT_FALSE(db->load());
    ASSERT_TRUE(db->save()) << db->lastError();
    EXPECT_EQ(dir.read("History.bin"), textOf(image));
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"History.bin"}));
}

TEST_F(Storage, SaveThroughALinkReplacesTheFileItNames) {
    ASSERT_TRUE(platform::createFolder(dir / "data"));
    ASSERT_TRUE(platform::createFolder(dir / "store"));
    settings->setText("Databasefolder", (dir / "data").c_str());
    dir.write("store/real.bin", textOf(packImage({stock("OLD", "")})));
    // Relative, through a second link.
    ASSERT_EQ(::symlink("../store/middle", (dir / "data/History.bin").c_str()), 0);
    // A relative target is resolved from the folder that holds the link: data/History.bin leads to
    // store/middle, and that to store/real.bin.
    ASSERT_EQ(::symlink("real.bin", (dir / "store/middle").c_str()), 0);
    ASSERT_TRUE(db->load()) << db->lastError();
    EXPECT_EQ(listed(), (std::vector<std::string>{"OLD"}));

    const std::vector<uint8_t> image = packImage({stock("NEW", "", 6)});
    ASSERT_TRUE(db->adoptImage(blockOf(image)));
    ASSERT_TRUE(db->save()) << db->lastError();
    for (const char* link : {"data/History.bin", "store/middle"}) {
        struct stat st {};
        // lstat looks at the link itself, where stat would follow it to the file at the end.
        ASSERT_EQ(::lstat((dir / std::string(link)).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    // A rename onto the link's own name would have turned the link into a regular file; instead
    // the new bytes land in real.bin, and neither folder keeps a temporary file.
    EXPECT_EQ(dir.read("store/real.bin"), textOf(image));
    EXPECT_EQ(folderNames(dir / "data"), (std::vector<std::string>{"History.bin"}));
    EXPECT_EQ(folderNames(dir / "store"), (std::vector<std::string>{"middle", "real.bin"}));

    // A link to nothing is left alone: where it would lead is not the program's to make.
    ASSERT_TRUE(platform::removeFile(dir / "store/real.bin"));
    EXPECT_FALSE(db->save());
    EXPECT_EQ(folderNames(dir / "store"), (std::vector<std::string>{"middle"}));
    struct stat st {};
    EXPECT_EQ(::lstat((dir / "data/History.bin").c_str(), &st), 0);
    // Nor is a link that leads back to itself.
    ASSERT_TRUE(platform::removeFile(dir / "store/middle"));
    // Now History.bin leads to middle and middle back to History.bin, so following them has no
    // end.
    ASSERT_EQ(::symlink("../data/History.bin", (dir / "store/middle").c_str()), 0);
    EXPECT_FALSE(db->save());
    EXPECT_FALSE(db->load());
    EXPECT_EQ(listed(), (std::vector<std::string>{"NEW"}));
    EXPECT_EQ(folderNames(dir / "data"), (std::vector<std::string>{"History.bin"}));
    EXPECT_EQ(folderNames(dir / "store"), (std::vector<std::string>{"middle"}));
}

TEST_F(Storage, SaveKeepsThePermissionsOfTheFileItReplaces) {
    settings->setText("Databasefolder", dir.path().c_str());
    const std::vector<uint8_t> image = packImage({stock("AAA", "", 2)});
    ASSERT_TRUE(db->adoptImage(blockOf(image)));
    // 0400 and 0444 show that a read-only file can be replaced, as a rename asks for write
    // permission on the folder and not on the file. 0660 shows that the mode is set explicitly,
    // because a usual umask of 022 would cut it to 0640.
    for (const mode_t mode : {mode_t{0400}, mode_t{0644}, mode_t{0600}, mode_t{0444}, mode_t{0660}}) {
        dir.write("History.bin", "old");
        ASSERT_EQ(::chmod((dir / "History.bin").c_str(), mode), 0);
        ASSERT_TRUE(db->save()) << db->lastError();
        struct stat st {};
        ASSERT_EQ(::stat((dir / "History.bin").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(dir.read("History.bin"), textOf(image));
    }
}

TEST_F(Storage, RebuildAfterAFailedLoadWalksTheKeptImage) {
    settings->setText("Databasefolder", dir.path().c_str());
    dir.write("History.bin", std::string(77, 'x'));
    ASSERT_TRUE(db->adoptImage(blockOf(packImage({stock("AAA", ""), stock("_SPX", ""), stock("BBB", "")}))));
    RecordingSink sink;
    db->setProgressSink(&sink);
    EXPECT_FALSE(db->load());
    db->rebuild();
    // The range counts the three records of the kept image, so the failed load has left no trace
    // in the walk.
    EXPECT_EQ(sink.events, (std::vector<std::string>{"message Rebuilding...", "range 3", "position 0", "progress on",
                                                     "position 0", "position 1", "position 2", "progress off",
                                                     "message Rebuild complete."}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"AAA", "BBB"}));
}

// A save cut short by a crash or a power cut leaves its temporary file behind; process ids come
// round again (in a sandbox the program's is nearly always the same), so a later run may pick
// that very name for its own temporary file.
TEST_F(Storage, ATemporaryFileLeftByAnEarlierRunDoesNotStopASave) {
    settings->setText("Databasefolder", dir.path().c_str());
    ASSERT_TRUE(db->adoptImage(blockOf(packImage({stock("AAA", "", 2)}))));
    // The name of one save's temporary file shows the name the next one will take.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch is in place before the save, and events queue up until they are read, so the
    // creation is not missed and the read below finds it waiting.
    ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);
    ASSERT_TRUE(db->save()) << db->lastError();
    alignas(inotify_event) char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    ::close(watch);
    ASSERT_GT(got, static_cast<ssize_t>(sizeof(inotify_event)));
    // The first creation is the temporary file: History.bin does not exist yet and arrives by
    // rename, which inotify reports as a move and not as a creation.
    const std::string used = reinterpret_cast<inotify_event*>(events)->name;
    const size_t dash = used.rfind('-');
    ASSERT_NE(dash, std::string::npos) << used;
    // The name ends in a dash and a number that is expected to go up by one with the next save, so
    // a name ending in -7 gives one ending in -8.
    const std::string next = used.substr(0, dash + 1) + std::to_string(std::stoul(used.substr(dash + 1)) + 1);
    dir.write(next, "left by a save that never finished");

    const std::vector<uint8_t> image = packImage({stock("NEW", "", 5)});
    ASSERT_TRUE(db->adoptImage(blockOf(image)));
    // With the expected name taken, the save must still succeed and must leave the leftover alone,
    // which the last check reads back.
    EXPECT_TRUE(db->save()) << db->lastError();
    EXPECT_TRUE(dir.read("History.bin") == textOf(image));
    EXPECT_EQ(dir.read(next), "left by a save that never finished");
}

} // namespace
} // namespace vt
