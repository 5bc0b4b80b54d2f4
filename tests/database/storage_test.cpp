// History.bin on disk: the path from the data-folder setting, save then load byte for byte,
// and failures that leave both the file and the database as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "io/settings_store.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "tests/database/test_image.h"
#include "tests/platform/scratch_folder.h"

namespace vt {
namespace {

using dbtest::blockOf;
using dbtest::packImage;
using dbtest::stock;
using platform::testing::ScratchFolder;

class Storage : public ::testing::Test {
protected:
    Storage() {
        platform::setRegistryFilePath(dir / "registry");
        settings = new SettingsStore("Software\\KVR\\Veltrasco", "1.00");
        db->setSettingsStore(settings);
    }
    ~Storage() override {
        Release(db);
        Release(settings);
        platform::setRegistryFilePath("");
    }

    std::vector<std::string> listed() const {
        std::vector<std::string> symbols;
        for (BaseObject* item : *db->entries()) symbols.push_back(static_cast<StockEntry*>(item)->symbol);
        return symbols;
    }
    std::vector<std::string> folderNames(const std::string& folder) const {
        std::vector<platform::FolderEntry> entries;
        platform::listFolder(folder, entries);
        std::vector<std::string> names;
        for (const auto& e : entries) names.push_back(e.name);
        return names;
    }

    ScratchFolder dir;
    SettingsStore* settings = nullptr;
    StockDatabase* db = new StockDatabase();
};

TEST_F(Storage, PathFromTheDataFolderSetting) {
    struct Case {
        std::string folder;
        std::string path;
    };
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
    auto* unset = new StockDatabase();
    EXPECT_EQ(unset->historyPath(), "");
    EXPECT_FALSE(unset->load());
    Release(unset);
}

TEST_F(Storage, SaveThenLoadGivesTheSameBytes) {
    ASSERT_TRUE(platform::createFolder(dir / "data"));
    settings->setText("Databasefolder", (dir / "data/").c_str());
    dbtest::TestRecord scored = stock("AAA", "scored", 6);
    scored.shortTerm = 1234;
    scored.longTerm = -77;
    for (int i = 0; i < 8; ++i) scored.reserved[i] = static_cast<uint8_t>(i + 1);
    const std::vector<uint8_t> image = packImage({scored, stock("_SPX", "index", 4), stock("BBB", "", 2)});
    ASSERT_TRUE(db->adoptImage(blockOf(image)));
    db->findIndexEntry("BBB").setShortTermScore(5);
    db->findIndexEntry("BBB").setLongTermScore(6);
    ASSERT_TRUE(db->save()) << db->lastError();
    EXPECT_EQ(folderNames(dir / "data"), (std::vector<std::string>{"History.bin"})); // no temporary left

    auto* again = new StockDatabase();
    again->setSettingsStore(settings);
    ASSERT_TRUE(again->load()) << again->lastError();
    EXPECT_EQ(dbtest::bytesOf(again->image()), dbtest::bytesOf(db->image()));
    EXPECT_FALSE(again->scoresMissing());
    EXPECT_TRUE(again->loaded());
    EXPECT_EQ(again->entries()->AtAs<StockEntry>(1)->longTermScore, 6 * 0.0001);
    Release(again);
}

TEST_F(Storage, MissingOrRejectedFileKeepsTheLoadedImage) {
    settings->setText("Databasefolder", dir.path().c_str());
    ASSERT_TRUE(db->adoptImage(blockOf(packImage({stock("OLD", "")}))));
    MemHandle before = db->image();

    EXPECT_FALSE(db->load()); // no History.bin yet
    EXPECT_NE(std::string(db->lastError()).find("cannot open"), std::string::npos) << db->lastError();
    EXPECT_EQ(db->image(), before);
    EXPECT_EQ(listed(), (std::vector<std::string>{"OLD"}));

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

    auto* empty = new StockDatabase();
    EXPECT_FALSE(empty->saveFile(dir / "History.bin"));
    EXPECT_EQ(dir.read("History.bin").size(), static_cast<size_t>(db->imageSize()));
    Release(empty);
}

TEST_F(Storage, SaveReplacesAnExistingFile) {
    dir.write("History.bin", std::string(5000, 'z'));
    settings->setText("Databasefolder", dir.path().c_str());
    const std::vector<uint8_t> image = packImage({stock("AAA", "", 2)});
    ASSERT_TRUE(db->adoptImage(blockOf(image)));
    ASSERT_TRUE(db->save());
    const std::string written = dir.read("History.bin");
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), image);
}

} // namespace
} // namespace vt
