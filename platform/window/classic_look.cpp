/*
 * Draws the parts that controls share, each from system colours and the state flags passed in,
 * keeping no state of its own. The drawing functions work in the context's own coordinates, and
 * drawButtonFace hands back the area left for the caption. For backgrounds, fillControlBackground
 * asks the parent first and, if the answer says so, goes on to paintParentBackground, which lets
 * the parent paint through a second context on the same bitmap.
 */
#include "platform/window/classic_look.h"

namespace vt::platform {

Rect drawButtonFace(DeviceContext& dc, const Rect& r, bool pressed, bool isDefault, bool hot) {
    Rect in = r;
    const Color face = hot && !pressed ? rgb(0xF8, 0xF8, 0xF8) : sysColor(SysColor::ButtonFace);
    dc.fillRect(r, face);
    if (isDefault || pressed) {
        if (isDefault) {
            dc.frameRect(in, rgb(0, 0, 0));
            in = in.inflatedBy(-1, -1);
        }
        // A pressed face has no bevel: one ring, then one pixel of face. A 75 x 23 button leaves
        // 71 x 19 for the caption, or 69 x 17 when the default ring has already taken a pixel on
        // each side.
        if (pressed) {
            dc.frameRect(in, sysColor(SysColor::ButtonShadow));
            return in.inflatedBy(-2, -2);
        }
    }
    return drawEdge(dc, in, Edge::Raised).inflatedBy(-1, -1);
}

void drawCheckBoxGlyph(DeviceContext& dc, Point p, int checkState, bool pushed, bool enabled) {
    const Rect box = Rect::fromSize(p.x, p.y, kCheckGlyphSize, kCheckGlyphSize);
    const Rect inner = drawEdge(dc, box, Edge::Sunken);
    const bool grey = pushed || !enabled;
    dc.fillRect(inner, grey ? sysColor(SysColor::ButtonFace) : sysColor(SysColor::Window));
    if (checkState == Checked) {
        drawCheckMark(dc, inner, enabled ? sysColor(SysColor::WindowText) : sysColor(SysColor::GrayText));
    } else if (checkState == Indeterminate) {
        Brush b;
        b.style = BrushStyle::Checker;
        b.color = sysColor(SysColor::ButtonShadow);
        b.color2 = sysColor(SysColor::ButtonFace);
        dc.fillRect(inner, b);
        drawCheckMark(dc, inner, sysColor(SysColor::ButtonShadow));
    }
}

void drawRadioGlyph(DeviceContext& dc, Point p, bool checked, bool pushed, bool enabled) {
    // The classic round button, pixel by pixel: outer ring shadow above / highlight below, inner
    // ring dark shadow above / light below, the face inside.
    static constexpr const char* kShape[kRadioGlyphSize] = {
        "....SSSS....",
        "..SSDDDDSS..",
        ".SDDWWWWDDH.",
        ".SDWWWWWWLH.",
        "SDWWWWWWWWLH",
        "SDWWWWWWWWLH",
        "SDWWWWWWWWLH",
        "SDWWWWWWWWLH",
        ".SDWWWWWWLH.",
        ".SLLWWWWLLH.",
        "..HHLLLLHH..",
        "....HHHH....",
    };
    const Color face = (pushed || !enabled) ? sysColor(SysColor::ButtonFace) : sysColor(SysColor::Window);
    // Dots skip setPixel through continue, so the background shows around the circle. Every row of
    // kShape needs kRadioGlyphSize characters, and there must be as many rows, because both loops
    // index by that size.
    for (int y = 0; y < kRadioGlyphSize; ++y) {
        for (int x = 0; x < kRadioGlyphSize; ++x) {
            Color c;
            switch (kShape[y][x]) {
                case 'S': c = sysColor(SysColor::ButtonShadow); break;
                case 'D': c = sysColor(SysColor::DarkShadow3D); break;
                case 'H': c = sysColor(SysColor::ButtonHighlight); break;
                case 'L': c = sysColor(SysColor::Light3D); break;
                case 'W': c = face; break;
                default: continue;
            }
            dc.setPixel(p.x + x, p.y + y, c);
        }
    }
    if (checked) {
        const Color dot = enabled ? sysColor(SysColor::WindowText) : sysColor(SysColor::GrayText);
        // Right and bottom are exclusive, so a 2 x 4 and a 4 x 2 block cross to form a 4 x 4 dot
        // without corners, centred in 12 pixels: (12 - 4) / 2 = 4.
        dc.fillRect({p.x + 5, p.y + 4, p.x + 7, p.y + 8}, dot);
        dc.fillRect({p.x + 4, p.y + 5, p.x + 8, p.y + 7}, dot);
    }
}

int drawControlText(DeviceContext& dc, const Rect& r, std::string_view text, unsigned flags, bool enabled,
                    Color color) {
    dc.setBackgroundMode(BackgroundMode::Transparent);
    if (enabled) {
        dc.setTextColor(color);
        return dc.drawText(r, text, flags);
    }
    // The light copy must come first so that the grey one covers it where they overlap. The colour
    // argument plays no part here.
    dc.setTextColor(sysColor(SysColor::ButtonHighlight));
    dc.drawText(r.offsetBy(1, 1), text, flags);
    dc.setTextColor(sysColor(SysColor::ButtonShadow));
    return dc.drawText(r, text, flags);
}

void paintParentBackground(WindowHandle control, DeviceContext& dc, const Rect& r) {
    const WindowHandle parent = GetParent(control);
    if (!parent) {
        dc.fillRect(r, sysColor(SysColor::ButtonFace));
        return;
    }
    // A context on the same bitmap with the parent's origin, limited to what the control may draw.
    const Point controlPos = GetChildRect(control).isEmpty() ? Point{0, 0}
                                                             : Point{GetChildRect(control).left, GetChildRect(control).top};
    DeviceContext pdc(dc.target());
    // Moves the origin back by the control's place in its parent: with the context at (120, 130)
    // and the control at (20, 30), the parent draws from (100, 100). The clip is in bitmap
    // coordinates, so r is shifted by the control's own origin.
    const Point origin{dc.origin().x - controlPos.x, dc.origin().y - controlPos.y};
    pdc.setOrigin(origin);
    Region clip = dc.effectiveClip();
    clip.intersect(r.offsetBy(dc.origin().x, dc.origin().y));
    pdc.setBaseClip(clip);
    if (clip.isEmpty()) return;
    if (SendMessage(parent, msg::EraseBackground, reinterpret_cast<WParam>(&pdc), 0) == 0)
        dc.fillRect(r, sysColor(SysColor::ButtonFace));
}

Color fillControlBackground(WindowHandle control, DeviceContext& dc, const Rect& r, Color defaultFill,
                            Color defaultText) {
    const WindowHandle parent = GetParent(control);
    // Set before asking, so that a parent which leaves the text colour alone yields the default
    // when it is read back. A top byte of 01 in the answer marks a fill colour: 0x01C0C0C0 fills
    // with 0xC0C0C0. Other answers, 0 included, use defaultFill.
    dc.setTextColor(defaultText);
    const LResult answer =
        parent ? SendMessage(parent, msg::ControlColour, reinterpret_cast<WParam>(&dc), toParam(control)) : 0;
    const Color text = dc.textColor();
    if (answer == control_colour::ParentBackground) {
        paintParentBackground(control, dc, r);
    } else if ((static_cast<std::uint64_t>(answer) & 0xFF000000u) == 0x01000000u) {
        dc.fillRect(r, static_cast<Color>(answer) & 0xFFFFFFu);
    } else {
        dc.fillRect(r, defaultFill);
    }
    return text;
}

}  // namespace vt::platform
