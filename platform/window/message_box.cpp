/*
 * Shows a modal message box by describing it as a dialog template and running that through
 * DialogBox. A request goes first to an installed hook, whose non-zero answer ends it there.
 * Otherwise the text is measured in pixels on a scratch context, converted to dialog units and
 * laid out above a row of buttons. The dialog's callback turns button commands into the answer and
 * paints the icon, an owner-drawn static, on request. The hook is the one piece of state kept here
 * between calls.
 */
#include "platform/window/message_box.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/device_context.h"
#include "platform/window/dialog.h"

namespace vt::platform {

namespace {

// A function-local static is constructed on first use, so SetMessageBoxHook works even during
// static initialization.
MessageBoxHook& hookSlot() {
    static MessageBoxHook hook;
    return hook;
}

constexpr int kIconId = 0x7FF0;
constexpr int kTextId = 0x7FF1;

struct ButtonSpec {
    int id;
    const char* caption;
};

// The order is left to right, which the default-button index counts on. Unknown button bits fall
// back to a lone OK, so the list is never empty and the size - 1 arithmetic in MessageBox holds.
std::vector<ButtonSpec> buttonsFor(unsigned flags) {
    switch (flags & message_box::ButtonMask) {
        case message_box::OkCancel: return {{dialog_id::Ok, "OK"}, {dialog_id::Cancel, "Cancel"}};
        case message_box::YesNoCancel:
            return {{dialog_id::Yes, "&Yes"}, {dialog_id::No, "&No"}, {dialog_id::Cancel, "Cancel"}};
        case message_box::YesNo: return {{dialog_id::Yes, "&Yes"}, {dialog_id::No, "&No"}};
        default: return {{dialog_id::Ok, "OK"}};
    }
}

// A simple classic icon: a coloured disc with a white mark.
void drawIcon(DeviceContext& dc, const Rect& r, unsigned icon) {
    // Blue with an 'i' stays for any icon without a branch below; a question changes only the
    // mark.
    Color disc = rgb(0x20, 0x60, 0xD0);
    char mark = 'i';
    if (icon == message_box::IconError) {
        disc = rgb(0xD0, 0x20, 0x20);
        mark = 'x';
    } else if (icon == message_box::IconWarning) {
        disc = rgb(0xE8, 0xB0, 0x00);
        mark = '!';
    } else if (icon == message_box::IconQuestion) {
        mark = '?';
    }
    dc.setPen(Pen{disc, 1, PenStyle::Solid});
    dc.setBrush(Brush{disc, BrushStyle::Solid, disc});
    const int size = std::min(r.width(), r.height());
    const Rect c = Rect::fromSize(r.left, r.top, size, size);
    dc.ellipse(c);
    FontSpec spec;
    spec.face = "Arial";
    // Two thirds of the disc in integer arithmetic: a disc of 32 pixels gives -21.
    spec.height = -(size * 2 / 3);
    spec.weight = kWeightBold;
    if (FontRef f = Font::create(spec)) dc.setFont(f);
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.setTextColor(rgb(0xFF, 0xFF, 0xFF));
    const char text[2] = {mark, 0};
    dc.drawText(c, text, kTextSingleLine | kTextCenter | kTextVCenter | kTextNoPrefix);
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { hookSlot() = std::move(hook); }

int MessageBox(WindowHandle owner, std::string_view text, std::string_view caption, unsigned flags) {
    if (hookSlot()) {
        // The hook runs before the windowing check, so it can answer even where windowing was not
        // initialized.
        const int answer = hookSlot()(std::string(text), std::string(caption), flags);
        if (answer != 0) return answer;
    }
    if (!IsWindowingInitialized()) return -1;

    // Measure in the dialog font to size the template.
    FontSpec spec;
    spec.face = "MS Sans Serif";
    spec.height = -ScaleRounded(8, logicalPixelsPerInch(), 72);
    FontRef font = Font::create(spec);
    if (!font) font = Font::defaultFont();
    const DialogBaseUnits base = font ? BaseUnitsForFont(*font) : DialogBaseUnits{6, 13};
    Bitmap scratch(1, 1);
    DeviceContext dc(scratch);
    dc.setFont(font);
    const int maxTextWidth = std::max(200, GetScreenSize().width / 3);
    Rect measured{0, 0, maxTextWidth, 0};
    dc.drawText(measured, text, kTextWordBreak | kTextCalcRect | kTextNoPrefix);
    // Empty text still gets a label one line high and at least a pixel wide.
    const int textW = std::max(measured.width(), 1), textH = std::max(measured.height(), base.y);

    // Pixels to dialog units, four to base.x across and eight to base.y down, rounded up so that
    // the label does not come out smaller than the text: 200 pixels at base.x 6 give (800 + 5) / 6
    // = 134 units.
    auto toUnitsX = [&](int px) { return (px * 4 + base.x - 1) / base.x; };
    auto toUnitsY = [&](int px) { return (px * 8 + base.y - 1) / base.y; };
    const unsigned icon = flags & message_box::IconMask;
    const int iconUnits = icon ? 26 : 0;
    const std::vector<ButtonSpec> buttons = buttonsFor(flags);
    const int buttonW = 50, buttonH = 14, gap = 6;
    // Three buttons take 3 * 50 + 2 * 6 = 162 units, which makes the box at least 186 wide.
    const int rowW = static_cast<int>(buttons.size()) * buttonW + static_cast<int>(buttons.size() - 1) * gap;
    const int textUnitsW = toUnitsX(textW) + 2;
    // A text taller than the screen is cut, so that the box and its buttons stay on it. The
    // caption and frame take about 16 units more.
    const int screenUnitsH = GetWorkArea().height() * 8 / std::max(base.y, 1);
    // A work area of 1000 pixels at base.y 13 is 615 units high, which leaves 615 - 46 - 16 = 553
    // for the text. The floor of 8 keeps the label height positive on a tiny screen.
    const int roomUnitsH = std::max(screenUnitsH - (12 + 12 + buttonH + 8) - 16, 8);
    const int textUnitsH = std::min(std::max(toUnitsY(textH), icon ? 20 : 0), roomUnitsH);
    const int width = std::max(rowW + 24, iconUnits + textUnitsW + 24);
    const int height = 12 + textUnitsH + 12 + buttonH + 8;

    DialogTemplate tpl;
    tpl.width = width;
    tpl.height = height;
    tpl.caption = caption.empty() ? std::string("Message") : std::string(caption);
    tpl.style = style::Popup | style::Caption | style::SysMenu | dialog_style::ModalFrame;
    if (icon) {
        DialogItemTemplate ic;
        ic.className = "STATIC";
        ic.id = kIconId;
        ic.x = 10;
        ic.y = 10;
        ic.width = 20;
        ic.height = 20;
        ic.style = style::Child | style::Visible | static_style::OwnerDraw;
        tpl.items.push_back(ic);
    }
    DialogItemTemplate label;
    label.className = "STATIC";
    label.id = kTextId;
    label.x = 12 + iconUnits;
    label.y = 12 + (icon && textUnitsH < 20 ? (20 - textUnitsH) / 2 : 0);
    label.width = textUnitsW;
    label.height = textUnitsH;
    label.style = style::Child | style::Visible | static_style::Left | static_style::NoPrefix;
    label.text = std::string(text);
    tpl.items.push_back(label);

    int defaultIndex = 0;
    if (flags & message_box::DefaultButton2) defaultIndex = 1;
    if (flags & message_box::DefaultButton3) defaultIndex = 2;
    // A default beyond the row falls back to the last button: DefaultButton2 on a lone OK gives
    // index 0. With both flags set the third button wins.
    defaultIndex = std::min(defaultIndex, static_cast<int>(buttons.size()) - 1);
    int x = (width - rowW) / 2;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        DialogItemTemplate b;
        b.className = "BUTTON";
        b.id = buttons[i].id;
        b.x = x;
        b.y = height - 8 - buttonH;
        b.width = buttonW;
        b.height = buttonH;
        b.style = style::Child | style::Visible | style::TabStop |
                  (static_cast<int>(i) == defaultIndex ? button_style::DefaultPushButton : button_style::PushButton);
        if (i == 0) b.style |= style::Group;
        b.text = buttons[i].caption;
        tpl.items.push_back(b);
        x += buttonW + gap;
    }

    const unsigned kind = flags & message_box::ButtonMask;
    const int defaultId = buttons[static_cast<std::size_t>(defaultIndex)].id;
    return DialogBox(tpl, owner, [kind, icon, defaultId](WindowHandle dlg, Message m, WParam w, LParam l) -> LResult {
        switch (m) {
            case msg::InitDialog: {
                const WindowHandle def = GetDlgItem(dlg, defaultId);
                SendMessage(dlg, msg::DialogSetDefaultId, static_cast<WParam>(defaultId));
                SetDialogFocus(dlg, def);
                return 0;
            }
            case msg::DrawItem: {
                const DrawItemInfo* info = reinterpret_cast<const DrawItemInfo*>(l);
                // Draw requests for other controls, or without a context, answer 0 as not handled.
                if (!info || info->controlId != kIconId || !info->dc) return 0;
                drawIcon(*info->dc, info->rect, icon);
                return 1;
            }
            case msg::Command: {
                const int id = static_cast<int>(lowWord(w));
                if (id == dialog_id::Cancel) {
                    // Answering 1 without EndDialog swallows the command, so the box stays open.
                    if (kind == message_box::YesNo) return 1;  // no way out but an answer
                    EndDialog(dlg, kind == message_box::Ok ? dialog_id::Ok : dialog_id::Cancel);
                    return 1;
                }
                if (id == dialog_id::Ok || id == dialog_id::Yes || id == dialog_id::No) {
                    EndDialog(dlg, id);
                    return 1;
                }
                return 0;
            }
            default: return 0;
        }
    });
}

}  // namespace vt::platform
