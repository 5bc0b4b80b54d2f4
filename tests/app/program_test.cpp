/*
 * Tests how the program starts and where its exports go: arguments become options, backend and
 * page are chosen, a later copy passes its arguments to the running one, and the save dialog picks
 * its first folder. One text form links the start-up parts: joinCommandLine writes it,
 * SingleInstance carries it from the later copy to the running one, splitCommandLine reads it
 * back, and MainWindow::takeHandOver acts on it. Order matters in the fixture tests: the running
 * copy must claim before a later one tries, and folders must be set up before a chooser is asked
 * for its first one.
 */
#include "app/program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/main_window.h"
#include "app/remembered_choices.h"
#include "app/save_file_chooser.h"
#include "app/single_instance.h"
#include "io/app_settings.h"
#include "io/settings_store.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/save_file_dialog.h"
#include "tests/app/app_sandbox.h"

namespace vt {
namespace {

// Holds an argument list in the shape main receives it. The pointers aim into the strings of
// words, so words must stay unchanged after construction, and a copied Args would still point at
// the strings of the original.
struct Args {
    explicit Args(std::vector<std::string> list) : words(std::move(list)) {
        // Reads the member, not the parameter, whose contents have just been moved away.
        for (std::string& w : words) pointers.push_back(w.data());
        // The C standard ends argv with a null pointer that argc does not count: two words give
        // argc() == 2 and three pointers.
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words.size()); }
    char** argv() { return pointers.data(); }
    std::vector<std::string> words;
    std::vector<char*> pointers;
};

TEST(ProgramOptionsTest, TheCommandLine) {
    // Accepted values come back as typed: "--backend SDL" passes and is stored as "SDL", not
    // "sdl". Rows with ok == false leave the other columns empty because the loop does not compare
    // them.
    const struct {
        std::vector<std::string> args;
        bool ok;
        std::string backend, feed, screenshot, tab;
        bool exitAfterStart, help;
    } cases[] = {
        {{"veltrasco"}, true, "", "", "", "", false, false},
        {{"veltrasco", "--feed", "http://127.0.0.1:8080/", "--backend", "headless", "--screenshot", "a.png",
          "--tab", "Support", "--exit-after-start"},
         true, "headless", "http://127.0.0.1:8080/", "a.png", "Support", true, false},
        {{"veltrasco", "--backend", "SDL"}, true, "SDL", "", "", "", false, false},
        {{"veltrasco", "--help"}, true, "", "", "", "", false, true},
        {{"veltrasco", "--feed"}, false, "", "", "", "", false, false},
        {{"veltrasco", "--backend", "x11"}, false, "", "", "", "", false, false},
        {{"veltrasco", "--tab", "7"}, false, "", "", "", "", false, false},
        // Plain words are set aside, not refused: the program starts as without them.
        {{"veltrasco", "report.csv", "--tab", "1"}, true, "", "", "", "1", false, false},
        {{"veltrasco", "-", "--", "--verbose"}, true, "", "", "", "", false, false},
        // An option the program does not know is refused, whatever follows it.
        {{"veltrasco", "--verbose"}, false, "", "", "", "", false, false},
        {{"veltrasco", "-x", "--help"}, false, "", "", "", "", false, false},
        {{"veltrasco", "--Help"}, false, "", "", "", "", false, false},
        {{"veltrasco", "--feed=http://a/"}, false, "", "", "", "", false, false},
    };
    for (const auto& c : cases) {
        Args args(c.args);
        ProgramOptions o;
        std::string error;
        const bool ok = parseProgramOptions(args.argc(), args.argv(), o, error);
        const std::string line = joinCommandLine(args.argc(), args.argv());
        // Stops the test on a mismatch, since the field checks below depend on which way the parse
        // went.
        ASSERT_EQ(ok, c.ok) << line << ": " << error;
        // A refusal must come with a reason. The options are not compared then, so the test makes
        // no promise about what a failed parse leaves in them.
        if (!ok) {
            EXPECT_FALSE(error.empty()) << line;
            continue;
        }
        EXPECT_EQ(o.backend, c.backend) << line;
        EXPECT_EQ(o.feedUrl, c.feed) << line;
        EXPECT_EQ(o.screenshot, c.screenshot) << line;
        EXPECT_EQ(o.tab, c.tab) << line;
        EXPECT_EQ(o.exitAfterStart, c.exitAfterStart) << line;
        EXPECT_EQ(o.help, c.help) << line;
        EXPECT_EQ(o.commandLine, line);
    }
}

// The option beats the environment, which beats the display check. With option "headless" and
// environment "sdl" the answer is "headless"; with neither named, a display gives "sdl" and none
// gives "headless". An empty environment text counts as unset, and a named "sdl" holds even
// without a display.
TEST(ProgramOptionsTest, TheBackendAndThePage) {
    const struct {
        std::string option;
        const char* environment;
        bool display;
        std::string chosen;
    } backends[] = {
        {"", nullptr, true, "sdl"},          {"", nullptr, false, "headless"},
        {"", "", true, "sdl"},               {"", "headless", true, "headless"},
        {"", "sdl", false, "sdl"},           {"headless", "sdl", true, "headless"},
        {"sdl", nullptr, false, "sdl"},
    };
    for (const auto& c : backends)
        EXPECT_EQ(chooseBackend(c.option, c.environment, c.display), c.chosen)
            << c.option << "/" << (c.environment ? c.environment : "-") << "/" << c.display;

    // A page is given by its index, 0 to 4, or by its whole name in either case; -1 means no such
    // page. "VELTRASCO ANALYSIS" gives 3 but "Analysis" alone gives -1, and "01" is not read as 1.
    const struct {
        const char* text;
        int page;
    } pages[] = {{"0", 0}, {"4", 4}, {"5", -1}, {"-1", -1}, {"Stocks", 0}, {"back-testing", 2},
                 {"VELTRASCO ANALYSIS", 3}, {"Analysis", -1}, {"support", 4}, {"", -1}, {"01", -1}};
    for (const auto& c : pages) EXPECT_EQ(pageIndexOf(c.text), c.page) << c.text;
}

// The scale is checked while parsing but kept as text, so "1.5" comes back as "1.5". 0 and 9 fall
// outside the range, "big" is no number, and leaving the option out is fine and gives an empty
// text.
TEST(ProgramOptionsTest, TheScaleMustBeAFactorOfAHalfToFour) {
    const struct {
        std::vector<std::string> args;
        bool ok;
        std::string scale;
    } cases[] = {
        {{"veltrasco", "--scale", "2"}, true, "2"},     {{"veltrasco", "--scale", "1.5"}, true, "1.5"},
        {{"veltrasco", "--scale", "0"}, false, ""},     {{"veltrasco", "--scale", "9"}, false, ""},
        {{"veltrasco", "--scale", "big"}, false, ""},   {{"veltrasco", "--scale"}, false, ""},
        {{"veltrasco"}, true, ""},
    };
    for (const auto& c : cases) {
        Args args(c.args);
        ProgramOptions o;
        std::string error;
        EXPECT_EQ(parseProgramOptions(args.argc(), args.argv(), o, error), c.ok) << c.args.back();
        // After a refusal the scale is left unchecked, as with the other options.
        if (c.ok) {
            EXPECT_EQ(o.scale, c.scale);
        }
    }
}

// The program name is left out of the line. A word with a blank is put in quotes, a quote inside a
// word gets a backslash, and an empty word becomes a pair of quotes, since it would otherwise
// vanish from the line.
TEST(ProgramOptionsTest, ArgumentsJoinIntoOneCommandLine) {
    Args args({"veltrasco", "--feed", "http://a/", "My File.csv", "say \"hi\"", ""});
    EXPECT_EQ(joinCommandLine(args.argc(), args.argv()), "--feed http://a/ \"My File.csv\" \"say \\\"hi\\\"\" \"\"");
    Args none({"veltrasco"});
    EXPECT_EQ(joinCommandLine(none.argc(), none.argv()), "");
}

class SingleInstanceTest : public apptest::AppSandbox {};

// claimOrHandOver returns true to the copy that takes the channel and should go on, and false to
// one that has handed its line over and should stop.
TEST_F(SingleInstanceTest, ALaterCopyStoresItsCommandLineTellsTheRunningOneAndStops) {
    SingleInstance running;
    ASSERT_TRUE(running.claimOrHandOver("--feed http://first/"));
    EXPECT_TRUE(running.isRunningCopy());
    // Claiming is not a hand-over, so the first copy's own line raises no notice.
    EXPECT_EQ(running.pollNotices(), 0);

    // The first object is still alive here, so its claim has to hold against a second one even
    // within the same process.
    SingleInstance later;
    EXPECT_FALSE(later.claimOrHandOver("--tab Support --feed http://second/"));
    EXPECT_FALSE(later.isRunningCopy());
    platform::RegistryKey key;
    // Reads the registry directly instead of asking the running copy, which pins the key and value
    // name under which the line is stored.
    ASSERT_EQ(platform::RegistryKey::open(platform::RegistryRoot::CurrentUser, "Software\\Lumeridian\\VELTRASCO", key),
              platform::RegistryStatus::Ok);
    std::string stored;
    ASSERT_EQ(key.queryValue("CommInstance", stored), platform::RegistryStatus::Ok);
    EXPECT_EQ(stored, "--tab Support --feed http://second/");
    // Polling uses the notices up: the one hand-over counts once, and the second poll finds
    // nothing.
    EXPECT_EQ(running.pollNotices(), 1);
    EXPECT_EQ(running.pollNotices(), 0);

    // Another profile (other XDG folders) is another instance.
    env_.set("XDG_CONFIG_HOME", dir_ / "other profile");
    // The first copy still holds its own channel, so success here shows that the channel depends
    // on the profile.
    SingleInstance other;
    EXPECT_TRUE(other.claimOrHandOver(""));
    EXPECT_NE(SingleInstance::channelName(), std::string());
}

// splitCommandLine must undo joinCommandLine exactly, or the running copy would see other
// arguments than the later one was given. The cases hold what quoting could lose: empty words,
// tabs, lone quotes and backslashes, and blanks at either end.
TEST(SingleInstanceLineTest, ACommandLineSplitsBackIntoItsArguments) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--tab", "2"},
        {"--tab", "Veltrasco Analysis", "--feed", "http://a/"},
        {"My File.csv", "say \"hi\"", "", "back\\slash", "tab\there"},
        {"\"", "\\", " lead", "trail "},
    };
    for (const auto& words : cases) {
        // joinCommandLine skips the first argument, so without a program name in front the first
        // word of the case would be lost.
        std::vector<std::string> all = {"veltrasco"};
        all.insert(all.end(), words.begin(), words.end());
        Args args(all);
        const std::string line = joinCommandLine(args.argc(), args.argv());
        EXPECT_EQ(splitCommandLine(line), words) << line;
    }
}

using namespace platform;

class HandOverTest : public apptest::ShellTest {};

TEST_F(HandOverTest, ALaterCopysTabIsShownAndTheRunningWindowComesToTheFront) {
    startLayer();
    RefPtr<MainWindow> main = openMain();
    ASSERT_TRUE(main);
    main->Start();
    settle();
    SingleInstance running;
    ASSERT_TRUE(running.claimOrHandOver(""));
    // The rows share one window and depend on their order: the third expects page 3 because the
    // second left it there, and the fifth expects 4 from the fourth. Moving a row means working
    // out the pages again.
    const struct {
        std::vector<std::string> later;  // the later copy's arguments
        int32_t page;                    // shown afterwards
        // What takeHandOver returns: whether the line named a page. The window must come to the
        // front in both cases.
        bool named;
    } cases[] = {
        {{"--tab", "2"}, 2, true},
        {{"--tab", "Veltrasco Analysis", "--feed", "http://x/"}, 3, true},
        {{"report.csv"}, 3, false},        // no page named: the page stays
        {{"--tab", "support"}, 4, true},
        {{"--exit-after-start"}, 4, false},
        {{"--tab", "Stocks"}, 0, true},
    };
    const SurfaceId surface = GetWindowSurface(main->handle());
    for (const auto& c : cases) {
        std::vector<std::string> all = {"veltrasco"};
        all.insert(all.end(), c.later.begin(), c.later.end());
        Args args(all);
        const std::string line = joinCommandLine(args.argc(), args.argv());
        SCOPED_TRACE(line);
        // Something else in front meanwhile.
        const WindowHandle other = CreateWindow("STATIC", "other", style::Popup | style::Visible,
                                                Rect::fromSize(0, 0, 50, 50));
        SetActiveWindow(other);
        // Makes sure the main window is really behind, otherwise the check for its return to the
        // front would pass without proving anything.
        ASSERT_NE(backend_->activeSurface(), surface);
        // A new later copy is made and destroyed in each round. Its end must not free the channel,
        // or the next round's copy would claim it and get true.
        SingleInstance later;
        EXPECT_FALSE(later.claimOrHandOver(line));
        // Expects exactly one line, so earlier polls must have taken the earlier lines away.
        const std::vector<std::string> lines = running.pollCommandLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], line);
        EXPECT_EQ(main->takeHandOver(lines[0]), c.named);
        settle();
        EXPECT_EQ(main->application()->selectedIndex(), c.page);
        EXPECT_EQ(backend_->activeSurface(), surface);
        EXPECT_EQ(GetActiveWindow(), main->handle());
        DestroyWindow(other);
    }
}

TEST_F(SingleInstanceTest, TheChannelIsFreeAgainOnceTheRunningCopyEnds) {
    {
        // The block matters: the channel is freed by the destructor, so the second claim has to
        // come after the closing brace.
        SingleInstance first;
        ASSERT_TRUE(first.claimOrHandOver(""));
    }
    SingleInstance second;
    EXPECT_TRUE(second.claimOrHandOver(""));
}

// The save dialog's first folder and places, with HOME and the documents folder in a sandbox.
class SaveDialogFolders : public apptest::ShellTest {
protected:
    // Only names the home folder without making it, because one case needs it to be missing.
    void SetUp() override {
        env_.set("HOME", dir_ / "home");
        ASSERT_TRUE(platform::createFolders(dir_ / "config"));
    }
    // The user-dirs file that names the documents and desktop folders.
    void nameFolders(const std::string& documents, const std::string& desktop) {
        dir_.write("config/user-dirs.dirs",
                   "XDG_DOCUMENTS_DIR=\"" + documents + "\"\nXDG_DESKTOP_DIR=\"" + desktop + "\"\n");
    }
};

TEST_F(SaveDialogFolders, TheDialogStartsInTheLastExportFolderElseDocumentsElseHomeNeverTheWorkingFolder) {
    const std::string home = dir_ / "home", documents = dir_ / "home/Papers", desktop = dir_ / "home/Desk",
                      exports = dir_ / "exports";
    // The flags say which folders exist on disk and whether an export folder is stored. No row
    // wants documents without home, since documents lies inside home and making it would make home
    // too.
    const struct {
        const char* what;
        bool homeThere, documentsThere, exportsThere, exportRemembered;
        std::string first;
    } cases[] = {
        {"the last export's folder", true, true, true, true, exports},
        {"it went: documents", true, true, false, true, documents},
        {"never exported: documents", true, true, true, false, documents},
        {"no documents: home", true, false, false, false, home},
        {"no home either: the root, not the working folder", false, false, false, true, "/"},
    };
    // The working folder is somewhere else altogether.
    ASSERT_TRUE(platform::createFolders(dir_ / "work"));
    // The working folder belongs to the whole process, so it is kept here and put back after the
    // loop for the tests that follow.
    const std::filesystem::path working = std::filesystem::current_path();
    std::filesystem::current_path(dir_ / "work");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row made; removing home takes the documents folder with it.
        std::filesystem::remove_all(home);
        std::filesystem::remove_all(exports);
        for (const auto& [wanted, folder] : {std::pair{c.homeThere, home}, std::pair{c.documentsThere, documents},
                                             std::pair{c.exportsThere, exports}}) {
            if (wanted) {
                ASSERT_TRUE(platform::createFolders(folder));
            }
        }
        nameFolders(documents, desktop);
        SettingsStore settings(kSettingsKeyPath, kSettingsVersion);
        // Remembering the folder does not create it. The second row stores a folder that is not on
        // disk and expects documents, so firstFolder has to check that the folder exists.
        if (c.exportRemembered) writeExportFolder(settings, exports);
        RefPtr<SaveFileChooser> chooser = AdoptRef(new SaveFileChooser());
        // The chooser gets only the address of the settings, which are declared before it and so
        // outlive it.
        chooser->setSettings(&settings);
        EXPECT_EQ(chooser->firstFolder(), c.first);
        const platform::SaveFileOptions o = chooser->options("Stockdata.csv", ".CSV file", ".csv");
        EXPECT_EQ(o.initialFolder, c.first);
        // The places are listed whether or not their folders exist: the last row has none of them
        // on disk and still expects three.
        ASSERT_EQ(o.places.size(), 3u);
        EXPECT_EQ(o.places[0].path, home);
        EXPECT_EQ(o.places[1].path, documents);
        EXPECT_EQ(o.places[2].path, desktop);
    }
    std::filesystem::current_path(working);
}

TEST_F(SaveDialogFolders, APlaceIsOneClickAwayAndTheChosenFolderIsRememberedForTheNextExport) {
    const std::string documents = dir_ / "home/Papers", desktop = dir_ / "home/Desk";
    ASSERT_TRUE(platform::createFolders(documents));
    ASSERT_TRUE(platform::createFolders(desktop));
    nameFolders(documents, desktop);
    startLayer();
    // Drives the modal dialog from its owner's idle messages: one step per idle.
    std::vector<std::function<void(platform::WindowHandle)>> steps;
    size_t step = 0;
    std::vector<std::string> shownFolders;
    platform::WindowClass cls;
    cls.name = "SaveDialogOwner";
    cls.proc = [&](platform::WindowHandle h, platform::Message m, platform::WParam w,
                   platform::LParam l) -> platform::LResult {
        using namespace platform;
        // A modal dialog sends this message to its owner when it runs out of messages, with its
        // own handle in the last parameter. That lets the test act while choose() is still
        // blocking.
        if (m != msg::EnterIdle) return DefWindowProc(h, m, w, l);
        const WindowHandle dlg = handleFromParam(l);
        // Noted before the step runs, so entry 0 is the folder the dialog opened in and entry 1
        // shows the effect of the first step.
        shownFolders.push_back(GetDlgItemText(dlg, save_dialog_id::FolderEdit));
        // The index moves on before the step is called, so an idle message raised during a step
        // gets the next one. When the steps run out, Cancel closes the dialog, so choose() returns
        // instead of waiting forever.
        if (step < steps.size()) steps[step++](dlg);
        else SendMessage(dlg, msg::Command, commandParam(dialog_id::Cancel, 0));
        return 0;
    };
    ASSERT_TRUE(platform::RegisterClass(cls));
    const platform::WindowHandle owner = platform::CreateWindow(
        "SaveDialogOwner", "owner", platform::style::Popup | platform::style::Caption, platform::Rect::fromSize(0, 0, 600, 400));
    SettingsStore settings(kSettingsKeyPath, kSettingsVersion);
    RefPtr<SaveFileChooser> chooser = AdoptRef(new SaveFileChooser(owner));
    chooser->setSettings(&settings);
    auto press = [&](int id) {
        // The id is captured by value because the step runs long after press() has returned.
        steps.push_back([id](platform::WindowHandle dlg) {
            using namespace platform;
            SendMessage(dlg, msg::Command, commandParam(id, notify::ButtonClicked), toParam(GetDlgItem(dlg, id)));
        });
    };
    // Places are numbered from FirstPlace in the order home, documents, desktop, so desktop is 2.
    press(platform::save_dialog_id::FirstPlace + 2);  // Desktop
    steps.push_back([](platform::WindowHandle dlg) {
        using namespace platform;
        // A bare name without a folder: the result must join it to the folder shown, here the
        // desktop.
        SetDlgItemText(dlg, save_dialog_id::NameEdit, "list.csv");
        SendMessage(dlg, msg::Command, commandParam(dialog_id::Ok, 0));
    });
    // Blocks until the dialog closes, so the steps had to be queued beforehand.
    EXPECT_EQ(chooser->choose("Stockdata.csv", ".CSV file", ".csv"), desktop + "/list.csv");
    ASSERT_GE(shownFolders.size(), 2u);
    EXPECT_EQ(shownFolders[0], documents);  // never exported: the documents folder
    EXPECT_EQ(shownFolders[1], desktop);
    // The next export starts where this one went, in this run and in the next.
    EXPECT_EQ(chooser->firstFolder(), desktop);
    // Opened while the first store is still alive, so the folder must already have been written by
    // choose(), not when the store is destroyed.
    SettingsStore nextRun(kSettingsKeyPath, kSettingsVersion);
    EXPECT_EQ(readExportFolder(nextRun), desktop);
    // A cancelled dialog changes nothing.
    steps.clear();
    // Without this the index would still be 2 with one step in the list, and the dialog would be
    // cancelled before Home was pressed.
    step = 0;
    press(platform::save_dialog_id::FirstPlace);  // Home, then Cancel
    EXPECT_EQ(chooser->choose("Stockdata.csv", ".CSV file", ".csv"), "");
    EXPECT_EQ(chooser->firstFolder(), desktop);
    // Lets go of the chooser before its owner window is destroyed.
    chooser = nullptr;
    platform::DestroyWindow(owner);
}

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// Needs neither an owner window nor settings. The filter pattern is a star put before the
// extension, so ".csv" gives "*.csv".
TEST(SaveFileChooserTest, TheExportAsksForACsvFileWithoutAppendingAnExtension) {
    RefPtr<SaveFileChooser> chooser = AdoptRef(new SaveFileChooser());
    const platform::SaveFileOptions o = chooser->options("Stockdata.csv", ".CSV file", ".csv");
    ASSERT_EQ(o.filters.size(), 1u);
    EXPECT_EQ(o.filters[0].description, ".CSV file");
    EXPECT_EQ(o.filters[0].pattern, "*.csv");
    EXPECT_EQ(o.defaultName, "Stockdata.csv");
    EXPECT_EQ(o.defaultExtension, "");  // "report" stays "report"
    EXPECT_TRUE(o.overwritePrompt);
    EXPECT_EQ(o.title, "");
    // Null texts are allowed: they give no filter and an empty name.
    const platform::SaveFileOptions none = chooser->options(nullptr, nullptr, nullptr);
    EXPECT_TRUE(none.filters.empty());
    EXPECT_EQ(none.defaultName, "");
}

}  // namespace
}  // namespace vt
