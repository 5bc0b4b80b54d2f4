/*
 * Runs the settings functions against a registry kept in a scratch folder and compares what ends
 * up stored there. The usual path is to seed or clear the key, open a store on it, call the
 * function under test, then read the key back with stored() or through a second store. Seeding
 * comes before opening, so that the store finds the seeded values. A store can hold changes that
 * the key does not have yet, so a test must know which of the two it is looking at.
 */
#include "core/ref_ptr.h"
#include "io/app_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/special_folder_location.h"
#include "platform/files.h"
#include "tests/platform/kill_at_step.h"
#include "tests/io/registry_sandbox.h"

namespace vt {
namespace {

using iotest::kStoreKey;
using iotest::text;

std::string fileText(const std::string& path) {
    std::string text;
    return platform::readWholeFile(path, text) ? text : "<none>";
}

class AppSettingsTest : public iotest::RegistrySandbox {
protected:
    // Each call builds a new store object on the same key, which lets a second call stand for the
    // next program start. AdoptRef takes over the reference that new hands out.
    static RefPtr<SettingsStore> openStore() { return AdoptRef(new SettingsStore(kSettingsKeyPath, kSettingsVersion)); }

    // Every first-run value, name and stored text, in the order written.
    std::vector<std::pair<std::string, std::string>> firstRunValues() const {
        // __MinimumVersion is left out of this list, so a test that wants it checked names it
        // itself, as FirstRunStoresTheDefaultsAndMakesTheDataFolder does.
        std::vector<std::pair<std::string, std::string>> values = {{"Databasefolder", dir_ / "data/KVR/Stock Data"},
                                                                   {"lastGoodDate", "20060218"}};
        for (const FirstRunWeight& w : kFirstRunWeights) {
            // A weight pair takes two values: the short-term one under the plain name and the
            // long-term one under the name with "L" added. For wRSI that gives wRSI = "-5930" and
            // wRSIL = "4299".
            values.emplace_back(w.name, std::to_string(w.shortTerm));
            values.emplace_back(std::string(w.name) + "L", std::to_string(w.longTerm));
        }
        return values;
    }
};

TEST_F(AppSettingsTest, FirstRunStoresTheDefaultsAndMakesTheDataFolder) {
    RefPtr<SettingsStore> store = openStore();
    ASSERT_FALSE(store->existed());
    storeDefaults(*store);
    // A clean store means the defaults were flushed, which the checks below depend on because
    // stored() looks at the registry and not at this store's memory.
    EXPECT_FALSE(store->isDirty());

    const std::string folder = dir_ / "data/KVR/Stock Data";
    std::vector<std::pair<std::string, std::string>> expected = {
        {"__MinimumVersion", "1.00"}, {"Databasefolder", folder}, {"lastGoodDate", "20060218"}};
    // These numbers are spelled out instead of being taken from kFirstRunWeights, so an accidental
    // change to that table fails here. firstRunValues() follows the table and would not notice.
    const char* table[][3] = {
        {"wRSI", "-5930", "4299"}, {"wMAT", "2215", "9952"},   {"wMACDX", "1913", "1570"}, {"wCURV", "2466", "4609"},
        {"wRS", "9897", "10000"},  {"wFRACT", "8521", "-146"}, {"wSTOCH", "10000", "8738"}, {"wOBV", "8713", "783"},
        {"wSLOPE", "2657", "4068"}, {"wTREND", "9786", "7805"}};
    for (const auto& row : table) {
        expected.emplace_back(row[0], row[1]);
        expected.emplace_back(std::string(row[0]) + "L", row[2]);
    }
    std::vector<std::string> names;
    for (const auto& [name, data] : expected) {
        names.push_back(name);
        EXPECT_EQ(stored(kStoreKey, name), data) << name;
    }
    // Comparing the whole list of names also catches a value that was written but is not expected.
    EXPECT_EQ(valueNames(kStoreKey), names);  // in the order written

    // Storing the defaults names the folder without making it; createDataFolder is the separate
    // step that puts it on disk.
    EXPECT_FALSE(platform::folderExists(folder));
    EXPECT_TRUE(createDataFolder(*store));
    EXPECT_TRUE(platform::folderExists(folder));

    RefPtr<SettingsStore> next = openStore();
    EXPECT_TRUE(next->existed());
    EXPECT_FALSE(next->isDirty());
    // Stored weights are whole ten-thousandths, so "-5930" reads back as -5930 / 10000 = -0.593
    // and "4299" as 0.4299.
    double shortTerm = 0, longTerm = 0;
    readWeightPair(*next, "wRSI", &shortTerm, &longTerm);
    EXPECT_DOUBLE_EQ(shortTerm, -0.593);
    EXPECT_DOUBLE_EQ(longTerm, 0.4299);
}

TEST_F(AppSettingsTest, EveryStartFillsOnlyTheMissingFirstRunValues) {
    const std::string longText(300, 'n');  // past the store's buffers: it ends the key's loading
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> present;
        // Tells whether the default folder must exist afterwards. It is false where Databasefolder
        // was already set to "mine", because the default folder is then not the one in use.
        bool folderMade;
    } cases[] = {
        {"a first run", {}, true},
        {"a first run cut after two values", {{"__MinimumVersion", "1.00"}, {"Databasefolder", dir_ / "mine"}}, false},
        {"hand-set values", {{"DataServer", "http://feed/"}, {"wRSI", "123"}, {"lastGoodDate", "20081114"}}, true},
        {"a value the store cannot read", {{"Notes", longText}, {"wTREND", "5"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one scratch folder, so both the key and the default folder are cleared;
        // a folder left by the case before would spoil the folderMade check.
        removeKey(kStoreKey);
        platform::removeFolder(dir_ / "data/KVR/Stock Data");
        // With no values to seed, the key stays absent, which is what makes the first case a real
        // first run.
        if (!c.present.empty()) seed(kStoreKey, c.present);
        RefPtr<SettingsStore> store = openStore();
        EXPECT_TRUE(fillFirstRunSettings(*store));
        for (const auto& [name, data] : firstRunValues()) {
            // A value that was present wins over the default. In the hand-set case wRSI stays
            // "123" while its absent partner wRSIL is filled with "4299".
            std::string expected = data;
            for (const auto& [n, d] : c.present)
                if (n == name) expected = d;
            EXPECT_EQ(stored(kStoreKey, name), expected) << name;
        }
        // Covers names outside the first-run set too, such as DataServer and Notes. In the last
        // case wTREND follows the text that ends loading, so it must keep "5" although the store
        // did not load it.
        for (const auto& [name, data] : c.present) EXPECT_EQ(stored(kStoreKey, name), data) << name;
        EXPECT_EQ(platform::folderExists(dir_ / "data/KVR/Stock Data"), c.folderMade);

        // A second start writes nothing.
        const std::string before = fileText(registryFile());
        RefPtr<SettingsStore> again = openStore();
        fillFirstRunSettings(*again);
        EXPECT_EQ(fileText(registryFile()), before);
    }
}

// Repeats a first run in a child that is killed one step later each time, checks what it left on
// disk, then lets a normal start complete it. The loop ends with the run in which the child
// finishes unharmed, and that run passes through the same checks.
TEST_F(AppSettingsTest, AFirstRunKilledAtAnyStepLeavesAllOrNothingAndTheNextStartCompletesIt) {
    const std::string folder = dir_ / "data/KVR/Stock Data";
    int killed = 0;
    for (int step = 1;; ++step) {
        SCOPED_TRACE(step);
        // Each round must begin as a true first run, so the key, the registry file and the data
        // folder of the round before all go.
        removeKey(kStoreKey);
        platform::removeFile(registryFile());
        platform::removeFolder(folder);
        const platform::testing::ChildEnd end = platform::testing::runKilledAfterStep(step, [] {
            RefPtr<SettingsStore> store = AdoptRef(new SettingsStore(kSettingsKeyPath, kSettingsVersion));
            fillFirstRunSettings(*store);
        });
        ASSERT_NE(end, platform::testing::ChildEnd::Failed);
        // On disk: every first-run value or none, and never a data folder setting without its folder.
        const std::string date = stored(kStoreKey, "lastGoodDate");
        for (const auto& [name, data] : firstRunValues())
            EXPECT_EQ(stored(kStoreKey, name), date == "<none>" ? "<none>" : data) << name;
        // This fixes an order for fillFirstRunSettings: the folder has to exist before the
        // settings reach the disk. The reverse, a folder without settings, is allowed, since the
        // next start can still complete it.
        if (date != "<none>") {
            EXPECT_TRUE(platform::folderExists(folder));
        }

        platform::setRegistryFilePath(registryFile());  // as a new process would start
        RefPtr<SettingsStore> next = openStore();
        fillFirstRunSettings(*next);
        for (const auto& [name, data] : firstRunValues()) EXPECT_EQ(stored(kStoreKey, name), data) << name;
        EXPECT_TRUE(platform::folderExists(folder));
        // Nothing of the cut write is left beside the settings file.
        std::vector<platform::FolderEntry> entries;
        ASSERT_TRUE(platform::listFolder(dir_ / "config/veltrasco", entries));
        std::vector<std::string> names;
        for (const auto& e : entries) names.push_back(e.name);
        // An exact list, so a temporary file left by a killed write would show up as an extra
        // entry.
        EXPECT_EQ(names, (std::vector<std::string>{"registry", "registry.lock"}));
        if (end == platform::testing::ChildEnd::Finished) break;
        ++killed;
        // Ends the test with a failure if the child still has not finished by step 50, instead of
        // looping forever.
        ASSERT_LT(step, 50);
    }
    // If fewer than two runs were really cut short, the checks above would have shown next to
    // nothing about interruption.
    EXPECT_GE(killed, 2);
}

TEST_F(AppSettingsTest, WeightPairsReadThroughTheNumberRules) {
    // Stored text is divided by 10000 on reading: "-146" gives -0.0146 and "12.5" gives 0.00125.
    // wYL and both wAbsent values are left out to reach the fallback.
    seed(kStoreKey, {{"__MinimumVersion", "1.00"}, {"wX", "abc"}, {"wXL", "-146"}, {"wY", "12.5"}});
    RefPtr<SettingsStore> store = openStore();
    // name, short-term weight, long-term weight
    const struct {
        const char* name;
        double shortTerm;
        double longTerm;
    } cases[] = {
        {"wX", 0.0, -0.0146},  // a non-numeric text is 0, not the fallback
        {"wY", 0.00125, 1.0},  // an absent long-term weight is 1.0
        {"wAbsent", 1.0, 1.0},
    };
    for (const auto& c : cases) {
        // -99 is not an expected result, so an output that was not written shows up as a mismatch.
        double shortTerm = -99, longTerm = -99;
        readWeightPair(*store, c.name, &shortTerm, &longTerm);
        EXPECT_DOUBLE_EQ(shortTerm, c.shortTerm) << c.name;
        EXPECT_DOUBLE_EQ(longTerm, c.longTerm) << c.name;
        double only = -99;
        // Either output may be null when the caller wants one half of the pair; the other half
        // must come out the same.
        readWeightPair(*store, c.name, nullptr, &only);
        EXPECT_DOUBLE_EQ(only, c.longTerm) << c.name;
        readWeightPair(*store, c.name, &only, nullptr);
        EXPECT_DOUBLE_EQ(only, c.shortTerm) << c.name;
    }
}

// The weight is multiplied by 10000 and the fraction dropped: 0.12345 becomes 1234.5 and is stored
// as "1234". The negative case -0.00019 becomes -1.9 and is stored as "-1", where rounding down
// would give "-2".
TEST_F(AppSettingsTest, WeightPairsAreStoredTruncatedTowardZero) {
    RefPtr<SettingsStore> store = openStore();
    // weight, stored text
    const struct {
        double weight;
        const char* stored;
    } cases[] = {{0.12345, "1234"}, {-0.5, "-5000"}, {-0.00019, "-1"}, {0.99999, "9999"}, {1.0, "10000"},
                 {-0.593, "-5930"}, {0.9952, "9952"}, {0.0, "0"}};
    for (const auto& c : cases) {
        writeWeightPair(*store, "wT", c.weight, -c.weight);
        EXPECT_STREQ(store->getText("wT", nullptr), c.stored) << c.weight;
        // The long-term weight was passed as the negated short-term one, so its text is the same
        // with the sign flipped. Zero is a case of its own: -0.0 must be stored as "0", without a
        // minus sign.
        const std::string negated = c.stored[0] == '-' ? std::string(c.stored + 1)
                                    : std::string(c.stored) == "0" ? "0"
                                                                   : "-" + std::string(c.stored);
        EXPECT_EQ(std::string(store->getText("wTL", nullptr)), negated) << c.weight;
    }
    EXPECT_TRUE(store->isDirty());  // written to memory, not flushed
    EXPECT_EQ(stored(kStoreKey, "wT"), "<none>");

    // Every stored value survives a read and a write unchanged.
    for (int32_t v = -10000; v <= 10000; ++v) {
        TextString t;
        t.AppendInt(v);
        store->setText("wR", t.data());
        double weight = 0;
        readWeightPair(*store, "wR", &weight, nullptr);
        writeWeightPair(*store, "wR", weight, 0);
        ASSERT_STREQ(store->getText("wR", nullptr), t.data());
    }
}

TEST_F(AppSettingsTest, DataFolderLocations) {
    // stored folder text, folder path, path of History.bin in it
    const struct {
        const char* stored;
        const char* folder;
        const char* file;
        const char* leaf;
    } cases[] = {
        {"/home/ann/KVR/Stock Data", "/home/ann/KVR/Stock Data/", "/home/ann/KVR/Stock Data/History.bin",
         "History.bin"},
        {"/data/", "/data/", "/data/History.bin", "History.bin"},
        {"C:\\Data\\Stock", "C:/Data/Stock/", "C:/Data/Stock/History.bin", "History.bin"},
        {"C:\\Data\\", "C:/Data/", "C:/Data/History.bin", "History.bin"},
        // No folder: the leaf rule keeps a path whose only "/" comes first whole.
        {nullptr, "/", "/History.bin", "/History.bin"},
    };
    for (const auto& c : cases) {
        // Without this, the case with no stored folder would find the one seeded by the case
        // before it.
        removeKey(kStoreKey);
        if (c.stored) seed(kStoreKey, {{"__MinimumVersion", "1.00"}, {"Databasefolder", c.stored}});
        RefPtr<SettingsStore> store = openStore();
        RefPtr<FileLocation> folder = AdoptRef(dataFolderLocation(*store, kDatabaseFolderSetting));
        RefPtr<FileLocation> file = AdoptRef(fileInDataFolder(*store, kDatabaseFolderSetting, "History.bin"));
        // Backslashes become slashes and a closing slash is added where there is none, so
        // "C:\Data\Stock" and "C:\Data\" both end in exactly one.
        EXPECT_EQ(text(&folder->path()), c.folder);
        EXPECT_EQ(text(&file->path()), c.file);
        EXPECT_STREQ(file->leafName(), c.leaf);
    }
}

TEST_F(AppSettingsTest, SpecialFolderLocationsEndInASlash) {
    // One variable is set with a closing slash and the other without, to show that the result has
    // exactly one either way.
    env_.set("XDG_CACHE_HOME", dir_ / "cache/");
    env_.set("TMPDIR", dir_ / "tmp");
    const struct {
        int kind;
        std::string path;
    } cases[] = {{2, dir_ / "data/"}, {7, dir_ / "cache/"}, {8, dir_ / "tmp/"}, {9, ""}, {-1, ""}};
    for (const auto& c : cases) {
        RefPtr<FileLocation> location = AdoptRef(specialFolderLocation(c.kind));
        EXPECT_EQ(text(&location->path()), c.path) << c.kind;
        EXPECT_STREQ(location->leafName(), "");
    }
}

}  // namespace
}  // namespace vt
