/*
 * Runs the registry wrapper against the real Windows registry. The fixture directs both roots to a
 * place named after the process and the test, and the tests then create, open, query, enumerate
 * and remove keys there. They check the returned statuses as well as the data, since the wrapper
 * reports missing keys, short buffers and the end of a listing through RegistryStatus.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace vt::platform {
namespace {

// Each test works in a key of its own below HKEY_CURRENT_USER, removed afterwards.
class WindowsRegistryTest : public ::testing::Test {
protected:
    // Must run before any key is touched. The process id and test name keep parallel runs and
    // neighbouring tests out of each other's keys.
    void SetUp() override {
        setRegistryFilePath("twin-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // Keys are removed while the test's own path is still set; once it changes, the same
    // "Software" paths would mean other keys. The statuses are ignored because a test may have
    // created nothing under a root.
    void TearDown() override {
        (void)RegistryKey::remove(RegistryRoot::CurrentUser, "Software");
        (void)RegistryKey::remove(RegistryRoot::ClassesRoot, "Software");
        setRegistryFilePath("");
    }
};

TEST_F(WindowsRegistryTest, ValuesComeBackByteForByteWhateverTheirCase) {
    RegistryKey key;
    bool created = false;
    ASSERT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "Software\\KVR\\Veltrasco", key, &created),
              RegistryStatus::Ok);
    // Tells that the key was new, so nothing from an earlier run can make the checks below pass.
    EXPECT_TRUE(created);
    // The accented literal is split after \xA9 because a hex escape swallows every hex digit that
    // follows, and the "e" of "es" is one.
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"Databasefolder", "C:/Users/ann/AppData/Roaming/KVR\\Stock Data"},
        {"Accented", "Donn\xC3\xA9" "es \xE2\x82\xAC"},   // UTF-8: stored as a string
        {"RawBytes", std::string("\xFF\x01\x80z", 4)},  // not UTF-8: kept as bytes
        {"", "the key's default value"},
        {"Empty", ""},
    };
    // All values are written before any is read, so one overwriting another would be noticed.
    for (const auto& c : cases) ASSERT_EQ(key.setValue(c.name, c.data), RegistryStatus::Ok) << c.name;
    RegistryKey again;
    // Opened a second time with different letter case, which must lead to the same key.
    ASSERT_EQ(RegistryKey::open(RegistryRoot::CurrentUser, "software\\kvr\\VELTRASCO", again), RegistryStatus::Ok);
    for (const auto& c : cases) {
        std::string data;
        ASSERT_EQ(again.queryValue(c.name, data), RegistryStatus::Ok) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
    }
    std::string data;
    EXPECT_EQ(again.queryValue("DATABASEFOLDER", data), RegistryStatus::Ok);
    EXPECT_EQ(again.queryValue("missing", data), RegistryStatus::NotFound);
    EXPECT_EQ(again.deleteValue("accented"), RegistryStatus::Ok);
    EXPECT_EQ(again.queryValue("Accented", data), RegistryStatus::NotFound);
}

TEST_F(WindowsRegistryTest, BuffersTooSmallAskForTheSizeNeeded) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "Software\\Sizes", key), RegistryStatus::Ok);
    ASSERT_EQ(key.setValue("Name", "12345"), RegistryStatus::Ok);
    char data[6];
    // The size goes in as the room available and comes back as the room needed. "12345" takes 5
    // characters and a terminator, so 5 is one short and 6 is returned, which the next call passes
    // on unchanged.
    std::uint32_t size = 5;
    EXPECT_EQ(key.queryValue("Name", data, size), RegistryStatus::MoreData);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(key.queryValue("Name", data, size), RegistryStatus::Ok);
    EXPECT_STREQ(data, "12345");
    char name[5];
    // One short again: "Name" needs 5 with its terminator. A refusal reports the size including
    // the terminator, while success reports the length without it, so nameSize is first 5 and then
    // 4.
    std::uint32_t nameSize = 4;
    std::uint32_t dataSize = sizeof data;
    EXPECT_EQ(key.enumValue(0, name, nameSize, data, dataSize), RegistryStatus::MoreData);
    EXPECT_EQ(nameSize, 5u);
    EXPECT_EQ(dataSize, 6u);
    nameSize = sizeof name;
    EXPECT_EQ(key.enumValue(0, name, nameSize, data, dataSize), RegistryStatus::Ok);
    EXPECT_STREQ(name, "Name");
    EXPECT_EQ(nameSize, 4u);
    // Index 1 is past the only value. The end is reported even though nameSize still holds the 4
    // left by the previous call, too small for "Name".
    EXPECT_EQ(key.enumValue(1, name, nameSize, data, dataSize), RegistryStatus::NoMoreItems);
}

TEST_F(WindowsRegistryTest, SubkeysEnumerateAndRemoveWithEverythingBelow) {
    // Each entry holds a key path, a value name, its data and an only-if-absent flag. The third
    // finds "a" already set by the first, so "1" must survive, as checked further down.
    ASSERT_EQ(setRegistryValues(RegistryRoot::CurrentUser,
                                {{"Software\\Tree\\Alpha", "a", "1", false},
                                 {"Software\\Tree\\Beta\\Deep", "b", "2", false},
                                 {"Software\\Tree\\Alpha", "a", "changed", true}}),  // only if absent
              RegistryStatus::Ok);
    RegistryKey tree;
    ASSERT_EQ(RegistryKey::open(RegistryRoot::CurrentUser, "Software\\Tree", tree), RegistryStatus::Ok);
    std::vector<std::string> names;
    char name[64];
    for (std::uint32_t i = 0;; ++i) {
        // Set anew in each round, because the call replaces the room available with the length of
        // the name it found.
        std::uint32_t size = sizeof name;
        const RegistryStatus status = tree.enumSubkey(i, name, size);
        if (status == RegistryStatus::NoMoreItems) break;
        ASSERT_EQ(status, RegistryStatus::Ok);
        names.emplace_back(name, size);
    }
    // Beta was never named as a target of its own; it exists because Deep was created below it.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta"}));
    RegistryKey alpha;
    // This handle stays open across the removal below, to show what a query on a deleted key
    // returns.
    ASSERT_EQ(tree.openSubkey("Alpha", alpha), RegistryStatus::Ok);
    std::string data;
    ASSERT_EQ(alpha.queryValue("a", data), RegistryStatus::Ok);
    EXPECT_EQ(data, "1");
    EXPECT_EQ(RegistryKey::remove(RegistryRoot::CurrentUser, "Software\\Tree"), RegistryStatus::Ok);
    RegistryKey gone;
    EXPECT_EQ(RegistryKey::open(RegistryRoot::CurrentUser, "Software\\Tree\\Beta\\Deep", gone),
              RegistryStatus::NotFound);
    EXPECT_EQ(alpha.queryValue("a", data), RegistryStatus::NotFound);  // deleted since it was opened
    EXPECT_EQ(RegistryKey::remove(RegistryRoot::CurrentUser, "Software\\Tree"), RegistryStatus::NotFound);
    EXPECT_EQ(RegistryKey::remove(RegistryRoot::CurrentUser, ""), RegistryStatus::Failed);  // the root stays
}

TEST_F(WindowsRegistryTest, TheTwoRootsAreApart) {
    RegistryKey user;
    RegistryKey classes;
    ASSERT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "Software\\Same", user), RegistryStatus::Ok);
    ASSERT_EQ(RegistryKey::create(RegistryRoot::ClassesRoot, "Software\\Same", classes), RegistryStatus::Ok);
    ASSERT_EQ(user.setValue("v", "user"), RegistryStatus::Ok);
    // Written last under the same path and value name. If the roots shared storage, the query
    // through user would return "classes".
    ASSERT_EQ(classes.setValue("v", "classes"), RegistryStatus::Ok);
    std::string data;
    ASSERT_EQ(user.queryValue("v", data), RegistryStatus::Ok);
    EXPECT_EQ(data, "user");
}

}  // namespace
}  // namespace vt::platform
