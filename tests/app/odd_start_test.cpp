// Starts on what a user's machine may really hold: settings edited by hand or by other
// programs, odd data folders, odd guides, odd environments and odd command lines. The program
// must start or refuse with a reason, and leave the user's settings as they were.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/status_bar.h"
#include "app/update_notice.h"
#include "app/user_guide.h"
#include "database/feed_update.h"
#include "io/app_settings.h"
#include "io/settings_store.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "tests/app/app_sandbox.h"
#include "tests/tools/run_tool.h"
#include "ui/app_context.h"

namespace vt {
namespace {

using namespace platform;
using tooltest::readFile;
using tooltest::runTool;
using tooltest::ToolRun;

using Values = std::vector<std::pair<std::string, std::string>>;

// Values as another program or a text editor would have left them, stored in this order.
void storeSettings(const Values& values) {
    // A failed ASSERT here returns only from this helper, not from the test that called it, so the
    // test is marked as failed but runs on with the settings stored so far.
    RegistryKey key;
    ASSERT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, kSettingsKeyPath, key), RegistryStatus::Ok);
    for (const auto& [name, data] : values) ASSERT_EQ(key.setValue(name, data), RegistryStatus::Ok) << name;
}

// Hand-edited weights and dates: words, far too many digits, signs, fractions, control bytes.
Values oddProfile(const std::string& dataFolder) {
    // Order matters: the oversized "Notes" stays last, so every odd value stands before the point
    // where loading ends. The two long weights are both 259 characters, one being a minus sign and
    // 258 digits.
    return {
        {kDatabaseFolderSetting, dataFolder},
        {kLastGoodDateSetting, "yesterday\x01\x1b[2J"},
        {"wRSI", "abc"},
        {"wRSIL", std::string(259, '9')},
        {"wMAT", "-" + std::string(258, '9')},
        {"wMATL", "-1"},
        {"wMACDX", "0.5"},
        {"wMACDXL", "99999999999"},
        {"wCURV", "+-+3"},
        {"wCURVL", ""},
        {"wRS", "1e308"},
        {"wRSL", "  12"},
        {"wFRACT", "1,5"},
        {"wFRACTL", "0x10"},
        {"wSTOCH", " "},
        {"wSTOCHL", "-0"},
        {"wOBV", "1e-400"},
        {"wOBVL", "nan"},
        {"wSLOPE", "inf"},
        {"wSLOPEL", "\xff\xfe"},
        {"wTREND", "12 34"},
        {"wTRENDL", "007"},
        // Past what the store reads: it ends the loading of the key, it is never written over.
        {"Notes", std::string(5000, 'n')},
    };
}

class OddStartTest : public apptest::ShellTest {
protected:
    // The whole file is read as text, so comparing two results catches a changed, added, dropped
    // or reordered value alike.
    std::string registryText() const { return readFile(registryFilePath()); }

    // The built program on the headless screen against a server that refuses connections.
    ToolRun runBuilt(std::vector<std::string> args) const {
        // These go in front of the test's own arguments. As the last of a repeated option counts,
        // a test can still pass its own --backend or --feed and override them.
        args.insert(args.begin(), {"--backend", "headless", "--feed", apptest::unreachableServer()});
        return runTool(VELTRASCO_PROGRAM, args, dir_.path());
    }
};

TEST_F(OddStartTest, AnyDataServerSettingStartsTheProgramAndChangesNoSetting) {
    // The first seven addresses cannot be used at all, for example port 99999, which lies above
    // 65535. The last one is well formed but nobody answers there, so it must give a different
    // result and a different status text.
    const struct {
        std::string server;
        FeedUpdateResult result;
    } cases[] = {
        {"", FeedUpdateResult::BadServerUrl},
        {"localhost", FeedUpdateResult::BadServerUrl},
        {"http://", FeedUpdateResult::BadServerUrl},
        {"https://x/", FeedUpdateResult::BadServerUrl},
        {"http://host:99999/", FeedUpdateResult::BadServerUrl},
        {"http://host:0/", FeedUpdateResult::BadServerUrl},
        {"http://h\x01\x7f/", FeedUpdateResult::BadServerUrl},
        {apptest::unreachableServer() + "base/", FeedUpdateResult::InfoUnavailable},
    };
    // Counted across all the cases and checked once after the loop: without an answer from a
    // server no update notice may appear.
    int notices = 0;
    UpdateNotice::SetShownHook([&](UpdateNotice&) { ++notices; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        Values values = oddProfile(dir_ / "data");
        // The server goes to the front because "Notes" at the end stops the loading of the key;
        // appended after it, the address would not be read and each case would test the same
        // thing.
        values.insert(values.begin(), {kDataServerSetting, c.server});
        storeSettings(values);
        // Taken after storing and before the start, so that a write during start, run or shutdown
        // shows up as a difference.
        const std::string before = registryText();
        startLayer();
        RefPtr<MainWindow> main = openMain("");
        ASSERT_TRUE(main);
        EXPECT_FALSE(main->firstRun());
        main->Start();
        settle();
        EXPECT_EQ(main->feedResult(), c.result);
        const char* told = c.result == FeedUpdateResult::BadServerUrl ? "Cannot use the data server: "
                                                                       : "No data from the data server: ";
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test; what follows the prefix is left open.
        EXPECT_EQ(std::string(main->statusBar()->displayedText()).rfind(told, 0), 0u)
            << main->statusBar()->displayedText();
        EXPECT_EQ(main->startOutcome(), StartOutcome::Run);
        EXPECT_FALSE(AppContext::Get().quitRequested());
        // The window is released first and the layer is then taken down by hand, so that anything
        // written while closing is in the file before it is compared. The test framework calls
        // TearDown again after the body, so it must bear repeated calls.
        main = nullptr;
        TearDown();
        EXPECT_EQ(registryText(), before);
        // Without this, values of one case would still be in the key when the next case stores its
        // own.
        ASSERT_EQ(RegistryKey::remove(RegistryRoot::CurrentUser, kSettingsKeyPath), RegistryStatus::Ok);
    }
    EXPECT_EQ(notices, 0);
}

TEST_F(OddStartTest, TheBuiltProgramStartsOnAnOddProfileAndLeavesItAsItWas) {
    // Each data folder its own run: a file, a path below a file, a relative one, none at all.
    dir_.write("plain file", "not a folder");
    const std::string folders[] = {dir_ / "plain file", dir_ / "plain file/below", "relative/folder", ""};
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        storeSettings(oddProfile(folder));
        const std::string before = registryText();
        const ToolRun run = runBuilt({"--tab", "Support", "--exit-after-start"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(registryText(), before);
        ASSERT_EQ(RegistryKey::remove(RegistryRoot::CurrentUser, kSettingsKeyPath), RegistryStatus::Ok);
    }
    // The relative data folder must not have been taken as a place inside the sandbox and filled
    // there.
    EXPECT_FALSE(fileExists(dir_ / "relative/folder/History.bin"));
    EXPECT_EQ(readFile(dir_ / "plain file"), "not a folder");
}

TEST_F(OddStartTest, NowhereToKeepSettingsOrDataStillStarts) {
    // Config and data homes that are regular files: nothing can be stored, the run goes on.
    dir_.write("file home", "x");
    // Nothing can be created below a regular file, whoever runs the test, which removing write
    // permission would not ensure for root. The variables are set before the run because the child
    // program takes them over when it starts.
    env_.set("XDG_CONFIG_HOME", dir_ / "file home");
    env_.set("XDG_DATA_HOME", dir_ / "file home");
    const ToolRun run = runBuilt({"--exit-after-start", "--screenshot", dir_ / "shot.png"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The screenshot goes beside the blocked homes, not into them, so it must succeed, and its
    // message must be the only output.
    EXPECT_EQ(run.out, "screenshot " + (dir_ / "shot.png") + "\n");
    EXPECT_EQ(readFile(dir_ / "file home"), "x");
}

TEST_F(OddStartTest, OddOptionsAreRefusedWithAReasonOrTakenLastOneWins) {
    dir_.write("plain file", "x");
    const std::string longText(10000, 'a');
    // Code 2 means the command line was refused, 1 that a valid request could not be carried out,
    // and 0 that the program started and ended normally.
    const struct {
        std::vector<std::string> args;
        int code;
        std::string said;  // in stderr
    } cases[] = {
        {{"--tab", "5"}, 2, "no page 5"},
        {{"--tab", "-1"}, 2, "no page -1"},
        {{"--tab", longText}, 2, "no page aaaa"},
        {{"--tab", "Support\n"}, 2, "no page Support"},
        {{"--backend", "unknown"}, 2, "unknown backend unknown"},
        {{"--tab", "stocks", "--tab", "9"}, 2, "no page 9"},
        {{"--screenshot", dir_ / "plain file/shot.png"}, 1, "cannot write the screenshot"},
        {{"--screenshot", dir_.path()}, 1, "cannot write the screenshot"},
        // Given twice, the last counts; an empty value is as if not given.
        {{"--tab", "9", "--tab", "support", "--backend", "sdl", "--backend", "headless"}, 0, ""},
        {{"--tab", "", "--screenshot", ""}, 0, ""},
        {{"--feed", "ftp://nowhere/"}, 0, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--exit-after-start");
        const ToolRun run = runBuilt(args);
        // Cut to 40 characters so that the value of 10000 letters does not flood a failure
        // message.
        SCOPED_TRACE(c.args[0] + " " + c.args[1].substr(0, 40));
        EXPECT_EQ(run.exitCode, c.code) << run.err;
        if (!c.said.empty()) {
            EXPECT_NE(run.err.find("veltrasco: " + c.said), std::string::npos) << run.err;
        }
        // The cases share one sandbox, so this check relies on the refused ones standing first in
        // the table: a later case that really starts may leave a registry file behind.
        if (c.code == 2) {
            EXPECT_FALSE(fileExists(registryFilePath()));  // refused before anything started
        }
    }
    EXPECT_EQ(readFile(dir_ / "plain file"), "x");
}

TEST_F(OddStartTest, HelpVersionAndUnknownOptionsEndAtOnceWithoutStarting) {
    const struct {
        std::vector<std::string> args;
        int code;
        std::string out, err;  // each must appear in its stream
    } cases[] = {
        {{"--help"}, 0, "Usage: veltrasco", ""},
        {{"--version"}, 0, "veltrasco 1.4\n", ""},
        {{"--tab", "1", "--version"}, 0, "veltrasco 1.4\n", ""},
        {{"--verbose"}, 2, "", "veltrasco: unknown option --verbose\n\nUsage: veltrasco"},
        {{"-v"}, 2, "", "unknown option -v"},
        {{"report.csv", "--scale-all"}, 2, "", "unknown option --scale-all"},
    };
    for (const auto& c : cases) {
        // No --exit-after-start: a program that started would never end, the run would time out.
        const ToolRun run = runTool(VELTRASCO_PROGRAM, c.args, dir_.path());
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(run.exitCode, c.code) << run.err;
        // An empty expected text is found in any output, so this line and the next say nothing for
        // such cases; for refused options the check below demands an empty stdout.
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        if (c.code == 2) {
            EXPECT_TRUE(run.out.empty()) << run.out;
        }
        EXPECT_FALSE(fileExists(registryFilePath()));
    }
}

TEST_F(OddStartTest, TheScaleComesFromTheOptionTheSettingOrGdkScale) {
    // The screen must be larger than the window at double scale, 1660 by 1316, or the picture
    // could not show the full size.
    env_.set("VELTRASCO_HEADLESS_SCREEN", std::string("2400x1600"));
    // The option beats the setting, and the setting beats GDK_SCALE; a setting that is no number
    // falls through to GDK_SCALE. Sizes follow from 830 by 658 at scale 1: times 1.5 gives 1245 by
    // 987.
    const struct {
        std::vector<std::string> args;
        const char* setting;  // "Scale", or null
        const char* gdk;      // GDK_SCALE, or null
        int width, height;    // of the screenshot
    } cases[] = {
        {{}, nullptr, nullptr, 830, 658},
        {{"--scale", "2"}, "1.5", "1.25", 1660, 1316},
        {{}, "1.5", "2", 1245, 987},
        {{}, "nonsense", "2", 1660, 1316},
        {{}, nullptr, "1.5", 1245, 987},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.setting ? c.setting : "-") << " " << (c.gdk ? c.gdk : "-"));
        if (c.setting) {
            storeSettings({{"Scale", c.setting}});
        }
        // Set in every round, also when null, so that neither the previous case nor the machine
        // running the tests lends its own scale.
        env_.set("GDK_SCALE", c.gdk ? std::optional<std::string>(c.gdk) : std::nullopt);
        std::vector<std::string> args = c.args;
        const std::string shot = dir_ / "shot.png";
        args.insert(args.end(), {"--screenshot", shot, "--exit-after-start"});
        const ToolRun run = runBuilt(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::string png = readFile(shot);
        // A PNG has 8 bytes of signature, then 4 of length and 4 of chunk type, so the width
        // stands at 16 and the height at 20. The 24 bytes must be there before they are read by
        // index.
        ASSERT_GE(png.size(), 24u);
        // PNG numbers have the highest byte first: 987 is stored as 00 00 03 DB, that is 3 * 256 +
        // 219. The casts matter, since DB as a signed char would be negative and spoil the sum.
        auto word = [&](size_t at) {
            return (uint8_t(png[at]) << 24) | (uint8_t(png[at + 1]) << 16) | (uint8_t(png[at + 2]) << 8) | uint8_t(png[at + 3]);
        };
        EXPECT_EQ(word(16), c.width);
        EXPECT_EQ(word(20), c.height);
        // The result is not checked, because cases without a setting stored no key to remove.
        RegistryKey::remove(RegistryRoot::CurrentUser, kSettingsKeyPath);
    }
}

TEST_F(OddStartTest, TheSdlBackendWithoutADisplayRefusesToStart) {
    // SDL_VIDEODRIVER is cleared as well because it could name a driver that needs no display, and
    // the start would then succeed.
    env_.set("DISPLAY", std::nullopt);
    env_.set("WAYLAND_DISPLAY", std::nullopt);
    env_.set("SDL_VIDEODRIVER", std::nullopt);
    env_.set("VELTRASCO_BACKEND", std::nullopt);
    const ToolRun run = runTool(VELTRASCO_PROGRAM,
                                {"--backend", "sdl", "--feed", apptest::unreachableServer(), "--exit-after-start"},
                                dir_.path());
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("the sdl backend cannot start"), std::string::npos) << run.err;
}

TEST_F(OddStartTest, ARegistryThatIsAPipeDoesNotHoldTheStartForEver) {
    ASSERT_TRUE(createFolders(folderOfPath(registryFilePath())));
    // Opening a pipe for reading normally waits until someone opens it for writing, and here
    // nobody ever does.
    ASSERT_EQ(::mkfifo(registryFilePath().c_str(), 0600), 0);
    const pid_t pid = tooltest::spawnTool({VELTRASCO_PROGRAM, "--backend", "headless", "--feed",
                                           apptest::unreachableServer(), "--exit-after-start"},
                                          -1, dir_ / "out.txt", dir_ / "err.txt");
    ASSERT_GT(pid, 0);
    // A safety limit far beyond any start, so that a hung child cannot hang the tests.
    int status = 0;
    pid_t ended = 0;
    // 3000 rounds of 10 ms make about 30 seconds. With WNOHANG the call returns 0 while the child
    // still runs and its process id once it has ended.
    for (int i = 0; i < 3000 && ended == 0; ++i) {
        ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == 0) ::usleep(10000);
    }
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the program was still starting";
    }
    // The exit code has a meaning only if the child ended by itself and not by a signal, hence the
    // order of the two checks.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(dir_ / "err.txt");
}

class OddInstanceTest : public apptest::AppSandbox {};

TEST_F(OddInstanceTest, ALaterCopyWithAVeryLongCommandLineDoesNotRunBesideTheFirst) {
    // Stays alive to the end of the test, so its claim still stands when the later copy tries.
    SingleInstance running;
    ASSERT_TRUE(running.claimOrHandOver(""));
    // What a file manager passes for a large selection opened with the program.
    std::string line;
    for (int i = 0; i < 2000; ++i) line += "\"/home/ann/Stock exports/report " + std::to_string(i) + ".csv\" ";
    // The 2000 names add up to 82890 bytes; this keeps the line above 64 KiB should the text be
    // changed.
    ASSERT_GT(line.size(), 64u * 1024);
    SingleInstance later;
    // Only the refusal to run is checked, not whether the long line reached the first copy.
    EXPECT_FALSE(later.claimOrHandOver(line));
    EXPECT_FALSE(later.isRunningCopy());
}

class OddGuideTest : public apptest::AppSandbox {
protected:
    // The folder has its value before this body runs, so the store can name it as the data folder,
    // where the guide is then expected.
    OddGuideTest() : store(MakeRef<SettingsStore>(kSettingsKeyPath, kSettingsVersion)) {
        store->setText(kDatabaseFolderSetting, folder.c_str());
    }

    // A folder that cannot be listed gives an empty list, which fails the comparisons below
    // instead of passing unnoticed.
    std::vector<std::string> entries() const {
        std::vector<FolderEntry> list;
        std::vector<std::string> names;
        if (listFolder(folder, list))
            for (const FolderEntry& e : list) names.push_back(e.name);
        return names;
    }

    std::string folder = dir_ / "guide folder";
    NonnullRefPtr<SettingsStore> store;
};

TEST_F(OddGuideTest, WhatStandsInTheGuidesPlaceIsReplacedOnlyWhenItIsNoFile) {
    ASSERT_TRUE(createFolders(folder));
    const std::string path = folder + "/UserGuide.pdf";

    // A folder of that name stays, with what is in it, and no part file is left beside it.
    ASSERT_TRUE(createFolders(path + "/kept"));
    // The path is returned even though a folder stands there and no guide was written, so the
    // return value alone does not prove that a guide exists.
    EXPECT_EQ(provideUserGuide(*store), path);
    EXPECT_TRUE(folderExists(path + "/kept"));
    EXPECT_EQ(entries(), std::vector<std::string>{"UserGuide.pdf"});
    // rmdir removes only empty folders, so these two calls also prove that nothing was put into
    // either one. The inner folder has to go first.
    ASSERT_EQ(::rmdir((path + "/kept").c_str()), 0);
    ASSERT_EQ(::rmdir(path.c_str()), 0);

    // A link to nowhere gives way to the guide; the place it named is not written.
    ASSERT_EQ(::symlink((dir_ / "gone/UserGuide.pdf").c_str(), path.c_str()), 0);
    EXPECT_EQ(provideUserGuide(*store), path);
    struct stat st {};
    // lstat looks at the entry itself, whereas stat would follow a link and could report a regular
    // file behind it.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(readFile(path).compare(0, 5, "%PDF-"), 0);
    // Writing through the link would have needed this folder, so its absence shows that the link
    // itself was replaced.
    EXPECT_FALSE(folderExists(dir_ / "gone"));
    EXPECT_EQ(entries(), std::vector<std::string>{"UserGuide.pdf"});
}

}  // namespace
}  // namespace vt
