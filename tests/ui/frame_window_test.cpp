/*
 * Sends messages and injects input into a real frame window and checks which virtual handlers run,
 * in what order and with which arguments. The recording classes append a line per call to a
 * journal, reached through a file-wide pointer that the fixture sets before it makes the frame and
 * clears after it lets the frame go. Sent messages can be checked at once, while injected input
 * has to be pumped first. Tests empty the journal after their setup steps, so that the expected
 * lists hold just the lines of the action under test.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "io/file_location.h"
#include "tests/ui/ui_fixture.h"
#include "ui/canvas.h"
#include "ui/layout.h"

namespace vt {
namespace {

using namespace platform;
using testing::UiTest;

// Not owned: it points at the running fixture's vector. While it is null, handlers that still run
// write nothing.
std::vector<std::string>* g_journal = nullptr;

void note(const std::string& line) {
    if (g_journal) g_journal->push_back(line);
}

// A frame that writes down what reaches it.
class RecordingFrame : public FrameWindow {
public:
    // Mouse presses are left out of the journal, so click tests see just the children's lines. The
    // base still gets each command, and its result is what the sender sees.
    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override {
        if (command != kCommandMousePress) note("frame " + std::to_string(command) + ":" + std::to_string(argument));
        return FrameWindow::OnCommand(command, argument, source);
    }
    void OnChar(int32_t character, int32_t modifiers) override {
        note("char " + std::to_string(character) + " mods " + std::to_string(modifiers));
    }
    // A null text is a valid call and is written as "(none)", the form the broadcast test expects.
    intptr_t OnCommandLine(const char* text) override {
        note(std::string("command line ") + (text ? text : "(none)"));
        return kHandled;
    }
    // The line is written before the base acts, so "close request" stands ahead of whatever the
    // base then sends, such as the owner's "frame 200:0".
    intptr_t OnCloseRequest() override {
        note("close request");
        return FrameWindow::OnCloseRequest();
    }
    void OnFilesDropped(ObjectList* files, int32_t x, int32_t y) override {
        std::string line = "dropped at " + std::to_string(x) + "," + std::to_string(y);
        // The cast is unchecked: it relies on the list holding nothing but FileLocation objects.
        // "/tmp/dir/b.txt" is written as "b.txt".
        for (BaseObject* o : *files) line += " " + std::string(static_cast<FileLocation*>(o)->leafName());
        note(line);
    }
    void PaintBackground(Canvas& canvas) override {
        ++backgrounds;
        // This colour is used by no probe and by no SetBackColour call, so a pixel count tells
        // whether this override did the painting.
        canvas.setBackColour(0x0000FF);
        canvas.fillRect(0, 0, width(), height());
    }
    int backgrounds = 0;
};

// A light control that writes down its mouse and focus calls.
class Probe : public Window {
public:
    explicit Probe(const char* name) : name_(name) {}
    // The counter belongs to the test and must outlive the probe. Most probes have none, hence the
    // null check.
    ~Probe() override {
        if (gone) ++*gone;
    }
    // Mouse handlers get positions relative to the probe: a click at 60,70 on a probe placed at
    // 50,50 is written as "down 10,20".
    void OnMouseDown(int32_t x, int32_t y) override { note(name_ + " down " + at(x, y)); }
    void OnMouseUp(int32_t x, int32_t y) override { note(name_ + " up " + at(x, y)); }
    void OnMouseEnter(int32_t x, int32_t y) override { note(name_ + " enter " + at(x, y)); }
    void OnMouseLeave(int32_t x, int32_t y) override { note(name_ + " leave " + at(x, y)); }
    void OnMouseDrag(int32_t x, int32_t y) override { note(name_ + " drag " + at(x, y)); }
    intptr_t OnDoubleClick(int32_t button) override {
        note(name_ + " double " + std::to_string(button));
        return 1;
    }
    void GainFocus() override {
        Window::GainFocus();
        note(name_ + " focus");
    }
    void LoseFocus() override {
        Window::LoseFocus();
        note(name_ + " blur");
    }
    // A press arrives packed into the argument and in frame coordinates, so the same click reads
    // "press 60,70" here but "down 10,20" above. It is answered with 0 and not passed to the base.
    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override {
        if (command == kCommandMousePress) {
            const Point p = pointFromParam(argument);
            note(name_ + " press " + at(p.x, p.y));
            return 0;
        }
        return Window::OnCommand(command, argument, source);
    }

    // Counts the probe's end, when set.
    int* gone = nullptr;

private:
    static std::string at(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }
    std::string name_;
};

// A frame that counts its end.
class MortalFrame : public RecordingFrame {
public:
    // There is no null check here, unlike in Probe: a test must set the counter before the frame
    // ends.
    ~MortalFrame() override { ++*gone; }
    int* gone = nullptr;
};

// Gives each test a 400 by 300 recording frame and an empty journal.
class FrameWindowTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Set before the frame is made, so lines from its creation land in the journal and are
        // then cleared, instead of mixing with the test's own.
        g_journal = &journal;
        frame = makeFrame<RecordingFrame>(400, 300);
        journal.clear();
    }
    void TearDown() override {
        // The frame goes first, while the journal pointer and the base fixture still stand, since
        // its end may call handlers.
        frame = nullptr;
        g_journal = nullptr;
        UiTest::TearDown();
    }
    // Places a probe in frame coordinates. The raw pointer is good just as long as the frame holds
    // the probe, so a test that removes it must mind what still keeps it alive.
    Probe* addProbe(const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
        auto p = MakeRef<Probe>(name);
        p->SetBounds(x, y, w, h);
        frame->AddChild(p.get());
        return p.get();  // the frame keeps it
    }
    LResult send(Message m, WParam w = 0, LParam l = 0) { return SendMessage(frame->handle(), m, w, l); }

    std::vector<std::string> journal;
    RefPtr<RecordingFrame> frame;
};

// Deltas add up until they reach 120 either way; then one command goes out (10 for up, 9 for down)
// and 120 is taken off the sum. For -240 then 120, the first message sends 9 and leaves -120, and
// the second brings the sum to 0 and sends nothing.
TEST_F(FrameWindowTest, WheelSumSendsOneCommandPerNotch) {
    using J = std::vector<std::string>;
    const struct {
        std::vector<int> deltas;
        J commands;
        int16_t sum;
    } cases[] = {
        {{240}, {"frame 10:0"}, 120},  // one command at most per message
        {{60, 60}, {"frame 10:0"}, 0},
        {{-120}, {"frame 9:0"}, 0},
        {{100, -30, 50}, {"frame 10:0"}, 0},
        {{-240, 120}, {"frame 9:0"}, 0},
        {{119}, {}, 119},
    };
    for (const auto& c : cases) {
        // The sum carries over between messages, so each case needs a new frame that starts from
        // zero.
        frame = nullptr;
        frame = makeFrame<RecordingFrame>();
        journal.clear();
        // The delta travels in the high half of the parameter; the cast passes a negative one on
        // as its bit pattern.
        for (int d : c.deltas) send(msg::MouseWheel, makeParam(0, static_cast<unsigned>(d)), 0);
        EXPECT_EQ(journal, c.commands);
        EXPECT_EQ(frame->wheelSum(), c.sum);
    }
    // Through the backend and the registered wheel message alike.
    frame = nullptr;
    frame = makeFrame<RecordingFrame>();
    journal.clear();
    // Injected input waits in the queue until pump(), whereas the registered message below is sent
    // directly. Each is a full notch, so neither leaves a rest for the other.
    backend_.injectWheel(GetWindowSurface(frame->handle()), {10, 10}, -120);
    pump();
    send(app().wheelMessage(), makeParam(0, 120), 0);
    EXPECT_EQ(journal, (J{"frame 9:0", "frame 10:0"}));
}

// A mapped key sends its command twice, with argument 1 on press and 0 on release: Return gives
// "frame 300:1", then "frame 300:0".
TEST_F(FrameWindowTest, KeysBecomeKeyCommandsOnPressAndRelease) {
    const struct {
        unsigned key;
        int32_t command;
    } cases[] = {
        {key::Return, 300}, {key::Tab, 301},  {key::Home, 302},   {key::End, 303},    {key::PageUp, 304},
        {key::PageDown, 305}, {key::Delete, 306}, {key::Insert, 307}, {key::Left, 308}, {key::Right, 309},
        {key::Up, 310},     {key::Down, 311},
    };
    for (const auto& c : cases) {
        journal.clear();
        send(msg::KeyDown, c.key);
        send(msg::KeyUp, c.key);
        EXPECT_EQ(journal, (std::vector<std::string>{"frame " + std::to_string(c.command) + ":1",
                                                     "frame " + std::to_string(c.command) + ":0"}))
            << c.key;
    }
    journal.clear();
    // A letter key makes no command by itself; text comes in through Char.
    send(msg::KeyDown, 'A');
    EXPECT_TRUE(journal.empty());
    // The modifiers are followed from the key messages: Shift counts 1 and Control 2. With both
    // down 'a' arrives with 3, and after Shift is released 'b' arrives with 2.
    send(msg::KeyDown, key::Shift);
    send(msg::KeyDown, key::Control);
    send(msg::Char, 'a');
    send(msg::KeyUp, key::Shift);
    send(msg::Char, 'b');
    EXPECT_EQ(journal, (std::vector<std::string>{"char 97 mods 3", "char 98 mods 2"}));
}

TEST_F(FrameWindowTest, MouseGoesToTheLightChildUnderIt) {
    Probe* a = addProbe("a", 50, 50, 100, 60);
    addProbe("b", 200, 50, 100, 60);
    click(frame.get(), {60, 70});
    pump();
    // The press is offered to both children, also to the one not under the pointer, and comes
    // before the focus change. The other mouse calls go just to the child that was hit.
    EXPECT_EQ(journal, (std::vector<std::string>{"a enter 10,20", "a press 60,70", "b press 60,70", "a focus",
                                                 "a down 10,20", "a up 10,20"}));
    EXPECT_TRUE(a->hasFocus());
    journal.clear();
    click(frame.get(), {210, 55});
    pump();
    // Leave is measured from the child being left: 210,55 minus a's corner 50,50 is 160,5, outside
    // its 100 by 60 area.
    EXPECT_EQ(journal, (std::vector<std::string>{"a leave 160,5", "b enter 10,5", "a press 210,55", "b press 210,55",
                                                 "a blur", "b focus", "b down 10,5", "b up 10,5"}));
    journal.clear();
    backend_.injectDoubleClick(GetWindowSurface(frame->handle()), {220, 60});
    pump();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "b double 2"), journal.end());
    // A drag reports to the child that took the press, wherever the mouse goes.
    journal.clear();
    const SurfaceId s = GetWindowSurface(frame->handle());
    backend_.injectMouseDown(s, {60, 60});
    backend_.injectMouseMove(s, {300, 200}, 1);
    backend_.injectMouseUp(s, {300, 200});
    pump();
    // 300,200 less a's corner 50,50 gives 250,150, far outside a but still reported to it.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "a drag 250,150"), journal.end());
    EXPECT_EQ(journal.back(), "a up 250,150");
    EXPECT_FALSE(app().dragging());
}

TEST_F(FrameWindowTest, APressHandlerMayTakeItsWindowOutOfTheTree) {
    // The frame holds the only reference: the window must outlive its own handler's removal.
    struct Leaver : Probe {
        explicit Leaver(FrameWindow* f) : Probe("leaver"), frame(f) {}
        intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override {
            if (command == kCommandMousePress && frame) {
                // The member is cleared before the removal, so a further press would go to the
                // base instead of removing the window twice. The local copy carries the pointer
                // over.
                FrameWindow* f = frame;
                frame = nullptr;
                f->RemoveChild(this, true);
                return 0;
            }
            return Probe::OnCommand(command, argument, source);
        }
        // A plain pointer, because the frame already holds this window and a counted reference
        // back would keep both alive for good.
        FrameWindow* frame;
    };
    RefPtr<Leaver> leaver = AdoptRef(new Leaver(frame.get()));
    leaver->SetBounds(50, 50, 100, 60);
    frame->AddChild(leaver.get());
    leaver = nullptr;
    addProbe("b", 200, 50, 100, 60);
    const int32_t before = frame->childCount();
    // The click is aimed at b, but the press reaches the leaver too, which removes itself while
    // the frame is still handing the press round. b must get its mouse down all the same.
    click(frame.get(), {220, 60});
    pump();
    EXPECT_EQ(frame->childCount(), before - 1);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "b down 20,10"), journal.end());
}

TEST_F(FrameWindowTest, AFrameThePointerCrossedDiesWithItsLastReference) {
    // Over its own area the frame is the target itself: hovered, focused and pressed.
    const struct {
        const char* what;
        std::function<void(FrameWindow*)> input;
    } cases[] = {
        {"moved over", [this](FrameWindow* f) { moveTo(f, {5, 5}); }},
        {"clicked", [this](FrameWindow* f) { click(f, {5, 5}); }},
        {"pressed and held",
         [this](FrameWindow* f) {
             moveTo(f, {5, 5});
             backend_.injectMouseDown(GetWindowSurface(f->handle()), {5, 5});
         }},
    };
    for (const auto& c : cases) {
        int gone = 0;
        RefPtr<MortalFrame> mortal = makeFrame<MortalFrame>(200, 100);
        mortal->gone = &gone;
        c.input(mortal.get());
        pump();
        // This was the last outside reference. If hover, focus or press made the frame hold a
        // counted reference to itself, the count would stay above zero and gone would remain 0.
        mortal = nullptr;
        EXPECT_EQ(gone, 1) << c.what;
        // Lets anything still queued for the ended frame run.
        pump();
    }
}

TEST_F(FrameWindowTest, AChildTakenOutOfTheTreeLivesWhileTheFrameStillHoldsIt) {
    int gone = 0;
    Probe* a = addProbe("a", 50, 50, 100, 60);
    a->gone = &gone;
    const SurfaceId s = GetWindowSurface(frame->handle());
    backend_.injectMouseMove(s, {60, 70});
    backend_.injectMouseDown(s, {60, 70});  // a is hovered, focused and pressed
    pump();
    frame->RemoveChild(a, true);  // the frame's holds are its last references
    journal.clear();
    backend_.injectMouseMove(s, {70, 80}, 1);
    backend_.injectMouseUp(s, {70, 80});
    pump();
    EXPECT_EQ(journal, (std::vector<std::string>{"a drag 70,80", "a up 70,80"}));  // measured from (0, 0) now
    // The release ended the press hold; hover and focus still keep a alive.
    EXPECT_EQ(gone, 0);
    moveTo(frame.get(), {5, 5});  // off a: the hover lets go
    pump();
    EXPECT_EQ(gone, 0);
    click(frame.get(), {5, 5});  // the focus moves to the frame: the last hold goes
    pump();
    // From here a dangles, so the remaining checks read just the journal.
    EXPECT_EQ(gone, 1);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "a leave 5,5"), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "a blur"), journal.end());

    // A child the frame alone still holds goes with the frame.
    Probe* b = addProbe("b", 50, 50, 100, 60);
    b->gone = &gone;
    click(frame.get(), {60, 70});
    pump();
    frame->RemoveChild(b, true);
    EXPECT_EQ(gone, 1);
    frame = nullptr;
    EXPECT_EQ(gone, 2);
}

TEST_F(FrameWindowTest, PaintsTheBackgroundThenEveryVisibleLightChild) {
    Probe* a = addProbe("a", 10, 10, 20, 20);
    a->SetBackColour(0x00FF00);
    Probe* hidden = addProbe("hidden", 50, 10, 20, 20);
    hidden->SetBackColour(0xFF0000);
    hidden->Hide();
    Probe* bare = addProbe("bare", 90, 10, 20, 20);
    bare->SetBackColour(0xFF00FF);
    bare->AddStyleFlags(Window::kNoBackground);
    frame->SetBackColour(0xFFFF00);
    InvalidateRect(frame->handle());
    UpdateWindow(frame->handle());
    // The same bitmap is read again after the second paint below.
    const Bitmap* b = GetWindowBitmap(frame->handle());
    ASSERT_TRUE(b);
    // 20 by 20 pixels. The hidden child and the one without a background leave no pixel of their
    // colour, so the frame's colour fills the other 119600.
    EXPECT_EQ(b->countColor(0x00FF00), 400);
    EXPECT_EQ(b->countColor(0xFF0000), 0);
    EXPECT_EQ(b->countColor(0xFF00FF), 0);
    EXPECT_EQ(b->countColor(0xFFFF00), 400 * 300 - 400);
    EXPECT_EQ(frame->backgrounds, 0);
    // The flag 0x10000 makes the frame paint its own background.
    frame->AddStyleFlags(Window::kFramePaintsBackground);
    InvalidateRect(frame->handle());
    UpdateWindow(frame->handle());
    EXPECT_EQ(frame->backgrounds, 1);
    EXPECT_EQ(b->countColor(0x0000FF), 400 * 300 - 400);
}

TEST_F(FrameWindowTest, InvalidatingALightWindowRepaintsItsExtent) {
    Probe* a = addProbe("a", 50, 40, 60, 30);
    auto sticking = MakeRef<Window>();
    sticking->SetBounds(50, 20, 40, 30);  // reaches past a's own rectangle
    a->AddChild(sticking.get());
    // Paints what the setup left dirty, so the update area read later comes from Invalidate()
    // alone.
    UpdateWindow(frame->handle());
    Rect dirty;
    ASSERT_FALSE(GetUpdateRect(frame->handle(), dirty));
    a->SetBackColour(0x00FF00);
    sticking->SetBackColour(0xFF0000);
    a->Invalidate();
    ASSERT_TRUE(GetUpdateRect(frame->handle(), dirty));
    // a covers 50,40 to 110,70. Its child starts at 50+50, 40+20 and covers 100,60 to 140,90. The
    // union of both is the expected area.
    EXPECT_EQ(dirty, (Rect{50, 40, 140, 90}));
    pump();
    const Bitmap* b = GetWindowBitmap(frame->handle());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->countColor(0xFF0000), 40 * 30);
    EXPECT_EQ(b->countColor(0x00FF00), 60 * 30 - 10 * 10);  // the child covers a corner
    EXPECT_FALSE(GetUpdateRect(frame->handle(), dirty));
}

TEST_F(FrameWindowTest, SizingKeepsTheMinimum) {
    // The temporary reference ends with this statement, so the frame has to keep one of its own
    // for the later layouts to work.
    frame->SetLayout(MakeRef<FillLayout>().get());
    Probe* content = addProbe("content", 0, 0, 10, 10);
    frame->SetMinTrackSize(300, 200);
    backend_.injectResize(GetWindowSurface(frame->handle()), {100, 100});
    pump();
    EXPECT_EQ(GetClientRect(frame->handle()), (Rect{0, 0, 300, 200}));
    EXPECT_EQ(frame->width(), 300);
    EXPECT_EQ(frame->height(), 200);
    EXPECT_EQ(content->bounds(), (Bounds{0, 0, 300, 200}));  // laid out again
    backend_.injectResize(GetWindowSurface(frame->handle()), {450, 320});
    pump();
    EXPECT_EQ(content->bounds(), (Bounds{0, 0, 450, 320}));
    // The dragged rectangle is 50 by 50, under the 300 by 200 minimum. The sides being dragged
    // give way and the opposite ones stay: for the left edge, right stays 150 and left becomes 150
    // - 300 = -150, while the height grows downwards to 300.
    const struct {
        WParam edge;
        Rect dragged;
        Rect kept;
    } cases[] = {
        {2, {100, 100, 150, 150}, {100, 100, 400, 300}},  // right edge
        {1, {100, 100, 150, 150}, {-150, 100, 150, 300}},  // left edge: the right one stays
        {4, {100, 100, 150, 150}, {-150, -50, 150, 150}},  // top-left
        {8, {0, 0, 500, 500}, {0, 0, 500, 500}},           // large enough already
    };
    for (const auto& c : cases) {
        // The handler corrects the rectangle in place through the pointer, so it works on a copy.
        Rect r = c.dragged;
        send(msg::Sizing, c.edge, reinterpret_cast<LParam>(&r));
        EXPECT_EQ(r, c.kept) << "edge " << c.edge;
    }
}

TEST_F(FrameWindowTest, ClosingTheMainWindowRequestsQuitAndKeepsIt) {
    app().SetMainWindow(frame.get());
    backend_.injectClose(GetWindowSurface(frame->handle()));
    pump();
    EXPECT_TRUE(app().quitRequested());
    EXPECT_TRUE(frame->isCreated());
    EXPECT_EQ(journal, (std::vector<std::string>{"close request"}));
    // Another frame reports its close request to its owner with command 200.
    RefPtr<RecordingFrame> other = makeFrame<RecordingFrame>(100, 100);
    other->SetOwner(frame.get());
    journal.clear();
    // Without this the request from the first half would still be set and the check below would
    // fail.
    app().ClearQuit();
    SendMessage(other->handle(), msg::SysCommand, static_cast<WParam>(SysCommandCode::Close), 0);
    EXPECT_FALSE(app().quitRequested());
    EXPECT_EQ(journal, (std::vector<std::string>{"close request", "frame 200:0"}));
    EXPECT_TRUE(other->CanClose());
}

TEST_F(FrameWindowTest, RegisteredMessagesAndDroppedFiles) {
    BroadcastMessage(RegisterWindowMessage("VELTRASCO 1.0"));
    // The notice's last parameter, 77, becomes the argument of command 430.
    send(app().toolkitNoticeMessage(), 0, 77);
    // Passed by address, which is fine on the stack because the send returns after the handler is
    // done.
    DroppedFiles files;
    files.paths = {"/tmp/a.csv", "/tmp/dir/b.txt"};
    files.point = {12, 34};
    send(msg::DropFiles, reinterpret_cast<WParam>(&files));
    EXPECT_EQ(journal, (std::vector<std::string>{"command line (none)", "frame 430:77", "dropped at 12,34 a.csv b.txt"}));
}

TEST_F(FrameWindowTest, DrawItemOnlyForObjectsTheRegistryKnows) {
    struct Drawn : Window {
        void OnDrawItem(const DrawItemInfo&) override { ++calls; }
        int calls = 0;
    } drawn;
    DrawItemInfo info;
    // The cast to Window* comes first, so the number holds the address of the Window part, which
    // is also what gets registered below.
    info.itemData = reinterpret_cast<LParam>(static_cast<Window*>(&drawn));
    EXPECT_EQ(send(msg::DrawItem, 0, reinterpret_cast<LParam>(&info)), 0);
    EXPECT_EQ(drawn.calls, 0);
    // Exists just to supply a real handle to register under; the message itself does not mention
    // it.
    const WindowHandle fake = CreateWindow("STATIC", "", style::Child, Rect{}, frame->handle(), 9);
    app().RegisterWindow(fake, &drawn);
    EXPECT_EQ(send(msg::DrawItem, 0, reinterpret_cast<LParam>(&info)), 1);
    EXPECT_EQ(drawn.calls, 1);
    // drawn lives on the stack, so the registry must forget it before the test returns.
    app().UnregisterWindow(fake);
}

TEST_F(FrameWindowTest, FocusIsRecordedInTheContext) {
    SetFocus(frame->handle());
    EXPECT_EQ(app().focusWindow(), frame.get());
    SetFocus({});
    EXPECT_EQ(app().focusWindow(), nullptr);
    // Called directly to set the focus state, so the later false shows that it was cleared on the
    // way out.
    frame->GainFocus();
    SetFocus(frame->handle());
    SetFocus({});
    EXPECT_FALSE(frame->hasFocus());  // losing the focus also calls LoseFocus
}

}  // namespace
}  // namespace vt
