#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"
#include "ui/font.h"
#include "ui/tab_control.h"

namespace vt {
namespace {

using namespace platform;
using testing::UiTest;

// The tab control's owner: writes down the commands it raises.
class Owner : public Window {
public:
    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override {
        if (command == kCommandMousePress) return 0;  // every press reaches every window
        std::string from = source == tabs ? "tabs" : "page";
        if (tabs) {
            for (int32_t i = 0; i < tabs->tabCount(); ++i)
                if (source == tabs->PageAt(i)) from = "page " + std::to_string(i);
        }
        journal.push_back(std::to_string(command) + ":" + std::to_string(argument) + " from " + from);
        return 1;
    }
    TabControl* tabs = nullptr;
    std::vector<std::string> journal;
};

class TabControlTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        frame = makeFrame(500, 300);
        tabs = AdoptRef(new TabControl());
        tabs->SetControlId(77);
        owner.tabs = tabs.get();
        tabs->SetOwner(&owner);
        for (const char* label : {"Stocks", "Screening", "Back-testing"}) tabs->AddTab(label, nullptr, nullptr);
        tabs->SetBounds(0, 0, 500, 300);
        frame->AddChild(tabs.get());
        owner.journal.clear();
    }
    void TearDown() override {
        tabs = nullptr;
        frame = nullptr;
        UiTest::TearDown();
    }
    int32_t labelWidth(int32_t index) { return tabs->headerFont()->textWidth(tabs->tabLabel(index)); }

    RefPtr<FrameWindow> frame;
    RefPtr<TabControl> tabs;
    Owner owner;
};

TEST_F(TabControlTest, FirstShowSelectsTheFirstTab) {
    EXPECT_EQ(tabs->Kind(), kKindTabControl);
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(tabs->childCount(), 1);
    EXPECT_EQ(tabs->childAt(0), tabs->PageAt(0));
    EXPECT_EQ(tabs->PageAt(-1), tabs->PageAt(0));
    EXPECT_EQ(tabs->PageAt(3), nullptr);
    EXPECT_EQ(tabs->GetBackColour(), sysColor(SysColor::ButtonFace));
    EXPECT_STREQ(tabs->headerFont()->usedFace().c_str(), "MS Sans Serif");
    EXPECT_EQ(tabs->headerFont()->points(), 10);
    // A page made for a tab paints nothing itself.
    EXPECT_EQ(tabs->PageAt(1)->styleFlags(), Window::kPaintingSuspended | Window::kNoBackground);
}

TEST_F(TabControlTest, HeaderGeometry) {
    const int32_t w0 = labelWidth(0) + 12, w1 = labelWidth(1) + 12, w2 = labelWidth(2) + 12;
    EXPECT_EQ(tabs->HeaderRect(0), (Bounds{0, 2, w0, 26}));
    EXPECT_EQ(tabs->HeaderRect(1), (Bounds{w0 + 1, 2, w1, 26}));
    EXPECT_EQ(tabs->HeaderRect(2), (Bounds{w0 + 1 + w1 + 1, 2, w2, 26}));
    EXPECT_EQ(tabs->HeaderRect(3), (Bounds{}));
    const struct {
        int32_t x, y, tab;
    } cases[] = {
        {0, 2, 0},          {w0 - 1, 27, 0},          {w0, 10, -1},  // the one-pixel gap
        {w0 + 1, 10, 1},    {w0 + 1 + w1 + 1 + w2, 10, -1},          // right of the last header
        {5, 1, -1},         {5, 28, -1},              {-1, 10, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(tabs->TabAt(c.x, c.y), c.tab) << c.x << "," << c.y;
    // With another tab selected, the row starts 4 pixels further right.
    tabs->SelectTab(2, false);
    EXPECT_EQ(tabs->HeaderRect(0).x, 4);
    EXPECT_EQ(tabs->TabAt(2, 10), -1);
}

TEST_F(TabControlTest, ClicksOnHeaders) {
    const Bounds h0 = tabs->HeaderRect(0), h1 = tabs->HeaderRect(1);
    // The selected tab's header sends nothing.
    click(frame.get(), {h0.x + 5, 10});
    pump();
    EXPECT_TRUE(owner.journal.empty());
    // Nor does the gap between two headers.
    click(frame.get(), {h0.x + h0.width, 10});
    pump();
    EXPECT_TRUE(owner.journal.empty());
    EXPECT_EQ(tabs->selectedIndex(), 0);
    // Another header shows its page (401 from the page), then reports the click (403).
    click(frame.get(), {h1.x + 5, 10});
    pump();
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(owner.journal, (std::vector<std::string>{"401:77 from page 1", "403:77 from tabs"}));
    // Selecting in code raises only 401; selecting the shown tab again, nothing.
    owner.journal.clear();
    tabs->SelectTab(2, true);
    tabs->SelectTab(2, true);
    tabs->SelectTab(9, true);
    EXPECT_EQ(owner.journal, (std::vector<std::string>{"401:77 from page 2"}));
    EXPECT_EQ(tabs->childCount(), 1);
    EXPECT_EQ(tabs->PageAt(0)->parent(), nullptr);
}

TEST_F(TabControlTest, ResizingGivesThePagesTheirRectangle) {
    tabs->SetBounds(0, 0, 640, 480);
    EXPECT_EQ(tabs->PageAt(0)->bounds(), (Bounds{8, 32, 624, 438}));
    EXPECT_EQ(tabs->PageAt(2)->bounds(), (Bounds{8, 32, 624, 438}));
    EXPECT_EQ(tabs->pageRect().width, 624);
    // A page's children fill it.
    auto inner = MakeRef<Window>();
    tabs->PageAt(0)->AddChild(inner.get());
    tabs->SetSize(300, 200);
    EXPECT_EQ(inner->bounds(), (Bounds{0, 0, 284, 158}));
}

TEST_F(TabControlTest, PaintsTheSelectedHeaderInTheHighlightColour) {
    InvalidateRect(frame->handle());
    UpdateWindow(frame->handle());
    const Bitmap* b = GetWindowBitmap(frame->handle());
    const Bounds h0 = tabs->HeaderRect(0), h1 = tabs->HeaderRect(1);
    const Color highlight = sysColor(SysColor::Highlight);
    EXPECT_EQ(b->pixel(h0.x + 2, 4), highlight);
    EXPECT_EQ(b->pixel(h0.x + h0.width + 1, 20), highlight);  // widened by 2 pixels
    EXPECT_NE(b->pixel(h1.x + h1.width / 2, 20), highlight);
    EXPECT_EQ(b->pixel(h1.x + 3, 2), 0xFFFFFFu);  // an unselected header's light top line
    EXPECT_EQ(b->pixel(h1.x + h1.width - 1, 10), 0x808080u);  // and its dark right line
}

}  // namespace
}  // namespace vt
