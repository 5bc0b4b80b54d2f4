/*
 * Checks SettingsStore against a registry file in a sandbox: the tests seed keys, open a store,
 * change values in memory, flush, and look at what the file then holds. Loading happens when the
 * store is made and reads are answered from memory, so opening a second store stands for the next
 * start of the program. Changed values carry a mark until a flush has written them, and many tests
 * turn on when that mark is set, kept or cleared. The last tests compare the load with
 * referenceLoad, which walks the same registry item by item.
 */
#include "core/ref_ptr.h"
#include "io/settings_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/registry_file.h"
#include "tests/io/registry_sandbox.h"

namespace vt {
namespace {

using iotest::kStoreKey;
using iotest::text;

// The store's load as first written, through the registry item by item: the reference the
// one-read load must match, name for name, text for text, in the same order.
using LoadedList = std::vector<std::pair<std::string, std::string>>;

// Replaces the text of a name already in the list without moving it, and appends a new name at the
// end. So a repeated name keeps its first place and takes its last text, and the store must do the
// same. Names that differ in case are different names here.
void putLoaded(LoadedList& out, const std::string& name, const std::string& text) {
    for (auto& entry : out) {
        if (entry.first == name) {
            entry.second = text;
            return;
        }
    }
    out.emplace_back(name, text);
}

std::string joinedName(const std::string& prefix, const char* name) {
    return prefix.empty() ? std::string(name) : prefix + "\\" + name;
}

// Goes depth first: each subkey is loaded in full before the key's own values. A value name with a
// backslash can equal a subkey's joined name, and then the value, coming later, wins: value a\b in
// a key replaces the text of value b in its subkey a.
void referenceLoadKey(const platform::RegistryKey& key, const std::string& prefix, LoadedList& out) {
    constexpr uint32_t kSize = SettingsStore::kRegistryBufferSize;
    for (uint32_t index = 0;; ++index) {
        char name[kSize];
        uint32_t nameSize = kSize;
        const platform::RegistryStatus status = key.enumSubkey(index, name, nameSize);
        // A subkey whose name does not fit is skipped and the walk goes on, as it does past a key
        // that cannot be opened. Values differ: the first that does not fit ends the loop below,
        // and the values after it are not loaded.
        if (status == platform::RegistryStatus::MoreData) continue;
        if (status != platform::RegistryStatus::Ok) break;
        platform::RegistryKey child;
        // The key is opened by its full name, zero bytes included, but the joined name below is
        // built from a C string and stops at the first zero. Two keys that differ only after a
        // zero byte can therefore load under the same name.
        if (key.openSubkey(std::string_view(name, nameSize), child) != platform::RegistryStatus::Ok) continue;
        referenceLoadKey(child, joinedName(prefix, name), out);
    }
    for (uint32_t index = 0;; ++index) {
        char name[kSize];
        char data[kSize];
        uint32_t nameSize = kSize;
        uint32_t dataSize = kSize;
        if (key.enumValue(index, name, nameSize, data, dataSize) != platform::RegistryStatus::Ok) break;
        // Data counts up to its first zero byte, or to its end when it holds none; limit keeps
        // strnlen inside the buffer.
        const uint32_t limit = dataSize < kSize ? dataSize : kSize;
        putLoaded(out, joinedName(prefix, name), std::string(data, strnlen(data, limit)));
    }
}

LoadedList referenceLoad() {
    LoadedList out;
    platform::RegistryKey key;
    if (platform::RegistryKey::open(platform::RegistryRoot::CurrentUser, kStoreKey, key) != platform::RegistryStatus::Ok)
        return out;
    referenceLoadKey(key, std::string(), out);
    // The store's own version replaces a stored one in its place, or comes last when there was
    // none. A missing key returns before this, so its list stays empty.
    putLoaded(out, "__MinimumVersion", "1.00");
    return out;
}

// A settings file holding the lines below the store's key: "[sub]" starts the key sub below it
// ("[]" the key itself), any other line is a value line.
std::string settingsFile(const std::vector<std::string>& lines) {
    std::string text = "# Veltrasco registry 1\n";
    for (const std::string& line : lines) {
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string sub = line.substr(1, line.size() - 2);
            // Must name the same key as kStoreKey. Otherwise the store and referenceLoad would
            // both find nothing, and two empty lists would compare equal without checking
            // anything.
            text += "[HKEY_CURRENT_USER\\Software\\KVR\\Veltrasco" + (sub.empty() ? "" : "\\" + sub) + "]\n";
        } else {
            text += line + "\n";
        }
    }
    return text + "# end\n";
}

class SettingsStoreTest : public iotest::RegistrySandbox {
protected:
    // The constructor does the loading, so the registry must be seeded before this call.
    static RefPtr<SettingsStore> openStore() { return AdoptRef(new SettingsStore(kStoreKey, "1.00")); }

    // The damaged settings files set aside beside the registry file.
    std::vector<std::string> setAsideFiles() const {
        std::vector<platform::FolderEntry> entries;
        std::vector<std::string> paths;
        platform::listFolder(dir_ / "config/veltrasco", entries);
        for (const auto& e : entries)
            if (e.name.rfind("registry.damaged-", 0) == 0) paths.push_back(dir_ / ("config/veltrasco/" + e.name));
        return paths;
    }

    static std::vector<std::string> loadedNames(const SettingsStore& store) {
        std::vector<std::string> names;
        for (int32_t i = 0; i < store.valueCount(); ++i) names.emplace_back(store.nameAt(i));
        return names;
    }

    static LoadedList loadedValues(const SettingsStore& store) {
        LoadedList values;
        for (int32_t i = 0; i < store.valueCount(); ++i) values.emplace_back(store.nameAt(i), store.textAt(i));
        return values;
    }

    // A failed assertion here leaves only this helper, not the test that called it. The file is
    // replaced as a whole, so nothing from an earlier case remains.
    void writeSettings(const std::string& text) {
        ASSERT_TRUE(platform::createFolders(dir_ / "config/veltrasco"));
        ASSERT_TRUE(platform::writeFileAtomically(registryFile(), text));
    }
};

TEST_F(SettingsStoreTest, MissingKeyIsTheFirstRun) {
    RefPtr<SettingsStore> store = openStore();
    EXPECT_FALSE(store->existed());
    EXPECT_EQ(store->valueCount(), 0);
    EXPECT_FALSE(store->isDirty());
    // On a first run even the version is not held as a value, so the flush finds nothing to write
    // and stores no version.
    store->flush();
    EXPECT_EQ(stored(kStoreKey, "__MinimumVersion"), "<none>");
}

TEST_F(SettingsStoreTest, LoadsSubkeysFirstThenValuesUnmarked) {
    seed(kStoreKey, {{"__MinimumVersion", "1.00"}, {"lastGoodDate", "20060218"}});
    seed(std::string(kStoreKey) + "\\Window", {{"Left", "10"}});
    seed(std::string(kStoreKey) + "\\Window\\Size", {{"Width", "640"}});
    RefPtr<SettingsStore> store = openStore();
    EXPECT_TRUE(store->existed());
    EXPECT_EQ(loadedNames(*store), (std::vector<std::string>{"Window\\Size\\Width", "Window\\Left",
                                                             "__MinimumVersion", "lastGoodDate"}));
    EXPECT_STREQ(store->getText("Window\\Size\\Width", nullptr), "640");
    for (const char* name : {"Window\\Size\\Width", "Window\\Left", "__MinimumVersion", "lastGoodDate"})
        EXPECT_FALSE(store->isModified(name)) << name;
    EXPECT_FALSE(store->isDirty());  // the stored version is the store's own
}

TEST_F(SettingsStoreTest, VersionIsMarkedWhenItDiffersOrIsMissing) {
    for (const char* version : std::initializer_list<const char*>{"0.90", nullptr}) {
        // Starts each round without the key; nullptr stands for a key that exists but has no
        // version. In both rounds the store takes its own version into memory at once and marks
        // it, so the next flush writes it.
        removeKey(kStoreKey);
        if (version) seed(kStoreKey, {{"__MinimumVersion", version}, {"x", "1"}});
        else seed(kStoreKey, {{"x", "1"}});
        RefPtr<SettingsStore> store = openStore();
        EXPECT_STREQ(store->getText("__MinimumVersion", nullptr), "1.00");
        EXPECT_TRUE(store->isModified("__MinimumVersion"));
        EXPECT_TRUE(store->isDirty());
        store->flush();
        EXPECT_EQ(stored(kStoreKey, "__MinimumVersion"), "1.00");
        EXPECT_FALSE(store->isModified("__MinimumVersion"));
    }
}

TEST_F(SettingsStoreTest, UnchangedIntegerWritesNothing) {
    seed(kStoreKey, {{"__MinimumVersion", "1.00"}, {"wTREND", "9786"}});
    RefPtr<SettingsStore> store = openStore();
    store->setInteger("wTREND", 9786);
    EXPECT_FALSE(store->isDirty());
    // Anything flush wrote would bring this value back.
    removeValue(kStoreKey, "__MinimumVersion");
    store->flush();
    EXPECT_EQ(stored(kStoreKey, "__MinimumVersion"), "<none>");

    store->setInteger("wTREND", 9787);
    EXPECT_TRUE(store->isDirty());
    store->flush();
    EXPECT_EQ(stored(kStoreKey, "wTREND"), "9787");
    // The version was removed above and not changed since, so a flush that has something to write
    // puts the version in as well.
    EXPECT_EQ(stored(kStoreKey, "__MinimumVersion"), "1.00");
    EXPECT_FALSE(store->isDirty());
}

TEST_F(SettingsStoreTest, SetIntegerComparesNumbers) {
    // stored text, integer, whether it counts as a change
    const struct {
        // The stored text is compared as a number: 09786 and 9786.0 equal 9786 and keep their
        // spelling. abc reads as 0, so setting 0 is no change but setting 5 is. An absent value
        // counts as a change even for 0. INT32_MIN has no positive counterpart in int32_t, so its
        // digits cannot be had by simply negating it.
        const char* stored;
        int32_t value;
        bool changes;
        const char* after;
    } cases[] = {
        {"9786", 9786, false, "9786"},  {"09786", 9786, false, "09786"}, {"9786.0", 9786, false, "9786.0"},
        {"9786", 9787, true, "9787"},   {"-146", -146, false, "-146"},   {"abc", 0, false, "abc"},
        {"abc", 5, true, "5"},          {nullptr, 0, true, "0"},         {nullptr, -5930, true, "-5930"},
        {nullptr, INT32_MIN, true, "-2147483648"},
    };
    for (const auto& c : cases) {
        removeKey(kStoreKey);
        // With a matching version, or with no key at all, the store opens without marks, so
        // isDirty afterwards tells of setInteger alone.
        if (c.stored) seed(kStoreKey, {{"__MinimumVersion", "1.00"}, {"w", c.stored}});
        RefPtr<SettingsStore> store = openStore();
        store->setInteger("w", c.value);
        EXPECT_EQ(store->isDirty(), c.changes) << (c.stored ? c.stored : "<absent>") << " " << c.value;
        EXPECT_STREQ(store->getText("w", nullptr), c.after);
    }
}

TEST_F(SettingsStoreTest, TextDifferingOnlyInCaseIsAChange) {
    seed(kStoreKey, {{"__MinimumVersion", "1.00"}, {"Databasefolder", "/data/kvr"}});
    RefPtr<SettingsStore> store = openStore();
    store->setText("Databasefolder", "/data/kvr");
    EXPECT_FALSE(store->isDirty());
    store->setText("Databasefolder", "/DATA/kvr");
    EXPECT_TRUE(store->isDirty());
    EXPECT_TRUE(store->isModified("Databasefolder"));
    store->flush();
    EXPECT_EQ(stored(kStoreKey, "Databasefolder"), "/DATA/kvr");
}

TEST_F(SettingsStoreTest, OnlyModifiedValuesAreWritten) {
    seed(kStoreKey, {{"__MinimumVersion", "1.00"}, {"a", "1"}, {"b", "2"}});
    RefPtr<SettingsStore> store = openStore();
    // Changes the registry after the store has loaded. A flush of the whole list would put the old
    // 2 back over it.
    seed(kStoreKey, {{"b", "changed by another copy"}});
    store->setText("a", "5");
    store->flush();
    EXPECT_EQ(stored(kStoreKey, "a"), "5");
    EXPECT_EQ(stored(kStoreKey, "b"), "changed by another copy");
    EXPECT_STREQ(store->getText("b", nullptr), "2");  // reads come from memory
}

TEST_F(SettingsStoreTest, BackslashNamesLandInSubkeysAndLoadBack) {
    {
        RefPtr<SettingsStore> store = openStore();
        // The part after the last backslash is the value's name and the part before it a path of
        // subkeys: Panels\Chart\Zoom is the value Zoom in the key Chart below Panels.
        store->setText("Window\\Left", "10");
        store->setText("Panels\\Chart\\Zoom", "3");
        store->flush();
    }
    EXPECT_EQ(stored(std::string(kStoreKey) + "\\Window", "Left"), "10");
    EXPECT_EQ(stored(std::string(kStoreKey) + "\\Panels\\Chart", "Zoom"), "3");
    EXPECT_EQ(stored(kStoreKey, "Window\\Left"), "<none>");
    RefPtr<SettingsStore> again = openStore();
    EXPECT_TRUE(again->existed());
    EXPECT_STREQ(again->getText("Window\\Left", nullptr), "10");
    EXPECT_STREQ(again->getText("Panels\\Chart\\Zoom", nullptr), "3");
}

TEST_F(SettingsStoreTest, ValueThatDoesNotFitEndsItsKeysValues) {
    // length of the middle value's data and of its name; whether loading goes past it
    const struct {
        // 259 characters fit, for data as for names, and 260 do not. Values load in the order
        // seeded below, so when the middle one does not fit, first is there and after is lost with
        // it. The value in Sub is loaded in either case.
        size_t dataLength;
        size_t nameLength;
        bool loadsAll;
    } cases[] = {{259, 4, true}, {260, 4, false}, {1000, 4, false}, {3, 259, true}, {3, 260, false}};
    for (const auto& c : cases) {
        removeKey(kStoreKey);
        const std::string middleName = std::string(c.nameLength - 1, 'm') + "x";
        seed(kStoreKey, {{"__MinimumVersion", "1.00"}, {"first", "1"}, {middleName, std::string(c.dataLength, 'd')},
                         {"after", "2"}});
        seed(std::string(kStoreKey) + "\\Sub", {{"inner", "3"}});
        RefPtr<SettingsStore> store = openStore();
        SCOPED_TRACE(testing::Message() << c.dataLength << " " << c.nameLength);
        EXPECT_STREQ(store->getText("Sub\\inner", nullptr), "3");  // subkeys come first
        EXPECT_STREQ(store->getText("first", nullptr), "1");
        EXPECT_EQ(store->getText("after", nullptr) != nullptr, c.loadsAll);
        const char* middle = store->getText(middleName.c_str(), nullptr);
        if (c.loadsAll) {
            ASSERT_NE(middle, nullptr);
            EXPECT_EQ(std::string(middle), std::string(c.dataLength, 'd'));
        } else {
            EXPECT_EQ(middle, nullptr);
        }
    }
}

TEST_F(SettingsStoreTest, ReadsAnswerFromMemoryWithFallbacks) {
    seed(kStoreKey, {{"__MinimumVersion", "1.00"}, {"n", "12.5"}, {"t", "text"}, {"bad", "x1"}});
    RefPtr<SettingsStore> store = openStore();
    EXPECT_STREQ(store->getText("t", "fb"), "text");
    EXPECT_STREQ(store->getText("T", "fb"), "fb");  // names are case-sensitive in memory
    EXPECT_EQ(store->getText("absent", nullptr), nullptr);
    RefPtr<TextString> copy = AdoptRef(store->getTextCopy("t", nullptr));
    ASSERT_TRUE(copy);
    EXPECT_EQ(text(copy.get()), "text");
    EXPECT_EQ(store->getTextCopy("absent", nullptr), nullptr);
    RefPtr<TextString> fallback = AdoptRef(store->getTextCopy("absent", "fb"));
    EXPECT_EQ(text(fallback.get()), "fb");
    EXPECT_EQ(store->getNumber("n", 0), 12.5);
    // The fallback is for an absent name alone: x1 is present but not a number, so it reads as 0
    // and not 7.
    EXPECT_EQ(store->getNumber("bad", 7), 0.0);
    EXPECT_EQ(store->getNumber("absent", 7), 7.0);
}

TEST_F(SettingsStoreTest, TrailingBackslashOfTheKeyPathIsDropped) {
    RefPtr<SettingsStore> store = AdoptRef(new SettingsStore("Software\\KVR\\Veltrasco\\", "1.00"));
    EXPECT_EQ(text(&store->keyPath()), kStoreKey);
    store->setText("a", "1");
    store->flush();
    EXPECT_EQ(stored(kStoreKey, "a"), "1");
}

TEST_F(SettingsStoreTest, DamagedRegistryFileLoadsEmptyAndStillWorks) {
    ASSERT_TRUE(platform::createFolders(dir_ / "config/veltrasco"));
    // Nothing in this text can be read as settings, so the store starts as on a first run. The
    // flush must still be able to replace the file, and it writes the version along with a.
    dir_.write("config/veltrasco/registry", "this is \x01 not [a registry\n");
    {
        RefPtr<SettingsStore> store = openStore();
        EXPECT_FALSE(store->existed());
        store->setText("a", "1");
        store->flush();
    }
    RefPtr<SettingsStore> again = openStore();
    EXPECT_TRUE(again->existed());
    EXPECT_STREQ(again->getText("a", nullptr), "1");
    EXPECT_STREQ(again->getText("__MinimumVersion", nullptr), "1.00");
}

TEST_F(SettingsStoreTest, AnOddSettingsFileKeepsEveryValueItCanRead) {
    const std::string head = "# Veltrasco registry 1\n[HKEY_CURRENT_USER\\Software\\KVR\\Veltrasco]\n";
    const std::string values = "Databasefolder=/home/ann/Stock Data\nlastGoodDate=20081114\nwRSI=-5930\n";
    const std::string tail = "# end\n";
    auto crlf = [](std::string text) {
        std::string out;
        for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    const struct {
        const char* what;
        // Odd but readable input, such as CR LF or bytes above 0x7F, is kept and the file is left
        // alone. A zero byte or a bad escape costs just its own line, and a cut file its last one;
        // the other values still load. The length 25 is given for the zero-byte line because the
        // literal would otherwise end at its zero.
        std::string file;
        std::string server;  // what DataServer reads as; "<none>" when its line is lost
        bool setAside;
    } cases[] = {
        {"CR LF line ends", crlf(head + values + "DataServer=http://feed/\n" + tail), "http://feed/", false},
        {"a raw 0xFF", head + values + "DataServer=http://feed/\xff\n" + tail, "http://feed/\xff", false},
        {"a typed e-acute", head + values + "DataServer=http://caf\xc3\xa9/\n" + tail, "http://caf\xc3\xa9/", false},
        {"a NUL", head + values + std::string("DataServer=http://fe\0ed/\n", 25) + tail, "<none>", true},
        {"a bad escape", head + values + "DataServer=http://feed/%G0\n" + tail, "<none>", true},
        {"a cut file", head + values + "DataServer=http://fe", "<none>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one folder, and a copy left by an earlier case would spoil the count of
        // one below.
        for (const std::string& old : setAsideFiles()) platform::removeFile(old);
        ASSERT_TRUE(platform::createFolders(dir_ / "config/veltrasco"));
        ASSERT_TRUE(platform::writeFileAtomically(registryFile(), c.file));
        RefPtr<SettingsStore> store = openStore();
        EXPECT_TRUE(store->existed());
        EXPECT_STREQ(store->getText("Databasefolder", nullptr), "/home/ann/Stock Data");
        EXPECT_STREQ(store->getText("lastGoodDate", nullptr), "20081114");
        EXPECT_STREQ(store->getText("wRSI", nullptr), "-5930");
        const char* server = store->getText("DataServer", nullptr);
        EXPECT_EQ(server ? std::string(server) : "<none>", c.server);

        const std::vector<std::string> aside = setAsideFiles();
        if (!c.setAside) {
            EXPECT_TRUE(aside.empty());
            EXPECT_EQ(store->damageNotice(), "");
            continue;
        }
        ASSERT_EQ(aside.size(), 1u);
        std::string original;
        ASSERT_TRUE(platform::readWholeFile(aside[0], original));
        EXPECT_EQ(original, c.file);
        EXPECT_EQ(store->damageNotice(),
                  "Some settings could not be read and were reset: the old file is at " + aside[0]);
        // What could be read is in the file again, for the next start.
        RefPtr<SettingsStore> next = openStore();
        EXPECT_STREQ(next->getText("lastGoodDate", nullptr), "20081114");
        EXPECT_EQ(next->damageNotice(), "");
    }
}

TEST_F(SettingsStoreTest, FlushWritesEveryModifiedValueInOneReplacement) {
    RefPtr<SettingsStore> store = openStore();
    for (int i = 0; i < 20; ++i) store->setInteger(("w" + std::to_string(i)).c_str(), i);
    store->setText("Window\\Left", "10");
    int replacements = 0;
    // The hook captures nothing and reaches the local count through this static pointer. It has to
    // be taken out again before the count goes out of scope, or a later disk step would write
    // through a stale pointer.
    static int* counter = nullptr;
    counter = &replacements;
    platform::setDiskStepHook([](const char* step, const std::string&) {
        if (std::string(step) == "renamed") ++*counter;
    });
    store->flush();
    platform::setDiskStepHook(nullptr);
    // 21 changed values in two keys must cost one rename, not one each.
    EXPECT_EQ(replacements, 1);
    EXPECT_EQ(stored(kStoreKey, "w19"), "19");
    EXPECT_EQ(stored(std::string(kStoreKey) + "\\Window", "Left"), "10");
}

// A flush that cannot write tells why, once per flush, and leaves the file as it was.
TEST_F(SettingsStoreTest, AFlushThatCannotWriteTellsWhyAndLeavesTheFileWhole) {
    const struct {
        const char* name;
        bool blockFolder;  // the registry's folder would go below a regular file
        const char* reason;
    } cases[] = {
        {"folder below a file", true, "Not a directory"},
        {"file past its size limit", false, "the settings would pass the file's size limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seed(kStoreKey, {{"wRSI", "-5930"}});
        std::string file = registryFile();
        if (c.blockFolder) {
            ASSERT_TRUE(platform::writeFileAtomically(dir_ / "blocker", "x"));
            // blocker is a regular file, so no folder can be made below it and the write fails.
            // The path is moved before the store is opened, so in this case the store finds no key
            // and there is no file to begin with.
            file = dir_ / "blocker/veltrasco/registry";
            platform::setRegistryFilePath(file);
        }
        std::string before;
        // False in the blocked case and true in the other. After each failed flush both this
        // answer and the bytes must be the same as here.
        const bool hadFile = platform::readWholeFile(file, before);
        RefPtr<SettingsStore> store = openStore();
        std::vector<std::string> told;
        store->setFlushFailureHandler([&](const std::string& reason) { told.push_back(reason); });
        store->setText("wRSI", "1234");
        // This value alone is as long as the whole file may be, so with its name and the other
        // lines it goes past the limit.
        if (!c.blockFolder) store->setText("Huge", std::string(platform::kMaxRegistryFileSize, 'x').c_str());
        store->flush();
        EXPECT_EQ(store->flushFailures(), 1);
        EXPECT_EQ(store->flushFailure(), c.reason);
        EXPECT_EQ(told, std::vector<std::string>{c.reason});
        std::string after;
        EXPECT_EQ(platform::readWholeFile(file, after), hadFile);
        EXPECT_EQ(after, before);
        // The changes are still to be written: the next flush tries again, and tells again.
        EXPECT_TRUE(store->isDirty());
        store->flush();
        EXPECT_EQ(told, (std::vector<std::string>{c.reason, c.reason}));
        EXPECT_EQ(platform::readWholeFile(file, after), hadFile);
        EXPECT_EQ(after, before);
        // The next case seeds through the sandbox's own path, so the path is put back here.
        platform::setRegistryFilePath(registryFile());
    }
}

// Whatever a failed flush was to write, a later flush that can write it does, defaults
// included (still only where the file holds no value of that name).
TEST_F(SettingsStoreTest, AFailedFlushKeepsItsChangesForTheNextOne) {
    seed(kStoreKey, {{"__MinimumVersion", "1.00"}, {"wRSI", "-5930"}, {"lastGoodDate", "20060218"}});
    RefPtr<SettingsStore> store = openStore();
    std::vector<std::string> told;
    store->setFlushFailureHandler([&](const std::string& reason) { told.push_back(reason); });
    store->setText("wRSI", "1234");
    EXPECT_FALSE(store->flushPending());  // changed, but no flush has failed
    store->setText("Window\\Left", "10");
    // A default is marked like a change, but when written it gives way to a value the file already
    // holds. DataServer and Scale show the two outcomes below.
    store->setDefaultText("DataServer", "http://localhost/");
    store->setDefaultText("Scale", "1");

    // The settings' folder goes below a regular file until the blocker is gone.
    ASSERT_TRUE(platform::writeFileAtomically(dir_ / "blocker", "x"));
    const std::string file = dir_ / "blocker/veltrasco/registry";
    platform::setRegistryFilePath(file);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        store->flush();
        EXPECT_EQ(store->flushFailures(), attempt);
        EXPECT_EQ(told.size(), static_cast<size_t>(attempt));
        EXPECT_TRUE(store->isDirty());
        EXPECT_TRUE(store->flushPending());
        for (const char* name : {"wRSI", "Window\\Left", "DataServer", "Scale"})
            EXPECT_TRUE(store->isModified(name)) << name;
        EXPECT_FALSE(store->isModified("lastGoodDate"));
    }

    ASSERT_TRUE(platform::removeFile(dir_ / "blocker"));
    // With blocker gone the same path can be made, and this seed creates a new file there holding
    // Scale alone. The flush must therefore leave Scale at 2 and not write its default 1.
    // lastGoodDate is in the old file and in memory, but without a mark it does not travel to the
    // new one.
    seed(kStoreKey, {{"Scale", "2"}});  // another copy wrote it meanwhile
    store->flush();
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(stored(kStoreKey, "wRSI"), "1234");
    EXPECT_EQ(stored(std::string(kStoreKey) + "\\Window", "Left"), "10");
    EXPECT_EQ(stored(kStoreKey, "DataServer"), "http://localhost/");
    EXPECT_EQ(stored(kStoreKey, "Scale"), "2");
    EXPECT_EQ(stored(kStoreKey, "lastGoodDate"), "<none>");  // never changed, never written
    EXPECT_FALSE(store->isDirty());
    EXPECT_FALSE(store->flushPending());
    EXPECT_FALSE(store->isModified("wRSI"));

    // Written once: a later flush has nothing to write.
    removeValue(kStoreKey, "wRSI");
    store->flush();
    EXPECT_EQ(stored(kStoreKey, "wRSI"), "<none>");
    platform::setRegistryFilePath(registryFile());
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// Every odd shape a settings file can give the loaded names: what the store holds after one
// read of the file is what reading the registry item by item gave.
TEST_F(SettingsStoreTest, LoadingInOneReadKeepsWhatItemByItemLoadingGave) {
    const std::string n259(259, 'n');
    const std::string d259(259, 'd');
    const struct {
        const char* what;
        // %5C is a backslash and %00 a zero byte inside a name, so [x%5Cy] is one key named x\y
        // while [x\y] is y below x; their values meet under the same joined path. In the case of
        // names that meet across keys, key a first gives a\b and a\c the text sub, and the values
        // of the store's key, read later, turn both to root in place. No result is written out:
        // referenceLoad decides.
        std::vector<std::string> lines;
    } cases[] = {
        {"nested keys", {"[]", "top=1", "[Window]", "Left=10", "[Window\\Size]", "Width=640", "[Empty]"}},
        {"names and data at the buffers' edge",
         {"[]", "a=1", n259 + "=" + d259, "b=2", n259 + "x=3", "c=4", "[Sub]", "d=" + d259 + "x", "e=5",
          "[" + n259 + "]", "f=6", "[" + n259 + "x]", "g=7", "[Later]", "h=8"}},
        {"zero bytes", {"[]", "text=ab%00cd", "n%00m=1", "n=2", "[k%00z]", "v=3", "[k]", "v=4", "[k%00y]", "v=5"}},
        {"backslashes in key names",
         {"[x%5Cy]", "b=2", "[x]", "c=3", "[x\\y]", "d=4", "[q%5Cnone]", "e=5", "[x%5C%5Cy]", "f=6", "[%5Cx]", "g=7",
          "[x%5C]", "h=8"}},
        {"names that meet across keys", {"[]", "a\\b=root", "[a]", "b=sub", "c=sub", "[]", "a\\c=root"}},
        {"names again in other cases",
         {"[Window]", "Left=1", "[WINDOW]", "LEFT=2", "left=3", "[window\\Size]", "W=1", "[]", "Top=1", "TOP=2"}},
        {"the version", {"[]", "__MinimumVersion=0.90", "x=1"}},
        {"no values", {"[]", "[Sub]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeSettings(settingsFile(c.lines));
        RefPtr<SettingsStore> store = openStore();
        // The lists are compared in order, so a value in the wrong place fails just as a wrong
        // text does.
        EXPECT_EQ(loadedValues(*store), referenceLoad());
    }
}

// Generated files over names that meet in every way (case, zero bytes, backslashes in key
// names, the buffers' edge), checked against the item-by-item load.
TEST_F(SettingsStoreTest, LoadingInOneReadMatchesItemByItemLoadingOnGeneratedFiles) {
    // The pools are small, so names collide often. Lengths 259 and 260 lie on either side of what
    // the load takes.
    const std::vector<std::string> keyNames = {"a", "A", "b", "a%5Cb", "%5Cb", "b%5C", "k%00", std::string(259, 'k'),
                                               std::string(260, 'k')};
    const std::vector<std::string> valueNames = {"v", "V", "w", "a\\b", "v%00x", "", std::string(259, 'v'),
                                                 std::string(260, 'v')};
    const std::vector<std::string> data = {"1", "2", "x%00y", "", std::string(259, 'd'), std::string(260, 'd')};
    // With a fixed seed, one build draws the same files in each run, so a failure can be repeated.
    std::mt19937 random(20270104);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    for (int file = 0; file < 150; ++file) {
        std::vector<std::string> lines;
        const int count = 5 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            // About one line in three starts a key, at a depth of 0 to 3; depth 0 gives [], the
            // store's key itself. A key may come back later in the file with more values.
            if (random() % 3 == 0) {
                std::string path;
                const int depth = static_cast<int>(random() % 4);
                for (int d = 0; d < depth; ++d) path += (d ? "\\" : "") + pick(keyNames);
                lines.push_back("[" + path + "]");
            } else {
                lines.push_back(pick(valueNames) + "=" + pick(data));
            }
        }
        // A value line needs a key above it, so a file that would open with one gets [] first.
        if (lines.empty() || lines.front().front() != '[') lines.insert(lines.begin(), "[]");
        SCOPED_TRACE(settingsFile(lines));
        writeSettings(settingsFile(lines));
        RefPtr<SettingsStore> store = openStore();
        ASSERT_EQ(loadedValues(*store), referenceLoad());
    }
}

// A key named only by backslashes names, as a path, the key that holds it: loading it would
// never end. It is passed over like a key that cannot be opened.
TEST_F(SettingsStoreTest, AKeyNamedOnlyByBackslashesIsPassedOver) {
    for (const char* name : {"%5C", "%5C%5C"}) {
        SCOPED_TRACE(name);
        // The value b sits in the key with the odd name and must be missing from the list below.
        // Loading goes on with Sub, and the version comes last because the file has none.
        writeSettings(settingsFile({"[]", "a=1", std::string("[") + name + "]", "b=2", "[Sub]", "c=3"}));
        RefPtr<SettingsStore> store = openStore();
        EXPECT_EQ(loadedValues(*store),
                  (LoadedList{{"Sub\\c", "3"}, {"a", "1"}, {"__MinimumVersion", "1.00"}}));
    }
}

}  // namespace
}  // namespace vt
