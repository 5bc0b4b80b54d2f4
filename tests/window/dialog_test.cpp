// Dialogs: creation from templates, keyboard navigation, the default button, modal loops and
// message boxes.
#include "platform/window/message_box.h"
#include "tests/window/window_fixture.h"

namespace vt::platform::testing {
namespace {

// The tests depend on this layout. The tab stops are 10, 20, 30, 40, 1 and 2 in that order. The
// group flag on 20 opens the radio group and the one on 30 closes it, so 20 to 23 belong together,
// with 23 disabled. OK is the default button, and there is no style line, so the dialog gets the
// default pop-up style.
constexpr const char* kNavigation =
    "dialog 200 150\n"
    "caption \"Navigation\"\n"
    "control EDIT   10   5   5  80 12 \"\"        border tabstop\n"
    "control BUTTON 20   5  20  60 10 \"A\"       autoradio tabstop group\n"
    "control BUTTON 21   5  32  60 10 \"B\"       autoradio\n"
    "control BUTTON 22   5  44  60 10 \"C\"       autoradio\n"
    "control BUTTON 23   5  56  60 10 \"D\"       autoradio disabled\n"
    "control BUTTON 30   5  70  60 10 \"&Check\"  autocheckbox tabstop group\n"
    "control STATIC -1   5  85  60  8 \"Label\"\n"
    "control BUTTON 40   5 100  50 14 \"Push\"    push tabstop\n"
    "control BUTTON  1  60 100  50 14 \"OK\"      defpush tabstop\n"
    "control BUTTON  2 115 100  50 14 \"Cancel\"  push tabstop\n";

// Shared setup for the dialog tests: an owner window, a recording modeless dialog and a driver for
// modal ones. Tests press keys, pump the queue, then look at the focus or at the recorded
// commands.
class DialogTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // At 800 by 600 from the origin the owner's centre is (400, 300), which the centring check
        // relies on.
        owner = makeTop(Rect::fromSize(0, 0, 800, 600));
        pump();
    }

    // A modeless pop-up dialog owned by the test window; commands are recorded.
    WindowHandle openNavigation() {
        const WindowHandle dlg = CreateDialog(parseTemplate(kNavigation), owner,
                                              [this](WindowHandle, Message m, WParam w, LParam) -> LResult {
                                                  // The edit's focus notifications are not what these tests look at.
                                                  if (m == msg::Command && lowWord(w) != 10) commands.push_back(w);
                                                  // Returning 0 leaves the message to the dialog's own
                                                  // handling, so that default behaviour is what the
                                                  // tests observe.
                                                  return 0;
                                              });
        // A fatal assertion cannot be used in a function that returns a value, so a failed
        // creation is recorded here and the function goes on.
        EXPECT_TRUE(dlg);
        ShowWindow(dlg, true);
        pump();
        return dlg;
    }

    int focusedId() { return GetDlgCtrlID(GetFocus()); }
    // Drops the notification codes and keeps the ids in order of arrival, so a test can compare
    // the whole sequence and notice extra commands as well as missing ones.
    std::vector<int> commandIds() const {
        std::vector<int> ids;
        for (WParam w : commands) ids.push_back(static_cast<int>(lowWord(w)));
        return ids;
    }

    // Runs a modal dialog; while it is idle the owner plays the steps, then gives up after a while.
    int runModal(const DialogTemplate& tpl, DialogProc proc, std::vector<std::function<void()>> steps) {
        std::size_t next = 0;
        int idle = 0;
        onMessage(owner, [&](WindowHandle, Message m, WParam, LParam l) -> std::optional<LResult> {
            // An empty result passes other messages on to the owner's normal handling.
            if (m != msg::EnterIdle) return std::nullopt;
            ownerEnabledWhileModal = IsWindowEnabled(owner);
            if (next < steps.size()) steps[next++]();
            else if (++idle > 50) EndDialog(handleFromParam(l), -99);
            return 0;
        });
        const int r = DialogBox(tpl, owner, std::move(proc));
        // The handler refers to local variables of this function, so it has to be removed before
        // they go out of scope.
        onMessage(owner, nullptr);
        return r;
    }

    WindowHandle owner;
    std::vector<WParam> commands;
    // Starts as true, so finding it false proves both that the loop went idle and that the owner
    // was disabled then.
    bool ownerEnabledWhileModal = true;
};

TEST_F(DialogTest, ControlsComeFromTheTemplateInDialogUnits) {
    const WindowHandle dlg = openNavigation();
    const DialogBaseUnits base = GetDialogBaseUnits(dlg);
    ASSERT_GT(base.x, 0);
    // The template's size describes the client area; the frame and caption come on top of it.
    EXPECT_EQ(GetClientRect(dlg).width(), DialogXToPixels(200, base));
    EXPECT_EQ(GetClientRect(dlg).height(), DialogYToPixels(150, base));
    const WindowHandle ok = GetDlgItem(dlg, dialog_id::Ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(GetChildRect(ok), MapDialogRect(dlg, 60, 100, 50, 14));
    EXPECT_EQ(GetClassName(ok), "BUTTON");
    EXPECT_EQ(GetWindowText(ok), "OK");
    EXPECT_EQ(GetWindowStyle(ok) & button_style::TypeMask, button_style::DefaultPushButton);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 23)));
    EXPECT_EQ(GetWindowFont(ok), GetWindowFont(dlg));
    // An id that no control has gives an empty handle, and sending to it returns 0 rather than
    // failing.
    EXPECT_FALSE(GetDlgItem(dlg, 999));
    EXPECT_EQ(SendDlgItemMessage(dlg, 999, msg::ButtonGetCheck), 0);
    // The dialog is centred on its owner.
    const Rect r = GetWindowRect(dlg);
    // Halving an odd width or height may lose a pixel, hence the tolerance of 1.
    EXPECT_NEAR(r.left + r.width() / 2, 400, 1);
    EXPECT_NEAR(r.top + r.height() / 2, 300, 1);
}

TEST_F(DialogTest, TheFirstTabStopHasTheFocusAfterCreation) {
    openNavigation();
    EXPECT_EQ(focusedId(), 10);
}

// A child dialog (a page of a window) is made hidden and takes the keyboard when its procedure
// asks for the default focus: the first tab stop the procedure left usable.
TEST_F(DialogTest, AChildDialogTakesTheFocusAtItsFirstUsableTabStop) {
    for (const bool disableTheEdit : {false, true}) {
        DialogTemplate tpl = parseTemplate(kNavigation);
        // The template text has no style line and so defaults to a pop-up; that bit is swapped for
        // Child while the other default bits stay.
        tpl.style = (tpl.style & ~style::Popup) | style::Child;
        const WindowHandle page = CreateDialog(tpl, owner, [&](WindowHandle dlg, Message m, WParam, LParam) -> LResult {
            if (m != msg::InitDialog) return 0;
            // Disabling the edit during InitDialog happens before the default focus is chosen, so
            // the choice has to skip it and move on to 20, the next tab stop.
            if (disableTheEdit) EnableWindow(GetDlgItem(dlg, 10), false);
            // A nonzero answer to InitDialog is what asks for the default focus.
            return 1;
        });
        ASSERT_TRUE(page);
        ShowWindow(page, true);
        pump();
        EXPECT_EQ(focusedId(), disableTheEdit ? 20 : 10);
        DestroyWindow(page);
    }
}

TEST_F(DialogTest, TabAndShiftTabVisitTheTabStopsInOrder) {
    const WindowHandle dlg = openNavigation();
    std::vector<int> forward;
    // Six tab stops and seven presses: starting from 10, the sixth press wraps back to 10 and the
    // seventh reaches 20 again. The order is that of the template, not of the ids, so 40 comes
    // before 1.
    for (int i = 0; i < 7; ++i) {
        key(key::Tab);
        pump();
        forward.push_back(focusedId());
    }
    EXPECT_EQ(forward, (std::vector<int>{20, 30, 40, 1, 2, 10, 20}));
    std::vector<int> back;
    // Going back from 20 gives 10, then wraps past the beginning to 2 and 1.
    for (int i = 0; i < 3; ++i) {
        key(key::Tab, kModShift);
        pump();
        back.push_back(focusedId());
    }
    EXPECT_EQ(back, (std::vector<int>{10, 2, 1}));
    // Moving the focus must not press anything, not even the radio button or check box it passes.
    EXPECT_TRUE(commands.empty());
    // With no starting control, a backward search begins at the end and finds the last tab stop.
    EXPECT_EQ(GetNextDlgTabItem(dlg, {}, true), GetDlgItem(dlg, dialog_id::Cancel));
}

TEST_F(DialogTest, TabbingIntoAnEditSelectsItsText) {
    const WindowHandle dlg = openNavigation();
    SetDlgItemText(dlg, 10, "hello");
    // Cancel is the last tab stop, so a single Tab wraps round to the edit.
    SetDialogFocus(dlg, GetDlgItem(dlg, 2));
    key(key::Tab);
    pump();
    ASSERT_EQ(focusedId(), 10);
    // The selection comes back packed, start in the low word and end in the high word; 0 to 5
    // covers the whole of "hello".
    EXPECT_EQ(SendDlgItemMessage(dlg, 10, msg::EditGetSelection), static_cast<LResult>(makeParam(0, 5)));
}

TEST_F(DialogTest, ArrowsMoveWithinARadioGroupAndCheckAsTheyGo) {
    const WindowHandle dlg = openNavigation();
    SetDialogFocus(dlg, GetDlgItem(dlg, 20));
    struct Step {
        unsigned key;
        int focus;
    };
    // Down and Right go forward, Up and Left go back, and both wrap inside the group. From 22
    // forward the disabled 23 is skipped and the focus lands on 20; from 20 back it lands on 22
    // for the same reason.
    const Step steps[] = {{key::Down, 21}, {key::Right, 22}, {key::Down, 20}, {key::Up, 22}, {key::Left, 21}};
    for (const Step& s : steps) {
        // Cleared on each step, so the comparison below demands exactly one click for each arrow
        // key.
        commands.clear();
        key(s.key);
        pump();
        EXPECT_EQ(focusedId(), s.focus);
        for (int id : {20, 21, 22}) EXPECT_EQ(IsDlgButtonChecked(dlg, id), id == s.focus ? Checked : Unchecked) << id;
        EXPECT_EQ(commandIds(), (std::vector<int>{s.focus}));  // the click is reported
    }
    // Tabbing into the group lands on its checked button.
    SetDialogFocus(dlg, GetDlgItem(dlg, 10));
    // Button 21 has no tabstop flag in the template while 20 has, so a plain walk over the written
    // flags would stop at 20 here.
    key(key::Tab);
    pump();
    EXPECT_EQ(focusedId(), 21);
}

TEST_F(DialogTest, EnterPressesTheDefaultOrTheFocusedPushButtonAndEscapeCancels) {
    const WindowHandle dlg = openNavigation();
    struct Case {
        int focus;
        unsigned key;
        int command;
    };
    const Case cases[] = {
        {10, key::Return, dialog_id::Ok},      // an edit: the default button
        {30, key::Return, dialog_id::Ok},      // a check box: the default button
        {40, key::Return, 40},                 // a focused push button presses itself
        {2, key::Return, dialog_id::Cancel},
        {10, key::Escape, dialog_id::Cancel},
        {40, key::Escape, dialog_id::Cancel},
    };
    for (const Case& c : cases) {
        SetDialogFocus(dlg, GetDlgItem(dlg, c.focus));
        pump();
        // Cleared after pumping, so that anything the focus change itself sends is not mistaken
        // for the key's command.
        commands.clear();
        key(c.key);
        pump();
        EXPECT_EQ(commandIds(), (std::vector<int>{c.command})) << "focus " << c.focus << " key " << c.key;
        // The check above does not stop the test when it fails, so the first element is guarded
        // before it is read.
        if (!commands.empty()) {
            EXPECT_EQ(highWord(commands[0]), notify::ButtonClicked);
        }
    }
}

TEST_F(DialogTest, TheFocusedPushButtonLooksLikeTheDefault) {
    const WindowHandle dlg = openNavigation();
    // Masking isolates the button type, which is where the default look is stored; the remaining
    // style bits do not matter here.
    const auto type = [&](int id) { return GetWindowStyle(GetDlgItem(dlg, id)) & button_style::TypeMask; };
    EXPECT_EQ(type(dialog_id::Ok), button_style::DefaultPushButton);
    // The styles are read straight after the focus call without pumping, so the change has to be
    // finished when the call returns. Exactly one of the two buttons looks like the default: 40
    // takes the look from OK and hands it back when the edit gets the focus.
    SetDialogFocus(dlg, GetDlgItem(dlg, 40));
    EXPECT_EQ(type(40), button_style::DefaultPushButton);
    EXPECT_EQ(type(dialog_id::Ok), button_style::PushButton);
    SetDialogFocus(dlg, GetDlgItem(dlg, 10));
    EXPECT_EQ(type(40), button_style::PushButton);
    EXPECT_EQ(type(dialog_id::Ok), button_style::DefaultPushButton);
}

TEST_F(DialogTest, ANewDefaultIdAndDisabledButtons) {
    const WindowHandle dlg = openNavigation();
    SendMessage(dlg, msg::DialogSetDefaultId, 40);
    // The id is in the low word of the answer, so the rest is cut off before comparing.
    EXPECT_EQ(lowWord(static_cast<std::uintptr_t>(SendMessage(dlg, msg::DialogGetDefaultId))), 40u);
    // The focus goes to the edit because a focused push button would answer Enter itself and hide
    // which default id is set.
    SetDialogFocus(dlg, GetDlgItem(dlg, 10));
    key(key::Return);
    pump();
    EXPECT_EQ(commandIds(), (std::vector<int>{40}));
    // Disabled buttons are not pressed by the keyboard.
    commands.clear();
    // Both targets are disabled now: 40 is the default for Enter, Cancel the one for Escape. Enter
    // must not fall back to OK either, which is still enabled.
    EnableWindow(GetDlgItem(dlg, 40), false);
    EnableWindow(GetDlgItem(dlg, dialog_id::Cancel), false);
    key(key::Return);
    key(key::Escape);
    pump();
    EXPECT_TRUE(commands.empty());
}

TEST_F(DialogTest, MnemonicsPressTheirButton) {
    const WindowHandle dlg = openNavigation();
    // The ampersand in "&Check" makes C the mnemonic. Alt+C both toggles the check box and moves
    // the focus to it, and Cancel does not compete because its text has no ampersand.
    key('C', kModAlt);
    pump();
    EXPECT_EQ(IsDlgButtonChecked(dlg, 30), Checked);
    EXPECT_EQ(focusedId(), 30);
}

TEST_F(DialogTest, CloseBecomesCancelAndControlHelpersWork) {
    const WindowHandle dlg = openNavigation();
    // A sent message is handled before the call returns, so the recorded command can be checked
    // without pumping.
    SendMessage(dlg, msg::Close);
    EXPECT_EQ(commandIds(), (std::vector<int>{dialog_id::Cancel}));
    EXPECT_TRUE(IsWindow(dlg));  // ending it is the procedure's business

    // The first two numbers give the range of ids and the third the one to check; the others in
    // the range are cleared.
    EXPECT_TRUE(CheckRadioButton(dlg, 20, 22, 22));
    EXPECT_EQ(IsDlgButtonChecked(dlg, 22), Checked);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 20), Unchecked);
    EXPECT_TRUE(CheckDlgButton(dlg, 30, Checked));
    EXPECT_EQ(IsDlgButtonChecked(dlg, 30), Checked);
    EXPECT_TRUE(SetDlgItemInt(dlg, 10, -12));
    EXPECT_EQ(GetDlgItemText(dlg, 10), "-12");
    EXPECT_EQ(IsDlgButtonChecked(dlg, 40), Unchecked);  // a push button has no check
}

TEST_F(DialogTest, ChildDialogsSitInsideTheirParentAndTakePartInItsNavigation) {
    const WindowHandle frame = makeTop(Rect::fromSize(0, 0, 600, 400));
    DialogTemplate tpl = parseTemplate(kNavigation);
    // The default pop-up bits are replaced altogether, so the child has no caption or frame of its
    // own.
    tpl.style = style::Child | dialog_style::Control;
    // Without this flag the x and y below would not count as given. They are dialog units, so 4
    // becomes one base width in pixels.
    tpl.hasPosition = true;
    tpl.x = 4;
    tpl.y = 8;
    int inits = 0;
    const WindowHandle child = CreateDialog(tpl, frame, [&](WindowHandle, Message m, WParam, LParam) -> LResult {
        if (m == msg::InitDialog) ++inits;
        return 0;
    });
    ASSERT_TRUE(child);
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(GetParent(child), frame);
    EXPECT_EQ(GetChildRect(child).left, DialogXToPixels(4, GetDialogBaseUnits(child)));
    // The child draws into its frame's surface instead of having one of its own.
    EXPECT_EQ(GetWindowSurface(child), GetWindowSurface(frame));
    ShowWindow(child, true);
    SetDialogFocus(child, GetDlgItem(child, 10));
    key(key::Tab);
    pump();
    EXPECT_EQ(focusedId(), 20);
}

TEST_F(DialogTest, AModalLoopEndsWithTheResultAndTheOwnerIsEnabledAgain) {
    WindowHandle seen;
    const int r = runModal(parseTemplate(kNavigation),
                           [&](WindowHandle dlg, Message m, WParam w, LParam) -> LResult {
                               // The handle is kept so that the test can show, after the loop,
                               // that the dialog has been destroyed.
                               if (m == msg::InitDialog) seen = dlg;
                               if (m == msg::Command && lowWord(w) == dialog_id::Ok) {
                                   // EndDialog fixes what DialogBox returns, and 1234 matches no
                                   // button id, so the result must have come from this call.
                                   EndDialog(dlg, 1234);
                                   return 1;
                               }
                               return 0;
                           },
                           {[&] { key(key::Return); }});
    EXPECT_EQ(r, 1234);
    EXPECT_FALSE(ownerEnabledWhileModal);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(DialogTest, ClicksOnTheOwnerDoNotReachItWhileTheDialogRuns) {
    // Messages recorded during setup would otherwise count in the final check.
    clearReceived();
    const int r = runModal(parseTemplate(kNavigation),
                           [&](WindowHandle dlg, Message m, WParam w, LParam) -> LResult {
                               if (m == msg::Command && lowWord(w) == dialog_id::Cancel) {
                                   EndDialog(dlg, dialog_id::Cancel);
                                   return 1;
                               }
                               return 0;
                           },
                           {[&] { click(owner, {5, 5}); }, [&] { key(key::Escape); }});
    // The Escape step comes after the click, so this result shows that the click neither closed
    // the dialog nor stopped its loop.
    EXPECT_EQ(r, dialog_id::Cancel);
    EXPECT_TRUE(receivedOf(msg::LeftButtonDown, owner).empty());
}

TEST_F(DialogTest, EndDialogDuringInitDialogNeverShowsTheDialog) {
    int idles = 0;
    onMessage(owner, [&](WindowHandle, Message m, WParam, LParam) -> std::optional<LResult> {
        if (m == msg::EnterIdle) ++idles;
        return std::nullopt;
    });
    // Ending the dialog during InitDialog comes before the modal loop would run. The result 7
    // still has to be returned, and the idle count of 0 shows that the loop never waited for
    // input.
    const int r = DialogBox(parseTemplate(kNavigation), owner, [](WindowHandle dlg, Message m, WParam, LParam) -> LResult {
        if (m == msg::InitDialog) EndDialog(dlg, 7);
        return 0;
    });
    EXPECT_EQ(r, 7);
    EXPECT_EQ(idles, 0);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, QuitEndsTheModalLoopAndStaysQueued) {
    const int r = runModal(parseTemplate(kNavigation), [](WindowHandle, Message, WParam, LParam) -> LResult { return 0; },
                           {[] { PostQuitMessage(5); }});
    // The dialog did not end by EndDialog, so the result is 0 and not the exit code 5.
    EXPECT_EQ(r, 0);
    MessageRecord m;
    // The modal loop has to put Quit back after seeing it; otherwise the outer message loop would
    // never learn that the program should end.
    ASSERT_TRUE(PeekMessage(m));
    EXPECT_EQ(m.message, msg::Quit);
    EXPECT_EQ(m.wparam, 5u);
}

TEST_F(DialogTest, AStopFromOutsideEndsTheModalLoop) {
    WindowHandle seen;
    const int r = runModal(parseTemplate(kNavigation),
                           [&](WindowHandle dlg, Message m, WParam, LParam) -> LResult {
                               if (m == msg::InitDialog) seen = dlg;
                               return 0;
                           },
                           {[] { RequestStop(); }});
    EXPECT_TRUE(StopRequested());
    // The request outlives the dialog, as the line above shows, so it is cleared here to keep it
    // from ending loops in later tests.
    ClearStop();
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, AnUnknownClassOrTemplateFailsCreation) {
    // The class name is well formed, so parsing succeeds and the failure arises later, when the
    // control is to be created.
    DialogTemplate tpl = parseTemplate("dialog 10 10\ncontrol NOSUCH 1 0 0 5 5 \"\"\n");
    EXPECT_FALSE(CreateDialog(tpl, owner, nullptr));
    // A failed creation gives -1, which differs from the 0 of a loop ended by quit or stop. The
    // owner must not stay disabled after it.
    EXPECT_EQ(DialogBox(tpl, owner, nullptr), -1);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(CreateDialog("NO_SUCH_TEMPLATE", owner, nullptr));
    DialogTemplate t;
    TemplateError e;
    // The name itself is refused because it holds path parts, so the message speaks of a bad name
    // and not of a missing template.
    EXPECT_FALSE(LoadDialogTemplate("../etc/passwd", t, e));
    EXPECT_NE(e.message.find("bad dialog template name"), std::string::npos);
}

TEST_F(DialogTest, TemplatesComeFromTheSourceThenTheFolders) {
    SetDialogTemplateSource([](std::string_view name, std::string& text) {
        // Returning false means the source does not know the name, and the search goes on in the
        // folders. That is how GALLERY is found below while this source is still installed.
        if (name != "FROMSOURCE") return false;
        text = "dialog 40 30\ncaption \"from source\"\n";
        return true;
    });
    DialogTemplate t;
    TemplateError e;
    ASSERT_TRUE(LoadDialogTemplate("FROMSOURCE", t, e)) << e.describe();
    EXPECT_EQ(t.caption, "from source");
    SetDialogTemplateFolders({std::string(VELTRASCO_SOURCE_DIR) + "/resources/dialog"});
    ASSERT_TRUE(LoadDialogTemplate("GALLERY", t, e)) << e.describe();
    EXPECT_EQ(t.caption, "Control gallery");
    SetDialogTemplateSource([](std::string_view, std::string& text) {
        // This source answers to every name with a text whose second line is wrong. The error has
        // to carry both the line and the template's name, since the text alone does not tell where
        // it came from.
        text = "dialog 10 10\nbogus\n";
        return true;
    });
    EXPECT_FALSE(LoadDialogTemplate("BROKEN", t, e));
    EXPECT_EQ(e.line, 2);
    EXPECT_NE(e.message.find("BROKEN"), std::string::npos);
    // The source and the folders are set for the whole process rather than for one dialog, so both
    // are emptied again for the tests that follow.
    SetDialogTemplateSource(nullptr);
    SetDialogTemplateFolders({});
}

TEST_F(DialogTest, MessageBoxesAnswerWithThePressedButton) {
    struct Case {
        unsigned flags;
        std::vector<std::pair<unsigned, unsigned>> keys;  // key, modifiers
        int expected;
    };
    // A box with just OK answers Ok to Escape too, as it has no Cancel. With OK and Cancel, Tab
    // moves to the second button and Space presses it. In the Yes/No box with the warning icon
    // Escape must do nothing, so that the Alt+N after it still gives No.
    const std::vector<Case> cases = {
        {message_box::Ok, {{key::Return, 0}}, dialog_id::Ok},
        {message_box::Ok, {{key::Escape, 0}}, dialog_id::Ok},
        {message_box::OkCancel, {{key::Escape, 0}}, dialog_id::Cancel},
        {message_box::OkCancel, {{key::Tab, 0}, {key::Space, 0}}, dialog_id::Cancel},
        {message_box::YesNo, {{key::Return, 0}}, dialog_id::Yes},
        {message_box::YesNo | message_box::DefaultButton2, {{key::Return, 0}}, dialog_id::No},
        {message_box::YesNo | message_box::IconWarning, {{key::Escape, 0}, {'N', kModAlt}}, dialog_id::No},
        {message_box::YesNoCancel, {{key::Escape, 0}}, dialog_id::Cancel},
    };
    for (const Case& c : cases) {
        std::size_t next = 0;
        int idle = 0;
        // One key is sent for each idle, so the box has finished with one before the next arrives.
        // After the keys, the 21st further idle ends the box with -99, which no case expects.
        onMessage(owner, [&](WindowHandle, Message m, WParam, LParam l) -> std::optional<LResult> {
            if (m != msg::EnterIdle) return std::nullopt;
            if (next < c.keys.size()) {
                key(c.keys[next].first, c.keys[next].second);
                ++next;
            } else if (++idle > 20) {
                EndDialog(handleFromParam(l), -99);
            }
            return 0;
        });
        EXPECT_EQ(MessageBox(owner, "Stockdata.csv already exists.\nDo you want to replace it?", "Save As", c.flags),
                  c.expected)
            << "flags " << c.flags;
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    // The last handler refers to variables of a loop pass that is over, so it is taken off the
    // owner.
    onMessage(owner, nullptr);
}

TEST_F(DialogTest, AMessageBoxHookAnswersWithoutShowing) {
    std::string seen;
    SetMessageBoxHook([&](const std::string& text, const std::string& caption, unsigned flags) {
        seen = caption + "|" + text + "|" + std::to_string(flags);
        return dialog_id::No;
    });
    EXPECT_EQ(MessageBox(owner, "text", "caption", message_box::YesNo), dialog_id::No);
    // The hook gets the text first and the caption second, and builds the string the other way
    // round; the flags arrive unchanged, with YesNo as 4.
    EXPECT_EQ(seen, "caption|text|4");
    // The hook writes to a local string, so it has to be gone before this test returns.
    SetMessageBoxHook(nullptr);
}

}  // namespace
}  // namespace vt::platform::testing
