// History.bin and its date written as one: a kill at any step, a second program on the same
// data folder, and what cut saves leave behind.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/ref_ptr.h"
#include "database/data_folder_lock.h"
#include "database/pending_date.h"
#include "database/stock_database.h"
#include "io/app_settings.h"
#include "io/settings_store.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "tests/database/test_image.h"
#include "tests/platform/kill_at_step.h"
#include "tests/platform/scratch_folder.h"

namespace vt {
namespace {

using dbtest::blockOf;
using dbtest::packImage;
using dbtest::stock;
using platform::testing::ChildEnd;
using platform::testing::ScratchFolder;

std::string textOf(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

constexpr const char* kOldDate = "20081024";
constexpr const char* kNewDate = "20081114";

// Gives each test a scratch folder with its own registry file and data folder, plus two images
// that differ in stocks and length, so a file read back is plainly the old one, the new one or
// neither.
class DataCommit : public ::testing::Test {
protected:
    DataCommit() {
        // dir is a member, so it exists before this body runs. The path is set through a free
        // function, not on an object, so it would outlive the fixture if the destructor did not
        // replace it.
        platform::setRegistryFilePath(dir / "config/registry");
        EXPECT_TRUE(platform::createFolder(dir / "data"));
    }
    ~DataCommit() override { platform::setRegistryFilePath(""); }

    // A program's view of the folder as a new start finds it.
    struct Start {
        RefPtr<SettingsStore> settings = AdoptRef(new SettingsStore(kSettingsKeyPath, kSettingsVersion));
        // Declared after settings and so destroyed first: the store handed over as a raw pointer
        // is still there while the database goes away.
        RefPtr<StockDatabase> db = AdoptRef(new StockDatabase());
        Start() { db->setSettingsStore(settings.get()); }
        std::string date() const { return settings->getText(kLastGoodDateSetting, "<none>"); }
    };

    // The old data under its date, as a finished earlier start left them.
    void oldState() {
        RefPtr<SettingsStore> settings = AdoptRef(new SettingsStore(kSettingsKeyPath, kSettingsVersion));
        settings->setText(kDatabaseFolderSetting, (dir / "data").c_str());
        settings->setText(kLastGoodDateSetting, kOldDate);
        settings->flush();
        settings = nullptr;
        std::vector<platform::FolderEntry> entries;
        platform::listFolder(dir / "data", entries);
        // Clears whatever an earlier round left, pending record and temporary files included, so
        // that each round starts with History.bin alone.
        for (const auto& e : entries) platform::removeFile(dir / ("data/" + e.name));
        dir.write("data/History.bin", textOf(oldImage));
    }

    std::vector<std::string> dataFolderNames() const {
        std::vector<platform::FolderEntry> entries;
        platform::listFolder(dir / "data", entries);
        std::vector<std::string> names;
        for (const auto& e : entries) names.push_back(e.name);
        return names;
    }

    ScratchFolder dir;
    const std::vector<uint8_t> oldImage = packImage({stock("OLD", "", 40), stock("_SPX", "", 40)});
    const std::vector<uint8_t> newImage = packImage({stock("NEW", "", 41), stock("MORE", "", 7), stock("_SPX", "", 41)});
};

// Kills the save after its first step, then after its second, and so on until one run finishes.
// After each, a fresh start must see the old file with the old date or the whole new file with the
// new date; any mix fails.
TEST_F(DataCommit, AKillAtAnyStepOfASaveLeavesEachDateWithItsOwnData) {
    int kills = 0;
    for (int step = 1;; ++step) {
        SCOPED_TRACE(step);
        oldState();
        const ChildEnd end = platform::testing::runKilledAfterStep(step, [this] {
            Start start;
            // Runs in the child, where a failed EXPECT would not reach this process, so trouble is
            // told through the exit code; _exit also skips the destructors and test teardown the
            // child inherited.
            if (!start.db->adoptImage(blockOf(newImage)) || !start.db->saveWithDate(kNewDate)) ::_exit(3);
        });
        ASSERT_NE(end, ChildEnd::Failed);

        Start next;
        // Must come before the date is read: a save cut after the file was replaced but before the
        // settings were written has its date only in the pending record, and tidying moves it
        // over.
        next.db->tidyDataFolder();
        const std::string file = dir.read("data/History.bin");
        const std::string date = next.date();
        if (file == textOf(oldImage)) {
            EXPECT_EQ(date, kOldDate);
        } else {
            EXPECT_EQ(file, textOf(newImage));
            EXPECT_EQ(date, kNewDate);
        }
        // Whatever the cut left, the next start clears it away.
        EXPECT_EQ(dataFolderNames(), (std::vector<std::string>{"History.bin"}));
        if (end == ChildEnd::Finished) {
            EXPECT_EQ(date, kNewDate);
            break;
        }
        ++kills;
        ASSERT_LT(step, 60);
    }
    // The pending record, the file and the settings: at least three replacements and a removal.
    EXPECT_GE(kills, 10);
}

// A pending record counts only when its size and checksum both match History.bin. The third case
// has the right size but is all 'x', so the checksum alone turns it down; cut, dateless and junk
// records are dropped and the old date stays.
TEST_F(DataCommit, APendingDateIsKeptOnlyForTheFileItDescribes) {
    const std::string newText = textOf(newImage);
    const struct {
        const char* what;
        std::string record;
        std::string file;
        std::string date;
    } cases[] = {
        {"the new file in place",
         formatPendingDate({kNewDate, static_cast<int64_t>(newText.size()), checksumOf(newText.data(), newText.size())}),
         newText, kNewDate},
        {"the old file still there",
         formatPendingDate({kNewDate, static_cast<int64_t>(newText.size()), checksumOf(newText.data(), newText.size())}),
         textOf(oldImage), kOldDate},
        {"the same size, other bytes",
         formatPendingDate({kNewDate, static_cast<int64_t>(newText.size()), checksumOf(newText.data(), newText.size())}),
         std::string(newText.size(), 'x'), kOldDate},
        {"a cut record", formatPendingDate({kNewDate, 1, 2}).substr(0, 20), newText, kOldDate},
        {"no date", "date=\nsize=1\nchecksum=0000000000000002\n", newText, kOldDate},
        {"junk", std::string("\xff\0date=20081114\n", 16), newText, kOldDate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        oldState();
        dir.write("data/History.bin", c.file);
        // Written after oldState, which empties the folder and would take the record with it.
        dir.write(std::string("data/") + kPendingDateFileName, c.record);
        Start start;
        EXPECT_EQ(start.db->tidyDataFolder(), c.date == kNewDate);
        EXPECT_EQ(start.date(), c.date);
        EXPECT_EQ(Start().date(), c.date);  // and in the file
        EXPECT_EQ(dataFolderNames(), (std::vector<std::string>{"History.bin"}));
    }
}

TEST_F(DataCommit, TheChecksumIsTheSameFedWholeOrInPieces) {
    std::string bytes;
    // Adding i / 7 keeps the bytes from repeating every 256, as i * 31 alone would once cut to a
    // char.
    for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 31 + i / 7);
    const uint64_t whole = checksumOf(bytes.data(), bytes.size());
    // Most of these sizes do not divide 1000, so the last piece is short: 7 leaves 6 bytes, 33
    // leaves 10 and 999 leaves 1. The sum may not depend on where the cuts fall.
    for (size_t piece : {1u, 3u, 7u, 8u, 13u, 32u, 33u, 999u}) {
        ImageChecksum sum;
        for (size_t at = 0; at < bytes.size(); at += piece) sum.add(bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(sum.value(), whole) << piece;
    }
    std::string flipped = bytes;
    flipped[500] ^= 1;
    EXPECT_NE(checksumOf(flipped.data(), flipped.size()), whole);
    EXPECT_NE(checksumOf(bytes.data(), bytes.size() - 1), whole);
    std::string longer = bytes + std::string(1, '\0');
    EXPECT_NE(checksumOf(longer.data(), longer.size()), whole);
}

// The program loads the old file, another process replaces it, and the program then saves. That
// save has to take in the newer file, run the rescore hook once on it and write the result, so NEW
// ends with 77 while OLD and its 55 are gone.
TEST_F(DataCommit, AProgramNeverSavesItsCopyOverAnotherProgramsNewerFile) {
    oldState();
    Start program;
    ASSERT_TRUE(program.db->load());
    int rescored = 0;
    program.db->setRescoreHook([&] {
        ++rescored;
        program.db->findIndexEntry("NEW").setShortTermScore(77);
        // A save asked for while the pass runs is refused rather than left waiting on the lock.
        EXPECT_FALSE(program.db->save());
    });
    // Scoring with new weights while another program's update replaces the file and its date.
    program.db->findIndexEntry("OLD").setShortTermScore(55);
    // A thousand is far more than the steps a save takes, so the child runs to its end, as the
    // assertion after it demands.
    const ChildEnd update = platform::testing::runKilledAfterStep(1000, [this] {
        Start tool;
        if (!tool.db->adoptImage(blockOf(newImage)) || !tool.db->saveWithDate(kNewDate)) ::_exit(3);
    });
    ASSERT_EQ(update, ChildEnd::Finished);
    ASSERT_TRUE(program.db->save()) << program.db->lastError();
    EXPECT_EQ(rescored, 1);
    EXPECT_NE(program.db->saveNotice(), "");
    EXPECT_EQ(Start().date(), kNewDate);
    Start next;
    ASSERT_TRUE(next.db->load());
    EXPECT_TRUE(next.db->findIndexEntry("NEW"));
    EXPECT_EQ(next.db->findIndexEntry("NEW").shortTermScore(), 77);
    EXPECT_FALSE(next.db->findIndexEntry("OLD"));

    // Its own file, unchanged since, is simply written.
    program.db->findIndexEntry("NEW").setShortTermScore(78);
    ASSERT_TRUE(program.db->save());
    // Still 1: the file on disk is the one this program wrote last, so there is nothing to take in
    // and the hook stays idle.
    EXPECT_EQ(rescored, 1);
    EXPECT_EQ(program.db->saveNotice(), "");
    Start last;
    ASSERT_TRUE(last.db->load());
    EXPECT_EQ(last.db->findIndexEntry("NEW").shortTermScore(), 78);
}

// If the save did not wait, it would write first and the child's "theirs" would replace it 200 ms
// later; finding the new image at the end proves the order.
TEST_F(DataCommit, ASaveWaitsForTheWriterHoldingTheDataFolder) {
    oldState();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // _exit skips this object's destructor, so the lock goes when the process ends, after its
        // write.
        DataFolderLock lock(dir / "data");
        if (!lock.held()) ::_exit(3);
        (void)!::write(ready[1], "x", 1);
        ::usleep(200 * 1000);
        // Its write, under the lock, lands before the waiting save's.
        ::_exit(platform::writeFileAtomically(dir / "data/History.bin", "theirs") ? 0 : 4);
    }
    char byte = 0;
    // Blocks until the child has the lock; saving earlier could win the race and test nothing.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    Start program;
    ASSERT_TRUE(program.db->adoptImage(blockOf(newImage)));
    EXPECT_TRUE(program.db->save()) << program.db->lastError();
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(dir.read("data/History.bin"), textOf(newImage));
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(DataCommit, LeftoversOfDeadSavesAreRemovedAndThoseOfLiveOnesKept) {
    oldState();
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) ::_exit(0);
    // Reaped at once, because an exited child that is not waited for still holds its process id.
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    int hold[2];
    ASSERT_EQ(::pipe(hold), 0);
    // Waits on the pipe until the byte sent at the end of the test, so its id belongs to a running
    // process during the tidying.
    const pid_t live = ::fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        char byte;
        (void)!::read(hold[0], &byte, 1);
        ::_exit(0);
    }
    const std::string deadName = ".History.bin.tmp-" + std::to_string(dead) + "-3";
    const std::string livePending = ".History.pending.tmp-" + std::to_string(live) + "-0";
    const std::string liveName = ".History.bin.tmp-" + std::to_string(live) + "-0";
    const std::string deadPending = ".History.pending.tmp-" + std::to_string(dead) + "-1";
    // No process id where one belongs, so nothing shows whose it is and it stays.
    const std::string notOurs = ".History.bin.tmp-notapid-1";
    for (const std::string& name : {deadName, liveName, livePending, deadPending, notOurs})
        dir.write("data/" + name, "part of a save");
    Start start;
    start.db->tidyDataFolder();
    std::vector<std::string> expected = {liveName, notOurs, livePending, "History.bin"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dataFolderNames(), expected);
    (void)!::write(hold[1], "x", 1);
    ::waitpid(live, nullptr, 0);
    ::close(hold[0]);
    ::close(hold[1]);
}

TEST_F(DataCommit, ASaveCutShortLeavesNothingForTheNextSaveToTrip) {
    // As "score --write" runs killed one after another would: each cut save's temporary file
    // goes with the next save, under the folder's lock.
    oldState();
    const std::string path = dir / "data/History.bin";
    for (int step : {1, 2, 1, 2}) {
        SCOPED_TRACE(step);
        const ChildEnd end = platform::testing::runKilledAfterStep(step, [&] {
            RefPtr<StockDatabase> db = AdoptRef(new StockDatabase());
            if (!db->adoptImage(blockOf(newImage)) || !db->saveFile(path)) ::_exit(3);
        });
        ASSERT_EQ(end, ChildEnd::Killed);
        // Stays at two in every round, as each save removes the file the one before it left;
        // otherwise the second round would show three.
        EXPECT_EQ(dataFolderNames().size(), 2u);  // the old file and one cut temporary file
        EXPECT_EQ(dir.read("data/History.bin"), textOf(oldImage));
    }
    RefPtr<StockDatabase> db = AdoptRef(new StockDatabase());
    ASSERT_TRUE(db->adoptImage(blockOf(newImage)));
    ASSERT_TRUE(db->saveFile(path)) << db->lastError();
    db = nullptr;
    EXPECT_EQ(dataFolderNames(), (std::vector<std::string>{"History.bin"}));
    EXPECT_EQ(dir.read("data/History.bin"), textOf(newImage));
}

}  // namespace
}  // namespace vt
