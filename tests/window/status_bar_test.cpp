// Status bars: placement along the parent's bottom, parts, texts, owner-drawn parts.
#include "tests/window/window_fixture.h"

namespace vt::platform::testing {
namespace {

class StatusBarTest : public WindowTest {};

TEST_F(StatusBarTest, ItPlacesItselfAtTheBottomAndFollowsTheParent) {
    const WindowHandle frame = makeTop(Rect::fromSize(0, 0, 400, 300));
    // The rectangle is empty on purpose of the test: the bar works out its own place, the full
    // width of 400 with its lower edge at 300.
    const WindowHandle bar = CreateWindow("STATUSBAR", "Ready", style::Child | style::Visible | status_style::SizeGrip,
                                          Rect{}, frame, 1);
    ASSERT_TRUE(bar);
    Rect r = GetChildRect(bar);
    EXPECT_EQ(r.bottom, 300);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 400);
    const int h = r.height();
    EXPECT_GT(h, 10);
    const int fontHeight = GetWindowFont(bar)->height();
    SendMessage(bar, msg::StatusSetMinHeight, static_cast<WParam>(fontHeight + 9));
    // The bar adds 4 pixels to the minimum it is given. With a font 16 high, the minimum is 25 and
    // the bar becomes 29 high.
    EXPECT_EQ(GetChildRect(bar).height(), fontHeight + 9 + 4);
    // The parent passes its size on.
    onMessage(frame, [bar](WindowHandle, Message m, WParam w, LParam l) -> std::optional<LResult> {
        if (m == msg::Size) SendMessage(bar, msg::Size, w, l);
        // An empty result lets the default processing of the frame run as well.
        return std::nullopt;
    });
    MoveWindow(frame, Rect::fromSize(0, 0, 500, 350));
    r = GetChildRect(bar);
    EXPECT_EQ(r.bottom, 350);
    EXPECT_EQ(r.right, 500);
}

TEST_F(StatusBarTest, PartsHoldTextsAndOwnerDrawnPartsAskTheParent) {
    const WindowHandle frame = makeTop(Rect::fromSize(0, 0, 400, 300));
    std::vector<DrawItemInfo> drawn;
    onMessage(frame, [&](WindowHandle, Message m, WParam, LParam l) -> std::optional<LResult> {
        if (m != msg::DrawItem) return std::nullopt;
        const DrawItemInfo* info = reinterpret_cast<const DrawItemInfo*>(l);
        // The structure is copied because the checks come after the message has returned. They
        // read only its plain values, not the dc pointer.
        drawn.push_back(*info);
        info->dc->fillRect(info->rect, rgb(0, 0, 255));
        return 1;
    });
    const WindowHandle bar = CreateWindow("STATUSBAR", "", style::Child | style::Visible, Rect{}, frame, 1);
    // Each number is the right edge of a part, and -1 stretches the last part to the end of the
    // bar.
    const int edges[] = {150, 250, -1};
    EXPECT_EQ(SendMessage(bar, msg::StatusSetParts, 3, reinterpret_cast<LParam>(edges)), 1);
    int back[3] = {};
    EXPECT_EQ(SendMessage(bar, msg::StatusGetParts, 3, reinterpret_cast<LParam>(back)), 3);
    EXPECT_EQ(back[1], 250);
    SendMessage(bar, msg::StatusSetText, 1, reinterpret_cast<LParam>("NYSE"));
    char buf[16];
    // The result counts the characters without the closing zero, so NYSE gives 4.
    EXPECT_EQ(SendMessage(bar, msg::StatusGetText, 1, reinterpret_cast<LParam>(buf)), 4);
    EXPECT_STREQ(buf, "NYSE");
    // The part index and the drawing flag share one parameter. With the flag set, 0x1234 is not
    // read as a text pointer but comes back to the parent as itemData.
    SendMessage(bar, msg::StatusSetText, 0 | status_text::OwnerDraw, 0x1234);
    // Painting happens while the queue runs, so the parent has its drawing request only after
    // this.
    pump();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().controlType, ControlType::StatusBar);
    EXPECT_EQ(drawn.back().itemId, 0);
    EXPECT_EQ(drawn.back().itemData, 0x1234);
    Rect part0;
    ASSERT_EQ(SendMessage(bar, msg::StatusGetRect, 0, reinterpret_cast<LParam>(&part0)), 1);
    EXPECT_EQ(part0.right, 150);
    // The owner drawing stays inside the part's frame.
    const Rect onFrame = MapWindowRect(bar, frame, part0);
    // The part keeps one pixel on each side for its frame. A part 150 wide and 20 high would leave
    // 148 * 18 = 2664 blue pixels.
    EXPECT_EQ(GetWindowBitmap(frame)->countColor(rgb(0, 0, 255)), (onFrame.width() - 2) * (onFrame.height() - 2));
    // Only parts 0 to 2 exist, so index 7 is answered with 0.
    EXPECT_EQ(SendMessage(bar, msg::StatusGetRect, 7, reinterpret_cast<LParam>(&part0)), 0);
}

}  // namespace
}  // namespace vt::platform::testing
