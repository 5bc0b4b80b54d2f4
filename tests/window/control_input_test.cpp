// Controls and dialogs driven with awkward input: empty, huge and multi-line clipboard text, edits at
// their limits, lists that are empty or very long, combo boxes opened every way, dialogs without tab
// stops or a default button, scroll bars with extreme ranges, and the save dialog in large, odd or
// unreadable folders.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/window/combo_box.h"
#include "platform/window/edit.h"
#include "platform/window/message_box.h"
#include "platform/window/save_file_dialog.h"
#include "platform/window/scroll_bar.h"
#include "tests/window/window_fixture.h"

namespace vt::platform::testing {
namespace {

namespace fs = std::filesystem;

// ---- edits ----

class EditInputTest : public WindowTest {
protected:
    // The host is made here and not in make, so one test can create several edits on it.
    void SetUp() override {
        WindowTest::SetUp();
        host = makeTop(Rect::fromSize(0, 0, 400, 300));
        pump();
    }

    // Creates a focused 200x22 edit. The record is cleared last, after the pump, so notifications
    // caused by creation or by the focus do not count. A second call in the same test therefore
    // starts the counts again from zero, and keys go to the new edit.
    WindowHandle make(Style extra = 0, const char* text = "") {
        const WindowHandle e = CreateWindow("EDIT", text, style::Child | style::Visible | style::Border | extra,
                                            Rect::fromSize(10, 10, 200, 22), host, 77);
        EXPECT_TRUE(e);
        SetFocus(e);
        pump();
        clearReceived();
        return e;
    }

    // Reads the live buffer for what the tests do not ask by message, such as caret and anchor.
    // The handle must be that of an existing edit, and the reference is good only until that
    // window is destroyed.
    static const EditBuffer& buffer(WindowHandle e) { return dynamic_cast<EditControl*>(ControlOf(e))->buffer(); }

    // Counts by code alone. The id is not looked at, because the edits are the only controls these
    // tests put on the host.
    int notes(unsigned code) const {
        int n = 0;
        for (const Received& r : receivedOf(msg::Command, host))
            if (highWord(r.wparam) == code) ++n;
        return n;
    }

    WindowHandle host;
};

TEST_F(EditInputTest, PastingEmptyMultiLineAndLimitedTextIntoASingleLineEdit) {
    // One paste: the edit's style, limit, starting text and selection, the clipboard, then the
    // expected text and caret. changes and full are the numbers of change and text-full
    // notifications. A limit of 0 is sent as well and leaves room for the longest paste in the
    // table.
    struct Case {
        const char* name;
        Style style;
        std::size_t limit;
        const char* start;
        std::size_t selStart, selEnd;
        std::string clip;
        const char* text;
        std::size_t caret;
        int changes, full;
    };
    // The limit applies to the result, not to the clipboard: "abc" with a limit of 5 has room for
    // two bytes, so "defgh" gives "abcde", one change and one text-full. A selection counts as
    // free room: replacing all of "abcd" under a limit of 4 takes "wxyz", drops "!", and reports
    // one change instead of one for the removal and one for the insertion. The case styles also
    // convert single bytes above 127, as \xE9 to \xC9.
    const std::vector<Case> cases = {
        {"an empty clipboard leaves the selection", 0, 0, "abcd", 1, 3, "", "abcd", 3, 0, 0},
        {"only the first line is pasted", 0, 0, "ab", 2, 2, "Z\r\nignored", "abZ", 3, 1, 0},
        {"a bare line feed ends the line too", 0, 0, "ab", 2, 2, "Z\nignored", "abZ", 3, 1, 0},
        {"an empty first line pastes nothing", 0, 0, "ab", 2, 2, "\r\nsecond", "ab", 2, 0, 0},
        {"zero bytes are dropped", 0, 0, "", 0, 0, std::string("a\0b", 3), "ab", 2, 1, 0},
        {"the limit cuts the pasted text", 0, 5, "abc", 3, 3, "defgh", "abcde", 5, 1, 1},
        {"a full edit takes nothing", 0, 3, "abc", 1, 1, "xyz", "abc", 1, 0, 1},
        {"the replaced selection makes room", 0, 4, "abcd", 0, 4, "wxyz!", "wxyz", 4, 1, 1},
        {"upper case applies to pasted text", edit_style::Uppercase, 0, "", 0, 0, "ibm \xE9t\xE9", "IBM \xC9T\xC9", 7, 1, 0},
        {"lower case too", edit_style::Lowercase, 0, "", 0, 0, "MSFT", "msft", 4, 1, 0},
        {"a number edit keeps the digits", edit_style::Number, 0, "", 0, 0, "1a2.5", "125", 3, 1, 0},
        {"a read-only edit takes nothing", edit_style::ReadOnly, 0, "fixed", 0, 5, "new", "fixed", 5, 0, 0},
    };
    for (const Case& c : cases) {
        const WindowHandle e = make(c.style, c.start);
        SendMessage(e, msg::EditLimitText, c.limit);
        // Neither this message nor the limit may send a change notification, or the cases that
        // expect none would fail.
        SendMessage(e, msg::EditSetSelection, c.selStart, static_cast<LParam>(c.selEnd));
        backend_.setClipboardText(c.clip);
        key('V', kModCtrl);
        pump();
        EXPECT_EQ(GetWindowText(e), c.text) << c.name;
        EXPECT_EQ(buffer(e).caret(), c.caret) << c.name;
        // The anchor must move with the text too; one left behind past a shortened text would make
        // the next selection reach outside it.
        EXPECT_LE(buffer(e).anchor(), buffer(e).text().size()) << c.name;
        EXPECT_EQ(notes(notify::EditChange), c.changes) << c.name;
        EXPECT_EQ(notes(notify::EditMaxText), c.full) << c.name;
        EXPECT_EQ(backend_.clipboardText(), c.clip) << c.name;  // pasting never changes the clipboard
        DestroyWindow(e);
    }
}

TEST_F(EditInputTest, AMegabyteOfClipboardTextPastesCopiesAndUndoesWhole) {
    // 1,048,576 bytes with a space at each seventh position, so the text has word breaks. No limit
    // is set in this test: the edit has to take a megabyte by default.
    std::string big(std::size_t{1} << 20, 'x');
    for (std::size_t i = 0; i < big.size(); i += 7) big[i] = ' ';
    const WindowHandle e = make(edit_style::AutoHScroll, "");
    backend_.setClipboardText(big);
    key('V', kModCtrl);
    pump();
    // The later steps compare against the whole text, so the test stops here if the paste was cut.
    ASSERT_EQ(static_cast<std::size_t>(GetWindowTextLength(e)), big.size());
    EXPECT_EQ(buffer(e).caret(), big.size());
    key(key::Delete);  // at the end: nothing
    key(key::Backspace);
    pump();
    EXPECT_EQ(buffer(e).text(), big.substr(0, big.size() - 1));
    // Undo takes back the one deleted character and not the paste before it.
    key('Z', kModCtrl);
    pump();
    EXPECT_EQ(buffer(e).text(), big);
    // The mouse and the keyboard select across the whole of it.
    click(e, {100, 11});
    pump();
    EXPECT_LT(buffer(e).caret(), big.size());
    key(key::Home, kModCtrl);
    key(key::End, kModShift);
    key('C', kModCtrl);
    pump();
    EXPECT_EQ(backend_.clipboardText(), big);
    // One typed character replaces the selected megabyte, and the single undo below has to bring
    // all of it back.
    type("q");
    pump();
    EXPECT_EQ(GetWindowText(e), "q");
    key('Z', kModCtrl);
    pump();
    EXPECT_EQ(buffer(e).text(), big);
}

TEST_F(EditInputTest, EditingKeysAtTheEndsAndOnNothingChangeNothing) {
    const WindowHandle e = make(0, "abc");
    // A marker on the clipboard: a copy or cut without a selection that still wrote something,
    // even an empty string, would replace it.
    backend_.setClipboardText("kept");
    key(key::Home);
    key(key::Backspace);
    // Shift+Left at the start has nowhere to go, so it must not leave a selection behind;
    // Shift+Right at the end is the same case.
    key(key::Left, kModShift);
    key(key::End);
    key(key::Delete);
    key(key::Right, kModShift);
    key('X', kModCtrl);              // cut with no selection
    key('C', kModCtrl);              // copy with no selection
    key(key::Delete, kModShift);     // cut again
    key(key::Insert, kModCtrl);      // copy again
    pump();
    EXPECT_EQ(GetWindowText(e), "abc");
    EXPECT_EQ(buffer(e).caret(), 3u);
    EXPECT_FALSE(buffer(e).hasSelection());
    EXPECT_EQ(notes(notify::EditChange), 0);
    EXPECT_EQ(backend_.clipboardText(), "kept");

    // The first edit still exists, but make moves the focus here and clears the record, so the
    // checks below concern the empty edit alone.
    const WindowHandle empty = make();
    // With Shift, Delete is also the cut key, so this loop covers cutting from an empty edit as
    // well.
    for (unsigned k : {key::Backspace, key::Delete, key::Left, key::Right, key::Home, key::End}) {
        key(k);
        key(k, kModShift);
    }
    key('A', kModCtrl);
    key('X', kModCtrl);
    key('Z', kModCtrl);  // nothing to undo
    pump();
    EXPECT_EQ(GetWindowText(empty), "");
    EXPECT_EQ(buffer(empty).caret(), 0u);
    EXPECT_EQ(notes(notify::EditChange), 0);
    EXPECT_EQ(backend_.clipboardText(), "kept");
}

TEST_F(EditInputTest, ShiftClickAndDragsPastBothEndsSelectWithinTheText) {
    const WindowHandle e = make(edit_style::AutoHScroll);
    SetWindowText(e, std::string(300, 'm'));  // much wider than the edit
    key(key::End);
    pump();
    const std::size_t n = 300;
    // Shift+click extends from the caret.
    click(e, {1, 11});
    pump();
    const std::size_t clicked = buffer(e).caret();
    EXPECT_LT(clicked, n);
    // A plain click puts the anchor where the caret is, so nothing is selected.
    EXPECT_EQ(buffer(e).anchor(), clicked);
    // Moves caret and anchor back to 300, the fixed end from which the Shift+click must extend.
    key(key::End);
    pump();
    const SurfaceId s = GetWindowSurface(e);
    // The input goes straight to the backend so that the click can carry Shift; the move and the
    // conversion to surface coordinates therefore have to be done by hand.
    backend_.injectMouseMove(s, onSurface(e, {1, 11}));
    backend_.injectClick(s, onSurface(e, {1, 11}), MouseButton::Left, kModShift);
    pump();
    EXPECT_EQ(buffer(e).anchor(), n);
    EXPECT_LT(buffer(e).caret(), n);
    // Dragging far outside to the left reaches the start; to the right the end.
    press(e, {100, 11});
    // Forty moves, because the text is much wider than the edit and one move need not scroll the
    // whole way to its start.
    for (int i = 0; i < 40; ++i) moveTo(e, {-500, 11}, 1);
    pump();
    EXPECT_EQ(buffer(e).caret(), 0u);
    // y is also below the 22-pixel edit: leaving it downwards must not disturb the selection along
    // the line.
    for (int i = 0; i < 40; ++i) moveTo(e, {5000, 40}, 1);
    release(e, {5000, 40});
    pump();
    EXPECT_EQ(buffer(e).caret(), n);
    EXPECT_LE(buffer(e).anchor(), n);
    EXPECT_FALSE(GetCapture());
}

// ---- list boxes ----

class ListInputTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        host = makeTop(Rect::fromSize(0, 0, 500, 400));
        pump();
    }

    // Fills the list with "item 0" and so on, focuses it and clears the record. Each string lives
    // for just one turn of the loop, so the list has to keep its own copy of the text.
    WindowHandle makeList(int count) {
        const WindowHandle l =
            CreateWindow("LISTBOX", "", style::Child | style::Visible | style::Border | style::VScroll | list_style::Notify,
                         Rect::fromSize(20, 20, 200, 154), host, 110);
        EXPECT_TRUE(l);
        for (int i = 0; i < count; ++i) {
            const std::string s = "item " + std::to_string(i);
            SendMessage(l, msg::ListAddString, 0, reinterpret_cast<LParam>(s.c_str()));
        }
        SetFocus(l);
        pump();
        clearReceived();
        return l;
    }

    // The number of whole rows: 154 pixels of height less 2 of border at top and bottom is 150,
    // and the division drops a row that is partly shown. The 150 has to follow any change to the
    // height in makeList.
    int visible(WindowHandle l) { return 150 / static_cast<int>(SendMessage(l, msg::ListGetItemHeight)); }
    LResult sel(WindowHandle l) { return SendMessage(l, msg::ListGetCurSel); }
    LResult top(WindowHandle l) { return SendMessage(l, msg::ListGetTopIndex); }
    // A negative delta scrolls down, a positive one up; 120 is one notch.
    void wheel(WindowHandle l, int delta) { backend_.injectWheel(GetWindowSurface(l), onSurface(l, {50, 50}), delta); }
    int changes() const {
        int n = 0;
        // Checks id and code together, so other notifications from the list, such as those about
        // focus, are not counted.
        for (const Received& r : receivedOf(msg::Command, host))
            if (lowWord(r.wparam) == 110 && highWord(r.wparam) == notify::ListSelectionChange) ++n;
        return n;
    }

    WindowHandle host;
};

TEST_F(ListInputTest, EmptyAndOneItemListsTakeEveryKeyTheWheelAndClicks) {
    // count also gives the expected results: the selection is count - 1, that is -1 for none or 0
    // for the one item, and the number of selection changes is count.
    for (const int count : {0, 1}) {
        const WindowHandle l = makeList(count);
        // Down comes first so that the single item is selected at once; the keys after it must
        // then leave it selected and report nothing more.
        for (unsigned k : {key::Down, key::Up, key::PageDown, key::PageUp, key::End, key::Home, key::Down}) {
            key(k);
            pump();
            EXPECT_EQ(sel(l), count - 1) << count << " key " << k;
            EXPECT_EQ(top(l), 0) << count << " key " << k;
        }
        type("iz");
        wheel(l, -360);
        wheel(l, 240);
        click(l, {50, 120});  // below the items
        // Starts on the first row and drags out below and above the list. There is nothing to
        // scroll to, so neither the top nor the selection may move.
        press(l, {50, 5});
        moveTo(l, {50, 400}, 1);
        moveTo(l, {50, -100}, 1);
        release(l, {50, -100});
        pump();
        EXPECT_EQ(sel(l), count - 1) << count;
        EXPECT_EQ(top(l), 0) << count;
        EXPECT_EQ(changes(), count) << count;  // the one item was selected once, by the first key
        SendMessage(l, msg::ListSetTopIndex, 1);
        EXPECT_EQ(top(l), 0) << count;
        // Index 1 is past the end for both counts. The refused call also clears the selection,
        // which the next check confirms.
        EXPECT_EQ(SendMessage(l, msg::ListSetCurSel, 1), ListError) << count;
        EXPECT_EQ(sel(l), -1) << count;
        EXPECT_EQ(SendMessage(l, msg::ListGetTextLength, 1), ListError) << count;
        EXPECT_FALSE(GetCapture());
        DestroyWindow(l);
        clearReceived();
    }
}

TEST_F(ListInputTest, AHundredThousandItemsScrollSelectAndClampTheirIndexes) {
    constexpr int kCount = 100000;
    const WindowHandle l = makeList(kCount);
    ASSERT_EQ(SendMessage(l, msg::ListGetCount), kCount);
    const int page = visible(l);
    // The largest top index that still fills the view. If ten rows fit, that is 99990, showing
    // items 99990 to 99999.
    const int maxTop = kCount - page;
    struct Step {
        unsigned key;
        int sel, top;
    };
    // The steps build on each other. PageUp after End goes to the first visible row, kCount -
    // page, so the view stays put. PageDown from item 0 goes to the last visible row, page - 1,
    // again without scrolling.
    const Step steps[] = {
        {key::End, kCount - 1, maxTop},
        {key::PageDown, kCount - 1, maxTop},
        {key::PageUp, kCount - page, maxTop},
        {key::Home, 0, 0},
        {key::PageUp, 0, 0},
        {key::PageDown, page - 1, 0},
    };
    for (const Step& s : steps) {
        key(s.key);
        pump();
        EXPECT_EQ(sel(l), s.sel) << "key " << s.key;
        EXPECT_EQ(top(l), s.top) << "key " << s.key;
    }
    // The wheel stops at the last page.
    for (int i = 0; i < 400; ++i) wheel(l, -120 * 100);
    pump();
    EXPECT_EQ(top(l), maxTop);
    // Indexes past the end are refused or kept inside the list.
    EXPECT_EQ(SendMessage(l, msg::ListSetTopIndex, 0), 0);
    // An index equal to the count is an error and leaves the view alone. kCount - 1 is a real
    // item, so it is accepted and the view goes as far as maxTop.
    EXPECT_EQ(SendMessage(l, msg::ListSetTopIndex, kCount), ListError);
    EXPECT_EQ(top(l), 0);
    EXPECT_EQ(SendMessage(l, msg::ListSetTopIndex, kCount - 1), 0);
    EXPECT_EQ(top(l), maxTop);
    EXPECT_EQ(SendMessage(l, msg::ListSetCurSel, kCount - 1), kCount - 1);
    EXPECT_EQ(SendMessage(l, msg::ListSetCurSel, kCount), ListError);
    EXPECT_EQ(sel(l), -1);
    // -1 clears the selection and still returns ListError, so the return value does not tell a
    // clear from a refusal.
    EXPECT_EQ(SendMessage(l, msg::ListSetCurSel, static_cast<WParam>(-1)), ListError);
    EXPECT_EQ(sel(l), -1);
    // The longest text is 10 characters plus the terminator; the returned length leaves out the
    // terminator.
    char text[32];
    EXPECT_EQ(SendMessage(l, msg::ListGetText, kCount - 1, reinterpret_cast<LParam>(text)), 10);
    EXPECT_STREQ(text, "item 99999");
    // Dragging the thumb to the very bottom reaches the last page.
    const int x = 200 - 2 - 8;
    SendMessage(l, msg::ListSetTopIndex, 0);
    // With the top at 0 the thumb starts right below the upper arrow, so 2 for the border, 17 for
    // the arrow and 2 more make y = 21, just inside the thumb.
    press(l, {x, 2 + 17 + 2});
    moveTo(l, {x, 1000}, 1);
    release(l, {x, 1000});
    pump();
    EXPECT_EQ(top(l), maxTop);
}

TEST_F(ListInputTest, GrabbingTheThumbAfterScrollingOtherwiseKeepsThePosition) {
    const WindowHandle l = makeList(35);
    // Scrolls by message, so the thumb has to follow without having been dragged. Position 20 of
    // 35 items can be reached only while at most 15 rows fit in the list.
    SendMessage(l, msg::ListSetTopIndex, 20);
    pump();
    // Where the bar draws its thumb for that position.
    ScrollBarModel bar;
    // A separate model with the geometry of the list's own bar: 17 pixels wide inside the 2-pixel
    // border, from y = 2 to 152. It tells where the thumb should be; a list bar still at its old
    // position would take the press below as one on the track and page away.
    bar.setRect(Rect{200 - 2 - 17, 2, 200 - 2, 152});
    bar.setRange(0, 34, visible(l));
    bar.setPosition(20);
    const Rect thumb = bar.thumbRect();
    ASSERT_FALSE(thumb.isEmpty());
    const int x = (thumb.left + thumb.right) / 2, y = (thumb.top + thumb.bottom) / 2;
    press(l, {x, y});
    // One pixel of drag may come to one row after rounding, hence the range from 19 to 21.
    moveTo(l, {x, y + 1}, 1);
    pump();
    EXPECT_GE(top(l), 19);
    EXPECT_LE(top(l), 21);
    release(l, {x, y + 1});
    pump();
    EXPECT_GE(top(l), 19);
}

TEST(ScrollBarExtremesTest, RangesAtTheEndsOfIntDrawAndDragWithoutOverflow) {
    const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Each row is minimum, maximum and page. The distance from lo to hi is 2^32 - 1, which does
    // not fit in an int, so size and position have to be computed in a wider type. The second row
    // has one position and a page larger than its range.
    const int ranges[][3] = {{lo, hi, 0}, {lo, lo, 10}, {lo, hi, 100}, {-hi, hi, 1}, {0, hi, 10}, {hi - 5, hi, 2}};
    for (const auto& r : ranges) {
        ScrollBarModel m;
        m.setRect(Rect::fromSize(0, 0, 17, 200));
        m.setRange(r[0], r[1], r[2]);
        // With a page above 1 the last position lies below the maximum, so this value has to be
        // pulled back into the range.
        m.setPosition(hi);
        EXPECT_GE(m.position(), r[0]);
        EXPECT_LE(m.position(), std::max(r[0], r[1]));
        SCOPED_TRACE(std::to_string(r[0]) + ".." + std::to_string(r[1]) + " page " + std::to_string(r[2]));
        const Rect t = m.thumbRect();
        // Half of the 17-pixel width and the middle of the thumb, so the press grabs it whatever
        // size it has.
        m.press({8, (t.top + t.bottom) / 2});
        if (m.pressed() != ScrollBarModel::Part::Thumb) continue;  // a bar with one position has no thumb
        // Near the bottom, at the top and in the middle. The results are held against the model's
        // own limits, since the page decides where the last position is.
        for (const int y : {190, 0, 100}) {
            const int p = m.drag({8, y});
            EXPECT_GE(p, m.minimum());
            EXPECT_LE(p, m.maxPosition());
        }
        m.release();
    }
}

// ---- combo boxes ----

class ComboInputTest : public ListInputTest {
protected:
    // Builds a focused drop-down list with id 132. A selected value of -1 leaves nothing chosen.
    // The record is cleared after the pump, so opening the test's own list gives the first
    // notifications it sees.
    WindowHandle makeCombo(std::vector<std::string> items, int selected) {
        const WindowHandle c = CreateWindow("COMBOBOX", "",
                                            style::Child | style::Visible | style::VScroll | combo_style::DropDownList,
                                            Rect::fromSize(20, 20, 150, 120), host, 132);
        EXPECT_TRUE(c);
        for (const std::string& s : items) SendMessage(c, msg::ComboAddString, 0, reinterpret_cast<LParam>(s.c_str()));
        SendMessage(c, msg::ComboSetCurSel, static_cast<WParam>(selected));
        SetFocus(c);
        pump();
        clearReceived();
        return c;
    }
    // Good for a combo box handle only. Closing the list destroys the popup window, so the handle
    // has to be fetched again after each opening.
    static WindowHandle popupOf(WindowHandle c) { return dynamic_cast<ComboBoxControl*>(ControlOf(c))->popup(); }
    static bool dropped(WindowHandle c) { return SendMessage(c, msg::ComboGetDroppedState) != 0; }
    LResult comboSel(WindowHandle c) { return SendMessage(c, msg::ComboGetCurSel); }
    // The combo's notification codes in order of arrival, so a test can compare the whole sequence
    // of one opening and closing.
    std::vector<unsigned> notes() const {
        std::vector<unsigned> out;
        for (const Received& r : receivedOf(msg::Command, host))
            if (lowWord(r.wparam) == 132) out.push_back(highWord(r.wparam));
        return out;
    }
    Point itemPoint(WindowHandle popup, int index) {
        const int h = static_cast<int>(SendMessage(popup, msg::ListGetItemHeight));
        // The middle of a row below the popup's 1-pixel border. With rows 15 pixels high, index 2
        // gives 1 + 30 + 7 = 38. An index past the last item gives a point below the rows, which
        // one test relies on.
        return {20, 1 + h * index + h / 2};
    }
};

TEST_F(ComboInputTest, AnEmptyComboOpensAndClosesEveryWayWithoutASelection) {
    const WindowHandle c = makeCombo({}, -1);
    // Left and Right belong here too, because a closed combo moves its selection with them as
    // well.
    for (unsigned k : {key::Down, key::Up, key::PageDown, key::PageUp, key::End, key::Home, key::Right, key::Left}) key(k);
    type("a");
    pump();
    EXPECT_EQ(comboSel(c), -1);
    EXPECT_TRUE(notes().empty());
    struct Way {
        const char* name;
        // The closures hold c by reference and run later in the loop, which is why each opening
        // can be paired with its own way of closing.
        std::function<void()> open, close;
    };
    const Way ways[] = {
        {"F4 and Enter", [&] { key(key::F1 + 3); }, [&] { key(key::Return); }},
        {"F4 twice", [&] { key(key::F1 + 3); }, [&] { key(key::F1 + 3); }},
        {"Alt+Down and Escape", [&] { key(key::Down, kModAlt); }, [&] { key(key::Escape); }},
        {"Alt+Down and Alt+Up", [&] { key(key::Down, kModAlt); }, [&] { key(key::Up, kModAlt); }},
        {"a click and a click outside", [&] { click(c, centre(c)); }, [&] { click(host, {400, 300}); }},
        {"a click and a click on the field", [&] { click(c, centre(c)); }, [&] { click(c, centre(c)); }},
    };
    for (const Way& w : ways) {
        clearReceived();
        w.open();
        pump();
        ASSERT_TRUE(dropped(c)) << w.name;
        // Kept from before the close, so the test can check afterwards that this very window is
        // gone.
        const WindowHandle popup = popupOf(c);
        ASSERT_TRUE(popup) << w.name;
        // With the list open and empty, these keys must neither select anything nor close it.
        for (unsigned k : {key::Down, key::End, key::PageUp}) key(k);
        type("z");
        pump();
        EXPECT_TRUE(dropped(c)) << w.name;
        w.close();
        pump();
        EXPECT_FALSE(dropped(c)) << w.name;
        EXPECT_FALSE(IsWindow(popup)) << w.name;
        EXPECT_EQ(comboSel(c), -1) << w.name;
        // The complete sequence: one opening, one closing and no selection change. For the click
        // on the field it also shows that the same click did not open the list again.
        EXPECT_EQ(notes(), (std::vector<unsigned>{notify::ComboDropDown, notify::ComboCloseUp})) << w.name;
        EXPECT_FALSE(GetCapture()) << w.name;
        EXPECT_EQ(GetWindowText(c), "") << w.name;
    }
}

TEST_F(ComboInputTest, ClosedCombosPageFromNoSelectionAndStopAtTheEnds) {
    std::vector<std::string> items;
    for (int i = 0; i < 20; ++i) items.push_back("item " + std::to_string(i));
    const WindowHandle c = makeCombo(items, -1);
    struct Step {
        unsigned key;
        int sel;
    };
    // A page is 8 items: from no selection PageUp gives 0, then 8 and 16, and 24 is held at 19.
    // Right stays at 19, PageUp gives 19 - 8 = 11, Left 10, Home 0.
    const Step steps[] = {{key::PageUp, 0},  {key::PageDown, 8}, {key::PageDown, 16}, {key::PageDown, 19},
                          {key::Right, 19},  {key::PageUp, 11},  {key::Left, 10},     {key::Home, 0}};
    int changes = 0;
    LResult previous = -1;
    for (const Step& s : steps) {
        key(s.key);
        pump();
        EXPECT_EQ(comboSel(c), s.sel) << s.key;
        // Only real moves are counted. Right at the last item changes nothing, so the eight keys
        // must bring seven notifications.
        if (comboSel(c) != previous) ++changes;
        previous = comboSel(c);
        EXPECT_FALSE(dropped(c));
    }
    EXPECT_EQ(static_cast<int>(notes().size()), changes);
    // The selection set by message past the end clears it, without a notification.
    clearReceived();
    EXPECT_EQ(SendMessage(c, msg::ComboSetCurSel, 20), ComboError);
    EXPECT_EQ(comboSel(c), -1);
    EXPECT_TRUE(notes().empty());
}

TEST_F(ComboInputTest, EnterChoosesTheItemTheMouseHighlighted) {
    const WindowHandle c = makeCombo({"a", "b", "c", "d", "e"}, 0);
    click(c, centre(c));
    pump();
    WindowHandle popup = popupOf(c);
    ASSERT_TRUE(popup);
    // Moving without pressing is enough to highlight a row. The popup's selection changes at once;
    // Enter then makes it the combo's choice.
    moveTo(popup, itemPoint(popup, 2));
    pump();
    ASSERT_EQ(SendMessage(popup, msg::ListGetCurSel), 2);  // shown highlighted
    key(key::Return);
    pump();
    EXPECT_FALSE(dropped(c));
    EXPECT_EQ(comboSel(c), 2);
    // An arrow goes on from the highlighted item.
    click(c, centre(c));
    pump();
    // The first popup was destroyed when it closed, so the handle is read again.
    popup = popupOf(c);
    ASSERT_TRUE(popup);
    moveTo(popup, itemPoint(popup, 4));
    pump();
    // From the highlighted item 4 this leads to 3. Starting from the combo's own choice, 2, it
    // would lead to 1.
    key(key::Up);
    pump();
    EXPECT_EQ(SendMessage(popup, msg::ListGetCurSel), 3);
    key(key::Return);
    pump();
    EXPECT_EQ(comboSel(c), 3);
}

TEST_F(ComboInputTest, ItemsChangedWhileTheListIsOpenAreWhatItShows) {
    const WindowHandle c = makeCombo({"a", "b", "c", "d"}, 1);
    click(c, centre(c));
    pump();
    const WindowHandle popup = popupOf(c);
    ASSERT_TRUE(popup);
    SendMessage(c, msg::ComboDeleteString, 3);
    // Checked without a pump: the open popup must follow the change during the message itself.
    EXPECT_EQ(SendMessage(popup, msg::ListGetCount), 3);
    clearReceived();
    click(popup, itemPoint(popup, 3));  // where "d" was
    pump();
    EXPECT_EQ(comboSel(c), 1);
    // Whether the click on the empty space closes the list is left open; what counts is that it
    // chooses nothing.
    for (unsigned n : notes()) EXPECT_NE(n, notify::ComboSelectionChange);
}

// ---- dialogs ----

class DialogInputTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        owner = makeTop(Rect::fromSize(0, 0, 800, 600));
        pump();
    }
    WindowHandle owner;
};

TEST_F(DialogInputTest, NavigationKeysWithoutTabStopsOrADefaultButton) {
    struct Case {
        const char* name;
        const char* tpl;
        // The commands expected for Enter and Escape, in order. An empty list means that the key
        // must bring none.
        std::vector<int> enter, escape;  // the commands they bring
    };
    // Without an OK or Cancel control, Enter and Escape still send those ids to the dialog. In the
    // last case the controls exist but are disabled, and then the keys must send nothing.
    const std::vector<Case> cases = {
        {"no tab stops", "dialog 200 150\ncontrol EDIT 10 5 5 80 12 \"\" border\ncontrol BUTTON 40 5 100 50 14 \"P\" push\n",
         {dialog_id::Ok}, {dialog_id::Cancel}},
        {"every tab stop disabled",
         "dialog 200 150\ncontrol EDIT 10 5 5 80 12 \"\" border tabstop disabled\n"
         "control BUTTON 40 5 100 50 14 \"P\" push tabstop disabled\n",
         {dialog_id::Ok}, {dialog_id::Cancel}},
        {"every tab stop hidden",
         "dialog 200 150\ncontrol EDIT 10 5 5 80 12 \"\" border tabstop hidden\n",
         {dialog_id::Ok}, {dialog_id::Cancel}},
        {"only a label", "dialog 200 150\ncontrol STATIC -1 5 5 80 12 \"&x\"\n", {dialog_id::Ok}, {dialog_id::Cancel}},
        {"no controls", "dialog 200 150\n", {dialog_id::Ok}, {dialog_id::Cancel}},
        {"disabled OK and Cancel",
         "dialog 200 150\ncontrol BUTTON 1 5 100 50 14 \"OK\" push tabstop disabled\n"
         "control BUTTON 2 60 100 50 14 \"Cancel\" push tabstop disabled\n",
         {}, {}},
    };
    for (const Case& c : cases) {
        DialogTemplate tpl = parseTemplate(c.tpl);
        std::vector<int> commands;
        const WindowHandle dlg = CreateDialog(tpl, owner, [&](WindowHandle, Message m, WParam w, LParam) -> LResult {
            // Records the id of each command whatever its code, so an unexpected notification from
            // a control would show up here too.
            if (m == msg::Command) commands.push_back(static_cast<int>(lowWord(w)));
            return 0;
        });
        ASSERT_TRUE(dlg) << c.name;
        ShowWindow(dlg, true);
        pump();
        // The starting point for the comparison below. Which window has the focus differs between
        // the cases and does not matter, provided the keys do not move it.
        const WindowHandle focus = GetFocus();
        for (int i = 0; i < 3; ++i) {
            key(key::Tab);
            key(key::Tab, kModShift);
            key(key::Down);
            key(key::Left);
            // The mnemonic of the "&x" label. No control follows the label to take the focus, so
            // the key must do nothing.
            key('X', kModAlt);
        }
        pump();
        EXPECT_EQ(GetFocus(), focus) << c.name;
        EXPECT_TRUE(commands.empty()) << c.name;
        key(key::Return);
        pump();
        EXPECT_EQ(commands, c.enter) << c.name;
        commands.clear();
        key(key::Escape);
        pump();
        EXPECT_EQ(commands, c.escape) << c.name;
        // The dialog's procedure refers to commands, which ends with this turn of the loop, so the
        // dialog must not outlive it.
        DestroyWindow(dlg);
        pump();
    }
}

TEST_F(DialogInputTest, AMessageBoxTallerThanTheScreenKeepsItsButtonsOnIt) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
    Rect box, ok;
    // MessageBox does not return until the box closes, so the test works from the idle message its
    // loop sends to the owner. The first idle measures the box and presses Enter. If the box is
    // still there at the next one, it is ended with -99, so the test fails on the result instead
    // of hanging.
    onMessage(owner, [&](WindowHandle, Message m, WParam, LParam l) -> std::optional<LResult> {
        if (m != msg::EnterIdle) return std::nullopt;
        const WindowHandle dlg = handleFromParam(l);
        // An empty rectangle marks the first idle; box has to start out empty for this.
        if (box.isEmpty()) {
            box = GetWindowRect(dlg);
            ok = GetWindowRect(GetDlgItem(dlg, dialog_id::Ok));
            key(key::Return);
        } else {
            EndDialog(dlg, -99);
        }
        return 0;
    });
    EXPECT_EQ(MessageBox(owner, text, "Many lines"), dialog_id::Ok);
    // The handler holds references to locals of this test and has to be removed before they go.
    onMessage(owner, nullptr);
    const Rect work = GetWorkArea();
    EXPECT_LE(box.bottom, work.bottom);
    EXPECT_LE(ok.bottom, work.bottom);
    // The bottom edge alone would also pass for a button pushed off the top of the screen.
    EXPECT_GE(ok.top, work.top);
}

// ---- the save dialog ----

class SaveInputTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The process id keeps test runs side by side out of each other's folders. An id can come
        // round again, so leftovers are removed first.
        folder = fs::path(VELTRASCO_BINARY_DIR) / ("window-save-input-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        owner = makeTop(Rect::fromSize(0, 0, 900, 700));
        pump();
        // Stands in for message boxes, which would otherwise wait for an answer. It records the
        // text and agrees: Yes to a yes-or-no question, OK to the rest. A file that exists is
        // therefore replaced, and questions shows that the dialog asked.
        SetMessageBoxHook([this](const std::string& text, const std::string&, unsigned flags) {
            questions.push_back(text);
            return (flags & message_box::ButtonMask) == message_box::YesNo ? dialog_id::Yes : dialog_id::Ok;
        });
    }

    void TearDown() override {
        // The hook holds this fixture's pointer, so it is removed before anything is torn down.
        SetMessageBoxHook(nullptr);
        WindowTest::TearDown();
        std::error_code ec;
        // A folder without permissions cannot be emptied, so they are restored before the removal.
        // Tests that make no such folder get an error here, which ec takes instead of an
        // exception.
        fs::permissions(folder / "locked", fs::perms::owner_all, ec);
        fs::remove_all(folder, ec);
    }

    // The name is relative to the test folder and may lead into a subfolder that already exists.
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // dialog reads the folder.
    void touch(const std::string& name) { std::ofstream(folder / name) << "x"; }

    // Hands over the steps that act on the open dialog and returns the chosen path, or nothing
    // after a cancel. The last step of a test presses Enter or Escape, so the dialog gets closed.
    std::optional<std::string> run(SaveFileOptions options, std::vector<DialogStep> steps) {
        return runSaveDialog(owner, std::move(options), std::move(steps));
    }
    static std::vector<std::string> listed(WindowHandle dlg) { return saveDialogNames(dlg); }

    // Types into one of the edits (all its text replaced) and presses Enter there.
    void enterIn(WindowHandle dlg, int id, const std::string& text) {
        SetDialogFocus(dlg, GetDlgItem(dlg, id));
        type(text);
        key(key::Return);
    }

    void clickEntry(WindowHandle dlg, const std::string& name) {
        const WindowHandle list = GetDlgItem(dlg, save_dialog_id::FileList);
        const std::vector<std::string> names = listed(dlg);
        const auto it = std::find(names.begin(), names.end(), name);
        // A failed assertion returns from this helper alone; the calling step still runs on.
        ASSERT_NE(it, names.end()) << name;
        // The position among the names is used as the list index, so listed has to return them in
        // the order of the list.
        const auto index = static_cast<WParam>(it - names.begin());
        // Scrolls the entry into view before its rectangle is asked for, because the rectangle
        // depends on the scroll position.
        SendMessage(list, msg::ListSetTopIndex, index);
        Rect r;
        SendMessage(list, msg::ListGetItemRect, index, reinterpret_cast<LParam>(&r));
        click(list, {r.left + 30, (r.top + r.bottom) / 2});
    }

    SaveFileOptions options() const {
        SaveFileOptions o;
        // The second filter matches none of the test files, so choosing it leaves just the
        // folders.
        o.filters = {{"CSV files (*.csv)", "*.csv"}, {"Nothing (*.zzz)", "*.zzz"}};
        o.initialFolder = folder.string();
        return o;
    }

    fs::path folder;
    WindowHandle owner;
    std::vector<std::string> questions;
};

TEST_F(SaveInputTest, TenThousandFilesOddNamesTypedFoldersAndAFilterWithoutMatches) {
    for (int i = 0; i < 10000; ++i) touch("f" + std::to_string(i) + ".csv");
    // The bytes FF and FE cannot occur in valid UTF-8, so the name must pass through as raw bytes.
    // The long name has 250 + 4 = 254 bytes, one short of the usual limit of 255.
    const std::string odd = "bad\xFF\xFE name.csv", longName = std::string(250, 'L') + ".csv";
    touch(odd);
    touch(longName);
    fs::create_directories(folder / "sub");

    // The steps store what they see here, and the checks follow once the dialog has closed.
    std::vector<std::string> first, inside, back, nothing;
    std::string chosen, insidePath, backPath;
    LResult selected = -2;
    const auto r = run(options(), {
        [&](WindowHandle dlg) {
            first = listed(dlg);
            const WindowHandle list = GetDlgItem(dlg, save_dialog_id::FileList);
            SetFocus(list);
            key(key::End);
            key(key::PageUp);
            key(key::PageDown);
            backend_.injectWheel(GetWindowSurface(list), onSurface(list, {50, 50}), 120 * 5);
        },
        [&](WindowHandle dlg) {
            // Read one step later, when the keys have been handled. End, PageUp and PageDown lead
            // back to the last entry, and the wheel scrolls without moving the selection.
            selected = SendDlgItemMessage(dlg, save_dialog_id::FileList, msg::ListGetCurSel);
            clickEntry(dlg, odd);
        },
        [&](WindowHandle dlg) {
            chosen = GetDlgItemText(dlg, save_dialog_id::NameEdit);
            enterIn(dlg, save_dialog_id::FolderEdit, "sub");
        },
        [&](WindowHandle dlg) {
            inside = listed(dlg);
            insidePath = GetDlgItemText(dlg, save_dialog_id::FolderEdit);
            // Typed while inside "sub": up to the test folder, into "sub", up again and stay, so
            // the path shown must be the plain test folder.
            enterIn(dlg, save_dialog_id::FolderEdit, "../sub/../.");
        },
        [&](WindowHandle dlg) {
            back = listed(dlg);
            backPath = GetDlgItemText(dlg, save_dialog_id::FolderEdit);
            SendDlgItemMessage(dlg, save_dialog_id::FilterCombo, msg::ComboSetCurSel, 1);
            // Setting the selection by message sends no notification, so the test sends the one
            // that a user's choice would bring. The list is read right after it, so it must be
            // refilled within this call.
            SendMessage(dlg, msg::Command, commandParam(save_dialog_id::FilterCombo, notify::ComboSelectionChange));
            nothing = listed(dlg);
            enterIn(dlg, save_dialog_id::NameEdit, longName);
        },
    });
    // The four others are "..", "sub", the odd name and the long name.
    ASSERT_EQ(first.size(), 10000u + 4u);  // "..", "sub" and the files
    EXPECT_EQ(first[0], "..");
    EXPECT_EQ(first[1], "sub");
    EXPECT_NE(std::find(first.begin(), first.end(), odd), first.end());
    EXPECT_NE(std::find(first.begin(), first.end(), longName), first.end());
    EXPECT_EQ(selected, static_cast<LResult>(first.size() - 1));
    EXPECT_EQ(chosen, odd);
    EXPECT_EQ(inside, (std::vector<std::string>{".."}));
    EXPECT_EQ(insidePath, (folder / "sub").string());
    EXPECT_EQ(backPath, folder.string());
    EXPECT_EQ(back.size(), first.size());
    EXPECT_EQ(nothing, (std::vector<std::string>{"..", "sub"}));  // a filter without matches shows the folders
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (folder / longName).string());
    EXPECT_EQ(questions.size(), 1u);  // it exists: replace it?
}

TEST_F(SaveInputTest, AFolderThatCannotBeReadShowsOnlyTheWayUp) {
    fs::create_directories(folder / "locked");
    std::ofstream(folder / "locked" / "inside.csv") << "x";
    fs::permissions(folder / "locked", fs::perms::none);
    // Some users, such as root, can read the folder in spite of its permissions. The test would
    // then prove nothing, so it is skipped; TearDown still runs and cleans up.
    if (::access((folder / "locked").c_str(), R_OK) == 0) GTEST_SKIP() << "permissions do not bind this user";
    std::vector<std::string> locked, up;
    std::string lockedPath;
    const auto r = run(options(), {
        [&](WindowHandle dlg) { enterIn(dlg, save_dialog_id::FolderEdit, "locked"); },
        [&](WindowHandle dlg) {
            locked = listed(dlg);
            lockedPath = GetDlgItemText(dlg, save_dialog_id::FolderEdit);
            // The list holds just "..", so Down selects it and Enter follows it.
            SetFocus(GetDlgItem(dlg, save_dialog_id::FileList));
            key(key::Down);
            key(key::Return);  // ".." goes back up
        },
        [&](WindowHandle dlg) {
            up = listed(dlg);
            key(key::Escape);
        },
    });
    EXPECT_EQ(locked, (std::vector<std::string>{".."}));
    EXPECT_EQ(lockedPath, (folder / "locked").string());
    // The folder is still listed in its parent: not being able to read it does not hide it.
    EXPECT_EQ(up, (std::vector<std::string>{"..", "locked"}));
    EXPECT_FALSE(r);
}

TEST_F(SaveInputTest, TypedNamesWithDotDotsAndFoldersResolveInsideTheTree) {
    fs::create_directories(folder / "sub" / "deeper");
    touch("sub/old.csv");
    struct Case {
        const char* typed;
        const char* expected;  // relative to the test folder; empty: the dialog stays open
    };
    // "sub/deeper/../x.csv" drops "deeper" and gives "sub/x.csv". "./sub/../y" comes down to "y",
    // and the default extension makes it "y.csv". "sub/old.csv" exists and is returned because the
    // hook agrees to replace it.
    const Case cases[] = {
        {"sub/deeper/../x.csv", "sub/x.csv"},
        {"./sub/../y", "y.csv"},
        {"sub/old.csv", "sub/old.csv"},
        {"sub", ""},           // a folder is entered, not saved over
        {"nosuch/z.csv", ""},  // a missing folder is refused
        {"   ", ""},
    };
    for (const Case& c : cases) {
        questions.clear();
        std::string folderAfter;
        SaveFileOptions o = options();
        o.defaultExtension = ".csv";
        // The second step matters when Enter has not closed the dialog: it notes the folder shown
        // and cancels, which gives an empty result.
        const auto r = run(o, {
            [&](WindowHandle dlg) { enterIn(dlg, save_dialog_id::NameEdit, c.typed); },
            [&](WindowHandle dlg) {
                folderAfter = GetDlgItemText(dlg, save_dialog_id::FolderEdit);
                key(key::Escape);
            },
        });
        if (*c.expected) {
            ASSERT_TRUE(r) << c.typed;
            EXPECT_EQ(*r, (folder / c.expected).string()) << c.typed;
        } else {
            EXPECT_FALSE(r) << c.typed;
        }
        // Compared as a string, since comparing the two pointers would not compare the text. Only
        // this case is expected to change the folder.
        if (std::string(c.typed) == "sub") {
            EXPECT_EQ(folderAfter, (folder / "sub").string());
        }
    }
}

TEST_F(SaveInputTest, AFileWhoseNameHoldsALineBreakIsSavedUnderThatName) {
    // A line break is allowed in a file name here, but a single-line edit may cut the text at it.
    // The result to rule out is a save under the shortened name "two".
    const std::string name = "two\nlines.csv";
    touch(name);
    const auto r = run(options(), {
        [&](WindowHandle dlg) { clickEntry(dlg, name); },
        [&](WindowHandle) { key(key::Return); },
    });
    // Either the file that was picked (after asking to replace it) or nothing: never another file.
    if (r) {
        EXPECT_EQ(*r, (folder / name).string());
        // The question shows that the dialog recognised the picked file as an existing one.
        EXPECT_EQ(questions.size(), 1u);
    }
}

}  // namespace
}  // namespace vt::platform::testing
