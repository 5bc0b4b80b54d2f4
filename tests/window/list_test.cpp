// List boxes, combo boxes and scroll bars: items, selection by keys and mouse, scrolling,
// owner drawing, notifications and the combo box's pop-up list.
#include "platform/window/control_scroll_bar.h"
#include "platform/window/scroll_bar.h"
#include "tests/window/window_fixture.h"

namespace vt::platform::testing {
namespace {

// The host window stands in for a dialog that owner-draws its controls. It answers the measure and
// draw requests and keeps a copy of both, so a test can check what a control asked for and which
// rows it painted. The combo box tests below reuse it.
class ListTest : public WindowTest {
protected:
    // Ten rows of 15 fill exactly the 150 pixels that makeList leaves for items, so no row is cut
    // off and the page arithmetic in the tests comes out even.
    static constexpr int kRow = 15;

    void SetUp() override {
        WindowTest::SetUp();
        host = makeTop(Rect::fromSize(0, 0, 500, 400));
        onMessage(host, [this](WindowHandle, Message m, WParam, LParam l) -> std::optional<LResult> {
            if (m == msg::MeasureItem) {
                // The copy is taken before the height is filled in, so `measured` shows the
                // request as the control sent it, not the answer.
                measured.push_back(*reinterpret_cast<MeasureItemInfo*>(l));
                reinterpret_cast<MeasureItemInfo*>(l)->itemHeight = kRow;
                return 1;
            }
            if (m == msg::DrawItem) {
                const DrawItemInfo* info = reinterpret_cast<const DrawItemInfo*>(l);
                drawn.push_back(*info);
                // Selection wins over the striping by odd and even item. The test that reads a
                // pixel back relies on this blue.
                const Color c = (info->itemState & item_state::Selected) ? rgb(0, 0, 200)
                                                                          : (info->itemId % 2 ? rgb(255, 255, 255) : rgb(237, 243, 254));
                info->dc->fillRect(info->rect, c);
                return 1;
            }
            return std::nullopt;
        });
        pump();
    }

    // An owner-drawn list of `count` placeholder items, 150 pixels of items high (10 rows).
    WindowHandle makeList(int count, Style extra = 0) {
        // The height is the 150 pixels of items plus 2 pixels of border above and below. The list
        // has no HasStrings style, so the values added below are kept as item data and are never
        // read as text pointers.
        const WindowHandle l = CreateWindow("LISTBOX", "",
                                            style::Child | style::Visible | style::Border | style::VScroll |
                                                list_style::OwnerDrawFixed | list_style::Notify | extra,
                                            Rect::fromSize(20, 20, 200, 150 + 4), host, 110);
        EXPECT_TRUE(l);
        for (int i = 0; i < count; ++i) SendMessage(l, msg::ListAddString, 0, static_cast<LParam>(1000 + i));
        // Creation and first painting have to be over before the records are cleared; otherwise
        // their messages would show up in the test's own counts. `measured` is not cleared here,
        // so a test that counts measure requests clears it itself.
        pump();
        clearReceived();
        drawn.clear();
        return l;
    }

    // The notification codes the host got from control `id`, in order of arrival. The low word of
    // the command's wparam is the control id and the high word is the code.
    std::vector<unsigned> notes(int id) const {
        std::vector<unsigned> out;
        for (const Received& r : receivedOf(msg::Command, host))
            if (static_cast<int>(lowWord(r.wparam)) == id) out.push_back(highWord(r.wparam));
        return out;
    }
    LResult sel(WindowHandle l) { return SendMessage(l, msg::ListGetCurSel); }
    LResult top(WindowHandle l) { return SendMessage(l, msg::ListGetTopIndex); }
    // The middle of a row in the list's own coordinates, past the 2 pixel border: row(3) is y = 2
    // + 45 + 7 = 54. It counts from the top visible row, so after scrolling it is not the item's
    // index.
    Point row(int visibleRow) const { return {50, 2 + visibleRow * kRow + kRow / 2}; }

    WindowHandle host;
    std::vector<MeasureItemInfo> measured;
    std::vector<DrawItemInfo> drawn;
};

TEST_F(ListTest, ItemsMessagesAndTheirErrors) {
    const WindowHandle l = CreateWindow("LISTBOX", "", style::Child | style::Visible | list_style::HasStrings,
                                        Rect::fromSize(0, 0, 100, 100), host, 5);
    EXPECT_EQ(SendMessage(l, msg::ListAddString, 0, reinterpret_cast<LParam>("beta")), 0);
    EXPECT_EQ(SendMessage(l, msg::ListAddString, 0, reinterpret_cast<LParam>("delta")), 1);
    // The list goes from beta, delta to beta, gamma, delta, and the next insertion puts alpha in
    // front. Index 9 is past the end of the four items and is refused, not treated as an append.
    EXPECT_EQ(SendMessage(l, msg::ListInsertString, 1, reinterpret_cast<LParam>("gamma")), 1);
    EXPECT_EQ(SendMessage(l, msg::ListInsertString, 0, reinterpret_cast<LParam>("alpha")), 0);
    EXPECT_EQ(SendMessage(l, msg::ListInsertString, 9, reinterpret_cast<LParam>("x")), ListError);
    EXPECT_EQ(SendMessage(l, msg::ListGetCount), 4);
    char buf[32];
    // Asserted, not just expected, so that a wrong length ends the test before the text is copied
    // into the fixed buffer.
    ASSERT_EQ(SendMessage(l, msg::ListGetTextLength, 2), 5);
    SendMessage(l, msg::ListGetText, 2, reinterpret_cast<LParam>(buf));
    EXPECT_STREQ(buf, "gamma");
    EXPECT_EQ(SendMessage(l, msg::ListGetText, 4, reinterpret_cast<LParam>(buf)), ListError);
    // Starting at -1 searches from the first item, and case is ignored, so DEL finds delta at
    // index 3.
    EXPECT_EQ(SendMessage(l, msg::ListFindString, static_cast<WParam>(-1), reinterpret_cast<LParam>("DEL")), 3);

    EXPECT_EQ(SendMessage(l, msg::ListGetCurSel), -1);
    EXPECT_EQ(SendMessage(l, msg::ListSetCurSel, 2), 2);
    // An index out of range is an error and also clears the selection, which was 2 until then.
    EXPECT_EQ(SendMessage(l, msg::ListSetCurSel, 7), ListError);
    EXPECT_EQ(SendMessage(l, msg::ListGetCurSel), -1);
    SendMessage(l, msg::ListSetCurSel, 3);
    // Deleting returns the number of items left. Removing item 1 shifts the selected item from 3
    // to 2; removing the selected item itself, two lines on, leaves nothing selected.
    EXPECT_EQ(SendMessage(l, msg::ListDeleteString, 1), 3);  // the selection moves with its item
    EXPECT_EQ(SendMessage(l, msg::ListGetCurSel), 2);
    EXPECT_EQ(SendMessage(l, msg::ListDeleteString, 2), 2);
    EXPECT_EQ(SendMessage(l, msg::ListGetCurSel), -1);
    EXPECT_EQ(SendMessage(l, msg::ListSetItemData, 0, 99), 0);
    EXPECT_EQ(SendMessage(l, msg::ListGetItemData, 0), 99);
    EXPECT_EQ(SendMessage(l, msg::ListSetSel, 1, 0), ListError);  // single selection only
    SendMessage(l, msg::ListResetContent);
    EXPECT_EQ(SendMessage(l, msg::ListGetCount), 0);
    EXPECT_EQ(SendMessage(l, msg::ListGetCurSel), -1);
    EXPECT_TRUE(receivedOf(msg::Command, host).empty());  // changes by message are silent
}

// Sorting ignores case and keeps equal texts in the order they were added, which is why Apple
// comes before apple. Texts can be read back although HasStrings is not set.
TEST_F(ListTest, SortedListsKeepTheirOrder) {
    const WindowHandle l = CreateWindow("LISTBOX", "", style::Child | style::Visible | list_style::Sort,
                                        Rect::fromSize(0, 0, 100, 100), host, 5);
    for (const char* s : {"pear", "Apple", "banana", "apple"}) SendMessage(l, msg::ListAddString, 0, reinterpret_cast<LParam>(s));
    std::vector<std::string> got;
    char buf[16];
    for (int i = 0; i < 4; ++i) {
        SendMessage(l, msg::ListGetText, static_cast<WParam>(i), reinterpret_cast<LParam>(buf));
        got.emplace_back(buf);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"Apple", "apple", "banana", "pear"}));
}

TEST_F(ListTest, OwnerDrawnFixedListsMeasureOnceAndDrawEachVisibleItem) {
    const WindowHandle l = makeList(0);
    // Creating the list already caused a measure request, so it is dropped here; what follows must
    // not cause another.
    measured.clear();
    for (int i = 0; i < 30; ++i) SendMessage(l, msg::ListAddString, 0, static_cast<LParam>(i));
    SendMessage(l, msg::ListSetCurSel, 1);
    pump();
    EXPECT_TRUE(measured.empty());  // asked once, when the list was first painted
    EXPECT_EQ(SendMessage(l, msg::ListGetItemHeight), kRow);
    std::vector<int> ids;
    for (const DrawItemInfo& d : drawn) ids.push_back(d.itemId);
    // All the changes above are painted in one pass at the pump: 30 items were added, but each of
    // the ten visible ones is drawn once, from the top down, and none of the others.
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const DrawItemInfo& second = drawn[1];
    EXPECT_EQ(second.controlType, ControlType::ListBox);
    EXPECT_EQ(second.controlId, 110);
    EXPECT_EQ(second.item, l);
    EXPECT_EQ(second.itemData, 1);  // lists without strings keep the value given as data
    EXPECT_TRUE(second.itemState & item_state::Selected);
    EXPECT_FALSE(drawn[0].itemState & item_state::Selected);
    EXPECT_EQ(second.rect.height(), kRow);
    // Item rectangles are relative to the list, not to the host: the second row starts at 2 + 15 =
    // 17.
    EXPECT_EQ(second.rect.top, 2 + kRow);
    // The items' drawing stays left of the scroll bar.
    const int bar = GetSystemMetric(SystemMetric::ScrollBarWidth);
    EXPECT_EQ(second.rect.right, 200 - 2 - bar);
    // The list paints into its host's bitmap, so the list's own offset of 20 is added. The point
    // is 3 pixels into the second row, which is the selected one.
    EXPECT_EQ(GetWindowBitmap(host)->pixel(20 + 100, 20 + 2 + kRow + 3), rgb(0, 0, 200));
}

TEST_F(ListTest, TheMeasureRequestHappensOnceForAnEmptyList) {
    // Cleared before the list exists, so the count of one covers its creation, the adding of three
    // items and the first painting.
    measured.clear();
    const WindowHandle l = makeList(3);
    (void)l;
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_EQ(measured[0].controlType, ControlType::ListBox);
    EXPECT_EQ(measured[0].controlId, 110);
}

TEST_F(ListTest, KeysMoveTheSelectionAndKeepItVisible) {
    const WindowHandle l = makeList(35);
    SetFocus(l);
    struct Step {
        unsigned key;
        int sel, top;
    };
    // With 35 items and 10 rows the top index can be at most 25. The first Down selects item 0
    // because nothing was selected. A page key moves by nine, one less than the visible rows: from
    // 1 to 10, which needs top 1, then to 19 with top 10. Up to 18 does not scroll, as that row is
    // still in view. At either end the keys stay put instead of going round.
    const Step steps[] = {
        {key::Down, 0, 0},  {key::Down, 1, 0},      {key::PageDown, 10, 1}, {key::PageDown, 19, 10},
        {key::Up, 18, 10},  {key::End, 34, 25},     {key::Down, 34, 25},    {key::PageUp, 25, 25},
        {key::Home, 0, 0},  {key::Up, 0, 0},
    };
    int changes = 0;
    LResult previous = sel(l);
    for (const Step& s : steps) {
        key(s.key);
        pump();
        EXPECT_EQ(sel(l), s.sel) << "key " << s.key;
        EXPECT_EQ(top(l), s.top) << "key " << s.key;
        // Eight of the ten keys change the selection; Down on the last item and Up on the first do
        // not. The starting value is -1, so the first Down counts as a change.
        if (sel(l) != previous) ++changes;
        previous = sel(l);
    }
    // One notification for each change, none when the selection stayed.
    EXPECT_EQ(static_cast<int>(notes(110).size()), changes);
    for (unsigned n : notes(110)) EXPECT_EQ(n, notify::ListSelectionChange);
}

TEST_F(ListTest, ClicksSelectDoubleClicksNotifyAndTheWheelScrolls) {
    const WindowHandle l = makeList(35);
    click(l, row(3));
    pump();
    EXPECT_EQ(sel(l), 3);
    EXPECT_EQ(GetFocus(), l);
    EXPECT_EQ(notes(110), (std::vector<unsigned>{notify::ListSelectionChange}));
    clearReceived();
    click(l, row(3));
    pump();
    EXPECT_TRUE(notes(110).empty());  // the same item again
    // The first press selects row 4 and the second reports the double click, so the selection
    // change has to arrive first.
    doubleClick(l, row(4));
    pump();
    EXPECT_EQ(sel(l), 4);
    EXPECT_EQ(notes(110), (std::vector<unsigned>{notify::ListSelectionChange, notify::ListDoubleClick}));

    // One notch of 120 towards the user scrolls three rows. The two half notches that follow must
    // add up to one whole notch and bring the top from 3 back to 0.
    backend_.injectWheel(GetWindowSurface(l), onSurface(l, row(1)), -120);
    pump();
    EXPECT_EQ(top(l), 3);
    backend_.injectWheel(GetWindowSurface(l), onSurface(l, row(1)), 60);
    backend_.injectWheel(GetWindowSurface(l), onSurface(l, row(1)), 60);
    pump();
    EXPECT_EQ(top(l), 0);
    EXPECT_EQ(sel(l), 4);  // scrolling leaves the selection
    clearReceived();
    // In an emptied list the third row holds no item, so clicking there must select nothing.
    SendMessage(l, msg::ListResetContent);
    click(l, row(2));
    pump();
    EXPECT_EQ(sel(l), -1);
}

TEST_F(ListTest, TheScrollBarArrowsPagesAndThumbMoveTheTopIndex) {
    const WindowHandle l = makeList(35);
    const int bar = GetSystemMetric(SystemMetric::ScrollBarWidth);
    const int x = 200 - 2 - bar / 2;
    click(l, {x, 2 + bar / 2});  // up arrow at the top: nothing to do
    pump();
    EXPECT_EQ(top(l), 0);
    click(l, {x, 154 - 2 - bar / 2});  // down arrow
    pump();
    EXPECT_EQ(top(l), 1);
    // The track moves by a full page of ten rows, from 1 to 11, while the PageDown key moves the
    // selection by only nine.
    click(l, {x, 120});  // the track below the thumb: a page
    pump();
    EXPECT_EQ(top(l), 11);
    // Drag the thumb from the top to the bottom.
    SendMessage(l, msg::ListSetTopIndex, 0);
    // Ten pixels below the up arrow, which is on the thumb only while the list is at its top;
    // hence the reset to 0 just before.
    const int thumbY = 2 + bar + 10;
    press(l, {x, thumbY});
    moveTo(l, {x, thumbY - 200}, 1);
    pump();
    EXPECT_EQ(top(l), 0);
    // Pulling far beyond either end of the track stops at the first or last top index, here 35 -
    // 10 = 25.
    moveTo(l, {x, thumbY + 400}, 1);
    release(l, {x, thumbY + 400});
    pump();
    EXPECT_EQ(top(l), 25);
    EXPECT_FALSE(GetCapture());
    EXPECT_EQ(sel(l), -1);
    // A top index set by message is kept inside the list.
    SendMessage(l, msg::ListSetTopIndex, 30);
    EXPECT_EQ(top(l), 25);
    SendMessage(l, msg::ListSetTopIndex, 4);
    EXPECT_EQ(top(l), 4);
}

TEST(ScrollBarModelTest, GeometryAndDragFollowThePosition) {
    ScrollBarModel m;
    m.setRect(Rect::fromSize(0, 0, 17, 200));
    // The highest position is the one that shows the last full page: 99 - 10 + 1 = 90.
    m.setRange(0, 99, 10);  // 100 rows, 10 visible: positions 0..90
    EXPECT_EQ(m.maxPosition(), 90);
    EXPECT_TRUE(m.isActive());
    // setPosition tells whether the position changed, not whether the value was in range: -5 is
    // clamped to 0, where the bar already stood, while 500 is clamped to 90 and does move it.
    EXPECT_FALSE(m.setPosition(-5));
    EXPECT_EQ(m.position(), 0);
    EXPECT_TRUE(m.setPosition(500));
    EXPECT_EQ(m.position(), 90);
    // The track is 200 less two arrows of 17, so 166 pixels. The thumb takes the page's share of
    // it, 16 after rounding down.
    const Rect t = m.thumbRect();
    EXPECT_EQ(t.bottom, 200 - 17);  // at the end of the track
    EXPECT_EQ(t.height(), 166 * 10 / 100);
    struct Hit {
        Point p;
        ScrollBarModel::Part part;
    };
    m.setPosition(0);
    // At position 0 the thumb covers y 17 to 32, so 20 hits it and 100 lies in the track beyond.
    // The last point is beside the bar, which is 17 wide.
    const Hit hits[] = {{{8, 5}, ScrollBarModel::Part::ArrowBack},
                        {{8, 195}, ScrollBarModel::Part::ArrowForward},
                        {{8, 20}, ScrollBarModel::Part::Thumb},
                        {{8, 100}, ScrollBarModel::Part::PageForward},
                        {{30, 100}, ScrollBarModel::Part::None}};
    for (const Hit& h : hits) EXPECT_EQ(m.hitTest(h.p), h.part) << h.p.y;
    // A press returns the scroll code to act on. On the thumb it returns -1 and starts a drag
    // instead, and further down a bar with nothing to scroll returns -1 even on its arrow.
    EXPECT_EQ(m.press({8, 100}), static_cast<int>(scroll_code::PageDown));
    m.release();
    EXPECT_EQ(m.press({8, 20}), -1);
    EXPECT_TRUE(m.dragging());
    // The thumb can travel 166 - 16 = 150 pixels over 90 positions, so 75 pixels lead to 45. The
    // distance counts from where the thumb was pressed.
    EXPECT_EQ(m.drag({8, 20 + 75}), 45);  // half of the movable 150 pixels
    EXPECT_TRUE(m.release());
    m.setRange(0, 5, 10);  // everything fits
    EXPECT_FALSE(m.isActive());
    EXPECT_EQ(m.press({8, 5}), -1);
}

TEST(ScrollTargetTest, EachCodeLeadsToItsFirstRow) {
    // First row 10 of 40, 8 rows to a page; the thumb codes carry their own position.
    struct Case {
        unsigned code;
        int pos;
        // No value means the code asks for no scrolling. EndScroll gives none even though it
        // carries a position.
        std::optional<int> first;
    };
    const Case cases[] = {
        {scroll_code::LineUp, 0, 9},         {scroll_code::LineDown, 0, 11},
        {scroll_code::PageUp, 0, 2},         {scroll_code::PageDown, 0, 18},
        {scroll_code::ThumbTrack, 25, 25},   {scroll_code::ThumbPosition, 3, 3},
        {scroll_code::Top, 0, 0},            {scroll_code::Bottom, 0, 40},
        {scroll_code::EndScroll, 7, std::nullopt},
    };
    // The arguments after the position are the current first row, the rows in a page and the
    // highest first row. Paging from 10 by 8 gives 2 and 18.
    for (const Case& c : cases) EXPECT_EQ(ScrollTarget(c.code, c.pos, 10, 8, 40), c.first) << c.code;
}

TEST_F(ListTest, AStandAloneScrollBarReportsToItsParent) {
    const WindowHandle bar = CreateWindow("SCROLLBAR", "", style::Child | style::Visible | scroll_style::Vertical,
                                          Rect::fromSize(300, 20, 17, 200), host, 70);
    ScrollInfo info;
    info.max = 99;
    info.page = 10;
    info.pos = 50;
    EXPECT_EQ(SendMessage(bar, msg::ScrollSetInfo, 1, reinterpret_cast<LParam>(&info)), 50);
    pump();
    clearReceived();
    // One click on the down arrow gives two messages, the line step and then the end of scrolling.
    // Both go to the parent, with the bar's handle in lparam.
    click(bar, {8, 195});
    pump();
    const std::vector<Received> got = receivedOf(msg::VScroll, host);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(lowWord(got[0].wparam), scroll_code::LineDown);
    EXPECT_EQ(lowWord(got[1].wparam), scroll_code::EndScroll);
    EXPECT_EQ(handleFromParam(got[0].lparam), bar);
    // The parent decides: the position moves only when it is told.
    EXPECT_EQ(SendMessage(bar, msg::ScrollGetPosition), 50);
    // A position set by message is clamped as well: 200 becomes 99 - 10 + 1 = 90.
    SendMessage(bar, msg::ScrollSetPosition, 200, 1);
    EXPECT_EQ(SendMessage(bar, msg::ScrollGetPosition), 90);
}

class ComboTest : public ListTest {
protected:
    WindowHandle makeCombo(std::initializer_list<const char*> items, Style extra = 0) {
        const WindowHandle c = CreateWindow("COMBOBOX", "",
                                            style::Child | style::Visible | style::VScroll | combo_style::DropDownList | extra,
                                            Rect::fromSize(20, 20, 150, 120), host, 132);
        EXPECT_TRUE(c);
        for (const char* s : items) SendMessage(c, msg::ComboAddString, 0, reinterpret_cast<LParam>(s));
        // With no items there is nothing to select, so a test that adds its own items afterwards
        // has to set the selection itself.
        SendMessage(c, msg::ComboSetCurSel, 0);
        pump();
        clearReceived();
        return c;
    }
    // The argument is not used: the result is the first top-level window of class LISTBOX, or an
    // empty handle. That works while at most one combo box is open and no list box is created as a
    // top-level window; list boxes that are children of the host are not met here.
    WindowHandle popupOf(WindowHandle) {
        for (WindowHandle t : GetTopLevelWindows())
            if (GetClassName(t) == "LISTBOX") return t;
        return {};
    }
    LResult comboSel(WindowHandle c) { return SendMessage(c, msg::ComboGetCurSel); }
};

TEST_F(ComboTest, TheFieldTakesItsOwnHeightAndShowsTheSelection) {
    const WindowHandle c = makeCombo({"- none -", "Best short-term", "Best long-term"});
    // makeCombo asks for a height of 120, but the closed field does not take it.
    EXPECT_LT(GetChildRect(c).height(), 40);
    EXPECT_EQ(GetWindowText(c), "- none -");
    EXPECT_EQ(SendMessage(c, msg::ComboGetCount), 3);
    char buf[32];
    SendMessage(c, msg::ComboGetItemText, 2, reinterpret_cast<LParam>(buf));
    EXPECT_STREQ(buf, "Best long-term");
    // As with list boxes, a bad index both fails and clears the selection, and the window text
    // follows by becoming empty.
    EXPECT_EQ(SendMessage(c, msg::ComboSetCurSel, 5), ComboError);
    EXPECT_EQ(comboSel(c), -1);
    EXPECT_EQ(GetWindowText(c), "");
    EXPECT_TRUE(receivedOf(msg::Command, host).empty());
}

TEST_F(ComboTest, ClickingOpensThePopupAndChoosingAnItemClosesIt) {
    const WindowHandle c = makeCombo({"- none -", "Best short-term", "Best long-term", "Worst short-term", "Worst long-term"});
    const std::size_t surfacesBefore = backend_.surfaces().size();
    click(c, centre(c));
    pump();
    ASSERT_EQ(SendMessage(c, msg::ComboGetDroppedState), 1);
    const WindowHandle popup = popupOf(c);
    ASSERT_TRUE(popup);
    EXPECT_EQ(backend_.surfaces().size(), surfacesBefore + 1);  // a pop-up surface of its own
    EXPECT_EQ(GetWindowRect(popup).top, GetWindowRect(c).bottom);
    // The combo box keeps the focus while its list is open, so keys still go to it and not to the
    // pop-up.
    EXPECT_EQ(GetFocus(), c);
    EXPECT_EQ(notes(132), (std::vector<unsigned>{notify::ComboDropDown}));

    clearReceived();
    const int itemH = static_cast<int>(SendMessage(popup, msg::ListGetItemHeight));
    // The middle of the third row, so the item chosen is index 2.
    click(popup, {20, 1 + itemH * 2 + itemH / 2});
    pump();
    EXPECT_EQ(SendMessage(c, msg::ComboGetDroppedState), 0);
    // Closing destroys the pop-up and its surface rather than hiding them, so a handle from
    // popupOf must not be kept. The parent hears of the new selection before it hears that the
    // list closed.
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(comboSel(c), 2);
    EXPECT_EQ(notes(132), (std::vector<unsigned>{notify::ComboSelectionChange, notify::ComboCloseUp}));
    EXPECT_EQ(backend_.surfaces().size(), surfacesBefore);
}

TEST_F(ComboTest, ClickingOutsideOrEscapeClosesWithoutAChange) {
    const WindowHandle c = makeCombo({"a", "b", "c"});
    click(c, centre(c));
    pump();
    const WindowHandle popup = popupOf(c);
    ASSERT_TRUE(popup);
    clearReceived();
    // A click elsewhere only closes the list: the selection stays at 0, no selection change is
    // reported, and the host never sees the button press.
    click(host, {400, 300});
    pump();
    EXPECT_EQ(SendMessage(c, msg::ComboGetDroppedState), 0);
    EXPECT_EQ(comboSel(c), 0);
    EXPECT_EQ(notes(132), (std::vector<unsigned>{notify::ComboCloseUp}));
    EXPECT_TRUE(receivedOf(msg::LeftButtonDown, host).empty());  // the closing click is the list's

    key(key::F1 + 3);  // F4 opens
    pump();
    ASSERT_EQ(SendMessage(c, msg::ComboGetDroppedState), 1);
    // Moving in the open list does not commit anything by itself; Escape drops the move and the
    // selection is still 0. After Alt+Down opens the list again, two Downs from 0 and Return make
    // it 2.
    key(key::Down);
    key(key::Escape);
    pump();
    EXPECT_EQ(SendMessage(c, msg::ComboGetDroppedState), 0);
    EXPECT_EQ(comboSel(c), 0);
    key(key::Down, kModAlt);
    key(key::Down);
    key(key::Down);
    key(key::Return);
    pump();
    EXPECT_EQ(comboSel(c), 2);
}

TEST_F(ComboTest, KeysChangeTheSelectionOfAClosedComboAndNotify) {
    const WindowHandle c = makeCombo({"alpha", "beta", "gamma", "delta"});
    SetFocus(c);
    struct Step {
        unsigned key;
        int sel;
    };
    const Step steps[] = {{key::Down, 1}, {key::Down, 2}, {key::End, 3}, {key::Down, 3}, {key::Home, 0}, {key::Up, 0}};
    for (const Step& s : steps) {
        key(s.key);
        pump();
        EXPECT_EQ(comboSel(c), s.sel) << s.key;
    }
    // Six keys but four changes, to 1, 2, 3 and 0; Down on the last item and Up on the first send
    // nothing.
    EXPECT_EQ(notes(132).size(), 4u);
    // Typing a letter on the closed combo box selects the item that begins with it, here gamma.
    type("g");
    pump();
    EXPECT_EQ(comboSel(c), 2);
}

TEST_F(ComboTest, OwnerDrawnCombosAskTheirParentForFieldAndItems) {
    const WindowHandle c = makeCombo({}, combo_style::OwnerDrawFixed);
    // Without strings, the value given is the item's data; the draw request hands it back as 501
    // for the selected item 1.
    for (int i = 0; i < 3; ++i) SendMessage(c, msg::ComboAddString, 0, static_cast<LParam>(500 + i));
    SendMessage(c, msg::ComboSetCurSel, 1);
    drawn.clear();
    pump();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().controlType, ControlType::ComboBox);
    // The closed field is requested like an item, but with the ComboBoxEdit state, which is how
    // the parent tells it from a row of the list.
    EXPECT_TRUE(drawn.back().itemState & item_state::ComboBoxEdit);
    EXPECT_EQ(drawn.back().itemId, 1);
    EXPECT_EQ(drawn.back().itemData, 501);
    drawn.clear();
    click(c, centre(c));
    pump();
    int listItems = 0;
    for (const DrawItemInfo& d : drawn)
        if (!(d.itemState & item_state::ComboBoxEdit)) {
            ++listItems;
            EXPECT_EQ(d.controlId, 132);
            // The rows are painted in the pop-up, yet the request names the combo box and its id,
            // so the parent never has to know the pop-up's handle.
            EXPECT_EQ(d.item, c);
        }
    EXPECT_EQ(listItems, 3);
}

}  // namespace
}  // namespace vt::platform::testing
