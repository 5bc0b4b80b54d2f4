// Dialogs from templates: creation, the default dialog handling, the modal loop.
#include "platform/window/dialog.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/resources.h"
#include "platform/window/dialog_state.h"
#include "platform/window/window_internal.h"

namespace vt::platform {
using namespace detail;

namespace {

const char* const kDialogClass = "#dialog";

struct TemplateConfig {
    DialogTemplateSource source;
    std::vector<std::string> folders;
};

// Built on first use, so the setters work even when called during static initialization.
TemplateConfig& templateConfig() {
    static TemplateConfig config;
    return config;
}

// The name becomes part of a file name in LoadDialogTemplate. Dots, slashes and spaces are
// refused, so "save_as" passes while "../save" fails and a lookup stays within the configured
// folder.
bool validTemplateName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

DialogState* stateOf(WindowHandle h) {
    WindowData* d = find(h);
    return d ? d->dialog.get() : nullptr;
}

// Dialog procedures see their messages from InitDialog on (and MeasureItem, which comes while the
// controls are made); other creation messages get the default handling only, so a procedure never
// meets a half-built dialog.
struct DialogStarted {
    // Owned by makeDialog until dialogWindowProc takes it over at Create and sets adopted; from
    // then on the window's data owns it.
    DialogState* state;
    bool adopted = false;
};

// Runs when the dialog procedure returned 0 or was not asked at all.
LResult defaultDialogProc(WindowHandle h, Message m, WParam w, LParam l) {
    DialogState* ds = stateOf(h);
    switch (m) {
        case msg::InitDialog: return 1;
        case msg::Close: {
            // Closing is turned into a press of Cancel, so the procedure has one path for both. A
            // disabled Cancel button blocks closing; if there is no such button the command is
            // still sent, with a null control handle.
            const WindowHandle cancel = GetDlgItem(h, dialog_id::Cancel);
            if (cancel && !IsWindowEnabled(cancel)) return 0;
            SendMessage(h, msg::Command, commandParam(dialog_id::Cancel, notify::ButtonClicked), toParam(cancel));
            return 0;
        }
        case msg::EraseBackground: {
            if (w == 0) return 0;
            reinterpret_cast<DeviceContext*>(w)->fillRect(GetClientRect(h), sysColor(SysColor::ButtonFace));
            return 1;
        }
        case msg::SetFocus: {
            // The dialog itself got the focus: hand it on to its controls.
            WindowData* top = topLevelOf(find(h));
            WindowHandle target = top ? top->savedFocus : WindowHandle{};
            // The remembered control may have been destroyed, moved elsewhere, hidden or disabled
            // since the focus left. In those cases the first usable tab stop is taken.
            if (!target || target == h || !IsChild(h, target) || !IsWindowVisible(target) ||
                !effectivelyEnabled(find(target)))
                target = GetNextDlgTabItem(h, {}, false);
            if (target) SetDialogFocus(h, target);
            return 0;
        }
        case msg::DialogGetDefaultId:
            // The id travels in the low word and the DialogHasDefault mark in the high word, so a
            // caller can tell an answer from a plain 0. A defaultId of 0 means that none is set.
            if (ds && ds->defaultId) return static_cast<LResult>(makeParam(static_cast<unsigned>(ds->defaultId), DialogHasDefault));
            return 0;
        case msg::DialogSetDefaultId:
            if (ds) {
                ds->defaultId = static_cast<int>(w);
                // Runs the focus logic again with the focus unchanged, so that the default look
                // moves to the new default button at once.
                dialogFocusChanged(GetFocus());
            }
            return 1;
        case msg::NextDialogControl: {
            // With l non-zero, w is the handle of the control to focus. Otherwise w is a
            // direction: 0 for the next tab stop, anything else for the previous one.
            WindowHandle target = l ? handleFromParam(w) : GetNextDlgTabItem(h, GetFocus(), w != 0);
            if (target) SetDialogFocus(h, target);
            return 0;
        }
        default: return DefWindowProc(h, m, w, l);
    }
}

// Takes over the state at Create, then offers messages to the dialog procedure and falls back to
// defaultDialogProc when that returns 0. The result slot in the state is saved and restored around
// each call, because a procedure can send its own dialog further messages.
LResult dialogWindowProc(WindowHandle h, Message m, WParam w, LParam l) {
    if (m == msg::Create) {
        const CreateInfo* ci = reinterpret_cast<const CreateInfo*>(l);
        WindowData* d = find(h);
        if (ci && d && ci->param) {
            DialogStarted* pack = reinterpret_cast<DialogStarted*>(ci->param);
            d->dialog.reset(pack->state);
            pack->adopted = true;
        }
        return 0;
    }
    DialogState* ds = stateOf(h);
    // Owner-drawn lists measure their items as they are created, before InitDialog; the procedure
    // answers those as the classic dialog manager lets it.
    if (ds && ds->proc && (ds->started || m == msg::MeasureItem)) {
        // The call goes through a copy, since the procedure may destroy the dialog and with it the
        // state holding the original. For the same reason ds is looked up again afterwards.
        DialogProc proc = ds->proc;
        const bool outerSet = ds->messageResultSet;
        const LResult outerValue = ds->messageResult;
        // Cleared so that a value left by an enclosing message is not taken for this one's. If an
        // outer handler has set 5 and then sends a message whose handler sets 9, the inner sender
        // gets 9 and the outer message still returns 5.
        ds->messageResultSet = false;
        const LResult r = proc(h, m, w, l);
        ds = stateOf(h);
        if (!ds) return r;
        const bool set = ds->messageResultSet;
        const LResult value = ds->messageResult;
        ds->messageResultSet = outerSet;
        ds->messageResult = outerValue;
        // Non-zero means handled, and a value from SetDialogMessageResult then replaces it:
        // returning 1 after setting 0 yields 0. InitDialog is exempt because makeDialog reads its
        // plain return value as the focus answer. With r at 0 a set value is dropped and the
        // default handling runs.
        if (r != 0) return (set && m != msg::InitDialog) ? value : r;
    }
    return defaultDialogProc(h, m, w, l);
}

bool ensureDialogClass() {
    WindowClass existing;
    if (GetClassInfo(kDialogClass, existing)) return true;
    WindowClass cls;
    cls.name = kDialogClass;
    cls.proc = dialogWindowProc;
    cls.style = class_style::DoubleClicks;
    return RegisterClass(cls);
}

// Walks the children depth first. A visible, enabled container with ControlParent is replaced by
// its own children; a hidden or disabled one is listed itself, which keeps its children out of the
// order, and callers then reject it through usable().
void collectTabOrder(WindowHandle parent, std::vector<WindowHandle>& out) {
    for (WindowHandle c : GetChildren(parent)) {
        const Style ex = GetWindowExStyle(c);
        if ((ex & ex_style::ControlParent) && (GetWindowStyle(c) & style::Visible) && IsWindowEnabled(c))
            collectTabOrder(c, out);
        else
            out.push_back(c);
    }
}

// A control of the tab order: shown and enabled itself (its dialog may still be hidden, as while
// it is being made and the first tab stop is chosen).
bool usable(WindowHandle c) { return (GetWindowStyle(c) & style::Visible) && effectivelyEnabled(find(c)); }

// Asks a control which keys it wants and what kind it is. Given a message, the control can decide
// by the actual key; without one, w and l are 0 and the answer is a general one.
unsigned dialogCode(WindowHandle c, const MessageRecord* m = nullptr) {
    return static_cast<unsigned>(SendMessage(c, msg::GetDialogCode, m ? m->wparam : 0, reinterpret_cast<LParam>(m)));
}

// Starts at h itself and climbs through child windows only. A window that is not a child ends the
// search, so it does not pass from a pop-up to its owner.
WindowHandle nearestDialog(WindowHandle h) {
    WindowData* d = find(h);
    while (d) {
        if (d->dialog) return d->handle;
        if (!d->isChild()) return {};
        d = find(d->parent);
    }
    return {};
}

// Looks for a control whose text marks `c` as its mnemonic ("&Save" for s).
WindowHandle mnemonicTarget(WindowHandle dialog, char c) {
    const char lower = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    std::vector<WindowHandle> order;
    collectTabOrder(dialog, order);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::string text = GetWindowText(order[i]);
        for (std::size_t k = 0; k + 1 < text.size(); ++k) {
            if (text[k] != '&') continue;
            // A doubled ampersand is a literal one and both characters are skipped: in "R&&D
            // &Save" the mnemonic is s, not d.
            if (text[k + 1] == '&') {
                ++k;
                continue;
            }
            char t = text[k + 1];
            if (t >= 'A' && t <= 'Z') t = static_cast<char>(t - 'A' + 'a');
            if (t == lower && usable(order[i])) return order[i];
            // Only the first single ampersand of a text counts. If its letter differs, or the
            // control is not usable, the search goes on with the next control, so two controls may
            // share a letter as long as one is hidden or disabled.
            break;
        }
    }
    return {};
}

// Builds the dialog hidden, then its controls in template order, then sends InitDialog, settles
// the first focus and shows the window if the template asks for it. Returns a null handle if a
// step fails or if the dialog is destroyed on the way.
WindowHandle makeDialog(const DialogTemplate& tpl, WindowHandle parent, DialogProc proc, LParam param, bool modal) {
    if (!IsWindowingInitialized() || !ensureDialogClass()) return {};
    const bool child = (tpl.style & style::Child) != 0;
    if (child && !IsWindow(parent)) return {};

    const int dpi = logicalPixelsPerInch();
    FontSpec spec;
    spec.face = tpl.fontFace;
    // Points are 1/72 inch, so 9 points at 96 pixels per inch give 9 * 96 / 72 = 12. The minus
    // sign follows the classic font convention, where a negative height means the character height
    // without internal leading.
    spec.height = -ScaleRounded(tpl.fontPoints, dpi, 72);
    FontRef font = Font::create(spec);
    if (!font) font = Font::defaultFont();
    const DialogBaseUnits base = font ? BaseUnitsForFont(*font) : DialogBaseUnits{6, 13};

    const int width = DialogXToPixels(tpl.width, base);
    const int height = DialogYToPixels(tpl.height, base);
    Rect rect;
    if (child) {
        const int x = tpl.hasPosition ? DialogXToPixels(tpl.x, base) : 0;
        const int y = tpl.hasPosition ? DialogYToPixels(tpl.y, base) : 0;
        rect = Rect::fromSize(x, y, width, height);
    } else {
        const Rect work = GetWorkArea();
        const WindowHandle ownerTop = GetTopLevel(parent);
        const Rect around = ownerTop ? GetWindowRect(ownerTop) : work;
        int x, y;
        if (tpl.hasPosition) {
            x = around.left + DialogXToPixels(tpl.x, base);
            y = around.top + DialogYToPixels(tpl.y, base);
        } else {
            // Centred on the owner's top-level window, or on the work area without one: with left
            // 100, width 800 and a dialog 300 wide, x is 100 + 500 / 2 = 350.
            x = around.left + (around.width() - width) / 2;
            y = around.top + (around.height() - height) / 2;
        }
        // The order of min and max matters for a dialog larger than the work area. With a work
        // area from 0 to 800 and a width of 900, min gives at most -100 and max brings it back to
        // 0, so the top left corner stays in view.
        x = std::max(work.left, std::min(x, work.right - width));
        y = std::max(work.top, std::min(y, work.bottom - height));
        rect = Rect::fromSize(x, y, width, height);
    }

    auto* state = new DialogState();
    state->proc = std::move(proc);
    state->modal = modal;
    state->base = base;
    state->font = font;
    DialogStarted pack{state};
    CreateInfo info;
    info.className = kDialogClass;
    info.text = tpl.caption;
    // Visible is held back until the controls exist and InitDialog has run; the end of this
    // function applies it.
    info.style = tpl.style & ~style::Visible;
    info.exStyle = tpl.exStyle | (modal ? ex_style::DialogModalFrame : 0);
    info.rect = rect;
    info.parent = parent;
    info.param = reinterpret_cast<LParam>(&pack);
    const WindowHandle dlg = CreateWindow(info);
    // If creation failed before Create reached dialogWindowProc, the state still belongs here.
    // Once adopted it must not be deleted, even when dlg is null.
    if (!pack.adopted) delete state;
    if (!dlg) return {};
    SetWindowFont(dlg, font, false);

    for (const DialogItemTemplate& item : tpl.items) {
        const Rect r = DialogRectToPixels(item.x, item.y, item.width, item.height, base);
        const WindowHandle c =
            CreateWindow(item.className, item.text, item.style | style::Child, r, dlg, item.id, 0, item.exStyle);
        // One control that cannot be made gives up the whole dialog; destroying it takes the
        // controls made so far along.
        if (!c) {
            DestroyWindow(dlg);
            return {};
        }
        SetWindowFont(c, font, false);
        DialogState* ds = stateOf(dlg);
        // The first default push button of the template decides the default id; later ones leave
        // it alone. The class name is lowered first because templates may write it in any case.
        if (ds && ds->defaultId == 0 && lowerCase(item.className) == "button" &&
            (item.style & button_style::TypeMask) == button_style::DefaultPushButton)
            ds->defaultId = item.id;
    }

    // Looked up afresh, because creating controls can already run the dialog procedure through
    // MeasureItem, and that may have destroyed the dialog.
    DialogState* ds = stateOf(dlg);
    if (!ds) return {};
    WindowHandle first = GetNextDlgTabItem(dlg, {}, false);
    // Must come before the send, or dialogWindowProc would withhold InitDialog from the procedure.
    ds->started = true;
    const LResult wantsDefaultFocus = SendMessage(dlg, msg::InitDialog, first.value, param);
    if (!IsWindow(dlg)) return {};
    // The procedure may have disabled or hidden that control: the focus goes to the first one left.
    if (first && !usable(first)) first = GetNextDlgTabItem(dlg, {}, false);
    // A procedure that returns 0 and lets InitDialog reach defaultDialogProc also ends up here
    // with 1, so the first tab stop gets the focus.
    if (wantsDefaultFocus && first) {
        WindowData* top = topLevelOf(find(dlg));
        // A pop-up dialog takes the focus when it is shown and activated; a child dialog takes it
        // now if its window is the active one.
        if (top && child && top->handle == GetActiveWindow()) SetDialogFocus(dlg, first);
        else if (top) top->savedFocus = first;
    }
    if (tpl.style & style::Visible) ShowWindow(dlg, true);
    return dlg;
}

}  // namespace

namespace detail {

// Moves the default look among the push buttons. A focused push button is the default while it has
// the focus; with the focus on another kind of control, the button named by defaultId is. Buttons
// already in the right state get no message.
void dialogFocusChanged(WindowHandle newFocus) {
    const WindowHandle dlg = nearestDialog(GetParent(newFocus));
    DialogState* ds = stateOf(dlg);
    if (!ds) return;
    const unsigned code = newFocus ? dialogCode(newFocus) : 0;
    const bool focusIsPush = (code & (dialog_code::DefaultPushButton | dialog_code::UndefaultPushButton)) != 0;
    const WindowHandle defaultButton = focusIsPush ? newFocus : (ds->defaultId ? GetDlgItem(dlg, ds->defaultId) : WindowHandle{});
    std::vector<WindowHandle> order;
    collectTabOrder(dlg, order);
    for (WindowHandle c : order) {
        const unsigned cc = dialogCode(c);
        if (!(cc & (dialog_code::DefaultPushButton | dialog_code::UndefaultPushButton))) continue;
        const bool wantDefault = c == defaultButton;
        const bool isDefault = (cc & dialog_code::DefaultPushButton) != 0;
        if (wantDefault != isDefault)
            SendMessage(c, msg::ButtonSetStyle, wantDefault ? button_style::DefaultPushButton : button_style::PushButton, 1);
    }
}

}  // namespace detail

void SetDialogTemplateSource(DialogTemplateSource source) { templateConfig().source = std::move(source); }
void SetDialogTemplateFolders(std::vector<std::string> folders) { templateConfig().folders = std::move(folders); }

// Tries the installed source, then the built-in resources, then the folders in order. The first
// text found is final: if it does not parse, the load fails without trying the later places. On
// failure error.message names the template.
bool LoadDialogTemplate(std::string_view name, DialogTemplate& out, TemplateError& error) {
    out = DialogTemplate{};
    error = TemplateError{};
    if (!validTemplateName(name)) {
        error.message = "bad dialog template name '" + std::string(name) + "'";
        return false;
    }
    std::string text;
    bool found = false;
    if (templateConfig().source) found = templateConfig().source(name, text);
    if (!found) {
        if (const ResourceEntry* res = findResource(name, kResourceDialog)) {
            text.assign(reinterpret_cast<const char*>(res->data), res->size);
            found = true;
        }
    }
    if (!found) {
        for (const std::string& folder : templateConfig().folders) {
            if (readWholeFile(folder + "/" + std::string(name) + ".dlg", text)) {
                found = true;
                break;
            }
        }
    }
    if (!found) {
        error.message = "dialog template '" + std::string(name) + "' not found";
        return false;
    }
    if (!ParseDialogTemplate(text, out, error)) {
        error.message = std::string(name) + ": " + error.message;
        return false;
    }
    return true;
}

WindowHandle CreateDialog(const DialogTemplate& tpl, WindowHandle parent, DialogProc proc, LParam param) {
    return makeDialog(tpl, parent, std::move(proc), param, false);
}

WindowHandle CreateDialog(std::string_view templateName, WindowHandle parent, DialogProc proc, LParam param) {
    DialogTemplate tpl;
    TemplateError error;
    if (!LoadDialogTemplate(templateName, tpl, error)) return {};
    return CreateDialog(tpl, parent, std::move(proc), param);
}

// Runs a message loop of its own until the dialog ends, is destroyed, or a stop or Quit arrives.
// Returns -1 if the dialog cannot be made, the EndDialog value if it ended, and 0 otherwise.
int DialogBox(const DialogTemplate& tpl, WindowHandle owner, DialogProc proc, LParam param) {
    DialogTemplate popup = tpl;
    // Visible is dropped so that the dialog appears only after its owner has been disabled below.
    popup.style = (popup.style & ~(style::Child | style::Visible)) | style::Popup;
    const WindowHandle ownerTop = GetTopLevel(owner);
    const WindowHandle dlg = makeDialog(popup, ownerTop, std::move(proc), param, true);
    if (!dlg) return -1;
    // The loop and the result are read through ds even after the window may have been destroyed,
    // so this reference has to live until the function returns.
    std::shared_ptr<WindowData> keep = findShared(dlg);
    DialogState* ds = keep->dialog.get();

    // Remembers whether this call did the disabling. With a nested dialog on an owner that is
    // already disabled, the inner one must not enable it on leaving.
    const bool disableOwner = ownerTop && IsWindowEnabled(ownerTop);
    if (disableOwner) EnableWindow(ownerTop, false);
    // EndDialog may already have been called during InitDialog. The dialog is then not shown, the
    // loop is skipped and the result is returned directly.
    if (!ds->ended && IsWindow(dlg)) {
        ShowWindow(dlg, true);
        UpdateWindow(dlg);
    }
    int result = 0;
    while (IsWindow(dlg) && !ds->ended && !StopRequested()) {
        MessageRecord m;
        if (PeekMessage(m)) {
            if (m.message == msg::Quit) {
                // Posted again so that the loop outside this one sees the Quit as well and ends
                // too.
                PostQuitMessage(static_cast<int>(m.wparam));
                break;
            }
            if (!IsDialogMessage(dlg, m)) {
                TranslateMessage(m);
                DispatchMessage(m);
            }
            continue;
        }
        // Sent when the queue is empty. The owner's handler may end or destroy the dialog, hence
        // the test before waiting.
        if (ownerTop) SendMessage(ownerTop, msg::EnterIdle, 0, toParam(dlg));
        if (IsWindow(dlg) && !ds->ended) WaitMessage(50);
    }
    result = ds->ended ? ds->result : 0;
    // The owner is enabled before the dialog goes away, because a disabled window cannot take over
    // the activation and another one would come to the front.
    if (disableOwner && IsWindow(ownerTop)) EnableWindow(ownerTop, true);
    DestroyWindow(dlg);
    return result;
}

int DialogBox(std::string_view templateName, WindowHandle owner, DialogProc proc, LParam param) {
    DialogTemplate tpl;
    TemplateError error;
    if (!LoadDialogTemplate(templateName, tpl, error)) return -1;
    return DialogBox(tpl, owner, std::move(proc), param);
}

// Only records the result. For a modal dialog the loop in DialogBox notices ended and destroys the
// window; a modeless one is hidden and stays alive, so its creator can read GetDialogResult and
// destroys it.
bool EndDialog(WindowHandle dialog, int result) {
    DialogState* ds = stateOf(dialog);
    if (!ds) return false;
    ds->result = result;
    ds->ended = true;
    if (!ds->modal) ShowWindow(dialog, false);
    return true;
}

bool IsDialog(WindowHandle h) { return stateOf(h) != nullptr; }

int GetDialogResult(WindowHandle dialog) {
    DialogState* ds = stateOf(dialog);
    return ds ? ds->result : 0;
}

// Has an effect only from inside the dialog procedure, and only if that then returns non-zero:
// dialogWindowProc clears the flag before the call and reads it right after.
void SetDialogMessageResult(WindowHandle dialog, LResult value) {
    if (DialogState* ds = stateOf(dialog)) {
        ds->messageResult = value;
        ds->messageResultSet = true;
    }
}

bool IsDialogMessage(WindowHandle dialog, const MessageRecord& m) {
    if (!IsDialog(dialog) || !m.window) return false;
    if (m.window != dialog && !IsChild(dialog, m.window)) return false;

    if (m.message == msg::KeyDown || m.message == msg::SysKeyDown) {
        const WindowHandle focus = GetFocus();
        const WindowHandle focusInDialog = (focus && (focus == dialog || IsChild(dialog, focus))) ? focus : WindowHandle{};
        const unsigned code = focusInDialog ? dialogCode(focusInDialog, &m) : 0;
        const unsigned k = static_cast<unsigned>(m.wparam);
        const bool wantsAll = (code & dialog_code::WantAllKeys) != 0;
        if (m.message == msg::SysKeyDown && k != key::Alt) {
            const char c = static_cast<char>(k);
            if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) {
                const WindowHandle target = mnemonicTarget(dialog, c);
                if (target) {
                    const unsigned tc = dialogCode(target);
                    if (tc & dialog_code::Static) {
                        // A label names the control after it.
                        const WindowHandle next = GetNextDlgTabItem(dialog, target, false);
                        if (next) SetDialogFocus(dialog, next);
                    } else {
                        SetDialogFocus(dialog, target);
                        if (tc & dialog_code::Button) SendMessage(target, msg::ButtonClick);
                    }
                    return true;
                }
            }
        } else if (!wantsAll) {
            switch (k) {
                case key::Tab: {
                    if (code & dialog_code::WantTab) break;
                    const bool back = IsKeyDown(key::Shift);
                    WindowHandle next = GetNextDlgTabItem(dialog, focusInDialog, back);
                    if (next && (dialogCode(next) & dialog_code::RadioButton)) {
                        // Entering a radio group lands on its checked button.
                        WindowHandle probe = next;
                        for (int i = 0; i < 64; ++i) {
                            if (SendMessage(probe, msg::ButtonGetCheck) == Checked) {
                                next = probe;
                                break;
                            }
                            probe = GetNextDlgGroupItem(dialog, probe, false);
                            if (!probe || probe == next) break;
                        }
                    }
                    if (next) SetDialogFocus(dialog, next);
                    return true;
                }
                case key::Left:
                case key::Up:
                case key::Right:
                case key::Down: {
                    if (code & dialog_code::WantArrows) break;
                    if (!focusInDialog) return true;
                    const bool back = k == key::Left || k == key::Up;
                    const WindowHandle next = GetNextDlgGroupItem(dialog, focusInDialog, back);
                    if (next && next != focusInDialog) {
                        SetDialogFocus(dialog, next);
                        if (dialogCode(next) & dialog_code::RadioButton) SendMessage(next, msg::ButtonClick);
                    }
                    return true;
                }
                case key::Return: {
                    // A held Enter presses the button once, not once per repeat.
                    if (highWord(static_cast<std::uintptr_t>(m.lparam)) & key_flags::WasDown) return true;
                    WindowHandle ctrl;
                    int id;
                    if (focusInDialog && (code & (dialog_code::DefaultPushButton | dialog_code::UndefaultPushButton))) {
                        ctrl = focusInDialog;
                        id = GetDlgCtrlID(ctrl);
                    } else {
                        const LResult def = SendMessage(dialog, msg::DialogGetDefaultId);
                        id = highWord(static_cast<std::uintptr_t>(def)) == DialogHasDefault
                                 ? static_cast<int>(lowWord(static_cast<std::uintptr_t>(def)))
                                 : dialog_id::Ok;
                        ctrl = GetDlgItem(dialog, id);
                    }
                    if (ctrl && !usable(ctrl)) return true;
                    const WindowHandle target = ctrl ? GetParent(ctrl) : dialog;
                    SendMessage(target ? target : dialog, msg::Command, commandParam(id, notify::ButtonClicked),
                                toParam(ctrl));
                    return true;
                }
                case key::Escape: {
                    const WindowHandle cancel = GetDlgItem(dialog, dialog_id::Cancel);
                    if (cancel && !usable(cancel)) return true;
                    SendMessage(dialog, msg::Command, commandParam(dialog_id::Cancel, notify::ButtonClicked),
                                toParam(cancel));
                    return true;
                }
                default: break;
            }
        }
    }
    TranslateMessage(m);
    DispatchMessage(m);
    return true;
}

// Searches direct children only, and the first one wins if an id occurs twice.
WindowHandle GetDlgItem(WindowHandle dialog, int id) {
    for (WindowHandle c : GetChildren(dialog))
        if (GetDlgCtrlID(c) == id) return c;
    return {};
}

LResult SendDlgItemMessage(WindowHandle dialog, int id, Message m, WParam w, LParam l) {
    const WindowHandle c = GetDlgItem(dialog, id);
    return c ? SendMessage(c, m, w, l) : 0;
}

bool SetDlgItemText(WindowHandle dialog, int id, std::string_view text) {
    const WindowHandle c = GetDlgItem(dialog, id);
    return c && SetWindowText(c, text);
}

std::string GetDlgItemText(WindowHandle dialog, int id) { return GetWindowText(GetDlgItem(dialog, id)); }

bool SetDlgItemInt(WindowHandle dialog, int id, int value) { return SetDlgItemText(dialog, id, std::to_string(value)); }

bool CheckDlgButton(WindowHandle dialog, int id, int checkState) {
    const WindowHandle c = GetDlgItem(dialog, id);
    if (!c) return false;
    SendMessage(c, msg::ButtonSetCheck, static_cast<WParam>(checkState));
    return true;
}

int IsDlgButtonChecked(WindowHandle dialog, int id) {
    const WindowHandle c = GetDlgItem(dialog, id);
    return c ? static_cast<int>(SendMessage(c, msg::ButtonGetCheck)) : 0;
}

// Both ends of the range are included. A checkId outside it clears the whole group. The result
// tells whether the range held a control, not whether one got checked.
bool CheckRadioButton(WindowHandle dialog, int firstId, int lastId, int checkId) {
    bool any = false;
    for (WindowHandle c : GetChildren(dialog)) {
        const int id = GetDlgCtrlID(c);
        if (id < firstId || id > lastId) continue;
        SendMessage(c, msg::ButtonSetCheck, id == checkId ? Checked : Unchecked);
        any = true;
    }
    return any;
}

WindowHandle GetNextDlgTabItem(WindowHandle dialog, WindowHandle from, bool previous) {
    std::vector<WindowHandle> order;
    collectTabOrder(dialog, order);
    const int n = static_cast<int>(order.size());
    if (n == 0) return {};
    int idx = -1;
    // Also matches an entry that contains `from`, so a focus deep inside a compound control counts
    // as that control. A null `from` leaves idx at -1 and the search begins at the first or last
    // entry.
    for (int i = 0; i < n && from; ++i)
        if (order[i] == from || IsChild(order[i], from)) idx = i;
    // Step n comes back to the start, so a sole tab stop returns itself. The extra + n keeps the
    // remainder from going negative: with n = 4 and idx = 0, one step back is (-1 % 4 + 4) % 4 =
    // 3.
    for (int step = 1; step <= n; ++step) {
        int i;
        if (idx < 0) i = previous ? n - step : step - 1;
        else i = previous ? ((idx - step) % n + n) % n : (idx + step) % n;
        const WindowHandle c = order[i];
        if ((GetWindowStyle(c) & style::TabStop) && usable(c)) return c;
    }
    return {};
}

WindowHandle GetNextDlgGroupItem(WindowHandle dialog, WindowHandle from, bool previous) {
    (void)dialog;
    const WindowHandle parent = GetParent(from);
    if (!parent) return {};
    const std::vector<WindowHandle> sibs = GetChildren(parent);
    const int n = static_cast<int>(sibs.size());
    int i = -1;
    for (int k = 0; k < n; ++k)
        if (sibs[k] == from) i = k;
    if (i < 0) return {};
    // A group runs from a sibling with the Group style up to the one before the next such sibling.
    // With Group on 0 and 3 of five siblings, item 1 belongs to 0..2 and item 4 to 3..4.
    int start = i;
    while (start > 0 && !(GetWindowStyle(sibs[start]) & style::Group)) --start;
    int end = i + 1;
    while (end < n && !(GetWindowStyle(sibs[end]) & style::Group)) ++end;
    const int size = end - start;
    for (int step = 1; step < size; ++step) {
        // Offsets count from the group's start and wrap within it: in a group of three, going back
        // from the first gives (-1 % 3 + 3) % 3 = 2, the last. If no other member is usable,
        // `from` itself is returned.
        const int off = previous ? ((i - start - step) % size + size) % size : (i - start + step) % size;
        const WindowHandle c = sibs[start + off];
        if (usable(c)) return c;
    }
    return from;
}

void SetDialogFocus(WindowHandle dialog, WindowHandle control) {
    (void)dialog;
    if (!control) return;
    const unsigned code = dialogCode(control);
    SetFocus(control);
    // 0 to -1 selects the whole text, so typing after a Tab replaces it.
    if (code & dialog_code::HasSetSelection) SendMessage(control, msg::EditSetSelection, 0, -1);
}

DialogBaseUnits GetDialogBaseUnits(WindowHandle dialog) {
    DialogState* ds = stateOf(dialog);
    return ds ? ds->base : DialogBaseUnits{};
}

Rect MapDialogRect(WindowHandle dialog, int x, int y, int width, int height) {
    return DialogRectToPixels(x, y, width, height, GetDialogBaseUnits(dialog));
}

}  // namespace vt::platform
