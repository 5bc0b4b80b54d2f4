// Edit controls: the text model behind them, and the control driven by keys, mouse and clipboard.
#include "platform/window/edit_buffer.h"
#include "tests/window/window_fixture.h"

namespace vt::platform::testing {
namespace {

// ---- the text model ----

enum class Op { Type, Back, Del, Left, Right, ShiftLeft, ShiftRight, WordLeft, WordRight, Home, End, ShiftHome, ShiftEnd, SelectAll, Undo };

// One row of the table below: the buffer starts with the given text and a plain caret, the
// operations run in order, and the rest is the state expected at the end. Equal selStart and
// selEnd mean a caret with nothing selected. The string paired with an operation is read only for
// Type, so the other rows pass nullptr.
struct BufferCase {
    const char* name;
    const char* start;
    std::size_t caret;
    std::vector<std::pair<Op, const char*>> ops;
    const char* text;
    std::size_t selStart, selEnd;
};

// The first flag of moveLeft and moveRight extends the selection, the second moves by words; the
// single flag of moveHome and moveEnd extends. The result of insert is dropped here, so a cut or
// refused insertion shows only in the text.
void apply(EditBuffer& b, Op op, const char* arg) {
    switch (op) {
        case Op::Type: b.insert(arg); break;
        case Op::Back: b.backspace(); break;
        case Op::Del: b.deleteForward(); break;
        case Op::Left: b.moveLeft(false, false); break;
        case Op::Right: b.moveRight(false, false); break;
        case Op::ShiftLeft: b.moveLeft(true, false); break;
        case Op::ShiftRight: b.moveRight(true, false); break;
        case Op::WordLeft: b.moveLeft(false, true); break;
        case Op::WordRight: b.moveRight(false, true); break;
        case Op::Home: b.moveHome(false); break;
        case Op::End: b.moveEnd(false); break;
        case Op::ShiftHome: b.moveHome(true); break;
        case Op::ShiftEnd: b.moveEnd(true); break;
        case Op::SelectAll: b.selectAll(); break;
        case Op::Undo: b.undo(); break;
    }
}

// Word moves stop at the starts of words. In "one two  three", two moves right from 0 stop at 4
// and then at 9, past both spaces; two moves left from 14 stop at 9 and then at 4. Selection ends
// are compared in text order, so shift-left from 3 to 1 is expected as 1, 3.
TEST(EditBufferTest, KeysChangeTextAndSelectionAsTheClassicControlDoes) {
    const std::vector<BufferCase> cases = {
        {"typing at the caret", "ac", 1, {{Op::Type, "b"}}, "abc", 2, 2},
        {"backspace before the caret", "abc", 2, {{Op::Back, nullptr}}, "ac", 1, 1},
        {"backspace at the start does nothing", "abc", 0, {{Op::Back, nullptr}}, "abc", 0, 0},
        {"delete after the caret", "abc", 1, {{Op::Del, nullptr}}, "ac", 1, 1},
        {"delete at the end does nothing", "abc", 3, {{Op::Del, nullptr}}, "abc", 3, 3},
        {"shift-left selects", "abcd", 3, {{Op::ShiftLeft, nullptr}, {Op::ShiftLeft, nullptr}}, "abcd", 1, 3},
        {"typing replaces the selection", "abcd", 3, {{Op::ShiftLeft, nullptr}, {Op::ShiftLeft, nullptr}, {Op::Type, "X"}}, "aXd", 2, 2},
        {"backspace deletes the selection", "abcd", 0, {{Op::ShiftRight, nullptr}, {Op::ShiftRight, nullptr}, {Op::Back, nullptr}}, "cd", 0, 0},
        {"left collapses a selection to its start", "abcd", 1, {{Op::ShiftRight, nullptr}, {Op::ShiftRight, nullptr}, {Op::Left, nullptr}}, "abcd", 1, 1},
        {"right collapses a selection to its end", "abcd", 3, {{Op::ShiftLeft, nullptr}, {Op::ShiftLeft, nullptr}, {Op::Right, nullptr}}, "abcd", 3, 3},
        {"home and end", "abcd", 2, {{Op::Home, nullptr}, {Op::Type, ">"}, {Op::End, nullptr}, {Op::Type, "<"}}, ">abcd<", 6, 6},
        {"shift-end selects to the end", "abcd", 1, {{Op::ShiftEnd, nullptr}}, "abcd", 1, 4},
        {"shift-home selects to the start", "abcd", 3, {{Op::ShiftHome, nullptr}}, "abcd", 0, 3},
        {"word right", "one two  three", 0, {{Op::WordRight, nullptr}, {Op::WordRight, nullptr}}, "one two  three", 9, 9},
        {"word left", "one two  three", 14, {{Op::WordLeft, nullptr}, {Op::WordLeft, nullptr}}, "one two  three", 4, 4},
        {"select all then type", "abc", 1, {{Op::SelectAll, nullptr}, {Op::Type, "z"}}, "z", 1, 1},
        {"undo puts the text back", "abc", 3, {{Op::Type, "d"}, {Op::Undo, nullptr}}, "abc", 3, 3},
        {"a line break ends single-line typing", "", 0, {{Op::Type, "ab\r\ncd"}}, "ab", 2, 2},
    };
    for (const BufferCase& c : cases) {
        // A new buffer for each row keeps undo state and selection from leaking into the next one.
        EditBuffer b;
        b.setText(c.start);
        // Equal ends place the caret. This has to follow setText, because the offset refers to the
        // new text.
        b.setSelection(c.caret, c.caret);
        for (const auto& [op, arg] : c.ops) apply(b, op, arg);
        EXPECT_EQ(b.text(), c.text) << c.name;
        EXPECT_EQ(b.selectionStart(), c.selStart) << c.name;
        EXPECT_EQ(b.selectionEnd(), c.selEnd) << c.name;
    }
}

TEST(EditBufferTest, LetterCaseAndLimitApplyToTypedText) {
    EditBuffer b;
    b.setLetterCase(LetterCase::Upper);
    // Upper-casing also covers single-byte letters above ASCII: byte E9 becomes C9.
    b.insert("ibm \xE9");
    EXPECT_EQ(b.text(), "IBM \xC9");
    b.setText("");
    b.setLetterCase(LetterCase::AsTyped);
    b.setLimit(5);
    EXPECT_TRUE(b.insert("abc"));
    // A false result does not mean that nothing changed. Three of the five places are taken, so
    // two of the four characters go in and the rest are dropped.
    EXPECT_FALSE(b.insert("defg"));  // only "de" fits
    EXPECT_EQ(b.text(), "abcde");
    EXPECT_FALSE(b.insert("x"));
    EXPECT_EQ(b.text(), "abcde");
    // Replacing a selection frees its room.
    b.setSelection(0, 2);
    // Five characters less the two selected leave three, and two new ones bring the text back to
    // exactly five, so the whole insertion is accepted.
    EXPECT_TRUE(b.insert("XY"));
    EXPECT_EQ(b.text(), "XYcde");
}

// A line break is two characters but is edited and crossed as one. In "ab\r\ncd" the break
// occupies offsets 2 and 3, the second line starts at 4 and the text ends at 6.
TEST(EditBufferTest, MultilineKeepsLineBreaksTogether) {
    EditBuffer b;
    b.setMultiline(true);
    b.setText("ab\r\ncd");
    b.setSelection(4, 4);
    // From 4, right after the break, one backspace removes both characters; the forward delete
    // from 2 does the same from the other side.
    b.backspace();
    EXPECT_EQ(b.text(), "abcd");
    b.setText("ab\r\ncd");
    b.setSelection(2, 2);
    b.deleteForward();
    EXPECT_EQ(b.text(), "abcd");
    b.setText("ab\r\ncd");
    b.setSelection(5, 5);
    // In multiline mode Home and End work on the caret's line: from 5 they go to 4 and 6, not to
    // offset 0.
    b.moveHome(false);
    EXPECT_EQ(b.caret(), 4u);
    b.moveEnd(false);
    EXPECT_EQ(b.caret(), 6u);
    b.setSelection(4, 4);
    // One step left from 4 lands on 2, so the caret does not stop at 3 between the two halves of
    // the break.
    b.moveLeft(false, false);
    EXPECT_EQ(b.caret(), 2u);
}

// ---- the control ----

class EditTest : public WindowTest {
protected:
    // The base fixture is set up first, and host must exist before make() can use it as the
    // parent.
    void SetUp() override {
        WindowTest::SetUp();
        host = makeTop(Rect::fromSize(0, 0, 400, 300));
        pump();
    }

    // Creates an edit inside host, gives it the focus so that type() and key() reach it, and drops
    // the messages recorded so far. Counts such as changes() therefore start from zero after each
    // call, and a second make() moves the keyboard to the newer edit.
    WindowHandle make(Style extra = 0, const char* text = "", const Rect& r = Rect::fromSize(10, 10, 200, 22)) {
        const WindowHandle e = CreateWindow("EDIT", text, style::Child | style::Visible | style::Border | extra, r, host, 77);
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed creation
        // is recorded and the helper carries on.
        EXPECT_TRUE(e);
        SetFocus(e);
        pump();
        clearReceived();
        return e;
    }

    // One result carries both ends: the start in the low word, the end in the high word.
    std::pair<unsigned, unsigned> selection(WindowHandle e) {
        const auto v = static_cast<std::uintptr_t>(SendMessage(e, msg::EditGetSelection));
        return {lowWord(v), highWord(v)};
    }

    // Edits report to their parent through Command messages with the notification code in the high
    // word of wparam. The count covers what host received since the last clearReceived().
    int changes() const {
        int n = 0;
        for (const Received& r : receivedOf(msg::Command, host))
            if (highWord(r.wparam) == notify::EditChange) ++n;
        return n;
    }

    WindowHandle host;
};

TEST_F(EditTest, TypingAndEditingKeysChangeTheTextAndNotify) {
    const WindowHandle e = make();
    type("hello");
    pump();
    EXPECT_EQ(GetWindowText(e), "hello");
    EXPECT_EQ(changes(), 5);
    // The caret goes from 5 to 3, between the two l's. Backspace removes the first, leaving "helo"
    // with the caret at 2, and Delete removes the second, leaving "heo".
    key(key::Left);
    key(key::Left);
    key(key::Backspace);
    key(key::Delete);
    pump();
    EXPECT_EQ(GetWindowText(e), "heo");
    key(key::Home);
    // Home put the caret at 0, so extending to the end selects all three characters and the "X"
    // typed next replaces them.
    key(key::End, kModShift);
    pump();
    EXPECT_EQ(selection(e), (std::pair<unsigned, unsigned>{0, 3}));
    type("X");
    pump();
    EXPECT_EQ(GetWindowText(e), "X");
    EXPECT_EQ(GetWindowTextLength(e), 1);
}

TEST_F(EditTest, ClipboardCutCopyPasteGoThroughTheBackend) {
    const WindowHandle e = make(0, "");
    SetWindowText(e, "abcdef");
    // Offsets 1 to 3 of "abcdef" hold "bc". Copying leaves that selection in place, so the cut
    // that follows takes the same two characters.
    SendMessage(e, msg::EditSetSelection, 1, 3);
    key('C', kModCtrl);
    pump();
    EXPECT_EQ(backend_.clipboardText(), "bc");
    key('X', kModCtrl);
    pump();
    EXPECT_EQ(GetWindowText(e), "adef");
    key(key::End);
    key('V', kModCtrl);
    pump();
    EXPECT_EQ(GetWindowText(e), "adefbc");
    // A single-line edit takes pasted text only up to the first line break, so just "Z" is added.
    // Shift+Insert pastes like Ctrl+V.
    backend_.setClipboardText("Z\r\nignored");
    key(key::Insert, kModShift);
    pump();
    EXPECT_EQ(GetWindowText(e), "adefbcZ");
    key('A', kModCtrl);
    key(key::Delete, kModShift);  // cut
    pump();
    EXPECT_EQ(GetWindowText(e), "");
    EXPECT_EQ(backend_.clipboardText(), "adefbcZ");
}

TEST_F(EditTest, UpperCaseStyleAndLimitWithItsNotification) {
    const WindowHandle e = make(edit_style::Uppercase);
    SendMessage(e, msg::EditLimitText, 3);
    // The first three letters fit and are upper-cased; the fourth is refused and causes the single
    // EditMaxText notification.
    type("ibmx");
    pump();
    EXPECT_EQ(GetWindowText(e), "IBM");
    int full = 0;
    for (const Received& r : receivedOf(msg::Command, host))
        if (highWord(r.wparam) == notify::EditMaxText) ++full;
    EXPECT_EQ(full, 1);
    SetWindowText(e, "msft");  // the limit is for typing; the text itself is set as given
    // Setting the text passes the limit of 3 but still applies the upper-case style.
    EXPECT_EQ(GetWindowText(e), "MSFT");
}

TEST_F(EditTest, NumberStyleTakesDigitsOnlyAndReadOnlyTakesNothing) {
    const WindowHandle n = make(edit_style::Number);
    // Characters that are not digits are dropped one by one while the rest go in. The decimal
    // point is dropped too, so "1a2.5" becomes 125.
    type("1a2.5");
    pump();
    EXPECT_EQ(GetWindowText(n), "125");
    const WindowHandle r = make(edit_style::ReadOnly, "fixed", Rect::fromSize(10, 40, 100, 22));
    type("x");
    key(key::Backspace);
    key('V', kModCtrl);
    pump();
    EXPECT_EQ(GetWindowText(r), "fixed");
    // An end of -1 stands for the end of the text, so 0 and -1 select everything.
    SendMessage(r, msg::EditSetSelection, 0, -1);
    key('C', kModCtrl);
    pump();
    EXPECT_EQ(backend_.clipboardText(), "fixed");  // copying is allowed
}

TEST_F(EditTest, SettingTheTextNotifiesAndPutsTheCaretAtTheStart) {
    const WindowHandle e = make();
    SetWindowText(e, "12.5");
    // There is no pump() before this check: the notification has reached host by the time
    // SetWindowText returns.
    EXPECT_EQ(changes(), 1);
    EXPECT_EQ(selection(e), (std::pair<unsigned, unsigned>{0, 0}));
    SendMessage(e, msg::EditSetSelection, 0, -1);
    EXPECT_EQ(selection(e), (std::pair<unsigned, unsigned>{0, 4}));
    // The replacement text travels as a pointer in lparam. All four characters are selected, so
    // "7" becomes the whole text.
    SendMessage(e, msg::EditReplaceSelection, 0, reinterpret_cast<LParam>("7"));
    EXPECT_EQ(GetWindowText(e), "7");
}

TEST_F(EditTest, TheMousePlacesTheCaretAndDragSelects) {
    const WindowHandle e = make(0, "");
    SetWindowText(e, "abcdefghij");
    // Half of the edit's height of 22, so the clicks fall in the middle of the line.
    const int y = 11;
    click(e, {190, y});  // right of the text: the end
    pump();
    EXPECT_EQ(selection(e), (std::pair<unsigned, unsigned>{10, 10}));
    click(e, {1, y});  // the border: the start
    pump();
    EXPECT_EQ(selection(e), (std::pair<unsigned, unsigned>{0, 0}));
    // The press fixes one end of the selection at 0 and the move carries the other to 10.
    // Releasing the button must also give up the capture, or later mouse input would keep going to
    // this edit.
    press(e, {1, y});
    moveTo(e, {190, y}, 1);
    release(e, {190, y});
    pump();
    EXPECT_EQ(selection(e), (std::pair<unsigned, unsigned>{0, 10}));
    EXPECT_FALSE(GetCapture());

    SetWindowText(e, "one two");
    // A double click selects the word under the mouse without the space after it: "one", offsets 0
    // to 3.
    doubleClick(e, {1, y});
    pump();
    EXPECT_EQ(selection(e), (std::pair<unsigned, unsigned>{0, 3}));
}

TEST_F(EditTest, TheCaretShowsOnlyWithTheFocus) {
    const WindowHandle e = make(0, "");
    const Bitmap& bmp = *GetWindowBitmap(host);
    // The edit's rectangle shrunk by 2 on each side, which keeps its border out of the count. The
    // edit is empty, so pixels in the text colour in here come from the caret.
    const Rect inside = Rect::fromSize(12, 12, 196, 18);
    EXPECT_GT(bmp.countColor(sysColor(SysColor::WindowText), inside), 0);
    SetFocus(host);
    pump();
    EXPECT_EQ(bmp.countColor(sysColor(SysColor::WindowText), inside), 0);
    (void)e;
}

TEST_F(EditTest, MultilineReadOnlyScrollsByBarWheelAndKeys) {
    std::string text;
    // Each of the 40 lines ends with a break, so an empty line follows the last one and the line
    // count is 41.
    for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\r\n";
    const WindowHandle e = make(edit_style::Multiline | edit_style::ReadOnly | style::VScroll, "",
                                Rect::fromSize(10, 10, 200, 120));
    SetWindowText(e, text);
    EXPECT_EQ(SendMessage(e, msg::EditGetLineCount), 41);
    EXPECT_EQ(SendMessage(e, msg::EditGetFirstVisibleLine), 0);
    const int bar = GetSystemMetric(SystemMetric::ScrollBarWidth);
    // The down arrow at the bottom of the bar.
    click(e, {200 - 2 - bar / 2, 120 - 2 - bar / 2});
    pump();
    EXPECT_EQ(SendMessage(e, msg::EditGetFirstVisibleLine), 1);
    // A wheel step of -120 scrolls down three lines, from 1 to 4.
    backend_.injectWheel(GetWindowSurface(e), onSurface(e, {50, 50}), -120);
    pump();
    EXPECT_EQ(SendMessage(e, msg::EditGetFirstVisibleLine), 4);
    key(key::End, kModCtrl);
    pump();
    const int last = static_cast<int>(SendMessage(e, msg::EditGetFirstVisibleLine));
    // The exact line depends on how many lines fit in the window, so only a lower bound is
    // checked.
    EXPECT_GT(last, 20);
    key(key::Home, kModCtrl);
    pump();
    EXPECT_EQ(SendMessage(e, msg::EditGetFirstVisibleLine), 0);
    type("x");
    pump();
    EXPECT_EQ(GetWindowText(e), text);
    // This count also covers the SetWindowText above: unlike the single-line edit, a multiline one
    // sends no change notification when its text is set.
    EXPECT_EQ(changes(), 0);
}

TEST_F(EditTest, MultilineWrapsAtWordsWithinItsWidth) {
    const WindowHandle e = make(edit_style::Multiline, "", Rect::fromSize(10, 10, 80, 200));
    SetWindowText(e, "alpha beta gamma delta epsilon zeta");
    // The line count includes lines made by wrapping; this text has no line breaks of its own.
    EXPECT_GT(SendMessage(e, msg::EditGetLineCount), 2);
    // AutoHScroll turns wrapping off, so the same text at the same width stays on one line.
    const WindowHandle wide = make(edit_style::Multiline | edit_style::AutoHScroll, "", Rect::fromSize(10, 220, 80, 60));
    SetWindowText(wide, "alpha beta gamma delta epsilon zeta");
    EXPECT_EQ(SendMessage(wide, msg::EditGetLineCount), 1);
}

TEST_F(EditTest, DialogCodesTellTheDialogWhatTheEditKeeps) {
    const WindowHandle single = make();
    const unsigned code = static_cast<unsigned>(SendMessage(single, msg::GetDialogCode));
    EXPECT_TRUE(code & dialog_code::HasSetSelection);
    EXPECT_TRUE(code & dialog_code::WantArrows);
    EXPECT_FALSE(code & dialog_code::WantAllKeys);
    const WindowHandle multi = make(edit_style::Multiline | edit_style::WantReturn, "", Rect::fromSize(10, 40, 100, 60));
    // The key in question is passed as a message record in lparam, so the edit can answer for that
    // key alone. With WantReturn it claims Return, which the dialog would otherwise handle. The
    // record can live on the stack because SendMessage returns only after the edit has answered.
    MessageRecord enter;
    enter.window = multi;
    enter.message = msg::KeyDown;
    enter.wparam = key::Return;
    EXPECT_TRUE(SendMessage(multi, msg::GetDialogCode, 0, reinterpret_cast<LParam>(&enter)) & dialog_code::WantAllKeys);
}

}  // namespace
}  // namespace vt::platform::testing
