// The built-in control classes.
#include "platform/window/button.h"
#include "platform/window/combo_box.h"
#include "platform/window/edit.h"
#include "platform/window/group_box.h"
#include "platform/window/list_box.h"
#include "platform/window/multi_line_edit.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/static_control.h"
#include "platform/window/status_bar.h"
#include "platform/window/window_internal.h"

namespace vt::platform::detail {

void registerBuiltinClasses() {
    RegisterControlClass(
        "BUTTON",
        [](WindowHandle h, const CreateInfo& info) -> std::unique_ptr<Control> {
            if ((info.style & button_style::TypeMask) == button_style::GroupBox)
                return std::make_unique<GroupBoxControl>(h);
            return std::make_unique<ButtonControl>(h, info);
        },
        class_style::DoubleClicks);
    RegisterControlClass(
        "EDIT",
        [](WindowHandle h, const CreateInfo& info) -> std::unique_ptr<Control> {
            if (info.style & edit_style::Multiline) return std::make_unique<MultiLineEditControl>(h, info);
            return std::make_unique<EditControl>(h, info);
        },
        class_style::DoubleClicks, CursorShape::IBeam);
    RegisterControlClass(
        "LISTBOX",
        [](WindowHandle h, const CreateInfo& info) -> std::unique_ptr<Control> {
            return std::make_unique<ListBoxControl>(h, info);
        },
        class_style::DoubleClicks);
    RegisterControlClass(
        "COMBOBOX",
        [](WindowHandle h, const CreateInfo& info) -> std::unique_ptr<Control> {
            return std::make_unique<ComboBoxControl>(h, info);
        },
        class_style::DoubleClicks);
    RegisterControlClass(
        "STATIC",
        [](WindowHandle h, const CreateInfo&) -> std::unique_ptr<Control> { return std::make_unique<StaticControl>(h); },
        class_style::DoubleClicks);
    RegisterControlClass(
        "STATUSBAR",
        [](WindowHandle h, const CreateInfo& info) -> std::unique_ptr<Control> {
            return std::make_unique<StatusBarControl>(h, info);
        });
    RegisterControlClass(
        "SCROLLBAR",
        [](WindowHandle h, const CreateInfo& info) -> std::unique_ptr<Control> {
            return std::make_unique<ScrollBarControl>(h, info);
        });
}

}  // namespace vt::platform::detail
