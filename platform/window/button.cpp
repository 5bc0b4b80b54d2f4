/*
 * Runs push buttons, check boxes, radio buttons and owner-drawn buttons as one control, whose kind
 * is read from the style bits at each use. A mouse press or the space key sets pushed_, and its
 * release leads to click(), which updates check_ for the automatic kinds and then tells the
 * parent. tracking_ and spaceDown_ remember which of the two started the press, so that a lost
 * capture, lost focus or disabling can call it off. Changes are gathered in pendingAction_ until
 * the next paint, which hands them to an owner-drawn button's parent. Messages to other windows
 * may destroy the button, so the handle is kept in a local and checked before members are used
 * again.
 */
#include "platform/window/button.h"

#include <algorithm>

#include "platform/window/classic_look.h"

namespace vt::platform {

ButtonControl::ButtonControl(WindowHandle self, const CreateInfo& info) : Control(self) { (void)info; }

bool ButtonControl::isPush() const {
    const Style t = type();
    return t == button_style::PushButton || t == button_style::DefaultPushButton;
}

bool ButtonControl::isCheck() const {
    const Style t = type();
    return t == button_style::CheckBox || t == button_style::AutoCheckBox || t == button_style::ThreeState ||
           t == button_style::AutoThreeState;
}

bool ButtonControl::isRadio() const {
    const Style t = type();
    return t == button_style::RadioButton || t == button_style::AutoRadioButton;
}

void ButtonControl::setPushed(bool pushed) {
    // Mouse moves during a press call this again and again; an unchanged state must not cause a
    // repaint.
    if (pushed_ == pushed) return;
    pushed_ = pushed;
    pendingAction_ |= item_action::Select;
    invalidate();
}

// Shared by mouse, keyboard and the ButtonClick message. The kinds that are not automatic keep
// their check_ here; their owner changes it through ButtonSetCheck.
void ButtonControl::click() {
    const WindowHandle self = handle();
    switch (type()) {
        case button_style::AutoCheckBox:
            check_ = check_ == Checked ? Unchecked : Checked;
            invalidate();
            break;
        case button_style::AutoThreeState:
            // Goes round the three states: 0, 1, 2 and back to 0.
            check_ = (check_ + 1) % 3;
            invalidate();
            break;
        case button_style::AutoRadioButton: {
            // Check this one and clear the other automatic radio buttons of its group.
            const WindowHandle p = parent();
            const std::vector<WindowHandle> sibs = GetChildren(p);
            const auto me = std::find(sibs.begin(), sibs.end(), self);
            if (me != sibs.end()) {
                // A group runs from a sibling with the Group style up to the next one that has it.
                // With A (Group), B, C, D (Group) and a click on C, start goes back from 2 to 0
                // and end stops at 3, so A and B are cleared. Without a Group style the range
                // reaches the first and last child.
                std::size_t start = static_cast<std::size_t>(me - sibs.begin());
                while (start > 0 && !(GetWindowStyle(sibs[start]) & style::Group)) --start;
                std::size_t end = static_cast<std::size_t>(me - sibs.begin()) + 1;
                while (end < sibs.size() && !(GetWindowStyle(sibs[end]) & style::Group)) ++end;
                for (std::size_t i = start; i < end; ++i) {
                    if (sibs[i] == self) continue;
                    // A group may also hold labels or other controls; the type bits mean something
                    // only for windows of the same class.
                    if (GetClassName(sibs[i]) != GetClassName(self)) continue;
                    if ((GetWindowStyle(sibs[i]) & button_style::TypeMask) != button_style::AutoRadioButton) continue;
                    // ButtonSetCheck does not notify the parent, so the parent hears of this click
                    // alone and not of the buttons it cleared.
                    SendMessage(sibs[i], msg::ButtonSetCheck, Unchecked);
                }
            }
            // The messages above may have run code that destroyed this button; past this point
            // members are used again.
            if (!IsWindow(self)) return;
            if (check_ != Checked) {
                check_ = Checked;
                invalidate();
            }
            break;
        }
        default: break;
    }
    // Must stay last, because the parent's handler may destroy the button. The check state is
    // already the new one when the parent asks for it.
    notifyParent(notify::ButtonClicked);
}

unsigned ButtonControl::dialogCode(const MessageRecord*) {
    switch (type()) {
        case button_style::PushButton: return dialog_code::Button | dialog_code::UndefaultPushButton;
        case button_style::DefaultPushButton: return dialog_code::Button | dialog_code::DefaultPushButton;
        case button_style::RadioButton:
        case button_style::AutoRadioButton: return dialog_code::Button | dialog_code::RadioButton;
        // Check boxes and owner-drawn buttons end here.
        default: return dialog_code::Button;
    }
}

LResult ButtonControl::onOperation(Message m, WParam w, LParam l) {
    switch (m) {
        case msg::ButtonGetCheck: return (isCheck() || isRadio()) ? check_ : Unchecked;
        case msg::ButtonSetCheck: {
            if (!isCheck() && !isRadio()) return 0;
            int state = static_cast<int>(w);
            // A value out of range counts as Unchecked, and Indeterminate becomes Checked on a
            // button that has just two states.
            if (state < Unchecked || state > Indeterminate) state = Unchecked;
            if (state == Indeterminate && type() != button_style::ThreeState && type() != button_style::AutoThreeState)
                state = Checked;
            if (state != check_) {
                check_ = state;
                pendingAction_ |= item_action::Select;
                invalidate();
            }
            return 0;
        }
        case msg::ButtonGetState: {
            unsigned s = static_cast<unsigned>(check_) & button_state::Checked;
            if (pushed_) s |= button_state::Pushed;
            if (hasFocus()) s |= button_state::Focus;
            if (hot_) s |= button_state::Hot;
            return static_cast<LResult>(s);
        }
        case msg::ButtonSetState:
            setPushed(w != 0);
            return 0;
        case msg::ButtonSetStyle:
            // Replaces the type bits alone; alignment, Group and the other style bits stay as they
            // were.
            SetWindowStyle(handle(), (style() & ~button_style::TypeMask) | (static_cast<Style>(w) & button_style::TypeMask));
            if (l) invalidate();
            return 0;
        case msg::ButtonClick:
            // A click by message skips the pressed look, and a disabled button ignores it.
            if (isEnabled()) click();
            return 0;
        default: return Control::onOperation(m, w, l);
    }
}

void ButtonControl::onDoubleClick(const MouseEvent& e) {
    // Without the Notify style the second press of a fast pair is an ordinary press, so quick
    // clicking on a check box toggles it each time.
    if (style() & button_style::Notify) notifyParent(notify::ButtonDoubleClicked);
    else onMouseDown(e);
}

void ButtonControl::onMouseDown(const MouseEvent&) {
    const WindowHandle self = handle();
    if (!isEnabled()) return;
    SetFocus(self);
    // Moving the focus runs handlers of both windows, and one of them may have destroyed this
    // button.
    if (!IsWindow(self)) return;
    // Capture keeps the moves and the release coming while the pointer is outside the button.
    SetCapture(self);
    tracking_ = true;
    setPushed(true);
}

void ButtonControl::onMouseMove(const MouseEvent& e) {
    if (!hot_) {
        hot_ = true;
        pendingAction_ |= item_action::DrawEntire;
        invalidate();
    }
    // Dragging off the button lets it up and dragging back presses it again; onMouseUp reads the
    // result from pushed_.
    if (tracking_) setPushed(clientRect().contains(e.point));
}

void ButtonControl::onMouseLeave() {
    if (!hot_) return;
    hot_ = false;
    invalidate();
}

void ButtonControl::onMouseUp(const MouseEvent&) {
    if (!tracking_) return;
    // Read before the state is reset. tracking_ is cleared ahead of ReleaseCapture, so that
    // onCaptureLost does not take this normal release for a broken-off press.
    const bool inside = pushed_;
    tracking_ = false;
    ReleaseCapture();
    if (!IsWindow(handle())) return;
    setPushed(false);
    if (inside) click();
}

// The capture went elsewhere in the middle of a press: the button comes up without a click.
void ButtonControl::onCaptureLost(WindowHandle) {
    if (!tracking_) return;
    tracking_ = false;
    setPushed(false);
}

void ButtonControl::onKeyDown(const KeyEvent& e) {
    // A held key repeats; just the first key down starts the press, and the click comes when the
    // key goes up.
    if (e.key == key::Space && !e.repeat && isEnabled()) {
        spaceDown_ = true;
        setPushed(true);
    }
}

void ButtonControl::onKeyUp(const KeyEvent& e) {
    // A release counts only if the press began here, not when the focus arrived with the space key
    // already down.
    if (e.key != key::Space || !spaceDown_) return;
    spaceDown_ = false;
    setPushed(false);
    click();
}

void ButtonControl::onFocusIn() {
    pendingAction_ |= item_action::Focus;
    invalidate();
    if (style() & button_style::Notify) notifyParent(notify::ButtonSetFocus);
}

void ButtonControl::onFocusOut() {
    // The key's release will go to another window, so the press is dropped. A mouse press goes on,
    // since it follows the capture and not the focus.
    spaceDown_ = false;
    if (!tracking_) setPushed(false);
    pendingAction_ |= item_action::Focus;
    invalidate();
    if (style() & button_style::Notify) notifyParent(notify::ButtonKillFocus);
}

// Drops a press in progress: a later release finds neither tracking_ nor spaceDown_ set and does
// not click.
void ButtonControl::onEnable(bool enabled) {
    if (enabled) return;
    tracking_ = false;
    spaceDown_ = false;
    pushed_ = false;
}

void ButtonControl::onPaint(DeviceContext& dc) {
    const Rect r = clientRect();
    // With no recorded change, as when the window was uncovered, the whole button is to be drawn.
    const unsigned action = pendingAction_ ? pendingAction_ : item_action::DrawEntire;
    // Cleared before painting, so that a change made while the owner draws is kept for the next
    // paint.
    pendingAction_ = 0;
    if (type() == button_style::OwnerDraw) paintOwnerDrawn(dc, r, action);
    else if (isPush() || ((isCheck() || isRadio()) && (style() & button_style::PushLike))) paintPush(dc, r);
    else if (isCheck() || isRadio()) paintCheckOrRadio(dc, r);
    else paintPush(dc, r);
}

namespace {

// Center is both the mask and the value with the left and right bits set. With neither bit the
// kind's own default applies: centred for push buttons, left for check boxes and radio buttons.
unsigned horizontalFlags(Style s, unsigned fallback) {
    switch (s & button_style::Center) {
        case button_style::Left: return kTextLeft;
        case button_style::Right: return kTextRight;
        case button_style::Center: return kTextCenter;
        default: return fallback;
    }
}

// Lays the caption out in r by the button's alignment bits; answers where the text stands.
Rect captionRect(DeviceContext& dc, const Rect& r, const std::string& text, Style s, unsigned hfallback) {
    const unsigned h = horizontalFlags(s, hfallback);
    // Measured in a copy, because r is still needed as the frame to align in.
    Rect m = r;
    if (s & button_style::Multiline) {
        dc.drawText(m, text, h | kTextWordBreak | kTextCalcRect);
    } else {
        dc.drawText(m, text, kTextSingleLine | kTextCalcRect);
    }
    // Text larger than the frame is cut to it, so the offsets below cannot turn negative. A
    // caption 40 wide in a frame of 100 is centred at (100 - 40) / 2 = 30.
    const int w = std::min(m.width(), r.width());
    const int ht = std::min(m.height(), r.height());
    int x = r.left;
    if (h == kTextCenter) x = r.left + (r.width() - w) / 2;
    else if (h == kTextRight) x = r.right - w;
    int y = r.top + (r.height() - ht) / 2;
    const Style v = s & button_style::VCenter;
    if (v == button_style::Top) y = r.top;
    else if (v == button_style::Bottom) y = r.bottom - ht;
    return Rect::fromSize(x, y, w, ht);
}

}  // namespace

void ButtonControl::paintPush(DeviceContext& dc, const Rect& r) {
    const bool isDefault = type() == button_style::DefaultPushButton;
    // A push-like check box or radio button stays down while it is checked.
    const bool down = pushed_ || ((style() & button_style::PushLike) && check_ == Checked);
    Rect in = drawButtonFace(dc, r, down, isDefault, hot_ && isEnabled());
    const std::string caption = text();
    Rect area = in;
    // The caption moves with the pressed face.
    if (down) area = area.offsetBy(bevelThickness(), bevelThickness());
    const Rect t = captionRect(dc, area, caption, style(), kTextCenter);
    // The box is as wide as the longest line, so wrapped lines need aligning inside it again; a
    // single line fills its box.
    const unsigned flags = (style() & button_style::Multiline) ? (horizontalFlags(style(), kTextCenter) | kTextWordBreak)
                                                                : kTextSingleLine;
    dc.save();
    // Clipped to the inside of the face, so that the shifted caption does not run over the bevel.
    dc.intersectClipRect(in);
    drawControlText(dc, t, caption, flags, isEnabled(), sysColor(SysColor::ButtonText));
    dc.restore();
    if (hasFocus()) {
        const int inset = scaledToDisplay(4);
        const Rect f = r.inflatedBy(-inset, -inset);
        if (!f.isEmpty()) drawScaledFocusRect(dc, f);
    }
}

void ButtonControl::paintCheckOrRadio(DeviceContext& dc, const Rect& r) {
    const Color textColor = fillControlBackground(handle(), dc, r, sysColor(SysColor::ButtonFace),
                                                  sysColor(SysColor::ButtonText));
    const bool radio = isRadio();
    const int g = radio ? radioGlyphSize() : checkGlyphSize();
    const int gap = scaledToDisplay(4);
    const bool leftText = (style() & button_style::LeftText) != 0;
    int gy = r.top + (r.height() - g) / 2;
    const Style v = style() & button_style::VCenter;
    if (v == button_style::Top) gy = r.top;
    else if (v == button_style::Bottom) gy = r.bottom - g;
    // With LeftText the glyph stands at the right edge. For a width of 100, a glyph of 13 and a
    // gap of 4, the text gets 17 to 100 normally and 0 to 83 with LeftText.
    const int gx = leftText ? r.right - g : r.left;
    if (radio) drawRadioGlyph(dc, {gx, gy}, check_ == Checked, pushed_, isEnabled());
    else drawCheckBoxGlyph(dc, {gx, gy}, check_, pushed_, isEnabled());

    const std::string caption = text();
    // The focus ring goes round the caption, so without one there is nothing further to draw.
    if (caption.empty()) return;
    const Rect area = leftText ? Rect{r.left, r.top, r.right - g - gap, r.bottom} : Rect{r.left + g + gap, r.top, r.right, r.bottom};
    if (area.isEmpty()) return;
    const Rect t = captionRect(dc, area, caption, style(), kTextLeft);
    const unsigned flags =
        (style() & button_style::Multiline) ? (horizontalFlags(style(), kTextLeft) | kTextWordBreak) : kTextSingleLine;
    dc.save();
    dc.intersectClipRect(area);
    drawControlText(dc, t, caption, flags, isEnabled(), textColor);
    dc.restore();
    if (hasFocus()) {
        const int ring = bevelThickness();
        // The ring stands just outside the text and is cut to the button where the text reaches
        // its edge.
        const Rect f = t.inflatedBy(ring, ring).intersection(r);
        if (!f.isEmpty()) drawScaledFocusRect(dc, f);
    }
}

// Hands the drawing to the notify target. The info lives on this stack frame, so the target may
// use it during the message but must not keep its address.
void ButtonControl::paintOwnerDrawn(DeviceContext& dc, const Rect& r, unsigned action) {
    DrawItemInfo info;
    info.controlType = ControlType::Button;
    info.controlId = id();
    info.itemId = 0;
    info.itemAction = action;
    if (pushed_) info.itemState |= item_state::Selected;
    if (hasFocus()) info.itemState |= item_state::Focus;
    if (!isEnabled()) info.itemState |= item_state::Disabled;
    if (hot_) info.itemState |= item_state::Hot;
    info.item = handle();
    info.dc = &dc;
    info.rect = r;
    const WindowHandle target = notifyTarget();
    const int depth = dc.save();
    const LResult drawn = target ? SendMessage(target, msg::DrawItem, static_cast<WParam>(id()),
                                               reinterpret_cast<LParam>(&info))
                                 : 0;
    // Going back to the saved depth undoes the clipping, colours and further saves the target may
    // have left behind.
    dc.restore(depth);
    (void)drawn;
}

}  // namespace vt::platform
