#pragma once
// What kind of standard control a window is: from its class name (case ignored) and, for
// buttons, from the style bits.
#include <cstdint>
#include <string_view>

#include "platform/window/window.h"

namespace vt {

enum class ControlKind {
    Other,
    PushButton,
    DefaultPushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    ComboBox,
    Edit,
    ListBox,
    Static,
    User,
    Animation,
};

// Position of a class name in the table "button", "combobox", "edit", "listbox", "static",
// "user", "groupbox", "SysAnimate32" (1 to 8), or 0 for any other name.
int ControlClassPosition(std::string_view className);
// A button's kind from its style: low three bits 7 a group box; bit 1 a check box; bit 2, or
// bits 0 and 3 together, a radio button; bit 0 alone a default push button; else a push button.
ControlKind ButtonKind(uint32_t style);
ControlKind ControlKindOf(std::string_view className, uint32_t style);
ControlKind ControlKindOf(platform::WindowHandle control);

// The panel event a control notification raises before the command event: 401 when an edit's
// text changed (or a combo box's edit field, code 5), 403 when a list or combo selection
// changed (code 1), 404 on an item's double click (code 2); 0 for anything else.
int32_t NotificationEvent(platform::WindowHandle control, unsigned code);

}  // namespace vt
