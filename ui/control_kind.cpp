/*
 * Classifies a control from its window class name and style bits, and maps its notification codes
 * to event numbers. A live window's class and style feed ControlKindOf, which refines buttons
 * through ButtonKind; NotificationEvent then uses the kind to interpret a code.
 */
#include "ui/control_kind.h"

#include <string>

#include "core/ascii_case.h"

namespace vt {
namespace {

}  // namespace

// Positions count from 1, leaving 0 for an unlisted class: "Edit" gives 3. The switch in
// ControlKindOf relies on this order, so change both together.
int ControlClassPosition(std::string_view className) {
    static const char* const kClasses[] = {"button", "combobox", "edit", "listbox",
                                           "static", "user",     "groupbox", "SysAnimate32"};
    for (int i = 0; i < 8; ++i)
        if (EqualsNoCase(className, kClasses[i])) return i + 1;
    return 0;
}

// The order of tests matters because the bit patterns overlap: 7 also contains bit 0x2, and 9 also
// contains bit 0x1. So 7 is a group box, 3 a check box, 9 a radio button and 1 a default push
// button.
ControlKind ButtonKind(uint32_t style) {
    if ((style & 0x7) == 0x7) return ControlKind::GroupBox;
    if (style & 0x2) return ControlKind::CheckBox;
    if ((style & 0x4) || ((style & 0x1) && (style & 0x8))) return ControlKind::RadioButton;
    if (style & 0x1) return ControlKind::DefaultPushButton;
    return ControlKind::PushButton;
}

ControlKind ControlKindOf(std::string_view className, uint32_t style) {
    switch (ControlClassPosition(className)) {
        case 1: return ButtonKind(style & 0xF);
        case 2: return ControlKind::ComboBox;
        case 3: return ControlKind::Edit;
        case 4: return ControlKind::ListBox;
        case 5: return ControlKind::Static;
        case 6: return ControlKind::User;
        case 7: return ControlKind::GroupBox;
        case 8: return ControlKind::Animation;
        default: return ControlKind::Other;
    }
}

ControlKind ControlKindOf(platform::WindowHandle control) {
    if (!platform::IsWindow(control)) return ControlKind::Other;
    return ControlKindOf(platform::GetClassName(control), platform::GetWindowStyle(control));
}

// Answers 0 when the code has no event here. List codes need the kind checked because control
// classes reuse the same small numbers for different notifications.
int32_t NotificationEvent(platform::WindowHandle control, unsigned code) {
    const ControlKind kind = ControlKindOf(control);
    const bool list = kind == ControlKind::ListBox || kind == ControlKind::ComboBox;
    if (code == platform::notify::EditChange) return 401;
    if (code == platform::notify::ComboEditChange && kind == ControlKind::ComboBox) return 401;
    if (code == platform::notify::ListSelectionChange && list) return 403;
    if (code == platform::notify::ListDoubleClick && list) return 404;
    return 0;
}

}  // namespace vt
