/*
 * Implements a drop-down list: a field painting the selected item, and a separate LISTBOX window
 * created by open() and destroyed by close(). The box owns the items; the pop-up gets a copy of
 * them, which insertions and deletions keep in step. While the list is open the highlighted row is
 * provisional and lives in dropSel_; closing with a row number turns it into sel_, closing with -1
 * drops it. Messages pass through three handlers in turn, while mouse and keys call open(),
 * moveSelection() and close(). Notifications run the parent's code, which may destroy the box, so
 * code that goes on afterwards tests the saved handle first.
 */
#include "platform/window/combo_box.h"

#include <algorithm>
#include <cstring>

#include "core/ascii_case.h"
#include "platform/gdi/edges.h"
#include "platform/window/classic_look.h"
#include "platform/window/list_box.h"

namespace vt::platform {

ComboBoxControl::ComboBoxControl(WindowHandle self, const CreateInfo& info) : Control(self) {
    // The creation height covers the field and the open list together; open() subtracts the field
    // to find the room for rows.
    listHeight_ = info.rect.height();
}

bool ComboBoxControl::ownerDraw() const {
    return (style() & (combo_style::OwnerDrawFixed | combo_style::OwnerDrawVariable)) != 0;
}

// Without HasStrings an owner-drawn box treats the parameter of an insertion as the caller's data,
// not as a text pointer.
bool ComboBoxControl::storesText() const { return !ownerDraw() || (style() & combo_style::HasStrings); }

// A height that was set or measured wins. Otherwise it is worked out from the font at each call,
// so it follows a font change: a 16-pixel font at 96 dpi gives 18, and fieldHeight() then makes
// 24.
int ComboBoxControl::fieldItemHeight() {
    if (fieldItemHeight_ > 0) return fieldItemHeight_;
    const FontRef f = font();
    int h = (f ? f->height() : 13) + scaledToDisplay(2);
    if (ownerDraw() && !measuredField_) {
        // Set before the parent is asked, so a call that comes back here from its MeasureItem
        // handler gets the default instead of asking again.
        measuredField_ = true;
        MeasureItemInfo mi;
        mi.controlType = ControlType::ComboBox;
        mi.controlId = id();
        // Item -1 stands for the field; listItemHeight() asks with item 0 for the rows.
        mi.itemId = -1;
        mi.itemHeight = h;
        if (const WindowHandle t = notifyTarget())
            SendMessage(t, msg::MeasureItem, static_cast<WParam>(id()), reinterpret_cast<LParam>(&mi));
        // An answer of zero or less keeps the font's height, and a large one is cut to 255, the
        // limit ComboSetItemHeight also sets.
        if (mi.itemHeight > 0) h = std::min(mi.itemHeight, 255);
        fieldItemHeight_ = h;
    }
    return h;
}

// Works like fieldItemHeight(), but without the 2-pixel margin. One height serves all rows, as the
// pop-up is created OwnerDrawFixed.
int ComboBoxControl::listItemHeight() {
    if (listItemHeight_ > 0) return listItemHeight_;
    const FontRef f = font();
    int h = f ? f->height() : 13;
    if (ownerDraw() && !measuredList_) {
        measuredList_ = true;
        MeasureItemInfo mi;
        mi.controlType = ControlType::ComboBox;
        mi.controlId = id();
        mi.itemId = 0;
        mi.itemHeight = h;
        if (const WindowHandle t = notifyTarget())
            SendMessage(t, msg::MeasureItem, static_cast<WParam>(id()), reinterpret_cast<LParam>(&mi));
        if (mi.itemHeight > 0) h = std::min(mi.itemHeight, 255);
        listItemHeight_ = h;
    }
    // At least 1, because open() divides by this height.
    return std::max(1, h);
}

// The sunken edge and a margin, 6 pixels in all at 96 dpi.
int ComboBoxControl::fieldHeight() { return fieldItemHeight() + scaledToDisplay(6); }

void ComboBoxControl::fitHeight() {
    const Rect r = GetChildRect(handle());
    const int h = fieldHeight();
    if (r.height() != h) MoveWindow(handle(), Rect::fromSize(r.left, r.top, r.width(), h));
}

// The button sits inside the sunken edge at the right. With a 100 x 24 client area, an edge of 2
// and a scroll bar width of 16 it spans 82 to 98 across and 2 to 22 down. A box too narrow for
// that gets a narrower button, down to width 0, which onPaint skips.
Rect ComboBoxControl::buttonRect() const {
    const int e = scaledEdgeWidth(Edge::Sunken);
    const Rect in = clientRect().inflatedBy(-e, -e);
    const int w = std::min(GetSystemMetric(SystemMetric::ScrollBarWidth), std::max(0, in.width()));
    return Rect{in.right - w, in.top, in.right, in.bottom};
}

LResult ComboBoxControl::insert(int index, LParam textOrData) {
    // The position is replaced by the one the helper answers, since -1 or a sorted box leaves the
    // place to it; all that follows needs the real one.
    index = insertListItem(items_, index, textOrData, storesText(), (style() & combo_style::Sort) != 0);
    if (index < 0) return ComboError;
    // Keeps the same item selected: with sel_ at 2, an insertion at 1 moves it to 3. No selection
    // (-1) stays as it is, because index is not negative here.
    if (sel_ >= index) ++sel_;
    if (dropped_ && popup_) {  // the open list shows what the box holds
        const ListItem& item = items_[static_cast<std::size_t>(index)];
        SendMessage(popup_, msg::ListInsertString, static_cast<WParam>(index), reinterpret_cast<LParam>(item.text.c_str()));
        SendMessage(popup_, msg::ListSetItemData, static_cast<WParam>(index), item.data);
    }
    invalidate();
    return index;
}

int ComboBoxControl::droppedChoice() {
    // The open list's highlight follows the mouse as well as the keys.
    const LResult highlighted = popup_ ? SendMessage(popup_, msg::ListGetCurSel) : -1;
    // Without a highlighted row the last provisional choice stands.
    if (highlighted >= 0) dropSel_ = static_cast<int>(highlighted);
    return dropSel_;
}

// An index outside the list means no selection. Choosing the current item again neither repaints
// nor notifies. Callers pass notifyChange for the user's choices and leave it off for those made
// by message.
void ComboBoxControl::select(int index, bool notifyChange) {
    const int count = static_cast<int>(items_.size());
    if (index < -1 || index >= count) index = -1;
    if (index == sel_) return;
    sel_ = index;
    invalidate();
    // Comes last, when sel_ is already new, so the parent's handler can read it, and nothing here
    // touches the box afterwards.
    if (notifyChange) notifyParent(notify::ComboSelectionChange);
}

void ComboBoxControl::open() {
    const WindowHandle self = handle();
    if (dropped_ || !isEnabled()) return;
    // Sent before the items are counted, so a parent may fill the list in its handler.
    notifyParent(notify::ComboDropDown);
    if (!IsWindow(self)) return;
    const int count = static_cast<int>(items_.size());
    const int ih = listItemHeight();
    // With a creation height of 120, a field of 24 and rows of 16 there is room for 96 pixels, or
    // 6 rows. Three items then show 3 rows, ten show 6 and a scroll bar, and an empty list still
    // shows one blank row.
    const int room = std::max(ih, listHeight_ - fieldHeight());
    const int visible = std::max(1, std::min(std::max(count, 1), room / ih));
    // The pop-up's frame is a bevel thick.
    const int height = visible * ih + 2 * bevelThickness();
    const Rect field = GetWindowRect(self);
    Rect r = Rect::fromSize(field.left, field.bottom, field.width(), height);
    const Rect work = GetWorkArea();
    // Opens above the field when the list would run past the bottom of the work area and fits
    // above; if it fits neither way it stays below.
    if (r.bottom > work.bottom && field.top - height >= work.top) r = Rect::fromSize(field.left, field.top - height, field.width(), height);

    Style s = style::Popup | list_style::HasStrings;
    if (count > visible) s |= style::VScroll;
    if (ownerDraw()) s |= list_style::OwnerDrawFixed;
    // NoActivate leaves the focus with the box, which handles the keys; losing it would close the
    // list through onFocusOut().
    const WindowHandle popup = CreateWindow("LISTBOX", "", s, r, GetTopLevel(self), 0, 0,
                                            ex_style::NoActivate | ex_style::TopMost | ex_style::ToolWindow);
    if (!popup) return;
    auto* list = dynamic_cast<ListBoxControl*>(ControlOf(popup));
    if (list) list->attachToCombo(self);
    SetWindowFont(popup, font(), false);
    SendMessage(popup, msg::ListSetItemHeight, 0, ih);
    for (const ListItem& item : items_) {
        const LResult i = SendMessage(popup, msg::ListAddString, 0, reinterpret_cast<LParam>(item.text.c_str()));
        SendMessage(popup, msg::ListSetItemData, static_cast<WParam>(i), item.data);
    }
    SendMessage(popup, msg::ListSetCurSel, static_cast<WParam>(sel_));
    // The box counts as open only from here, once the rows are copied, so a failed creation leaves
    // it closed.
    popup_ = popup;
    dropped_ = true;
    dropSel_ = sel_;
    ShowWindow(popup, true);
    UpdateWindow(popup);
    // With the capture, the pop-up also receives mouse presses made outside it.
    SetCapture(popup);
    invalidate();
}

// Takes the row to select, or -1 to leave the selection alone.
void ComboBoxControl::close(int chosen) {
    if (!dropped_) return;
    const WindowHandle self = handle();
    // Both fields are cleared before the capture is released and the window destroyed: those steps
    // can send messages that lead back here, and the second call then returns at the first test.
    dropped_ = false;
    const WindowHandle popup = popup_;
    popup_ = {};
    if (GetCapture() == popup) ReleaseCapture();
    DestroyWindow(popup);
    if (!IsWindow(self)) return;
    invalidate();
    // The parent hears of the new selection before it hears of the closing, and its first handler
    // may destroy the box, hence the second IsWindow test.
    if (chosen >= 0 && chosen != sel_) select(chosen, true);
    if (IsWindow(self)) notifyParent(notify::ComboCloseUp);
}

// Moves the selection itself when the list is closed, notifying the parent at each change, but
// just the highlight when it is open.
void ComboBoxControl::moveSelection(unsigned k, bool dropped) {
    const int count = static_cast<int>(items_.size());
    if (count == 0) return;
    const int from = dropped ? droppedChoice() : sel_;
    const int page = 8;
    int to = from;
    // Targets may overshoot and are clamped below: among 10 items, PageDown from 5 aims at 13 and
    // lands on 9, PageUp aims at -3 and lands on 0. With nothing selected, Up and Down both go to
    // the first item.
    switch (k) {
        case key::Up:
        case key::Left: to = from < 0 ? 0 : from - 1; break;
        case key::Down:
        case key::Right: to = from < 0 ? 0 : from + 1; break;
        case key::PageUp: to = from - page; break;
        case key::PageDown: to = from < 0 ? page : from + page; break;
        case key::Home: to = 0; break;
        case key::End: to = count - 1; break;
        // Leaves before the clamp, which would otherwise turn "no selection" into item 0 on an
        // unrelated key.
        default: return;
    }
    to = std::clamp(to, 0, count - 1);
    if (dropped) {
        dropSel_ = to;
        SendMessage(popup_, msg::ListSetCurSel, static_cast<WParam>(to));
    } else {
        select(to, true);
    }
}

unsigned ComboBoxControl::dialogCode(const MessageRecord*) {
    unsigned code = dialog_code::WantArrows | dialog_code::WantChars;
    // While the list is open, Return and Escape must reach onKeyDown() rather than work the
    // dialog's own buttons.
    if (dropped_) code |= dialog_code::WantAllKeys;
    return code;
}

// An empty optional means "not my message" and passes it on; a result of 0 is still an answer.
LResult ComboBoxControl::onOperation(Message m, WParam w, LParam l) {
    if (const std::optional<LResult> r = textOperation(m, w, l)) return *r;
    if (const std::optional<LResult> r = itemOperation(m, w, l)) return *r;
    if (const std::optional<LResult> r = listOperation(m, w, l)) return *r;
    return Control::onOperation(m, w, l);
}

// The window text is the selected item's.
std::optional<LResult> ComboBoxControl::textOperation(Message m, WParam w, LParam l) {
    switch (m) {
        case msg::GetText: {
            // A zero size must leave here, as w - 1 would wrap round to a huge count.
            if (w == 0 || l == 0) return 0;
            const std::string t = sel_ >= 0 ? items_[static_cast<std::size_t>(sel_)].text : std::string();
            // The size includes the terminator: a buffer of 4 receives "hel" from "hello", and the
            // answer is 3.
            const std::size_t n = std::min<std::size_t>(t.size(), w - 1);
            std::memcpy(reinterpret_cast<char*>(l), t.data(), n);
            reinterpret_cast<char*>(l)[n] = '\0';
            return static_cast<LResult>(n);
        }
        case msg::GetTextLength:
            return sel_ >= 0 ? static_cast<LResult>(items_[static_cast<std::size_t>(sel_)].text.size()) : 0;
        case msg::SetText: {
            // A drop-down list can only show one of its items.
            const char* t = reinterpret_cast<const char*>(l);
            // Takes the first item equal to the text apart from case, without notifying; a null
            // text matches nothing.
            for (int i = 0; t && i < static_cast<int>(items_.size()); ++i) {
                if (EqualsNoCase(items_[static_cast<std::size_t>(i)].text, t)) {
                    select(i, false);
                    return 1;
                }
            }
            return ComboError;
        }
        default: return std::nullopt;
    }
}

// Adding, removing and reading items.
std::optional<LResult> ComboBoxControl::itemOperation(Message m, WParam w, LParam l) {
    const int count = static_cast<int>(items_.size());
    const int index = static_cast<int>(static_cast<std::intptr_t>(w));
    const bool valid = index >= 0 && index < count;
    switch (m) {
        case msg::ComboAddString: return insert(-1, l);
        case msg::ComboInsertString: return insert(index, l);
        case msg::ComboDeleteString:
            if (!valid) return ComboError;
            items_.erase(items_.begin() + index);
            // Deleting the selected item leaves nothing selected; deleting an earlier one shifts
            // the index, so with sel_ at 4, removing item 2 makes it 3.
            if (sel_ == index) sel_ = -1;
            else if (sel_ > index) --sel_;
            if (dropped_ && popup_) SendMessage(popup_, msg::ListDeleteString, static_cast<WParam>(index));
            invalidate();
            return static_cast<LResult>(items_.size());
        case msg::ComboResetContent:
            // Closed first, while items_ still matches the rows of the pop-up.
            close(-1);
            items_.clear();
            sel_ = -1;
            invalidate();
            return 0;
        case msg::ComboGetCount: return count;
        case msg::ComboGetItemText: {
            if (!valid || l == 0) return ComboError;
            const std::string& t = items_[static_cast<std::size_t>(index)].text;
            // The message carries no buffer size, so the caller must have room for the
            // ComboGetItemTextLength answer plus a terminator.
            std::memcpy(reinterpret_cast<char*>(l), t.c_str(), t.size() + 1);
            return static_cast<LResult>(t.size());
        }
        case msg::ComboGetItemTextLength:
            return valid ? static_cast<LResult>(items_[static_cast<std::size_t>(index)].text.size()) : ComboError;
        case msg::ComboSetItemData:
            if (!valid) return ComboError;
            items_[static_cast<std::size_t>(index)].data = l;
            return 0;
        case msg::ComboGetItemData: return valid ? items_[static_cast<std::size_t>(index)].data : ComboError;
        case msg::ComboFindString: {
            if (count == 0 || l == 0) return ComboError;
            const int found = findListPrefix(items_, index, reinterpret_cast<const char*>(l));
            return found >= 0 ? found : ComboError;
        }
        default: return std::nullopt;
    }
}

// The selection, the pop-up list and the item heights.
std::optional<LResult> ComboBoxControl::listOperation(Message m, WParam w, LParam l) {
    const int index = static_cast<int>(static_cast<std::intptr_t>(w));
    switch (m) {
        case msg::ComboSetCurSel:
            select(index, false);
            if (dropped_) {
                dropSel_ = sel_;
                SendMessage(popup_, msg::ListSetCurSel, static_cast<WParam>(sel_));
            }
            // Judges the index asked for, so -1 clears the selection and still answers ComboError.
            return (index >= 0 && index < static_cast<int>(items_.size())) ? index : ComboError;
        case msg::ComboGetCurSel: return sel_;
        case msg::ComboShowDropDown:
            if (w) open();
            else close(-1);
            return 1;
        case msg::ComboGetDroppedState: return dropped_ ? 1 : 0;
        case msg::ComboSetItemHeight:
            if (l <= 0 || l > 255) return ComboError;
            // Index -1 sets the field's height and resizes the window to it; other indexes set the
            // common row height. Either way the parent is no longer asked to measure that part.
            if (index == -1) {
                fieldItemHeight_ = static_cast<int>(l);
                measuredField_ = true;
                fitHeight();
            } else {
                listItemHeight_ = static_cast<int>(l);
                measuredList_ = true;
            }
            invalidate();
            return 0;
        case msg::ComboGetItemHeight: return index == -1 ? fieldItemHeight() : listItemHeight();
        // These two end an open list: Chose carries the row in w, Cancel keeps the old selection.
        case combo_popup::Chose: close(index); return 0;
        case combo_popup::Cancel: close(-1); return 0;
        default: return std::nullopt;
    }
}

void ComboBoxControl::onMouseDown(const MouseEvent&) {
    const WindowHandle self = handle();
    if (!isEnabled()) return;
    SetFocus(self);
    // Moving the focus runs other windows' handlers, which may have destroyed this box.
    if (!IsWindow(self)) return;
    if (dropped_) close(-1);
    else open();
}

void ComboBoxControl::onKeyDown(const KeyEvent& e) {
    const unsigned k = e.key;
    if (k == key::F1 + 3) {  // F4
        // F4 accepts the highlighted row, as Return does, whereas a click on the field or Escape
        // discards it.
        if (dropped_) close(droppedChoice());
        else open();
        return;
    }
    if (!dropped_) {
        moveSelection(k, false);
        return;
    }
    if (k == key::Return) close(droppedChoice());
    else if (k == key::Escape) close(-1);
    else moveSelection(k, true);
}

// Up or Down as a system key (with Alt) toggles the list and accepts the highlight on closing.
// Answering false leaves other keys unhandled.
bool ComboBoxControl::onSysKeyDown(const KeyEvent& e) {
    if (e.key != key::Down && e.key != key::Up) return false;
    if (dropped_) close(droppedChoice());
    else open();
    return true;
}

void ComboBoxControl::onChar(unsigned c) {
    // Control characters such as Return and Escape also arrive as characters and must not start a
    // search. Each typed character is searched for alone; earlier ones are not remembered.
    if (!storesText() || c < 0x20 || items_.empty()) return;
    const char prefix = static_cast<char>(c);
    const int i = findListPrefix(items_, dropped_ ? droppedChoice() : sel_, std::string_view(&prefix, 1));
    if (i < 0) return;
    if (dropped_) {
        dropSel_ = i;
        SendMessage(popup_, msg::ListSetCurSel, static_cast<WParam>(i));
    } else {
        select(i, true);
    }
}

void ComboBoxControl::onFocusOut() {
    close(-1);
    invalidate();
}

void ComboBoxControl::onEnable(bool enabled) {
    if (!enabled) close(-1);
}

// Does not use close(), which would notify the parent of a box that is going away. The pop-up was
// created under the top-level window, not under the box, so it is destroyed explicitly.
void ComboBoxControl::onDestroy() {
    if (!popup_) return;
    const WindowHandle p = popup_;
    popup_ = {};
    dropped_ = false;
    DestroyWindow(p);
}

void ComboBoxControl::onPaint(DeviceContext& dc) {
    const Rect r = clientRect();
    const Rect inner = drawScaledEdge(dc, r, Edge::Sunken);
    const bool enabled = isEnabled();
    const Rect button = buttonRect();
    const Rect field{inner.left, inner.top, button.left, inner.bottom};
    dc.fillRect(field, enabled ? sysColor(SysColor::Window) : sysColor(SysColor::ButtonFace));

    // The button: raised, flat while the list is open.
    if (!button.isEmpty()) {
        dc.fillRect(button, sysColor(SysColor::ButtonFace));
        Rect glyphArea;
        if (dropped_) {
            const int t = bevelThickness();
            drawScaledFrame(dc, button, sysColor(SysColor::ButtonShadow));
            // Shifted down and right by a bevel, so the arrow looks pressed in with the button.
            glyphArea = button.inflatedBy(-t, -t).offsetBy(t, t);
        } else {
            glyphArea = drawScaledEdge(dc, button, Edge::Raised);
        }
        // At 192 dpi, for example, 14 becomes 15.
        const int glyph = scaledToDisplay(7) | 1;  // the scroll arrow's size, odd to centre
        if (enabled) {
            drawArrowGlyph(dc, glyphArea, ArrowDirection::Down, sysColor(SysColor::ButtonText), glyph);
        } else {
            // A disabled arrow is embossed: the light copy goes first, so the grey one covers it
            // where they overlap.
            const int shift = bevelThickness();
            drawArrowGlyph(dc, glyphArea.offsetBy(shift, shift), ArrowDirection::Down,
                           sysColor(SysColor::ButtonHighlight), glyph);
            drawArrowGlyph(dc, glyphArea, ArrowDirection::Down, sysColor(SysColor::ButtonShadow), glyph);
        }
    }

    const Rect selArea = field.inflatedBy(-bevelThickness(), -bevelThickness());
    if (selArea.isEmpty()) return;
    // While the list is open its own row shows the highlight, so the field is drawn plain.
    const bool focused = hasFocus() && !dropped_;
    if (ownerDraw()) {
        DrawItemInfo info;
        info.controlType = ControlType::ComboBox;
        info.controlId = id();
        // With nothing selected this is -1 and the data is 0; the message is still sent, so the
        // parent can paint the empty field.
        info.itemId = sel_;
        info.itemAction = item_action::DrawEntire;
        info.itemState = item_state::ComboBoxEdit;
        if (focused) info.itemState |= item_state::Selected | item_state::Focus;
        if (!enabled) info.itemState |= item_state::Disabled;
        info.item = handle();
        info.dc = &dc;
        info.rect = selArea;
        info.itemData = sel_ >= 0 ? items_[static_cast<std::size_t>(sel_)].data : 0;
        // The parent draws in this same context: the clip keeps it off the edge and button, and
        // the restore undoes its changes.
        const int depth = dc.save();
        dc.intersectClipRect(selArea);
        SendMessage(notifyTarget(), msg::DrawItem, static_cast<WParam>(id()), reinterpret_cast<LParam>(&info));
        dc.restore(depth);
        return;
    }
    if (focused) dc.fillRect(selArea, sysColor(SysColor::Highlight));
    if (sel_ >= 0) {
        const Color c = !enabled ? sysColor(SysColor::GrayText)
                        : focused ? sysColor(SysColor::HighlightText)
                                  : sysColor(SysColor::WindowText);
        dc.save();
        dc.intersectClipRect(selArea);
        dc.setBackgroundMode(BackgroundMode::Transparent);
        dc.setTextColor(c);
        dc.drawText(Rect{selArea.left + scaledToDisplay(2), selArea.top, selArea.right, selArea.bottom},
                    items_[static_cast<std::size_t>(sel_)].text, kTextSingleLine | kTextVCenter | kTextNoPrefix);
        dc.restore();
    }
    // Drawn after the text because it inverts the pixels already there; an empty field with the
    // focus gets it too.
    if (focused) drawScaledFocusRect(dc, selArea);
}

}  // namespace vt::platform
