// Buttons, group boxes and static controls: mouse and keyboard behaviour, checks, owner drawing.
#include "tests/window/window_fixture.h"

namespace vt::platform::testing {
namespace {

// Puts controls on a fresh 400x300 top-level window and checks both sides of a button: the command
// messages that reach the host, and the state, check or pixels of the button itself. make creates
// a child of host and pumps, so creation and the first paint are over before a test acts. Tests
// then clear the record, inject input, pump, and compare; notes reads the record as it stands, so
// checking before the pump would miss messages still to be handled.
class ButtonTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        host = makeTop(Rect::fromSize(0, 0, 400, 300));
        pump();
    }

    WindowHandle make(Style type, const char* text, int id, const Rect& r, Style extra = 0) {
        const WindowHandle b = CreateWindow("BUTTON", text, style::Child | style::Visible | type | extra, r, host, id);
        EXPECT_TRUE(b);
        pump();
        return b;
    }

    // Command notifications the host received: (id, code).
    std::vector<std::pair<int, unsigned>> notes() const {
        // Keeps the order of arrival, so comparing the result with a whole list also proves that
        // nothing else was sent.
        std::vector<std::pair<int, unsigned>> out;
        for (const Received& r : receivedOf(msg::Command, host))
            out.emplace_back(static_cast<int>(lowWord(r.wparam)), highWord(r.wparam));
        return out;
    }

    WindowHandle host;
};

TEST_F(ButtonTest, AClickNotifiesOnReleaseInsideAndTogglesAutomaticButtons) {
    struct Case {
        Style type;
        // The check state after the first and after the second click. AutoThreeState goes 0, 1, 2;
        // AutoCheckBox goes 0, 1, 0; AutoRadioButton stays at 1, since a second click does not
        // clear it. The types without "Auto" stay at 0 because a click merely notifies the host.
        int checkAfterOne, checkAfterTwo;
    };
    const Case cases[] = {
        {button_style::PushButton, 0, 0},       {button_style::DefaultPushButton, 0, 0},
        {button_style::CheckBox, 0, 0},         {button_style::AutoCheckBox, 1, 0},
        {button_style::AutoThreeState, 1, 2},   {button_style::RadioButton, 0, 0},
        {button_style::AutoRadioButton, 1, 1},  {button_style::OwnerDraw, 0, 0},
    };
    // Ids run from 101 to 108, so a notification left over from an earlier button could not pass
    // for the current one.
    int id = 100;
    for (const Case& c : cases) {
        const WindowHandle b = make(c.type, "Press", ++id, Rect::fromSize(10, 10, 80, 24));
        clearReceived();
        click(b, {5, 5});
        pump();
        EXPECT_EQ(notes(), (std::vector<std::pair<int, unsigned>>{{id, notify::ButtonClicked}})) << c.type;
        EXPECT_EQ(SendMessage(b, msg::ButtonGetCheck), c.checkAfterOne) << c.type;
        EXPECT_EQ(GetFocus(), b);
        click(b, {5, 5});
        pump();
        EXPECT_EQ(SendMessage(b, msg::ButtonGetCheck), c.checkAfterTwo) << c.type;
        // The next button takes the same rectangle, so this one has to go first.
        DestroyWindow(b);
    }
}

TEST_F(ButtonTest, ReleasingOutsideCancelsAndDraggingBackInPressesAgain) {
    const WindowHandle b = make(button_style::PushButton, "Push", 7, Rect::fromSize(10, 10, 80, 24));
    clearReceived();
    press(b, {5, 5});
    pump();
    EXPECT_TRUE(SendMessage(b, msg::ButtonGetState) & button_state::Pushed);
    // The capture is what lets the button see moves and the release once the pointer has left its
    // 80x24 area.
    EXPECT_EQ(GetCapture(), b);
    moveTo(b, {200, 100}, 1);
    pump();
    EXPECT_FALSE(SendMessage(b, msg::ButtonGetState) & button_state::Pushed);
    release(b, {200, 100});
    pump();
    EXPECT_TRUE(notes().empty());
    EXPECT_FALSE(GetCapture());

    // The second round leaves and returns before the release. Going by way of the outside must
    // neither lose the click nor add a second one, so exactly one notification is expected.
    press(b, {5, 5});
    moveTo(b, {300, 5}, 1);
    moveTo(b, {6, 6}, 1);
    release(b, {6, 6});
    pump();
    EXPECT_EQ(notes().size(), 1u);
}

TEST_F(ButtonTest, SpacePressesTheFocusedButtonOnRelease) {
    const WindowHandle b = make(button_style::AutoCheckBox, "Check", 8, Rect::fromSize(10, 10, 80, 16));
    SetFocus(b);
    clearReceived();
    // Down and up are injected apart so that the state between them can be checked: pushed, but
    // not yet toggled or reported.
    backend_.injectKeyDown(GetWindowSurface(b), Key::Space);
    pump();
    EXPECT_TRUE(SendMessage(b, msg::ButtonGetState) & button_state::Pushed);
    EXPECT_TRUE(notes().empty());
    backend_.injectKeyUp(GetWindowSurface(b), Key::Space);
    pump();
    EXPECT_EQ(SendMessage(b, msg::ButtonGetCheck), Checked);
    EXPECT_EQ(notes().size(), 1u);
}

TEST_F(ButtonTest, AutomaticRadioButtonsClearTheRestOfTheirGroupOnly) {
    // The Group style starts a group that runs up to the next control with that style: A, B and C
    // form one, X begins another.
    const WindowHandle a = make(button_style::AutoRadioButton, "A", 1, Rect::fromSize(10, 10, 80, 16), style::Group);
    const WindowHandle b = make(button_style::AutoRadioButton, "B", 2, Rect::fromSize(10, 30, 80, 16));
    const WindowHandle c = make(button_style::AutoRadioButton, "C", 3, Rect::fromSize(10, 50, 80, 16));
    const WindowHandle other = make(button_style::AutoRadioButton, "X", 4, Rect::fromSize(10, 70, 80, 16), style::Group);
    // X is checked first, so a click in the other group that reached too far would show as X being
    // cleared.
    SendMessage(other, msg::ButtonSetCheck, Checked);
    click(a, {3, 3});
    // A was checked by the click before, so finding it unchecked shows that this click cleared it.
    click(c, {3, 3});
    pump();
    EXPECT_EQ(SendMessage(a, msg::ButtonGetCheck), Unchecked);
    EXPECT_EQ(SendMessage(b, msg::ButtonGetCheck), Unchecked);
    EXPECT_EQ(SendMessage(c, msg::ButtonGetCheck), Checked);
    EXPECT_EQ(SendMessage(other, msg::ButtonGetCheck), Checked);
    // Setting the check by message does not touch the others.
    SendMessage(b, msg::ButtonSetCheck, Checked);
    EXPECT_EQ(SendMessage(c, msg::ButtonGetCheck), Checked);
}

TEST_F(ButtonTest, DisabledButtonsIgnoreTheMouseAndMessagesClick) {
    const WindowHandle b = make(button_style::AutoCheckBox, "Off", 9, Rect::fromSize(10, 10, 80, 16), style::Disabled);
    clearReceived();
    click(b, {3, 3});
    pump();
    // The click message has to respect the disabled state just as the mouse does.
    SendMessage(b, msg::ButtonClick);
    EXPECT_EQ(SendMessage(b, msg::ButtonGetCheck), Unchecked);
    EXPECT_TRUE(receivedOf(msg::Command, host).empty());
    EnableWindow(b, true);
    SendMessage(b, msg::ButtonClick);
    EXPECT_EQ(SendMessage(b, msg::ButtonGetCheck), Checked);
    // The record was last cleared before the disabled attempts, so the single notification comes
    // from the click after enabling.
    EXPECT_EQ(notes().size(), 1u);
}

TEST_F(ButtonTest, OwnerDrawnButtonsAskTheParentWithTheirState) {
    std::vector<DrawItemInfo> draws;
    onMessage(host, [&](WindowHandle, Message m, WParam, LParam l) -> std::optional<LResult> {
        if (m != msg::DrawItem) return std::nullopt;
        const DrawItemInfo* info = reinterpret_cast<const DrawItemInfo*>(l);
        // The structure is copied so that its fields can be checked after the handler returns. The
        // copied device context pointer is not used again.
        draws.push_back(*info);
        info->dc->setPen(Pen{rgb(1, 2, 3), 3});  // changed state must not leak
        info->dc->fillRect(info->rect, rgb(0, 128, 0));
        return 1;
    });
    const WindowHandle b = make(button_style::OwnerDraw, "Label", 55, Rect::fromSize(20, 20, 60, 20));
    ASSERT_FALSE(draws.empty());
    const DrawItemInfo first = draws.back();
    EXPECT_EQ(first.controlType, ControlType::Button);
    EXPECT_EQ(first.controlId, 55);
    EXPECT_EQ(first.item, b);
    // The rectangle is in the button's own coordinates: it starts at 0,0 although the button sits
    // at 20,20 in the host.
    EXPECT_EQ(first.rect, (Rect{0, 0, 60, 20}));
    EXPECT_EQ(first.itemState & item_state::Selected, 0u);
    // 1200 green pixels mean that the fill covered the whole button and did not spill into the
    // host.
    EXPECT_EQ(GetWindowBitmap(host)->countColor(rgb(0, 128, 0)), 60 * 20);

    draws.clear();
    press(b, {5, 5});
    pump();
    ASSERT_FALSE(draws.empty());
    EXPECT_TRUE(draws.back().itemState & item_state::Selected);
    EXPECT_TRUE(draws.back().itemState & item_state::Focus);
    EXPECT_TRUE(draws.back().itemAction & item_action::Select);
    release(b, {5, 5});
    // The release has not been pumped yet, so its repaint may still land in the cleared list. The
    // check below therefore looks at the last entry, drawn after the button was disabled.
    draws.clear();
    EnableWindow(b, false);
    pump();
    ASSERT_FALSE(draws.empty());
    EXPECT_TRUE(draws.back().itemState & item_state::Disabled);
}

TEST_F(ButtonTest, PaintedButtonsUseTheClassicColours) {
    // The text is empty so that no letter can cover the pixel read in the middle.
    const WindowHandle b = make(button_style::PushButton, "", 1, Rect::fromSize(10, 10, 60, 20));
    const Bitmap& bmp = *GetWindowBitmap(host);
    // Raised: white highlight on the top-left, dark shadow on the bottom-right, face inside.
    EXPECT_EQ(bmp.pixel(10, 10), sysColor(SysColor::ButtonHighlight));
    // The last pixel inside the button: 10 + 60 - 1 = 69 across and 10 + 20 - 1 = 29 down.
    EXPECT_EQ(bmp.pixel(69, 29), sysColor(SysColor::DarkShadow3D));
    EXPECT_EQ(bmp.pixel(40, 20), sysColor(SysColor::ButtonFace));
    // The default button wears a black ring.
    SendMessage(b, msg::ButtonSetStyle, button_style::DefaultPushButton, 1);
    pump();
    EXPECT_EQ(bmp.pixel(10, 10), rgb(0, 0, 0));
    EXPECT_EQ(bmp.pixel(69, 29), rgb(0, 0, 0));
    // The ring takes the outermost pixel, so the raised edge moves in by one.
    EXPECT_EQ(bmp.pixel(11, 11), sysColor(SysColor::ButtonHighlight));
}

TEST_F(ButtonTest, CheckBoxesDrawAMarkWhenChecked) {
    const WindowHandle b = make(button_style::AutoCheckBox, "", 1, Rect::fromSize(10, 10, 20, 13));
    const Bitmap& bmp = *GetWindowBitmap(host);
    // The inside of the 13-pixel box at 10,10: two pixels of frame on each side leave 9x9 from
    // 12,12. The empty label adds no text-coloured pixels of its own.
    const Rect box = Rect::fromSize(12, 12, 9, 9);
    EXPECT_EQ(bmp.countColor(sysColor(SysColor::WindowText), box), 0);
    SendMessage(b, msg::ButtonSetCheck, Checked);
    pump();
    EXPECT_EQ(bmp.countColor(sysColor(SysColor::WindowText), box), 21);  // 7 columns, 3 pixels each
}

TEST_F(ButtonTest, GroupBoxesAndLabelsLetTheMouseThrough) {
    const WindowHandle group = make(button_style::GroupBox, "Group", 1, Rect::fromSize(0, 0, 200, 100));
    const WindowHandle label = CreateWindow("STATIC", "Label", style::Child | style::Visible, Rect::fromSize(10, 120, 80, 12), host, 2);
    const WindowHandle clickable = CreateWindow("STATIC", "Link", style::Child | style::Visible | static_style::Notify,
                                                Rect::fromSize(10, 140, 80, 12), host, 3);
    pump();
    clearReceived();
    click(group, {50, 50});
    click(label, {5, 5});
    click(clickable, {5, 5});
    pump();
    // The host gets the button-down for the group box and the plain label; the static with the
    // Notify style keeps its click and sends a command instead.
    EXPECT_EQ(receivedOf(msg::LeftButtonDown, host).size(), 2u);
    EXPECT_EQ(notes(), (std::vector<std::pair<int, unsigned>>{{3, notify::StaticClicked}}));
    EXPECT_EQ(SendMessage(group, msg::GetDialogCode), static_cast<LResult>(dialog_code::Static));
}

TEST_F(ButtonTest, StaticsAskTheirParentForTheBackground) {
    onMessage(host, [](WindowHandle, Message m, WParam w, LParam) -> std::optional<LResult> {
        if (m != msg::ControlColour) return std::nullopt;
        // The label has no text, so this colour cannot take pixels away from the 30 x 10 = 300
        // counted below.
        reinterpret_cast<DeviceContext*>(w)->setTextColor(rgb(255, 255, 255));
        return control_colour::fill(rgb(10, 20, 30));
    });
    CreateWindow("STATIC", "", style::Child | style::Visible, Rect::fromSize(10, 10, 30, 10), host, 1);
    pump();
    EXPECT_EQ(GetWindowBitmap(host)->countColor(rgb(10, 20, 30)), 300);
}

}  // namespace
}  // namespace vt::platform::testing
