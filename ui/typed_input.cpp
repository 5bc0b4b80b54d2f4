/*
 * Checks typed numbers against their field descriptions, either with a message box and focus for
 * the user or silently. The two list checks skip the same edits, those whose option is not on, so
 * they agree on which texts matter.
 */
#include "ui/typed_input.h"

#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "ui/panel.h"

namespace vt {

bool readTypedNumber(Panel& panel, int32_t controlId, const NumberField& field, double& value) {
    const Status checked = checkTypedNumber(panel.GetString(controlId), field, value);
    if (checked.ok()) return true;
    const platform::WindowHandle edit = panel.ControlHandle(controlId);
    platform::MessageBox(platform::GetTopLevel(panel.dialog()), checked.reason(), "Veltrasco",
                         platform::message_box::Ok | platform::message_box::IconWarning);
    // The message box runs its own message loop, during which the edit may have been destroyed, so
    // the handle is tested afterwards.
    if (platform::IsWindow(edit)) {
        platform::SetFocus(edit);
        platform::SendMessage(edit, platform::msg::EditSetSelection, 0, -1);
    }
    return false;
}

bool checkTypedEdits(Panel& panel, const CheckedEdit* edits, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const CheckedEdit& e = edits[i];
        if (e.option != 0 && panel.GetValue(e.option) != 1) continue;
        double ignored = 0.0;
        if (!readTypedNumber(panel, e.edit, e.field, ignored)) return false;
    }
    return true;
}

bool typedEditsValid(const Panel& panel, const CheckedEdit* edits, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const CheckedEdit& e = edits[i];
        if (e.option != 0 && panel.GetValue(e.option) != 1) continue;
        double ignored = 0.0;
        // Calls checkTypedNumber directly, which leaves out readTypedNumber's message box and
        // focus change.
        if (!checkTypedNumber(panel.GetString(e.edit), e.field, ignored).ok()) return false;
    }
    return true;
}

}  // namespace vt
