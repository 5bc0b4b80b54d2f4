#include "platform/window/group_box.h"

#include <algorithm>

#include "platform/window/classic_look.h"

namespace vt::platform {

unsigned GroupBoxControl::dialogCode(const MessageRecord*) { return dialog_code::Static; }

LResult GroupBoxControl::onOperation(Message m, WParam w, LParam l) {
    switch (m) {
        case msg::HitTest: return hit_test::Transparent;
        case msg::ButtonGetCheck: return 0;
        case msg::ButtonSetCheck:
        case msg::ButtonSetState:
        case msg::ButtonClick: return 0;
        case msg::ButtonSetStyle: return 0;  // a group box stays one
        default: return Control::onOperation(m, w, l);
    }
}

void GroupBoxControl::onPaint(DeviceContext& dc) {
    const Rect r = clientRect();
    const std::string caption = text();
    const int fontHeight = dc.font() ? dc.font()->height() : 13;
    const int frameTop = caption.empty() ? r.top : r.top + fontHeight / 2;
    drawScaledEdge(dc, Rect{r.left, frameTop, r.right, r.bottom}, Edge::Etched);
    if (caption.empty()) return;
    Rect t{0, 0, 0, 0};
    dc.drawText(t, caption, kTextSingleLine | kTextCalcRect);
    // The caption stands in from the corner and clears the line beside it, at the display's scale.
    const int inset = scaledToDisplay(8), clear = scaledToDisplay(2);
    const int maxWidth = std::max(0, r.width() - 2 * inset);
    const int w = std::min(t.width(), maxWidth);
    int x = r.left + inset;
    const Style align = style() & button_style::Center;
    if (align == button_style::Center) x = r.left + (r.width() - w) / 2;
    else if (align == button_style::Right) x = r.right - inset - w;
    const Rect label{x - clear, r.top, x + w + clear, r.top + fontHeight};
    const Color textColor = fillControlBackground(handle(), dc, label, sysColor(SysColor::ButtonFace),
                                                  sysColor(SysColor::ButtonText));
    dc.save();
    dc.intersectClipRect(label);
    drawControlText(dc, Rect{x, r.top, x + w, r.top + fontHeight}, caption, kTextSingleLine, isEnabled(), textColor);
    dc.restore();
}

}  // namespace vt::platform
