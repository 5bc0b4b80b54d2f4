// The control operations panels read and write their controls with.
#include "core/ref_ptr.h"
#include "platform/window/dialog.h"
#include "ui/control_kind.h"
#include "ui/panel.h"

namespace vt {

using namespace platform;

namespace {

// Null is sent as an empty string, because the control reads the text through this pointer.
LParam textParam(const char* text) { return reinterpret_cast<LParam>(text ? text : ""); }

}  // namespace

// The control operations below come through here, directly or by way of another, so before the
// dialog exists and after it is destroyed they act as for a missing control.
WindowHandle Panel::ControlHandle(int32_t id) const {
    if (!IsWindow(dialog_)) return {};
    return GetDlgItem(dialog_, id);
}

void Panel::SetValue(int32_t id, int32_t value) {
    const WindowHandle c = ControlHandle(id);
    if (!c) return;
    // The value's meaning depends on the control: any non-zero value checks a button, while lists
    // and combo boxes take an item index, and -1 clears their selection. A selection set this way
    // sends no change notification, so the panel gets no event for it.
    switch (ControlKindOf(c)) {
        case ControlKind::CheckBox:
        case ControlKind::RadioButton: SendMessage(c, msg::ButtonSetCheck, value ? Checked : Unchecked); break;
        case ControlKind::ListBox: SendMessage(c, msg::ListSetCurSel, static_cast<WParam>(value)); break;
        case ControlKind::ComboBox: SendMessage(c, msg::ComboSetCurSel, static_cast<WParam>(value)); break;
        default: break;
    }
}

int32_t Panel::GetValue(int32_t id) const {
    const WindowHandle c = ControlHandle(id);
    // A list or combo box without a selection also gives -1, so the answer alone does not tell it
    // from a missing control. Other kinds of control give 0.
    if (!c) return -1;
    switch (ControlKindOf(c)) {
        case ControlKind::CheckBox:
        case ControlKind::RadioButton: return static_cast<int32_t>(SendMessage(c, msg::ButtonGetCheck));
        case ControlKind::ListBox: return static_cast<int32_t>(SendMessage(c, msg::ListGetCurSel));
        case ControlKind::ComboBox: return static_cast<int32_t>(SendMessage(c, msg::ComboGetCurSel));
        default: return 0;
    }
}

void Panel::SetText(int32_t id, const char* text) {
    const WindowHandle c = ControlHandle(id);
    if (c) SetWindowText(c, text ? text : "");
}

void Panel::SetInt(int32_t id, int32_t value) {
    TextString text;
    text.AppendInt(value);
    SetText(id, text.data());
}

void Panel::SetReal(int32_t id, double value) {
    TextString text;
    text.AppendReal(value, 2);
    SetText(id, text.data());
}

void Panel::Enable(int32_t id, bool enabled) {
    const WindowHandle c = ControlHandle(id);
    if (c) EnableWindow(c, enabled);
}

TextString* Panel::GetText(int32_t id) const {
    const WindowHandle c = ControlHandle(id);
    // Null means that there is no control; an empty control gives an empty TextString.
    if (!c) return nullptr;
    const std::string text = GetWindowText(c);
    return new TextString(text.data(), static_cast<int32_t>(text.size()));
}

std::string Panel::GetString(int32_t id) const {
    const WindowHandle c = ControlHandle(id);
    return c ? GetWindowText(c) : std::string();
}

double Panel::GetNumber(int32_t id) const {
    // AdoptRef takes over the reference GetText hands out, so the temporary text is released on
    // return. A missing control gives 0, the same as a text of "0".
    const RefPtr<TextString> text = AdoptRef(GetText(id));
    return text ? text->ToNumber() : 0;
}

bool Panel::ControlRect(int32_t id, Bounds& out) const {
    const WindowHandle c = ControlHandle(id);
    // On failure out keeps what it held.
    if (!c) return false;
    const Rect r = GetChildRect(c);
    out = {r.left, r.top, r.width(), r.height()};
    return true;
}

void Panel::InvalidateControl(int32_t id) {
    const WindowHandle c = ControlHandle(id);
    // Invalidated on the dialog, not on the control, so that the background beneath is erased and
    // painted again. Controls that show the panel's background through them need this.
    if (c) InvalidateRect(dialog_, GetChildRect(c), true);
}

void Panel::MoveControl(int32_t id, const Bounds& rect) {
    const WindowHandle c = ControlHandle(id);
    // Takes the coordinates ControlRect gives, so a rectangle can be read, changed and passed
    // back.
    if (c) MoveWindow(c, Rect::fromSize(rect.x, rect.y, rect.width, rect.height));
}

int32_t Panel::ListAdd(int32_t id, const char* text) {
    const WindowHandle c = ControlHandle(id);
    if (!c) return -1;
    // Inserting at -1 appends at the end, even in a sorted list. The answer is the new item's
    // index.
    return static_cast<int32_t>(SendMessage(c, msg::ListInsertString, static_cast<WParam>(-1), textParam(text)));
}

int32_t Panel::ListSelect(int32_t id, int32_t index, bool multiple) {
    const WindowHandle c = ControlHandle(id);
    if (!c) return -1;
    // A multiple-selection list has its own message: 1 selects the item and leaves the others
    // selected as they were, and an index of -1 selects every item.
    if (multiple) return static_cast<int32_t>(SendMessage(c, msg::ListSetSel, 1, index));
    const LResult r = SendMessage(c, msg::ListSetCurSel, static_cast<WParam>(index));
    // Clearing the selection with index -1 also returns the error value, so -1 is not a failure in
    // that case.
    return r == ListError ? -1 : static_cast<int32_t>(r);
}

int32_t Panel::ListSelection(int32_t id) const {
    const WindowHandle c = ControlHandle(id);
    if (!c) return -1;
    // Meant for single-selection lists, where -1 means nothing is selected; a multiple-selection
    // list answers with the item that has the focus.
    return static_cast<int32_t>(SendMessage(c, msg::ListGetCurSel));
}

void Panel::ListClear(int32_t id) {
    const WindowHandle c = ControlHandle(id);
    if (c) SendMessage(c, msg::ListResetContent);
}

void Panel::ListSetTop(int32_t id, int32_t index) {
    const WindowHandle c = ControlHandle(id);
    // Near the end of the list the item may stay below the top, since the list scrolls only as far
    // as it can.
    if (c) SendMessage(c, msg::ListSetTopIndex, static_cast<WParam>(index));
}

int32_t Panel::ComboAdd(int32_t id, const char* text) {
    const WindowHandle c = ControlHandle(id);
    if (!c) return -1;
    // Appends in the same way as ListAdd, past any sorting.
    return static_cast<int32_t>(SendMessage(c, msg::ComboInsertString, static_cast<WParam>(-1), textParam(text)));
}

int32_t Panel::ComboSelect(int32_t id, int32_t index) {
    const WindowHandle c = ControlHandle(id);
    if (!c) return -1;
    const LResult r = SendMessage(c, msg::ComboSetCurSel, static_cast<WParam>(index));
    // Index -1 clears the choice and the text shown, and it too comes back as -1.
    return r == ComboError ? -1 : static_cast<int32_t>(r);
}

int32_t Panel::ComboSelection(int32_t id) const {
    const WindowHandle c = ControlHandle(id);
    if (!c) return -1;
    // -1 also when no item is chosen.
    return static_cast<int32_t>(SendMessage(c, msg::ComboGetCurSel));
}

}  // namespace vt
