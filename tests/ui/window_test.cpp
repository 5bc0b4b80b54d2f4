/*
 * Exercises bare windows with no frame or message loop behind them: defaults, origins, hit
 * testing, command and mouse routing, layout and menus. Tests that need a tree link children to a
 * root on the stack, and the parent's reference keeps a child alive, so the raw pointers are good
 * only while the child stays in the tree. Routing tests use probes sharing one journal, so a
 * single comparison checks who was called, with what and in which order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ref_ptr.h"
#include "ui/layout.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace vt {
namespace {

// Records the commands and mouse calls it receives.
class Probe : public Window {
public:
    explicit Probe(std::vector<std::string>* journal = nullptr, const char* name = "") : journal_(journal), name_(name) {}
    // Records first and only then answers, so a probe that passes the command on still stands in
    // the journal ahead of the next receiver. Returning 1 ends the climb; otherwise the result is
    // whatever the base class brings back.
    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override {
        if (journal_) journal_->push_back(name_ + " " + std::to_string(command) + ":" + std::to_string(argument));
        return handles_ ? 1 : Window::OnCommand(command, argument, source);
    }
    void OnMouseMove(int32_t x, int32_t y) override {
        if (journal_) journal_->push_back(name_ + " move " + std::to_string(x) + "," + std::to_string(y));
        Window::OnMouseMove(x, y);
    }
    bool handles_ = false;

private:
    // Not owned. Null means that nothing is recorded; otherwise it must outlive the last call to
    // the probe.
    std::vector<std::string>* journal_;
    std::string name_;
};

template <class T = Window>
T* child(Window& parent, int32_t x, int32_t y, int32_t w, int32_t h) {
    // This reference ends with the function, so AddChild has to run before the raw pointer is
    // returned.
    auto c = MakeRef<T>();
    c->SetBounds(x, y, w, h);
    parent.AddChild(c.get());
    return c.get();  // the parent keeps it
}

TEST(WindowTest, StartsVisibleEmptyAndWhiteAndKeepsWhatItIsSet) {
    Window w;
    EXPECT_EQ(w.Kind(), kKindWindow);
    EXPECT_TRUE(w.layoutPending());
    EXPECT_TRUE(w.IsVisible());
    EXPECT_EQ(w.GetBackColour(), 0xFFFFFFu);
    EXPECT_EQ(w.GetTextColour(), kStandardTextColour);
    EXPECT_EQ(w.childCount(), 0);
    EXPECT_EQ(w.children(), nullptr);
    w.SetBounds(1, 2, 3, 4);
    EXPECT_FALSE(w.layoutPending());
    w.SetSize(30, 40);
    EXPECT_EQ(w.bounds(), (Bounds{1, 2, 30, 40}));
    w.SetEnabled(false);
    EXPECT_TRUE(w.isDisabled());
    w.GainFocus();
    EXPECT_TRUE(w.hasFocus());
    w.LoseFocus();
    EXPECT_FALSE(w.hasFocus());
    w.SetTextColourRGB(1, 2, 3);
    EXPECT_EQ(w.GetTextColour(), 0x010203u);
}

TEST(WindowTest, ChildrenTakeTheParentAsOwnerAndMeasureFromItsOrigin) {
    Window root;
    root.SetBounds(0, 0, 200, 100);
    root.setParentState(5);
    Window* a = child(root, 10, 20, 100, 50);
    Window* b = child(*a, 5, 6, 10, 10);
    EXPECT_EQ(a->parent(), &root);
    EXPECT_EQ(a->owner(), &root);
    EXPECT_EQ(b->owner(), a);
    EXPECT_EQ(a->parentState(), 5);
    EXPECT_EQ(b->originOnHost(), (platform::Point{15, 26}));
    // Moving the parent moves the children's host origin.
    a->SetBounds(30, 40, 100, 50);
    EXPECT_EQ(b->originOnHost(), (platform::Point{35, 46}));
    // Flag 0x80: the children measure from the host origin itself.
    a->AddStyleFlags(Window::kOriginIsHost);
    // The same bounds again, now with the flag on: b's origin becomes its own position (5, 6),
    // without a's 30 and 40.
    a->SetBounds(30, 40, 100, 50);
    EXPECT_EQ(b->originOnHost(), (platform::Point{5, 6}));
}

TEST(WindowTest, ChildAtFindsTheDeepestVisibleChild) {
    Window root;
    root.SetBounds(0, 0, 200, 100);
    Window* left = child(root, 0, 0, 100, 100);
    Window* inner = child(*left, 10, 10, 20, 20);
    Window* over = child(root, 50, 0, 100, 100);  // added later: on top of left
    // Right edges are exclusive: over covers x from 50 to 149, so 149 hits and 150 does not. At
    // (60, 60) left and over overlap and the later one wins. Outside the children the answer is
    // null, not root.
    const struct {
        int32_t x, y;
        Window* expected;
    } cases[] = {
        {15, 15, inner}, {5, 5, left}, {60, 60, over}, {149, 50, over}, {150, 50, nullptr}, {-1, 0, nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(root.ChildAt(c.x, c.y), c.expected) << c.x << "," << c.y;
    over->Hide();
    EXPECT_EQ(root.ChildAt(60, 60), left);
    inner->Hide();
    EXPECT_EQ(root.ChildAt(15, 15), left);
}

TEST(WindowTest, ExtentAndRemoval) {
    Window root;
    root.SetBounds(0, 0, 50, 50);
    Window* a = child(root, 40, 40, 30, 20);
    Bounds extent;
    root.GetExtent(extent);
    EXPECT_EQ(extent, (Bounds{0, 0, 70, 60}));
    // Without this reference the removal would drop the last one, and the reads of a below would
    // touch a destroyed window.
    RefPtr<Window> held = a;  // lives on past its removal
    root.RemoveChild(a, false);
    EXPECT_EQ(root.childCount(), 0);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(a->bounds(), (Bounds{}));
    EXPECT_EQ(a->RefCount(), 1);
    root.RemoveChild(a, false);  // not a child any more: nothing
}

TEST(WindowTest, CommandsGoToTheOwnerElseTheParent) {
    std::vector<std::string> journal;
    Probe root(&journal, "root");
    root.handles_ = true;
    auto mid = MakeRef<Probe>(&journal, "mid");
    root.AddChild(mid.get());
    auto leaf = MakeRef<Probe>(&journal, "leaf");
    mid->AddChild(leaf.get());
    EXPECT_EQ(leaf->OnCommand(401, 7, nullptr), 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"leaf 401:7", "mid 401:7", "root 401:7"}));
    // A separate owner takes the commands instead of the parent.
    journal.clear();
    Probe owner(&journal, "owner");
    leaf->SetOwner(&owner);
    EXPECT_EQ(leaf->OnCommand(52, 3, nullptr), 0);  // the owner has neither owner nor parent
    EXPECT_EQ(journal, (std::vector<std::string>{"leaf 52:3", "owner 52:3"}));
    // owner is declared after leaf and so destroyed before it; the link is cut while both are
    // alive.
    leaf->SetOwner(nullptr);
}

TEST(WindowTest, MouseMovesReachTheChildrenUnderThePoint) {
    std::vector<std::string> journal;
    Probe root(&journal, "root");
    root.SetBounds(0, 0, 100, 100);
    auto a = MakeRef<Probe>(&journal, "a");
    a->SetBounds(10, 10, 30, 30);
    root.AddChild(a.get());
    auto b = MakeRef<Probe>(&journal, "b");
    b->SetBounds(20, 20, 30, 30);
    root.AddChild(b.get());
    // The point lies in both a (10 to 39) and b (20 to 49), and both get the move, whereas ChildAt
    // picks one window. Each sees it from its own corner: 25 - 10 and 30 - 10 for a.
    root.OnMouseMove(25, 30);
    EXPECT_EQ(journal, (std::vector<std::string>{"root move 25,30", "a move 15,20", "b move 5,10"}));
}

TEST(WindowTest, RelayoutArrangesDepthFirst) {
    Window root;
    root.SetBounds(0, 0, 300, 200);
    auto fill = MakeRef<FillLayout>();
    root.SetLayout(fill.get());
    Window* page = child(root, 5, 5, 10, 10);
    page->SetLayout(fill.get());
    Window* inner = child(*page, 1, 1, 1, 1);
    // page must have its new size before its own child is arranged; the other way round, inner
    // would be fitted to the old 10 by 10.
    root.Relayout();
    EXPECT_EQ(page->bounds(), (Bounds{0, 0, 300, 200}));
    EXPECT_EQ(inner->bounds(), (Bounds{0, 0, 300, 200}));
}

TEST(WindowTest, MenusAndBroadcastWalkTheTree) {
    Window root;
    Window* a = child(root, 0, 0, 1, 1);
    EXPECT_EQ(a->GetMenu(), nullptr);
    auto menu = MakeRef<Menu>();
    root.SetMenu(menu.get());
    EXPECT_EQ(a->GetMenu(), menu.get());
    a->setUserValue(17);
    EXPECT_EQ(a->GetUserValue(), 17);
    root.Broadcast(3);  // reaches every child without effect
}

}  // namespace
}  // namespace vt
