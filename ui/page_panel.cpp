/*
 * Answers Panel's background and control colour hooks for a dialog that covers a tab page.
 */
#include "ui/page_panel.h"

#include <algorithm>

#include "ui/canvas.h"
#include "ui/control_kind.h"
#include "ui/picture.h"

namespace vt {

intptr_t PagePanel::PaintBackground(Canvas& canvas) {
    Picture* picture = backgroundPicture();
    if (!picture || !picture->isLoaded()) return 0;
    canvas.setBackgroundPicture(picture);
    // The minimum applies to each side separately: a panel of 1200 by 500 is filled over 1200 by
    // 600.
    canvas.fillRect(0, 0, std::max(1024, width()), std::max(600, height()));
    return 1;
}

intptr_t PagePanel::ControlColour(platform::DeviceContext*, platform::WindowHandle control) {
    switch (ControlKindOf(control)) {
        case ControlKind::Static:
        case ControlKind::GroupBox:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton: return platform::control_colour::ParentBackground;
        default: return 0;
    }
}

}  // namespace vt
