#pragma once
// What a dialog window keeps besides its window record. Internal to this folder.
#include "platform/gdi/font.h"
#include "platform/window/dialog.h"
#include "platform/window/dialog_units.h"

namespace vt::platform::detail {

struct DialogState {
    DialogProc proc;
    int result = 0;
    bool ended = false;
    bool modal = false;
    bool started = false;       // InitDialog is on its way: the procedure sees messages
    int defaultId = 0;          // 0: none given; Enter then means Ok
    WindowHandle savedFocus;    // the control to focus when the dialog is activated again
    LResult messageResult = 0;  // SetDialogMessageResult during the current call
    bool messageResultSet = false;
    DialogBaseUnits base;
    FontRef font;
};

}  // namespace vt::platform::detail
