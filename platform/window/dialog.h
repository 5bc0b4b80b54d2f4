#pragma once
// Dialogs made from templates: modeless (children inside another window, or pop-ups) and modal
// (a nested message loop that runs until EndDialog), with keyboard navigation among their controls.
//
// The dialog procedure receives the dialog's messages first, from InitDialog on; the only earlier
// one it sees is MeasureItem from owner-drawn controls being created. It answers non-zero when it handled
// a message; for messages whose answer is a value, it sets that value with SetDialogMessageResult
// (otherwise its own answer is used). Messages it leaves (answers 0) get the default handling:
//   InitDialog   focus to the control in wparam (the first tab stop)
//   Close        Command(Cancel) to the dialog
//   EraseBackground  button-face fill
//   Activate / SetFocus  the focus goes back to the control that last had it
//   DialogGetDefaultId / DialogSetDefaultId, NextDialogControl
// The default handling never ends a dialog: the procedure calls EndDialog (for Ok, Cancel, ...).
//
// Creation: the dialog window (class "#dialog") gets the template's client size in dialog units of
// its font; each control is created in template order (which is the tab order), gets the dialog's
// font, and InitDialog follows with the creation value in lparam. A template naming an unknown class
// makes creation fail. Pop-up dialogs are centred on their owner (or the work area), or placed at
// the template's position.
#include <functional>
#include <string>
#include <string_view>

#include "platform/window/dialog_template.h"
#include "platform/window/dialog_units.h"
#include "platform/window/window.h"

namespace vt::platform {

using DialogProc = std::function<LResult(WindowHandle dialog, Message m, WParam w, LParam l)>;

// The text of a template by name ("GALLERY"). Looked for in turn: the source set here, the program's
// compiled-in resources (type "DIALOG", from resources/dialog/NAME.dlg), and the files NAME.dlg in
// the folders of SetDialogTemplateFolders. Names are letters, digits, '_' and '-' only.
using DialogTemplateSource = std::function<bool(std::string_view name, std::string& text)>;
void SetDialogTemplateSource(DialogTemplateSource source);
void SetDialogTemplateFolders(std::vector<std::string> folders);
// Reads and parses a template; false with the reason (a missing template has line 0).
bool LoadDialogTemplate(std::string_view name, DialogTemplate& out, TemplateError& error);

// Modeless. A child dialog needs style "child" in its template and a parent; otherwise the
// dialog is a pop-up owned by `parent`. None on failure.
WindowHandle CreateDialog(const DialogTemplate& tpl, WindowHandle parent, DialogProc proc, LParam param = 0);
WindowHandle CreateDialog(std::string_view templateName, WindowHandle parent, DialogProc proc, LParam param = 0);

// Modal: disables the owner, runs its own loop (sending EnterIdle to the owner whenever the queue is
// empty), and answers the EndDialog result once the dialog is gone and the owner enabled again.
// -1 when the dialog cannot be made. A Quit message ends the loop (answering 0) and is queued again.
int DialogBox(const DialogTemplate& tpl, WindowHandle owner, DialogProc proc, LParam param = 0);
int DialogBox(std::string_view templateName, WindowHandle owner, DialogProc proc, LParam param = 0);

// Modal dialogs: ends the loop with the result. Modeless ones are hidden (destroy them yourself).
bool EndDialog(WindowHandle dialog, int result);
bool IsDialog(WindowHandle h);
// The result given to EndDialog, while the dialog window still exists.
int GetDialogResult(WindowHandle dialog);

// Keyboard navigation for messages of the dialog or its controls: Tab and Shift+Tab among tab stops,
// arrows within a group (checking an auto radio button reached this way), Enter for the focused push
// button or else the default button (Ok when none), Escape for Cancel. Messages it does not take for
// navigation it translates and dispatches. False (nothing done) for messages of other windows.
bool IsDialogMessage(WindowHandle dialog, const MessageRecord& m);

// The value a dialog procedure answers for the message it is handling.
void SetDialogMessageResult(WindowHandle dialog, LResult value);

WindowHandle GetDlgItem(WindowHandle dialog, int id);
LResult SendDlgItemMessage(WindowHandle dialog, int id, Message m, WParam w = 0, LParam l = 0);
bool SetDlgItemText(WindowHandle dialog, int id, std::string_view text);
std::string GetDlgItemText(WindowHandle dialog, int id);
bool SetDlgItemInt(WindowHandle dialog, int id, int value);
bool CheckDlgButton(WindowHandle dialog, int id, int checkState);
int IsDlgButtonChecked(WindowHandle dialog, int id);
// Checks `checkId` and clears the other buttons with ids first..last.
bool CheckRadioButton(WindowHandle dialog, int firstId, int lastId, int checkId);

// The next (or previous) enabled, visible tab stop after `from` (none: the first or last), entering
// children that have ex_style::ControlParent.
WindowHandle GetNextDlgTabItem(WindowHandle dialog, WindowHandle from, bool previous);
// The next (or previous) enabled, visible control of `from`'s group, wrapping within the group.
WindowHandle GetNextDlgGroupItem(WindowHandle dialog, WindowHandle from, bool previous);
// Moves the focus as keyboard navigation does (an edit reached this way has all its text selected).
void SetDialogFocus(WindowHandle dialog, WindowHandle control);

DialogBaseUnits GetDialogBaseUnits(WindowHandle dialog);
// A rectangle in dialog units of that dialog, in pixels.
Rect MapDialogRect(WindowHandle dialog, int x, int y, int width, int height);

}  // namespace vt::platform
