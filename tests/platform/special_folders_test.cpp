/*
 * Checks how folder kinds become paths, drawing on environment variables, the user-dirs.dirs file,
 * the password database and fixed defaults. The fixture points the process at a private home, and
 * tests layer further changes on top that end with their scope. Expected paths use a tilde where
 * they depend on that home and are expanded just before comparison. Variables and the file change
 * between calls within one test, so a lookup that remembered earlier answers would fail here.
 */
#include "platform/special_folders.h"

#include "tests/platform/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <pwd.h>

namespace vt::platform {
namespace {

using testing::ScopedEnvironment;
using testing::ScratchFolder;

// Every case starts from a home of its own and no XDG variables.
class SpecialFoldersTest : public ::testing::Test {
protected:
    // The home folder is only named here, not created; it comes into being when a test writes a
    // file below it.
    SpecialFoldersTest()
        : env_({{"HOME", dir_.path() + "/home"},
                {"XDG_DATA_HOME", std::nullopt},
                {"XDG_CONFIG_HOME", std::nullopt},
                {"XDG_CACHE_HOME", std::nullopt},
                {"TMPDIR", std::nullopt}}) {}
    std::string home() const { return dir_.path() + "/home"; }

    // Must stay declared before env_: members are initialised in declaration order, and env_
    // builds HOME from this folder's path. Destruction runs the other way, so the variables are
    // restored before the folder is removed.
    ScratchFolder dir_;
    ScopedEnvironment env_;
};

TEST_F(SpecialFoldersTest, BaseFoldersFollowTheVariablesOrTheirDefaults) {
    struct Case {
        const char* variable;
        const char* value;  // null: unset
        SpecialFolder kind;
        std::string expected;  // "~" stands for the home
    };
    // Trailing slashes are dropped and relative values give way to the default: "/scratch/t/"
    // becomes /scratch/t, while "t" yields /tmp. Programs is derived from the data folder, so
    // /x/data leads to /x/data/applications.
    const Case cases[] = {
        {"XDG_DATA_HOME", nullptr, SpecialFolder::AppData, "~/.local/share"},
        {"XDG_DATA_HOME", "/x/data", SpecialFolder::AppData, "/x/data"},
        {"XDG_DATA_HOME", "/x/data//", SpecialFolder::AppData, "/x/data"},
        {"XDG_DATA_HOME", "relative/data", SpecialFolder::AppData, "~/.local/share"},
        {"XDG_DATA_HOME", "", SpecialFolder::AppData, "~/.local/share"},
        {"XDG_DATA_HOME", nullptr, SpecialFolder::Programs, "~/.local/share/applications"},
        {"XDG_DATA_HOME", "/x/data", SpecialFolder::Programs, "/x/data/applications"},
        {"XDG_CACHE_HOME", nullptr, SpecialFolder::Cache, "~/.cache"},
        {"XDG_CACHE_HOME", "/var/c", SpecialFolder::Cache, "/var/c"},
        {"TMPDIR", nullptr, SpecialFolder::Temporary, "/tmp"},
        {"TMPDIR", "/scratch/t/", SpecialFolder::Temporary, "/scratch/t"},
        {"TMPDIR", "t", SpecialFolder::Temporary, "/tmp"},
        {"TMPDIR", nullptr, SpecialFolder::SystemFolder, "/usr/share"},
    };
    for (const Case& c : cases) {
        // A new scope for each round puts the variable back, so one case cannot influence the
        // next.
        ScopedEnvironment env;
        env.set(c.variable, c.value ? std::optional<std::string>(c.value) : std::nullopt);
        std::string expected = c.expected;
        if (expected[0] == '~') expected = home() + expected.substr(1);
        EXPECT_EQ(specialFolderPath(c.kind), expected) << c.variable << "=" << (c.value ? c.value : "(unset)");
        // The overload taking a plain int must agree with the one taking the enum.
        EXPECT_EQ(specialFolderPath(static_cast<int>(c.kind)), expected);
    }
}

TEST_F(SpecialFoldersTest, UserDirectoriesComeFromUserDirsFile) {
    struct Case {
        std::string file;  // content of user-dirs.dirs; empty: no file
        std::string desktop;
        std::string documents;
    };
    // The rules shown here: a value must be absolute or start with $HOME as a whole word, so
    // $HOMEX/d is refused; leading blanks are allowed and escaped quotes are unescaped; a
    // commented line, a missing closing quote or a longer name such as XDG_DESKTOP_DIRS does not
    // count. Of two valid lines the later wins, and a refused line leaves the default.
    const Case cases[] = {
        {"", "~/Desktop", "~/Documents"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n",
         "~/Bureau", "~/Docs"},
        {"XDG_DESKTOP_DIR=\"/abs/Desk\"\n", "/abs/Desk", "~/Documents"},
        {"XDG_DESKTOP_DIR=\"relative/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOMEX/d\"\n", "~/Desktop", "~/Documents"},
        {"  XDG_DESKTOP_DIR=\"$HOME/A \\\"q\\\"\"\n#XDG_DOCUMENTS_DIR=\"/no\"\n", "~/A \"q\"", "~/Documents"},
        {"XDG_DESKTOP_DIR=\"/first\"\nXDG_DESKTOP_DIR=\"/second/\"\n", "/second", "~/Documents"},
        {"XDG_DESKTOP_DIR=\"/unterminated\nXDG_DESKTOP_DIRS=\"/other\"\n", "~/Desktop", "~/Documents"},
        {"XDG_DESKTOP_DIR=\"$HOME\"\n", "~", "~/Documents"},
    };
    for (const Case& c : cases) {
        // Clears what the previous case wrote, so a case without a file is not answered from an
        // old one.
        std::filesystem::remove_all(home() + "/.config");
        if (!c.file.empty()) dir_.write("home/.config/user-dirs.dirs", c.file);
        auto expand = [&](const std::string& s) { return s[0] == '~' ? home() + s.substr(1) : s; };
        EXPECT_EQ(specialFolderPath(SpecialFolder::Desktop), expand(c.desktop)) << c.file;
        EXPECT_EQ(specialFolderPath(SpecialFolder::Personal), expand(c.documents)) << c.file;
    }
}

TEST_F(SpecialFoldersTest, UserDirsFileIsFoundUnderXdgConfigHome) {
    // Both files exist and give different answers, so the result reveals which one was read.
    dir_.write("conf/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/from/config/home\"\n");
    dir_.write("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/from/home\"\n");
    ScopedEnvironment env({{"XDG_CONFIG_HOME", dir_.path() + "/conf"}});
    EXPECT_EQ(configFolder(), dir_.path() + "/conf");
    EXPECT_EQ(specialFolderPath(SpecialFolder::Desktop), "/from/config/home");
}

TEST_F(SpecialFoldersTest, WithoutHomeThePasswordDatabaseAnswers) {
    ScopedEnvironment env({{"HOME", std::nullopt}});
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    // Copied at once because getpwuid may reuse its storage, and the lookup under test may call it
    // again.
    std::string expected = entry->pw_dir;
    EXPECT_EQ(homeFolder(), expected);
    // With a home of "/", plain joining would give "//.cache"; a single slash is expected.
    EXPECT_EQ(specialFolderPath(SpecialFolder::Cache), (expected == "/" ? "" : expected) + "/.cache");
}

TEST_F(SpecialFoldersTest, CurrentDirectoryAndOddKinds) {
    // Kinds 0 and 1 both mean the current directory, which is read at run time because the tests
    // may be started from anywhere.
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(specialFolderPath(0), cwd);
    EXPECT_EQ(specialFolderPath(1), cwd);
    EXPECT_EQ(specialFolderPath(-1), "");
    EXPECT_EQ(specialFolderPath(9), "");
}

TEST_F(SpecialFoldersTest, LongPathsAreKept) {
    // The slash and 300 letters make 301 characters. Common file systems do not allow a single
    // name that long, so the path must come back uncut and without having to exist.
    const std::string longPath = "/" + std::string(300, 'd');
    ScopedEnvironment env({{"XDG_DATA_HOME", longPath}});
    EXPECT_EQ(specialFolderPath(SpecialFolder::AppData), longPath);
}

}  // namespace
}  // namespace vt::platform
