/*
 * Checks that the user guide embedded as a resource reaches the configured data folder and is
 * opened from there. The first test looks at the resource alone; the others put a folder into the
 * settings store, call provideUserGuide or openUserGuide, and compare the file on disk with the
 * resource's bytes. What gets opened is collected in the sandbox's `opened` list as pairs of
 * extension and path, so a test clears it before a call whose effect it wants to see alone.
 */
#include "app/user_guide.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "io/app_settings.h"
#include "io/settings_store.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "tests/app/app_sandbox.h"

namespace vt {
namespace {

class UserGuideTest : public apptest::AppSandbox {
protected:
    UserGuideTest() : store(MakeRef<SettingsStore>(kSettingsKeyPath, kSettingsVersion)) {}

    // Empty when the resource is not found, so the size check in the first test fails instead of a
    // null entry being read.
    static std::string resourceBytes() {
        const platform::ResourceEntry* entry = platform::findResource(kUserGuideResource, platform::kResourceData);
        return entry ? std::string(reinterpret_cast<const char*>(entry->data), entry->size) : std::string();
    }
    // The marker keeps a file that cannot be read apart from one that is empty.
    static std::string fileBytes(const std::string& path) {
        std::string bytes;
        return platform::readWholeFile(path, bytes) ? bytes : std::string("<missing>");
    }

    NonnullRefPtr<SettingsStore> store;
};

TEST_F(UserGuideTest, TheResourceIsARealDocument) {
    const std::string pdf = resourceBytes();
    ASSERT_GT(pdf.size(), 1000u);
    EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
    EXPECT_LT(pdf.size(), 200u * 1024);
}

TEST_F(UserGuideTest, WrittenOnceThenOpenedAsItIsAndWrittenAgainAfterDeletion) {
    const std::string folder = dir_ / "guide folder";
    ASSERT_TRUE(platform::createFolders(folder));
    // No trailing separator on the setting: the file still lands inside the folder.
    store->setText(kDatabaseFolderSetting, folder.c_str());
    const std::string path = folder + "/UserGuide.pdf";

    EXPECT_EQ(provideUserGuide(*store), path);
    EXPECT_EQ(fileBytes(path), resourceBytes());

    // An existing guide is not rewritten.
    std::ofstream(path, std::ios::binary) << "kept as it is";
    EXPECT_EQ(provideUserGuide(*store), path);
    EXPECT_EQ(fileBytes(path), "kept as it is");

    // With the file gone, openUserGuide has to write it before opening it, which is why the bytes
    // match the resource again.
    ASSERT_TRUE(platform::removeFile(path));
    EXPECT_TRUE(openUserGuide(*store).ok());
    EXPECT_EQ(fileBytes(path), resourceBytes());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, ".pdf");
    EXPECT_EQ(opened[0].second, path);

    // Nothing but the guide was left behind.
    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(platform::listFolder(folder, entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "UserGuide.pdf");
}

TEST_F(UserGuideTest, TheSettingsFormOfTheFolderAndAMissingFolder) {
    // Both forms must end in exactly one separator before the file name. The second folder is
    // never created, so its path is still returned although no file appears there.
    const struct {
        const char* name;
        std::string setting;
        std::string path;
    } cases[] = {
        {"trailing separator", dir_ / "with slash/", dir_ / "with slash/UserGuide.pdf"},
        {"missing folder", dir_ / "not made", dir_ / "not made/UserGuide.pdf"},
    };
    ASSERT_TRUE(platform::createFolders(dir_ / "with slash"));
    for (const auto& c : cases) {
        store->setText(kDatabaseFolderSetting, c.setting.c_str());
        EXPECT_EQ(provideUserGuide(*store), c.path) << c.name;
    }
    EXPECT_EQ(fileBytes(cases[0].path), resourceBytes());
    EXPECT_EQ(fileBytes(cases[1].path), "<missing>");
    // The store still holds the last case's folder, the one that was not made.
    opened.clear();
    // A guide that could not be written is not opened: the reason names where it should be.
    const Status missing = openUserGuide(*store);
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.reason().find(cases[1].path), std::string::npos) << missing.reason();
    EXPECT_TRUE(opened.empty());

    // No folder at all: no path, nothing written at the root, nothing opened.
    store->setText(kDatabaseFolderSetting, "");
    EXPECT_EQ(provideUserGuide(*store), "");
    opened.clear();
    const Status none = openUserGuide(*store);
    EXPECT_FALSE(none.ok());
    EXPECT_EQ(none.reason(), "no data folder is set");
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace vt
