/*
 * Runs a template dialog for a panel and turns its window messages into OnCommand events. Attach
 * makes a modeless child dialog and RunModal a modal one; both hand over the panel as the creation
 * parameter, and onInitDialog registers the handle so that DialogProcedure finds the panel for
 * later messages. Controls can be used from then until onDestroy removes the registration and
 * clears dialog_. The flags modal_ and modeless_ decide how a dialog is ended, while initialised_
 * and closingSent_ guard against repeating the created and closing events.
 */
#include "ui/panel.h"

#include <algorithm>

#include "core/ref_ptr.h"
#include "ui/app_context.h"
#include "ui/canvas.h"
#include "ui/control_kind.h"
#include "ui/picture.h"

namespace vt {

using namespace platform;

Panel::Panel() { SetKind(kKindPanel); }

// A new event constant has to be added to this switch too, or the test denies it.
bool Panel::IsPanelEvent(int32_t command) {
    switch (command) {
        case kEventCreated:
        case kEventActivated:
        case kEventCommand:
        case kEventOk:
        case kEventCancel:
        case kEventClosing:
        case kEventSized:
        case kEventScrolled:
        case kEventTextChanged:
        case kEventSelectionChanged:
        case kEventDoubleClicked: return true;
        default: return false;
    }
}

Panel::~Panel() {
    if (IsWindow(dialog_)) {
        // Going away with its dialog: no events to an object that is half gone.
        closingSent_ = true;
        AppContext& app = AppContext::Get();
        // Once unregistered, DialogProcedure finds no panel for the messages DestroyWindow causes,
        // so none of them takes a reference to an object being destroyed.
        app.UnregisterWindow(dialog_);
        app.RemoveDialog(dialog_);
        const WindowHandle d = dialog_;
        dialog_ = {};
        DestroyWindow(d);
    }
}

// --- virtual operations and the further hooks ---

void Panel::Setup(Window* host, const char* templateName, const char* title) {
    host_ = host;
    // Null names become empty strings. An empty title makes initialise leave the dialog's caption
    // as it is.
    templateName_ = AdoptRef(new TextString(templateName ? templateName : ""));
    title_ = AdoptRef(new TextString(title ? title : ""));
    SetKind(kKindPanel);
    SetOwner(host);
}

void Panel::DrawItem(Canvas&, const DrawItemRecord&) {}

intptr_t Panel::PaintBackground(Canvas&) { return 0; }

void Panel::MeasureItem(int32_t, int32_t&) {}

intptr_t Panel::ControlColour(DeviceContext*, WindowHandle) { return 0; }

// --- showing and hiding ---

bool Panel::loadTemplate(bool child, DialogTemplate& out) const {
    TemplateError error;
    if (!LoadDialogTemplate(templateName(), out, error)) return false;
    if (child) {
        // A page's panel is a child of the host's window whatever its template says.
        out.style &= ~(style::Popup | style::Caption | style::SysMenu | style::ThickFrame | style::Visible |
                       dialog_style::ModalFrame);
        out.style |= style::Child;
        // Lets the Tab key move from the host's window into the controls of this child dialog.
        out.exStyle |= ex_style::ControlParent;
        out.hasPosition = false;
    }
    return true;
}

// With a host origin of (10, 30) and the panel at (5, 5), the dialog stands at (15, 35) in the
// host's window.
Point Panel::positionOnHost() const { return {hostOrigin().x + x(), hostOrigin().y + y()}; }

void Panel::Attach(Window* parent) {
    Window::Attach(parent);
    const WindowHandle hostWindow = hostHandle();
    // A second Attach keeps the dialog there is. Without a host window the panel is attached but
    // has no dialog.
    if (IsWindow(dialog_) || !IsWindow(hostWindow)) return;
    DialogTemplate tpl;
    if (!loadTemplate(true, tpl)) return;
    const RefPtr<Panel> keep(this);  // the dialog's first messages may drop the last other reference
    modal_ = false;
    const WindowHandle d = CreateDialog(tpl, hostWindow, &Panel::DialogProcedure, reinterpret_cast<LParam>(this));
    if (d && IsWindow(d)) {
        AppContext::Get().AddDialog(d);
        // Stays 1 after the dialog is destroyed, until RunModal clears it. It tells how the panel
        // was last run, not whether a dialog exists, so OnMoved tests IsWindow as well.
        modeless_ = 1;
        if (Window::parent()) {
            // The move needs the outer size, borders included, while the stored bounds hold the
            // client area, in which the controls are laid out.
            const Point at = positionOnHost();
            const Rect r = GetWindowRect(d);
            MoveWindow(d, Rect::fromSize(at.x, at.y, r.width(), r.height()));
            const Rect client = GetClientRect(d);
            storeBounds(x(), y(), client.width(), client.height());
        }
        // Does nothing when onInitDialog has already sent the created event.
        initialise();
        ShowWindow(d, true);
    }
}

void Panel::Detach(Window* parent) {
    if (IsWindow(dialog_)) {
        AppContext::Get().RemoveDialog(dialog_);
        // Destroyed before Window::Detach, so the closing event from onDestroy still finds the
        // panel on its parent. A modal dialog is left for DialogBox to take down.
        if (modeless_ && !modal_) DestroyWindow(dialog_);
    }
    Window::Detach(parent);
}

void Panel::OnMoved(int32_t x, int32_t y, int32_t width, int32_t height) {
    Window::OnMoved(x, y, width, height);
    if (!modeless_ || modal_ || !IsWindow(dialog_) || !Window::parent()) return;
    const Point at = positionOnHost();
    // Only the position follows the panel. The dialog keeps its own size here, whatever width and
    // height were given.
    const Rect r = GetChildRect(dialog_);
    if (r.left != at.x || r.top != at.y) MoveWindow(dialog_, Rect::fromSize(at.x, at.y, r.width(), r.height()));
}

void Panel::Invalidate() {
    if (IsWindow(dialog_)) InvalidateRect(dialog_, std::nullopt, true);
}

int32_t Panel::RunModal() {
    DialogTemplate tpl;
    if (!loadTemplate(false, tpl)) return -1;
    WindowHandle owner;
    if (host_) {
        Window* hostWindow = host_->HostWindow();
        owner = hostWindow ? hostWindow->hostHandle() : host_->hostHandle();
    }
    // Without a host, or with one that has no window, the main window becomes the owner.
    if (!owner) owner = AppContext::Get().mainWindowHandle();
    const RefPtr<Panel> keep(this);
    // Set before DialogBox, which returns only when the dialog has ended; the messages handled
    // meanwhile read these fields.
    modal_ = true;
    modeless_ = 0;
    result_ = 0;
    const int result = DialogBox(tpl, owner, &Panel::DialogProcedure, reinterpret_cast<LParam>(this));
    modal_ = false;
    return result;
}

// --- the dialog procedure ---

void Panel::initialise() {
    if (initialised_) return;
    OnCommand(kEventCreated, 0, nullptr);
    // The created handler may have closed the dialog, hence the second test. A title given to
    // Setup is written after the handler and so replaces a caption set there.
    if (IsWindow(dialog_) && title_ && !title_->isEmpty()) SetWindowText(dialog_, title_->data());
    initialised_ = 1;
}

void Panel::placeByMode() {
    const Rect dr = GetWindowRect(dialog_);
    const WindowHandle owner = GetOwnerWindow(dialog_);
    const Size screen = GetScreenSize();
    const Rect around = owner ? GetWindowRect(owner) : Rect{0, 0, screen.width, screen.height};
    // An owner from 100 to 900 and a dialog 300 wide give 100 + (800 - 300) / 2 = 350.
    int x = around.left + (around.width() - dr.width()) / 2;
    int y = around.top + (around.height() - dr.height()) / 2;
    if (positionMode_ == kPositionTop) y = around.top + 20;
    else if (positionMode_ == kPositionBottom) y = around.bottom - dr.height();
    // The lower limit is applied last, so a dialog larger than the screen starts at 0 and keeps
    // its top left corner in view.
    x = std::max(0, std::min(x, screen.width - dr.width()));
    y = std::max(0, std::min(y, screen.height - dr.height()));
    MoveWindow(dialog_, Rect::fromSize(x, y, dr.width(), dr.height()));
}

// The handle is stored and registered before anything else, because messages caused by the steps
// below reach the panel only through the registry. closingSent_ is cleared here since one panel
// can have several dialogs in turn. Item heights are settled before the created handler runs.
void Panel::onInitDialog(WindowHandle d) {
    dialog_ = d;
    closingSent_ = false;
    setHostHandle(d);
    setOwnsHost(true);
    AppContext::Get().RegisterWindow(d, this);
    if (!Window::parent()) placeByMode();
    const Rect client = GetClientRect(d);
    storeBounds(x(), y(), client.width(), client.height());
    measureOwnerDrawnItems();
    Relayout();
    initialise();
}

// The controls measure their items while the dialog is being made, before its procedure sees
// messages; ask the panel now and give them the answer.
void Panel::measureOwnerDrawnItems() {
    for (const WindowHandle c : GetChildren(dialog_)) {
        const ControlKind kind = ControlKindOf(c);
        const Style s = GetWindowStyle(c);
        const int32_t id = GetDlgCtrlID(c);
        if (kind == ControlKind::ListBox && (s & list_style::OwnerDrawFixed)) {
            const int32_t was = static_cast<int32_t>(SendMessage(c, msg::ListGetItemHeight));
            // MeasureItem starts from the current height, so a panel that does not override it
            // changes nothing; an answer of 0 or less is ignored.
            int32_t height = was;
            MeasureItem(id, height);
            if (height > 0 && height != was) SendMessage(c, msg::ListSetItemHeight, 0, height);
        } else if (kind == ControlKind::ComboBox && (s & combo_style::OwnerDrawFixed)) {
            // Index 0 stands for the items of the drop-down list. The selection field has a height
            // of its own, which is left alone.
            const int32_t was = static_cast<int32_t>(SendMessage(c, msg::ComboGetItemHeight, 0));
            int32_t height = was;
            MeasureItem(id, height);
            if (height > 0 && height != was) SendMessage(c, msg::ComboSetItemHeight, 0, height);
        }
    }
}

void Panel::onDestroy() {
    const WindowHandle d = dialog_;
    // A dialog that did not end through endModal sends its closing event here, while dialog_ and
    // the registration still hold, so the handler can read the controls.
    if (!closingSent_) {
        closingSent_ = true;
        OnCommand(kEventClosing, 0, nullptr);
    }
    EndDialog(d, result_);
    initialised_ = 0;
    AppContext& app = AppContext::Get();
    app.UnregisterWindow(d);
    app.RemoveDialog(d);
    dialog_ = {};
    setOwnsHost(false);
    // The dialog's handle is going away, so the panel falls back to its parent's window, or to
    // none.
    setHostHandle(Window::parent() ? Window::parent()->hostHandle() : WindowHandle{});
}

void Panel::endModal() {
    if (!closingSent_) {
        closingSent_ = true;
        OnCommand(kEventClosing, 0, nullptr);
    }
    // result_ is read after the closing handler, which can still change it with setDialogResult.
    // The handler may also have destroyed the dialog.
    if (IsWindow(dialog_)) EndDialog(dialog_, result_);
}

// A notification that maps to an event goes first to the control's own window object, or to the
// panel when none is registered. The same message then continues below as OK, Cancel or
// kEventCommand, so one action can produce two events.
LResult Panel::onCommandMessage(WParam w, LParam l) {
    const int32_t id = static_cast<int32_t>(lowWord(w));
    const unsigned code = highWord(w);
    const WindowHandle control = handleFromParam(l);
    if (control) {
        if (const int32_t event = NotificationEvent(control, code)) {
            Window* target = AppContext::Get().LookupWindow(control);
            (target ? target : this)->OnCommand(event, id, nullptr);
            // The handler may have closed the dialog; nothing more is sent then.
            if (!IsWindow(dialog_)) return 1;
        }
    }
    intptr_t answer = 0;
    bool okOrCancel = true;
    if (id == dialog_id::Ok) {
        // Set before the handler runs, so that the handler can put another result in its place.
        result_ = 1;
        answer = OnCommand(kEventOk, 1, nullptr);
    } else if (id == dialog_id::Cancel) {
        answer = OnCommand(kEventCancel, 2, nullptr);
    } else {
        okOrCancel = false;
        answer = OnCommand(kEventCommand, id, nullptr);
    }
    // The answers work in opposite ways: a modal dialog ends when OK or Cancel is answered with
    // non-zero, but any other command ends it when answered with 0. A kEventCommand handler must
    // therefore answer non-zero to keep the dialog open.
    if (modal_ && IsWindow(dialog_) && (okOrCancel ? answer != 0 : answer == 0)) endModal();
    return 1;
}

LResult Panel::DialogProcedure(WindowHandle h, Message m, WParam w, LParam l) {
    Panel* panel = nullptr;
    // At InitDialog the handle is not registered yet, so the panel comes from the creation
    // parameter. Messages before that or after onDestroy find no panel and answer 0, which leaves
    // them to the default handling.
    if (m == msg::InitDialog) panel = reinterpret_cast<Panel*>(l);
    else panel = dynamic_cast<Panel*>(AppContext::Get().LookupWindow(h));
    if (!panel) return 0;
    // A handler may drop the last other reference; this one lasts until the switch is done.
    const RefPtr<Panel> keep(panel);
    LResult answer = 0;
    switch (m) {
        case msg::InitDialog:
            panel->onInitDialog(h);
            answer = 1;  // the keyboard goes to the dialog: its first tab stop, now or when activated
            break;
        case msg::Destroy: panel->onDestroy(); break;
        case msg::Command: answer = panel->onCommandMessage(w, l); break;
        case msg::SysCommand:
            // The system uses the low four bits of the command itself, so they are masked off.
            // Closing this way sends the closing event but no kEventCancel.
            if (panel->modal_ && static_cast<SysCommandCode>(w & 0xFFF0) == SysCommandCode::Close) {
                panel->endModal();
                answer = 1;
            }
            break;
        case msg::Size:
            // Stored before the event, so a handler already reads the new width and height.
            panel->storeBounds(panel->x(), panel->y(), static_cast<int32_t>(lowWord(static_cast<uintptr_t>(l))),
                               static_cast<int32_t>(highWord(static_cast<uintptr_t>(l))));
            panel->OnCommand(kEventSized, static_cast<intptr_t>(w), nullptr);  // the size type
            answer = 1;
            break;
        case msg::Activate: panel->OnCommand(kEventActivated, static_cast<intptr_t>(lowWord(w)), nullptr); break;
        case msg::EraseBackground: {
            DeviceContext* dc = reinterpret_cast<DeviceContext*>(w);
            if (!dc) break;
            Canvas canvas;
            canvas.attach(h, dc, panel->font(), kColourWhite, kColourBlack, 0, 0);
            canvas.setBackgroundPicture(panel->backgroundPicture());
            if (panel->PaintBackground(canvas)) {
                // The returned answer only says that the message was handled; the value meant for
                // its sender is stored separately.
                SetDialogMessageResult(h, 1);
                answer = 1;
            }
            canvas.detach();
            break;
        }
        case msg::DrawItem: {
            const DrawItemInfo* info = reinterpret_cast<const DrawItemInfo*>(l);
            if (!info || !info->dc) break;
            DrawItemRecord record;
            record.controlId = info->controlId;
            record.itemId = info->itemId;
            if (info->itemState & item_state::Selected) record.flags |= DrawItemRecord::kSelected;
            if (info->itemAction & item_action::Select) record.flags |= DrawItemRecord::kSelectionChange;
            if (info->itemState & item_state::ComboBoxEdit) record.flags |= DrawItemRecord::kComboEdit;
            record.x = info->rect.left;
            record.y = info->rect.top;
            record.width = info->rect.width();
            record.height = info->rect.height();
            Canvas canvas;
            canvas.attach(info->item, info->dc, panel->font(), kColourWhite, kColourBlack, 0, 0);
            canvas.setBackgroundPicture(panel->backgroundPicture());
            // Tiles inside the control continue the panel's own background.
            const Rect at = MapWindowRect(info->item, h, GetClientRect(info->item));
            // A control at (40, 60) in the dialog gets the offset (-40, -60).
            canvas.setPictureOffset(-at.left, -at.top);
            panel->DrawItem(canvas, record);
            canvas.detach();
            SetDialogMessageResult(h, 1);
            answer = 1;
            break;
        }
        case msg::MeasureItem: {
            MeasureItemInfo* info = reinterpret_cast<MeasureItemInfo*>(l);
            if (!info) break;
            int32_t height = info->itemHeight;
            panel->MeasureItem(info->controlId, height);
            info->itemHeight = height;
            answer = 1;
            break;
        }
        case msg::ControlColour: {
            const intptr_t colour =
                panel->ControlColour(reinterpret_cast<DeviceContext*>(w), handleFromParam(l));
            if (colour != 0) {
                SetDialogMessageResult(h, colour);
                answer = 1;
            }
            break;
        }
        case msg::HScroll:
        case msg::VScroll:
            // The event names the scroll bar only, so the handler has to ask the bar for its
            // position.
            panel->OnCommand(kEventScrolled, GetDlgCtrlID(handleFromParam(l)), nullptr);
            answer = 1;
            break;
        case msg::LeftButtonDown:
            panel->clickPoint_ = pointFromParam(l);
            panel->clickTracking_ = true;
            answer = 1;
            break;
        case msg::LeftButtonUp: panel->clickTracking_ = false; break;
        default: break;
    }
    return answer;
}

}  // namespace vt
