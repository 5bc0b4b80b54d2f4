/*
 * Fits a template dialog into a tab page and paints the page's picture behind it. When the panel
 * moves, the base class first places the dialog; fitToPage then measures a dialog it has not seen,
 * clips or grows it, and tells a growing panel the difference through OnPageResized. The designed
 * page size is shared by all panels and read at each fit, so it has to be set before the panels
 * are fitted.
 */
#include "ui/page_panel.h"

#include <algorithm>
#include <string>

#include "ui/canvas.h"
#include "ui/control_kind.h"
#include "ui/layout.h"
#include "ui/picture.h"

namespace vt {

intptr_t PagePanel::PaintBackground(Canvas& canvas) {
    Picture* picture = backgroundPicture();
    if (!picture || !picture->isLoaded()) return 0;
    canvas.setBackgroundPicture(picture);
    // Each axis takes its own maximum: a panel of 700 by 800 is filled as 1024 by 800.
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

void PagePanel::OnMoved(int32_t x, int32_t y, int32_t width, int32_t height) {
    Panel::OnMoved(x, y, width, height);
    fitToPage(width, height);
}

namespace {
int32_t designedWidth = 0;
int32_t designedHeight = 0;
}  // namespace

void PagePanel::SetDesignedPageSize(int32_t width, int32_t height) {
    designedWidth = std::max(0, width);
    designedHeight = std::max(0, height);
}

void PagePanel::OnPageResized(int32_t, int32_t) {}

double PagePanel::DrawMnemonicText(Canvas& canvas, std::string_view text, double x, double baseline, Colour colour) {
    std::string shown;
    // An index into shown, not into text, because the marking ampersands are dropped: "Save &&
    // E&xit" is shown as "Save & Exit" with marked 8. Only the first mnemonic counts, and a lone
    // '&' at the very end stays as text.
    size_t marked = std::string_view::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && marked == std::string_view::npos) marked = shown.size();
        }
        shown += text[i];
    }
    canvas.setTextColour(colour);
    const double end = canvas.drawText(shown, x, baseline);
    if (marked != std::string_view::npos) {
        const double left = x + canvas.textWidth(std::string_view(shown).substr(0, marked));
        const double width = canvas.textWidth(std::string_view(shown).substr(marked, 1));
        canvas.setBackColour(colour);
        // fillRect would tile a picture, as PaintBackground relies on, so it is taken off to get a
        // plain line.
        canvas.setBackgroundPicture(nullptr);
        canvas.fillRect(left, baseline + Scaled(1), width, Scaled(1));
    }
    return end;
}

void PagePanel::fitToPage(int32_t width, int32_t height) {
    using namespace platform;
    const WindowHandle d = dialog();
    if (!IsWindow(d) || !Window::parent() || width <= 0 || height <= 0) return;
    // Every new dialog starts at its template's size.
    if (d != measuredDialog_) {
        // Measured before the first resize below; later the size could already be a clipped one.
        const Rect client = GetClientRect(d);
        measuredDialog_ = d;
        templateWidth_ = client.width();
        templateHeight_ = client.height();
    }
    int32_t w = std::min(width, templateWidth_);
    int32_t h = std::min(height, templateHeight_);
    int32_t dx = 0, dy = 0;
    if (growsWithPage_) {
        // At 96 dpi the template fills its designed page to within a few pixels; at another
        // scale its font does not grow exactly as the page does, and any page it leaves over is
        // room to grow into.
        int32_t fromWidth = designedWidth > 0 ? designedWidth : templateWidth_;
        int32_t fromHeight = designedHeight > 0 ? designedHeight : templateHeight_;
        if (fromWidth - templateWidth_ > Scaled(8)) fromWidth = templateWidth_;
        if (fromHeight - templateHeight_ > Scaled(12)) fromHeight = templateHeight_;
        // At scale 1, a designed width of 800, a template of 796 and a page of 1000 give dx 200
        // and w 996. With a template of 780 the gap of 20 exceeds 8, so dx is 220 and w 1000.
        dx = width - fromWidth;
        dy = height - fromHeight;
        w = std::max(1, std::min(width, templateWidth_ + dx));
        h = std::max(1, std::min(height, templateHeight_ + dy));
    }
    const Rect now = GetChildRect(d);
    if (now.width() != w || now.height() != h) MoveWindow(d, Rect::fromSize(now.left, now.top, w, h));
    // Called even when the size did not change, so an override must bear the same differences
    // twice.
    if (growsWithPage_) OnPageResized(dx, dy);
}

}  // namespace vt
