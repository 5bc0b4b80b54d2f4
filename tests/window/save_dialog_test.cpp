// The save-file dialog: its list follows the filter, it starts with the default name, it asks
// before replacing a file, folders are entered by double click, and it answers the full path.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/window/message_box.h"
#include "platform/window/save_file_dialog.h"
#include "tests/window/window_fixture.h"

namespace vt::platform::testing {
namespace {

namespace fs = std::filesystem;

// Every test works in a scratch folder of real files, and a message box hook stands in for the
// user. The hook adds each question to questions and takes its replies from answers, front first.
// Steps given to run() are carried out one by one while the dialog's own loop is running, so what
// they capture by reference has to outlive the run() call.
class SaveDialogTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The process id keeps two processes running these tests at once out of each other's
        // files. Tests within one process share the path, so whatever is left there is removed
        // first.
        folder = fs::path(VELTRASCO_BINARY_DIR) / ("window-save-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "sub");
        fs::create_directories(folder / "zeta");
        // The mix of cases and extensions shows what the filter lets through. The folder sub has
        // to exist by now, since an ofstream creates files but not folders.
        for (const char* f : {"a.csv", "B.CSV", "notes.txt", "sub/inner.csv"}) std::ofstream(folder / f) << "x";
        owner = makeTop(Rect::fromSize(0, 0, 900, 700));
        pump();
        SetMessageBoxHook([this](const std::string& text, const std::string&, unsigned flags) {
            questions.push_back(text);
            // Only a Yes/No box uses up an answer. When none is left the reply is No, so a
            // question the test did not plan for never counts as consent to replace a file. Other
            // boxes are answered with Ok.
            if ((flags & message_box::ButtonMask) == message_box::YesNo)
                return answers.empty() ? dialog_id::No : next(answers);
            return dialog_id::Ok;
        });
    }

    void TearDown() override {
        // The hook captures this test object, so it is taken out before the object goes away.
        SetMessageBoxHook(nullptr);
        WindowTest::TearDown();
        fs::remove_all(folder);
    }

    // Takes the first answer off the list. The list must not be empty; the hook checks that before
    // it calls.
    static int next(std::vector<int>& v) {
        const int a = v.front();
        v.erase(v.begin());
        return a;
    }

    std::optional<std::string> run(SaveFileOptions options, std::vector<DialogStep> steps) {
        return runSaveDialog(owner, std::move(options), std::move(steps));
    }
    static std::vector<std::string> listed(WindowHandle dlg) { return saveDialogNames(dlg); }

    // Relies on the position in listed() being the row number in the list control. A missing name
    // fails the assertion, but that leaves only this helper, and the step that called it carries
    // on.
    void doubleClickEntry(WindowHandle dlg, const std::string& name) {
        const WindowHandle list = GetDlgItem(dlg, save_dialog_id::FileList);
        const std::vector<std::string> names = listed(dlg);
        const auto it = std::find(names.begin(), names.end(), name);
        ASSERT_NE(it, names.end()) << name;
        Rect r;
        SendMessage(list, msg::ListGetItemRect, static_cast<WParam>(it - names.begin()), reinterpret_cast<LParam>(&r));
        // The rectangle is in the list's client coordinates, which is what doubleClick expects;
        // the point lies 30 pixels into the row at half its height.
        doubleClick(list, {r.left + 30, (r.top + r.bottom) / 2});
    }

    SaveFileOptions csvOptions() const {
        SaveFileOptions o;
        // The dialog opens with the first filter, and the combo box index follows this order, so
        // index 1 is the filter for all files.
        o.filters = {{"CSV files (*.csv)", "*.csv"}, {"All files (*)", "*"}};
        o.defaultName = "Stockdata.csv";
        o.initialFolder = folder.string();
        return o;
    }

    fs::path folder;
    WindowHandle owner;
    std::vector<std::string> questions;
    std::vector<int> answers;
};

TEST_F(SaveDialogTest, ListsFoldersAndMatchingFilesAndStartsWithTheDefaultName) {
    std::vector<std::string> shown, all;
    std::string name, path, filter;
    const auto r = run(csvOptions(), {
        [&](WindowHandle dlg) {
            shown = listed(dlg);
            name = GetDlgItemText(dlg, save_dialog_id::NameEdit);
            path = GetDlgItemText(dlg, save_dialog_id::FolderEdit);
            filter = GetDlgItemText(dlg, save_dialog_id::FilterCombo);
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), save_dialog_id::NameEdit);
            // The selection is set by message, and the test then sends the selection change
            // command itself to tell the dialog. SendMessage returns after the command is handled,
            // so the list can be read right away.
            SendDlgItemMessage(dlg, save_dialog_id::FilterCombo, msg::ComboSetCurSel, 1);
            SendMessage(dlg, msg::Command, commandParam(save_dialog_id::FilterCombo, notify::ComboSelectionChange));
            all = listed(dlg);
        },
        [&](WindowHandle) { key(key::Return); },
    });
    // The parent entry comes first, then the folders, which no filter hides, then the files. B.CSV
    // stands before a.csv because capitals sort lower in byte order.
    EXPECT_EQ(shown, (std::vector<std::string>{"..", "sub", "zeta", "B.CSV", "a.csv"}));
    EXPECT_EQ(all, (std::vector<std::string>{"..", "sub", "zeta", "B.CSV", "a.csv", "notes.txt"}));
    EXPECT_EQ(name, "Stockdata.csv");
    EXPECT_EQ(path, folder.string());
    EXPECT_EQ(filter, "CSV files (*.csv)");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (folder / "Stockdata.csv").string());
    EXPECT_TRUE(questions.empty());
}

TEST_F(SaveDialogTest, AnExistingFileIsReplacedOnlyAfterYes) {
    std::ofstream(folder / "Stockdata.csv") << "old";
    // The first Return is answered No and must leave the dialog open; the second asks again and is
    // answered Yes. This makes two questions for one file.
    answers = {dialog_id::No, dialog_id::Yes};
    bool stillOpen = false;
    const auto r = run(csvOptions(), {
        [&](WindowHandle) { key(key::Return); },
        [&](WindowHandle dlg) {
            // Had the dialog closed after No, this step would not run and stillOpen would stay
            // false.
            stillOpen = IsWindow(dlg);
            key(key::Return);
        },
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0], "Stockdata.csv already exists.\nDo you want to replace it?");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (folder / "Stockdata.csv").string());
}

TEST_F(SaveDialogTest, ClickingAFileTakesItsNameAndNoQuestionWithoutThePrompt) {
    SaveFileOptions o = csvOptions();
    // The file a.csv exists, so with the prompt left on this save would raise a question.
    o.overwritePrompt = false;
    const auto r = run(o, {
        [&](WindowHandle dlg) {
            const WindowHandle list = GetDlgItem(dlg, save_dialog_id::FileList);
            const std::vector<std::string> names = listed(dlg);
            const int i = static_cast<int>(std::find(names.begin(), names.end(), "a.csv") - names.begin());
            Rect rr;
            SendMessage(list, msg::ListGetItemRect, static_cast<WParam>(i), reinterpret_cast<LParam>(&rr));
            click(list, {rr.left + 30, (rr.top + rr.bottom) / 2});
        },
        [&](WindowHandle dlg) {
            EXPECT_EQ(GetDlgItemText(dlg, save_dialog_id::NameEdit), "a.csv");
            // Sending the Ok command directly makes the result independent of which control has
            // the focus after the click.
            SendMessage(dlg, msg::Command, commandParam(dialog_id::Ok, 0));
        },
    });
    EXPECT_TRUE(questions.empty());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (folder / "a.csv").string());
}

// Each double click ends its step, and the list is read in the following one, when the dialog's
// loop has handled the input.
TEST_F(SaveDialogTest, DoubleClickEntersFoldersAndDotDotGoesUp) {
    std::vector<std::string> inside, back;
    std::string insidePath;
    const auto r = run(csvOptions(), {
        [&](WindowHandle dlg) { doubleClickEntry(dlg, "sub"); },
        [&](WindowHandle dlg) {
            inside = listed(dlg);
            insidePath = GetDlgItemText(dlg, save_dialog_id::FolderEdit);
            doubleClickEntry(dlg, "..");
        },
        [&](WindowHandle dlg) {
            back = listed(dlg);
            SetDlgItemText(dlg, save_dialog_id::NameEdit, "report");
            SetDialogFocus(dlg, GetDlgItem(dlg, save_dialog_id::NameEdit));
            key(key::Return);
        },
    });
    // The CSV filter stays in force inside the folder, and inner.csv passes it.
    EXPECT_EQ(inside, (std::vector<std::string>{"..", "inner.csv"}));
    EXPECT_EQ(insidePath, (folder / "sub").string());
    // Back at the start the five entries are the parent entry, sub, zeta, B.CSV and a.csv.
    EXPECT_EQ(back.size(), 5u);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (folder / "report").string());  // no extension is added
}

// Return in the folder field enters the folder and keeps the dialog open. The relative name zeta
// is resolved against the folder shown.
TEST_F(SaveDialogTest, TypedFoldersAndMissingFolders) {
    std::string after;
    const auto r = run(csvOptions(), {
        [&](WindowHandle dlg) {
            SetDlgItemText(dlg, save_dialog_id::FolderEdit, "zeta");
            SetDialogFocus(dlg, GetDlgItem(dlg, save_dialog_id::FolderEdit));
            key(key::Return);
        },
        [&](WindowHandle dlg) {
            after = GetDlgItemText(dlg, save_dialog_id::FolderEdit);
            // There is no folder nosuch below zeta, so the dialog reports it and stays open. Only
            // the Escape of the next step ends it, without a path.
            SetDlgItemText(dlg, save_dialog_id::NameEdit, "nosuch/x.csv");
            SetDialogFocus(dlg, GetDlgItem(dlg, save_dialog_id::NameEdit));
            key(key::Return);
        },
        [&](WindowHandle) { key(key::Escape); },
    });
    EXPECT_EQ(after, (folder / "zeta").string());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("does not exist"), std::string::npos);
    EXPECT_FALSE(r);
}

TEST_F(SaveDialogTest, CancelAnswersNothing) {
    EXPECT_FALSE(run(csvOptions(), {[&](WindowHandle) { key(key::Escape); }}));
    // The owner has to accept input again once the modal dialog is gone.
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST(FilePatternTest, PatternsMatchWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    // A star may stand for nothing, so .csv matches *.csv and the empty name matches a lone star.
    // A question mark takes exactly one character, so ac fails a?c. The dot is literal: report
    // fails *.* because it has none.
    const Case cases[] = {
        {"Stockdata.csv", "*.csv", true}, {"STOCK.CSV", "*.csv", true},   {"stock.csv.bak", "*.csv", false},
        {"csv", "*.csv", false},          {".csv", "*.csv", true},        {"a.txt", "*", true},
        {"abc", "a?c", true},             {"ac", "a?c", false},           {"report", "*.*", false},
        {"a.b.c", "*.c", true},           {"aXbXc", "a*b*c", true},        {"", "*", true},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

}  // namespace
}  // namespace vt::platform::testing
