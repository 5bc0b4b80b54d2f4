/*
 * Draws a label-like child window and answers the few messages that set it apart from a plain
 * control. Painting has two stages: owner-drawn, rectangle, frame and etched types finish early,
 * while the others get a background first and then an image or the caption, inside whatever a
 * sunken edge leaves. The Notify bit joins hit testing to the click handlers, which stay silent
 * without it. The image arrives by message and is read again at later paints.
 */
#include "platform/window/static_control.h"

#include <algorithm>

#include "platform/window/classic_look.h"

namespace vt::platform {

unsigned StaticControl::dialogCode(const MessageRecord*) { return dialog_code::Static; }

void StaticControl::onMouseDown(const MouseEvent&) {
    if (style() & static_style::Notify) notifyParent(notify::StaticClicked);
}

void StaticControl::onDoubleClick(const MouseEvent&) {
    if (style() & static_style::Notify) notifyParent(notify::StaticDoubleClicked);
}

LResult StaticControl::onOperation(Message m, WParam w, LParam l) {
    switch (m) {
        case msg::HitTest:
            return (style() & static_style::Notify) ? hit_test::Client : hit_test::Transparent;
        case msg::StaticSetImage:
            // The pointer is kept and never freed here, so the sender must keep the bitmap alive
            // until another image or null replaces it. Null leaves just the background.
            image_ = reinterpret_cast<const Bitmap*>(l);
            invalidate();
            return 0;
        default: return Control::onOperation(m, w, l);
    }
}

void StaticControl::onPaint(DeviceContext& dc) {
    const Rect r = clientRect();
    // The type is one number under the mask, not a set of flags: 0x0003 is Icon, not Center with
    // Right. It has to be compared whole.
    const Style type = style() & static_style::TypeMask;
    switch (type) {
        case static_style::OwnerDraw: {
            DrawItemInfo info;
            info.controlType = ControlType::Static;
            info.controlId = id();
            info.itemId = 0;
            info.itemAction = item_action::DrawEntire;
            if (!isEnabled()) info.itemState |= item_state::Disabled;
            info.item = handle();
            info.dc = &dc;
            info.rect = r;
            // The receiver may change the clipping or other state of the dc; going back to this
            // depth undoes that.
            const int depth = dc.save();
            SendMessage(notifyTarget(), msg::DrawItem, static_cast<WParam>(id()), reinterpret_cast<LParam>(&info));
            dc.restore(depth);
            return;
        }
        case static_style::BlackRect: dc.fillRect(r, sysColor(SysColor::WindowFrame)); return;
        case static_style::GrayRect: dc.fillRect(r, sysColor(SysColor::ButtonShadow)); return;
        case static_style::WhiteRect: dc.fillRect(r, sysColor(SysColor::ButtonHighlight)); return;
        case static_style::BlackFrame: drawScaledFrame(dc, r, sysColor(SysColor::WindowFrame)); return;
        case static_style::GrayFrame: drawScaledFrame(dc, r, sysColor(SysColor::ButtonShadow)); return;
        case static_style::WhiteFrame: drawScaledFrame(dc, r, sysColor(SysColor::ButtonHighlight)); return;
        case static_style::EtchedFrame: drawScaledEdge(dc, r, Edge::Etched); return;
        case static_style::EtchedHorizontal: {
            const int e = scaledEdgeWidth(Edge::Etched);
            drawScaledEdge(dc, Rect{r.left, r.top, r.right, r.top + e}, Edge::Etched, kSideTop | kSideBottom);
            return;
        }
        case static_style::EtchedVertical: {
            const int e = scaledEdgeWidth(Edge::Etched);
            drawScaledEdge(dc, Rect{r.left, r.top, r.left + e, r.bottom}, Edge::Etched, kSideLeft | kSideRight);
            return;
        }
        default: break;
    }
    Color textColor = fillControlBackground(handle(), dc, r, sysColor(SysColor::ButtonFace), sysColor(SysColor::WindowText));
    Rect area = r;
    if (style() & static_style::Sunken) {
        // Text in a sunken frame keeps off the frame by a pixel or two.
        area = drawScaledEdge(dc, r, Edge::SunkenThin);
        const int gap = scaledToDisplay(2);
        // The max stops a narrow control from turning the rectangle inside out: with left 10,
        // right 13 and a gap of 2, both edges become 12 and the area is empty.
        area = Rect{area.left + gap, area.top, std::max(area.left + gap, area.right - gap), area.bottom};
    }
    if (type == static_style::Bitmap || type == static_style::Icon) {
        if (image_ && !image_->isEmpty()) {
            const int x = area.left + ((style() & static_style::CenterImage) ? (area.width() - image_->width()) / 2 : 0);
            const int y = area.top + ((style() & static_style::CenterImage) ? (area.height() - image_->height()) / 2 : 0);
            // A centred image wider than the area starts left of it: 32 in 20 gives an offset of
            // -6. The intersection cuts the target back to the area, and the source point then
            // skips 6 columns.
            dc.blit(Rect::fromSize(x, y, image_->width(), image_->height()).intersection(area), *image_,
                    {std::max(0, area.left - x), std::max(0, area.top - y)});
        }
        return;
    }
    unsigned flags = 0;
    switch (type) {
        case static_style::Center: flags = kTextCenter | kTextWordBreak; break;
        case static_style::Right: flags = kTextRight | kTextWordBreak; break;
        case static_style::Simple:
        case static_style::LeftNoWordWrap: flags = kTextLeft | kTextSingleLine; break;
        default: flags = kTextLeft | kTextWordBreak; break;
    }
    if (style() & static_style::NoPrefix) flags |= kTextNoPrefix;
    const std::string caption = text();
    Rect t = area;
    if (style() & static_style::CenterImage) {
        // Vertically centred text.
        Rect m = area;
        dc.drawText(m, caption, flags | kTextCalcRect);
        // The cap keeps tall text from starting above the area. In a height of 40, text of 16
        // starts 12 down, while text of 50 starts at the top and is clipped below.
        const int h = std::min(m.height(), area.height());
        t = Rect{area.left, area.top + (area.height() - h) / 2, area.right, area.bottom};
    }
    dc.save();
    dc.intersectClipRect(area);
    drawControlText(dc, t, caption, flags, isEnabled(), textColor);
    dc.restore();
}

}  // namespace vt::platform
