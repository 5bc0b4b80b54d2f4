/*
 * Checks panels, which open a dialog from a text template and turn its messages into numbered
 * events. A recording panel writes each event down, answers it from a queue and can run a hook
 * when its dialog is created or about to close. Tests show a panel on the frame and work its
 * controls, or run it modally. In the modal case the commands have to be posted from the creation
 * hook, because the call returns only when the dialog has ended. A last test needs no window and
 * checks how class names and button styles map to control kinds.
 */
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"
#include "ui/canvas.h"
#include "ui/control_kind.h"
#include "ui/panel.h"
#include "ui/tab_control.h"

namespace vt {
namespace {

using namespace platform;
using testing::UiTest;

// A control line gives class, id, position, size, text and styles. The numbers are dialog units,
// not pixels, so the window comes out larger than 200 wide. The tests address controls by these
// ids and use 99 for one that does not exist; 11 must stay the first tab stop for the focus check.
const char* const kControlsTemplate = R"(
dialog 200 120
style child
control BUTTON  11   4   4  80  10 "Check"   autocheckbox tabstop
control BUTTON  12   4  16  80  10 "Radio"   autoradio tabstop group
control LISTBOX 13   4  30  80  40 ""        notify border vscroll
control COMBOBOX 14 90   4  80  60 ""        dropdownlist
control EDIT    15  90  30  80  13 ""        border autohscroll
control EDIT    16  90  46  80  13 ""        border autohscroll
control STATIC  17  90  62  80   8 "Label"
control LISTBOX 18  90  72  80  40 ""        ownerdrawfixed notify border
)";

// The ids matter: 1 raises event 55 and 2 raises event 56, while another id, such as 20, raises
// the general event 52.
const char* const kModalTemplate = R"(
dialog 160 60
caption "Modal"
control BUTTON  1    10  40  40  14 "OK"      defpush tabstop
control BUTTON  2    60  40  40  14 "Cancel"  push tabstop
control BUTTON 20   110  40  40  14 "Other"   push tabstop
)";

// Holds a combo box and two buttons, so that the same notification code can be sent from different
// kinds of control.
const char* const kNotifyTemplate = R"(
dialog 160 40
style child
control BUTTON   21   4   4  60  14 "Twice"   push notify tabstop
control BUTTON   22   4  20  60  14 "Once"    push tabstop
control COMBOBOX 23  70   4  80  60 ""        dropdown
)";

// A panel that writes its events down and answers them from a script.
class RecordingPanel : public Panel {
public:
    // The journal is not owned and may be null, in which case nothing is written.
    RecordingPanel(std::vector<std::string>* journal, const char* name) : journal_(journal), name_(name) {}

    // The order inside is part of what the tests check: the closing hook runs before the event's
    // line is written, the creation hook after it. The base is not called, so the returned answer
    // alone decides what the panel does next.
    intptr_t OnCommand(int32_t command, intptr_t argument, void*) override {
        std::string line = name_ + " " + std::to_string(command);
        // Creation and closing are written without an argument, "p 50", the others with it, "p
        // 52:15".
        if (command != kEventCreated && command != kEventClosing) line += ":" + std::to_string(argument);
        if (command == kEventClosing && onClosing) onClosing();
        if (journal_) journal_->push_back(line);
        if (command == kEventCreated && onCreated) onCreated();
        auto it = answers.find(command);
        // Each event uses up one answer; once the queue is empty the answer is 1. With {0, 1}
        // queued for 55, the first OK is refused and the second accepted.
        if (it != answers.end() && !it->second.empty()) {
            const intptr_t answer = it->second.front();
            it->second.pop_front();
            return answer;
        }
        return 1;
    }
    void DrawItem(Canvas& canvas, const DrawItemRecord& item) override {
        // Keeps a copy of the record for the test to look at after painting.
        drawn.push_back(item);
        canvas.setBackColour(0x00FF00);
        canvas.fillRect(item.x, item.y, item.width, item.height);
    }
    intptr_t PaintBackground(Canvas& canvas) override {
        ++backgrounds;
        if (!paintsBackground) return 0;
        canvas.setBackColour(0xFF00FF);
        // Larger than the test's dialog, so the whole background is covered whatever size the
        // template gives.
        canvas.fillRect(0, 0, 1024, 600);
        return 1;
    }
    void MeasureItem(int32_t controlId, int32_t& height) override {
        // Other ids keep the height they came with.
        if (controlId == 18) height = 19;
    }

    // Keyed by event number; answers are taken from the front.
    std::map<int32_t, std::deque<intptr_t>> answers;
    // A hook often captures a test's locals by reference, so it must be cleared if the panel can
    // outlive them.
    std::function<void()> onCreated;
    std::function<void()> onClosing;
    std::vector<DrawItemRecord> drawn;
    int backgrounds = 0;
    bool paintsBackground = false;

private:
    std::vector<std::string>* journal_;
    std::string name_;
};

// Supplies a frame, set as the main window, and the two templates most tests use.
class PanelTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Templates are registered before a panel names them in Setup().
        addTemplate("CONTROLS", kControlsTemplate);
        addTemplate("MODAL", kModalTemplate);
        frame = makeFrame(600, 400);
        app().SetMainWindow(frame.get());
    }
    void TearDown() override {
        // Letting the frame go also lets go of the panels it keeps, while the journal they write
        // to still exists.
        frame = nullptr;
        UiTest::TearDown();
    }
    // A panel shown directly on the frame.
    RecordingPanel* showPanel(const char* name = "p") {
        auto panel = MakeRef<RecordingPanel>(&journal, name);
        panel->Setup(frame.get(), "CONTROLS", "");
        panel->SetBounds(10, 20, 0, 0);
        frame->AddChild(panel.get());
        return panel.get();  // the frame keeps it
    }

    RefPtr<FrameWindow> frame;
    std::vector<std::string> journal;
};

TEST_F(PanelTest, ShowingCreatesTheDialogAtThePanelsPlace) {
    RecordingPanel* panel = showPanel();
    ASSERT_TRUE(IsWindow(panel->dialog()));
    EXPECT_EQ(journal, (std::vector<std::string>{"p 50"}));
    EXPECT_TRUE(panel->isModeless());
    EXPECT_TRUE(panel->isInitialised());
    // The panel has no window of its own between the two, so the dialog is a direct child of the
    // frame's window.
    EXPECT_EQ(GetParent(panel->dialog()), frame->handle());
    EXPECT_EQ(GetChildRect(panel->dialog()).left, 10);
    EXPECT_EQ(GetChildRect(panel->dialog()).top, 20);
    EXPECT_TRUE(IsWindowVisible(panel->dialog()));
    // The keyboard goes to the dialog's first tab stop.
    EXPECT_EQ(GetFocus(), GetDlgItem(panel->dialog(), 11));
    // The panel takes the template's client size; the registries know the dialog.
    EXPECT_EQ(panel->width(), GetClientRect(panel->dialog()).width());
    EXPECT_GT(panel->width(), 200);
    EXPECT_EQ(app().LookupWindow(panel->dialog()), panel);
    // An edit inside the dialog also leads back to the panel when the second argument is true.
    EXPECT_EQ(app().LookupWindow(GetDlgItem(panel->dialog(), 15), true), panel);
    EXPECT_TRUE(app().IsDialogRegistered(panel->dialog()));
    EXPECT_EQ(app().DialogOwnerOf(GetDlgItem(panel->dialog(), 15)), panel->dialog());
    // A size change reaches the panel with the size type of the message.
    journal.clear();
    const Rect client = GetClientRect(panel->dialog());
    // Sends the size the dialog already has, so nothing but the size type, 2, is under test.
    SendMessage(panel->dialog(), msg::Size, 2, makeParam(client.width(), client.height()));
    EXPECT_EQ(journal, (std::vector<std::string>{"p 64:2"}));
    journal.clear();

    const WindowHandle dialog = panel->dialog();
    // Without this reference the removal could end the panel, and the checks below would read a
    // dead object.
    RefPtr<RecordingPanel> held = panel;  // lives on past its removal
    frame->RemoveChild(panel, false);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(journal, (std::vector<std::string>{"p 62"}));
    EXPECT_FALSE(panel->isInitialised());
    EXPECT_FALSE(app().IsDialogRegistered(dialog));
    EXPECT_EQ(app().LookupWindow(dialog), nullptr);
}

// Leaving a page closes its panel's dialog and coming back makes a new one. The journal, with
// extra lines from the hooks, proves that the old window is gone before the next is made.
TEST_F(PanelTest, PageSwitchesRecreateTheDialogs) {
    auto tabs = MakeRef<TabControl>();
    auto a = MakeRef<RecordingPanel>(&journal, "a");
    auto b = MakeRef<RecordingPanel>(&journal, "b");
    a->Setup(tabs.get(), "CONTROLS", "");
    b->Setup(tabs.get(), "CONTROLS", "");
    tabs->AddTab("A", nullptr, nullptr)->AddChild(a.get());
    tabs->AddTab("B", nullptr, nullptr)->AddChild(b.get());
    tabs->SetBounds(0, 0, 600, 400);
    std::vector<WindowHandle> seen;
    // Event 62 comes while the window still exists; the next panel's 50 after it is gone.
    a->onClosing = [&] { journal.push_back(IsWindow(a->dialog()) ? "a alive at 62" : "a gone at 62"); };
    // Reads seen.back(), so a's handle must be stored before tab 1 is first selected.
    b->onCreated = [&] { journal.push_back(IsWindow(seen.back()) ? "a still there" : "a gone before b"); };
    frame->AddChild(tabs.get());  // the first showing selects tab 0
    ASSERT_TRUE(IsWindow(a->dialog()));
    seen.push_back(a->dialog());
    // The dialog stands on the page.
    EXPECT_EQ(GetChildRect(a->dialog()).left, 8);
    EXPECT_EQ(GetChildRect(a->dialog()).top, 32);
    a->SetText(15, "typed");
    // Keeps the first line, "a 50", and drops those raised by setting the text.
    journal.erase(journal.begin() + 1, journal.end());  // the edit's own notifications

    tabs->SelectTab(1, false);
    tabs->SelectTab(0, false);
    // Switching to B gives the lines from "a alive at 62" to "a gone before b"; switching back
    // gives "b 62" and "a 50".
    EXPECT_EQ(journal, (std::vector<std::string>{"a 50", "a alive at 62", "a 62", "b 50", "a gone before b", "b 62",
                                                 "a 50"}));
    EXPECT_TRUE(IsWindow(a->dialog()));
    EXPECT_NE(a->dialog(), seen[0]);
    EXPECT_FALSE(IsWindow(b->dialog()));
    // The controls lost their contents with the old window.
    RefPtr<TextString> text = AdoptRef(a->GetText(15));
    ASSERT_NE(text.get(), nullptr);
    EXPECT_STREQ(text->data(), "");
    // The tabs keep both panels past the end of this test, and a's dialog is still open. Its
    // closing in TearDown would otherwise run a hook whose captured locals are gone.
    a->onClosing = nullptr;
    b->onCreated = nullptr;
}

// One pair of calls serves different controls: buttons read 0 or 1, lists read the selected index,
// and -1 stands for no selection or no such control.
TEST_F(PanelTest, ValuesOfTheControls) {
    RecordingPanel* p = showPanel();
    EXPECT_EQ(p->GetValue(12), 0);  // an unchecked radio button
    EXPECT_EQ(p->GetValue(11), 0);
    EXPECT_EQ(p->GetValue(13), -1);  // a list box without selection
    EXPECT_EQ(p->GetValue(14), -1);
    EXPECT_EQ(p->GetValue(99), -1);  // no such control
    p->SetValue(12, 1);
    // Any value but 0 checks the box, so 5 reads back as 1.
    p->SetValue(11, 5);
    EXPECT_EQ(p->GetValue(12), 1);
    EXPECT_EQ(p->GetValue(11), 1);
    p->SetValue(11, 0);
    EXPECT_EQ(p->GetValue(11), 0);
    EXPECT_EQ(p->ListAdd(13, "first"), 0);
    EXPECT_EQ(p->ListAdd(13, "second"), 1);
    EXPECT_EQ(p->ListSelect(13, 1, false), 1);
    EXPECT_EQ(p->GetValue(13), 1);
    EXPECT_EQ(p->ListSelect(13, 7, false), -1);
    // An index out of range not only fails but also removes the selection made before.
    EXPECT_EQ(p->ListSelection(13), -1);
    EXPECT_EQ(p->ListSelect(13, 0, true), -1);  // not a multiple-selection list
    // On a list, SetValue() selects by index.
    p->SetValue(13, 0);
    EXPECT_EQ(p->ListSelection(13), 0);
    p->ListClear(13);
    EXPECT_EQ(p->ListSelection(13), -1);
    EXPECT_EQ(p->ComboAdd(14, "Short"), 0);
    EXPECT_EQ(p->ComboAdd(14, "Long"), 1);
    EXPECT_EQ(p->ComboSelect(14, 1), 1);
    EXPECT_EQ(p->ComboSelection(14), 1);
    EXPECT_EQ(p->ComboSelect(14, 5), -1);
    EXPECT_EQ(p->ListAdd(99, "x"), -1);
    EXPECT_EQ(p->ComboSelection(99), -1);
}

TEST_F(PanelTest, NumbersAndTexts) {
    RecordingPanel* p = showPanel();
    const struct {
        const char* text;
        // The number is read from the start of the text and stops at the first character that does
        // not fit: "7 apples" is 7, and an empty text is 0. The text itself comes back unchanged.
        double number;
    } cases[] = {{"12.5", 12.5}, {"", 0}, {"-3", -3}, {"7 apples", 7}};
    for (const auto& c : cases) {
        p->SetText(15, c.text);
        EXPECT_EQ(p->GetNumber(15), c.number) << c.text;
        EXPECT_EQ(p->GetString(15), c.text);
    }
    EXPECT_EQ(p->GetNumber(99), 0);
    // For a missing control GetText() gives null while GetString() gives an empty string, so just
    // the first can tell it from an empty control.
    EXPECT_EQ(p->GetText(99), nullptr);
    EXPECT_EQ(p->GetString(99), "");
    p->SetInt(16, -42);
    EXPECT_EQ(GetWindowText(p->ControlHandle(16)), "-42");
    p->SetReal(16, 2.999);
    // The value is cut after two decimals, not rounded, which would give 3.00.
    EXPECT_EQ(GetWindowText(p->ControlHandle(16)), "2.99");
    p->Enable(16, false);
    EXPECT_FALSE(IsWindowEnabled(p->ControlHandle(16)));
    Bounds r;
    EXPECT_TRUE(p->ControlRect(16, r));
    EXPECT_EQ(r.x, GetChildRect(p->ControlHandle(16)).left);
    p->MoveControl(16, {1, 2, 30, 12});
    // Position and size become edges: 1 + 30 = 31 and 2 + 12 = 14.
    EXPECT_EQ(GetChildRect(p->ControlHandle(16)), (Rect{1, 2, 31, 14}));
    EXPECT_FALSE(p->ControlRect(99, r));
    p->SetText(99, "nothing");  // missing controls are ignored
    p->InvalidateControl(99);
}

TEST_F(PanelTest, NotificationEventsComeBeforeTheCommandEvent) {
    RecordingPanel* p = showPanel();
    journal.clear();
    p->SetText(15, "x");
    // A single text change raises two events: 401 for the notification, then 52 for the command.
    EXPECT_EQ(journal, (std::vector<std::string>{"p 401:15", "p 52:15"}));
    // A window object registered for the control takes the notification event instead.
    std::vector<std::string> other;
    struct Taker : Window {
        // Has no initial value, so it must be set before the object is registered and can receive
        // events.
        std::vector<std::string>* out;
        intptr_t OnCommand(int32_t c, intptr_t a, void*) override {
            out->push_back("taker " + std::to_string(c) + ":" + std::to_string(a));
            return 1;
        }
    } taker;
    taker.out = &other;
    app().RegisterWindow(p->ControlHandle(15), &taker);
    journal.clear();
    p->SetText(15, "y");
    EXPECT_EQ(other, (std::vector<std::string>{"taker 401:15"}));
    // Just the 401 event moved to the registered object; the panel still gets 52.
    EXPECT_EQ(journal, (std::vector<std::string>{"p 52:15"}));
    // taker is a local, so its registration has to end before the test does, and before the list
    // is tried below.
    app().UnregisterWindow(p->ControlHandle(15));
    // A user's choice in a list: 403, then 52.
    p->ListAdd(13, "one");
    p->ListAdd(13, "two");
    journal.clear();
    const WindowHandle list = p->ControlHandle(13);
    // Clicks are given in frame coordinates, so the list's client area is mapped to them first.
    const Rect at = MapWindowRect(list, frame->handle(), GetClientRect(list));
    click(frame.get(), {at.left + 10, at.top + 4});  // on the first item
    pump();
    // The click may raise other events before these, so just the last two lines are compared.
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[journal.size() - 2], "p 403:13");
    EXPECT_EQ(journal.back(), "p 52:13");
}

// The combo box's edit change and the button's double click share code 5. The panel has to look at
// the kind of control, or a double click on a button would be reported as event 401.
TEST_F(PanelTest, CodeFiveIsATextChangeOnlyFromAComboBox) {
    addTemplate("NOTIFY", kNotifyTemplate);
    RecordingPanel* p = nullptr;
    {
        auto held = MakeRef<RecordingPanel>(&journal, "p");
        held->Setup(frame.get(), "NOTIFY", "");
        held->SetBounds(10, 20, 0, 0);
        frame->AddChild(held.get());
        p = held.get();  // the frame keeps it
    }
    ASSERT_TRUE(IsWindow(p->dialog()));
    const struct {
        int id;
        unsigned code;
        std::vector<std::string> events;
    } cases[] = {
        {23, notify::ComboEditChange, {"p 401:23", "p 52:23"}},
        {21, notify::ButtonDoubleClicked, {"p 52:21"}},
        {22, 5, {"p 52:22"}},
    };
    for (const auto& c : cases) {
        journal.clear();
        // The id and the code are packed together, and the control's handle goes along as in a
        // real notification.
        SendMessage(p->dialog(), msg::Command, commandParam(c.id, c.code), toParam(GetDlgItem(p->dialog(), c.id)));
        EXPECT_EQ(journal, c.events) << c.id;
    }
    // A real double click on the notify button raises code 5, and still no text change.
    int doubleClicks = 0;
    const WindowProc dialogProc = GetWindowProc(p->dialog());
    // Wraps the dialog's procedure to count the double click message and passes everything on
    // unchanged. The count shows that the code really arrived, so the missing 401 below is no
    // accident.
    SetWindowProc(p->dialog(), [&](WindowHandle h, Message m, WParam w, LParam l) -> LResult {
        if (m == msg::Command && lowWord(w) == 21 && highWord(w) == notify::ButtonDoubleClicked) ++doubleClicks;
        return dialogProc(h, m, w, l);
    });
    const WindowHandle button = GetDlgItem(p->dialog(), 21);
    const Rect at = MapWindowRect(button, frame->handle(), GetClientRect(button));
    const Point middle{(at.left + at.right) / 2, (at.top + at.bottom) / 2};
    journal.clear();
    backend_.injectMouseMove(GetWindowSurface(frame->handle()), middle);
    backend_.injectDoubleClick(GetWindowSurface(frame->handle()), middle);
    backend_.injectMouseUp(GetWindowSurface(frame->handle()), middle);
    pump();
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p 401:21"), 0);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "p 52:21"), journal.end());
    // The wrapper refers to locals of this test and has to be taken off before they go.
    SetWindowProc(p->dialog(), dialogProc);
}

TEST_F(PanelTest, APanelReleasedWithItsDialogOpenGetsNoClosingEvent) {
    // The panel passes its events on to its host; a half-destroyed panel must pass on none.
    std::vector<std::string> heard;
    // Listens in place of the recording panel. While the Panel base is being destroyed, virtual
    // calls no longer reach RecordingPanel's override, so a late event would show up here and not
    // in the journal.
    struct Host : Window {
        std::vector<std::string>* out;
        intptr_t OnCommand(int32_t c, intptr_t, void*) override {
            out->push_back("host " + std::to_string(c));
            return 1;
        }
    } host;
    host.out = &heard;
    RefPtr<RecordingPanel> p = AdoptRef(new RecordingPanel(&journal, "p"));
    p->Setup(&host, "CONTROLS", "");
    // Attaching opens the dialog without adding the panel as a child, so p stays its one
    // reference.
    p->Attach(frame.get());  // on the frame's window, held by nobody else
    const WindowHandle dialog = p->dialog();
    ASSERT_TRUE(IsWindow(dialog));
    journal.clear();
    // Ends the panel with its dialog still open: the window must go and both registries must
    // forget it, but event 62 must not be sent.
    p = nullptr;
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(journal, std::vector<std::string>{});
    EXPECT_EQ(heard, std::vector<std::string>{});
    EXPECT_FALSE(app().IsDialogRegistered(dialog));
    EXPECT_EQ(app().LookupWindow(dialog), nullptr);
}

TEST_F(PanelTest, OwnerDrawingAndBackground) {
    RecordingPanel* p = showPanel();
    p->ListAdd(18, "a");
    p->ListAdd(18, "b");
    p->ListSelect(18, 1, false);
    p->paintsBackground = true;
    InvalidateRect(p->dialog());
    // Updating the frame paints the dialog in it as well, without a pump.
    UpdateWindow(frame->handle());
    // Items may be drawn more than once, so this is a lower limit.
    ASSERT_GE(p->drawn.size(), 2u);
    bool sawSelected = false;
    for (const DrawItemRecord& r : p->drawn) {
        EXPECT_EQ(r.controlId, 18);
        EXPECT_EQ(r.height, 19);  // from MeasureItem
        EXPECT_GE(r.x, 0);
        // The last drawing of item 1 counts; one made before the selection would lack the flag.
        if (r.itemId == 1) sawSelected = (r.flags & DrawItemRecord::kSelected) != 0;
    }
    EXPECT_TRUE(sawSelected);
    EXPECT_GT(p->backgrounds, 0);
    const Bitmap* b = GetWindowBitmap(frame->handle());
    // The dialog stands at 10,20, so this is two pixels inside its corner, before the first
    // control begins.
    EXPECT_EQ(b->pixel(12, 22), 0xFF00FFu);  // the panel's own background
    const Rect list = MapWindowRect(p->ControlHandle(18), frame->handle(), GetClientRect(p->ControlHandle(18)));
    // Five pixels down is still within the first item, which is 19 high, so the colour is the one
    // DrawItem() used.
    EXPECT_EQ(b->pixel(list.left + 5, list.top + 5), 0x00FF00u);
}

// One script for a modal dialog: what is posted, how the events are answered, and the result and
// journal that must follow.
struct ModalCase {
    const char* name;
    std::vector<int> commands;  // ids posted once the dialog exists
    std::map<int32_t, std::deque<intptr_t>> answers;
    int result;
    std::vector<std::string> events;
};

// Answers mean different things by event: 0 to event 55 keeps the dialog open, while 0 to event 52
// ends it. A refused OK has already set the result to 1, and the Cancel that follows closes the
// dialog without setting it back.
TEST_F(PanelTest, ModalDialogsEndByTheEventAnswers) {
    const ModalCase cases[] = {
        {"OK answered 1 closes with result 1", {1}, {{55, {1}}}, 1, {"m 50", "m 55:1", "m 62"}},
        {"OK answered 0 stays open", {1, 1}, {{55, {0, 1}}}, 1, {"m 50", "m 55:1", "m 55:1", "m 62"}},
        {"Cancel closes with result 0", {2}, {}, 0, {"m 50", "m 56:2", "m 62"}},
        {"OK refused, then Cancel: the result stays 1", {1, 2}, {{55, {0}}}, 1,
         {"m 50", "m 55:1", "m 56:2", "m 62"}},
        {"another command answered 0 ends it", {20}, {{52, {0}}}, 0, {"m 50", "m 52:20", "m 62"}},
        {"another command answered 1 keeps it", {20, 2}, {{52, {1}}}, 0, {"m 50", "m 52:20", "m 56:2", "m 62"}},
    };
    for (const ModalCase& c : cases) {
        journal.clear();
        auto m = MakeRef<RecordingPanel>(&journal, "m");
        m->Setup(frame.get(), "MODAL", "Modal title");
        m->answers = c.answers;
        // The commands are posted, not sent, so they wait until creation is over and then run in
        // order. The panel is captured by reference, which avoids a hook that keeps its own panel
        // alive.
        m->onCreated = [&] {
            for (int id : c.commands)
                PostMessage(m->dialog(), msg::Command, commandParam(id, notify::ButtonClicked),
                            toParam(GetDlgItem(m->dialog(), id)));
        };
        EXPECT_EQ(m->RunModal(), c.result) << c.name;
        // The dialog was activated when it showed (event 51); the rest is the script's.
        auto activated = std::find(journal.begin(), journal.end(), "m 51:1");
        EXPECT_NE(activated, journal.end()) << c.name;
        // Removes every activation line, whatever its argument, because their number and place are
        // not part of the script.
        journal.erase(std::remove_if(journal.begin(), journal.end(),
                                     [](const std::string& e) { return e.rfind("m 51:", 0) == 0; }),
                      journal.end());
        EXPECT_EQ(journal, c.events) << c.name;
        EXPECT_FALSE(IsWindow(m->dialog())) << c.name;
        // The owner must accept input again once the dialog is gone.
        EXPECT_TRUE(IsWindowEnabled(frame->handle())) << c.name;
    }
}

TEST_F(PanelTest, ModalDialogsStandByTheirPositionMode) {
    const Rect owner = GetWindowRect(frame->handle());
    for (int16_t mode : {Panel::kPositionCentred, Panel::kPositionTop, Panel::kPositionBottom}) {
        auto m = MakeRef<RecordingPanel>(nullptr, "m");
        m->Setup(frame.get(), "MODAL", "Placed");
        m->setPositionMode(mode);
        Rect placed;
        m->onCreated = [&] {
            // The dialog is already in its place when the creation event comes, so its position
            // can be read here.
            placed = GetWindowRect(m->dialog());
            PostMessage(m->dialog(), msg::SysCommand, static_cast<WParam>(SysCommandCode::Close), 0);
        };
        m->answers[62] = {1};
        EXPECT_EQ(m->RunModal(), 0);
        // All three modes centre the dialog across the owner; they differ just in the top edge.
        EXPECT_EQ(placed.left, owner.left + (owner.width() - placed.width()) / 2);
        const int expectedTop = mode == Panel::kPositionCentred ? owner.top + (owner.height() - placed.height()) / 2
                                : mode == Panel::kPositionTop    ? owner.top + 20
                                                                 : owner.bottom - placed.height();
        EXPECT_EQ(placed.top, expectedTop) << "mode " << mode;
    }
    // Kept inside the screen.
    MoveWindow(frame->handle(), Rect::fromSize(1100, 700, 600, 400));
    auto m = MakeRef<RecordingPanel>(nullptr, "m");
    m->Setup(frame.get(), "MODAL", "");
    m->setPositionMode(Panel::kPositionBottom);
    Rect placed;
    m->onCreated = [&] {
        placed = GetWindowRect(m->dialog());
        PostMessage(m->dialog(), msg::Command, commandParam(2, 0), 0);
    };
    m->RunModal();
    const Size screen = GetScreenSize();
    EXPECT_LE(placed.right, screen.width);
    EXPECT_LE(placed.bottom, screen.height);
}

TEST_F(PanelTest, TheTitleBecomesTheWindowText) {
    auto m = MakeRef<RecordingPanel>(nullptr, "m");
    m->Setup(frame.get(), "MODAL", "Trade details");
    std::string text;
    m->answers[56] = {1};
    m->onCreated = [&] { PostMessage(m->dialog(), msg::Command, commandParam(2, 0), 0); };
    // The title is read in the closing event, the last moment at which the window still exists;
    // after RunModal() it is gone.
    m->onClosing = [&] { text = GetWindowText(m->dialog()); };
    m->RunModal();
    EXPECT_EQ(text, "Trade details");
}

// Class names are matched without regard to case and give a position counted from 1, with 0 for an
// unknown or empty name.
TEST(ControlKindTest, ClassNamesAndButtonStyles) {
    const struct {
        const char* name;
        int position;
    } names[] = {{"button", 1}, {"ComboBox", 2}, {"EDIT", 3},    {"listbox", 4},      {"Static", 5},
                 {"user", 6},   {"GroupBox", 7}, {"sysanimate32", 8}, {"scrollbar", 0}, {"", 0}};
    for (const auto& c : names) EXPECT_EQ(ControlClassPosition(c.name), c.position) << c.name;
    const struct {
        uint32_t style;
        ControlKind kind;
    } buttons[] = {
        {0x0, ControlKind::PushButton},  {0x1, ControlKind::DefaultPushButton}, {0x2, ControlKind::CheckBox},
        {0x3, ControlKind::CheckBox},    {0x4, ControlKind::RadioButton},       {0x5, ControlKind::RadioButton},
        {0x6, ControlKind::CheckBox},    {0x7, ControlKind::GroupBox},          {0x8, ControlKind::PushButton},
        {0x9, ControlKind::RadioButton}, {0xB, ControlKind::CheckBox},          {0xF, ControlKind::GroupBox},
    };
    for (const auto& c : buttons) EXPECT_EQ(ButtonKind(c.style), c.kind) << c.style;
    // The added 0x10000 does not matter: the result is the same as for 0x9 alone.
    EXPECT_EQ(ControlKindOf("BUTTON", 0x10000 | 0x9), ControlKind::RadioButton);
    // The style plays a part for buttons; here the class name decides, and a name not known gives
    // Other.
    EXPECT_EQ(ControlKindOf("listbox", 0), ControlKind::ListBox);
    EXPECT_EQ(ControlKindOf("Whatever", 0), ControlKind::Other);
}

}  // namespace
}  // namespace vt
