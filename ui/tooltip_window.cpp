/*
 * Measures a text, sizes a pop-up around it and paints it wrapped at the measured width. Measuring
 * and painting share one font and one wrap width; if either differed, lines would break elsewhere
 * and overrun the window. Window's own ShowTooltip and HideTooltip live here too, and keep at most
 * one pop-up for each window.
 */
#include "ui/tooltip_window.h"

#include <algorithm>

#include "core/ref_ptr.h"
#include "ui/app_context.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/layout.h"

namespace vt {
namespace {

// Created on first use and kept for the whole run, so it outlasts the tooltips that use it.
Font* tooltipFont() {
    static Font* font = new Font("Arial", 0, TooltipWindow::kPoints);
    return font;
}

// At scale 1 a text 50 wide wants 58; a limit of 40 cuts that to 40, a limit of 0 leaves it, and a
// limit of 10 still gives 16.
int32_t wrapWidthFor(Canvas& measure, const char* text, int32_t widthLimit) {
    const int32_t wanted = static_cast<int32_t>(measure.textWidth(text)) + Scaled(8);
    return std::max(Scaled(16), std::min(wanted, widthLimit > 0 ? widthLimit : wanted));
}

}  // namespace

platform::Size TooltipWindow::SizeFor(const char* text, int32_t widthLimit) {
    Canvas measure;
    measure.setFont(tooltipFont());
    const int32_t wrapWidth = wrapWidthFor(measure, text ? text : "", widthLimit);
    CanvasRect r{0, 0, static_cast<double>(wrapWidth), 0};
    measure.drawWrappedText(text ? text : "", r, 0, 0, true);
    // The 6 and 4 are twice the margins of 3 and 2 that Paint leaves at the left and top.
    return {wrapWidth + Scaled(6), static_cast<int>(r.height) + Scaled(4)};
}

TooltipWindow::TooltipWindow(const char* text) : text_(MakeRef<TextString>(text ? text : "")) {
    SetBackColour(kBackground);
    SetTextColour(kColourBlack);
    AddStyleFlags(kMouseToMainWindow);
    SetFont(tooltipFont());
}

TooltipWindow::~TooltipWindow() = default;

bool TooltipWindow::Open(Window* control, platform::Point screen, int32_t widthLimit) {
    Canvas measure;
    measure.setFont(tooltipFont());
    // Must be the width SizeFor uses for the same text and limit, since Paint wraps at it.
    wrapWidth_ = wrapWidthFor(measure, text_->data(), widthLimit);
    const platform::Size size = SizeFor(text_->data(), widthLimit);
    WindowDescription d;
    d.x = screen.x + Scaled(2);
    d.y = screen.y - Scaled(2);
    // Kept on the screen: a tooltip near the right or bottom edge would be cut off.
    const platform::Rect work = platform::GetWorkArea();
    // The outer max wins: a pop-up larger than the work area keeps its left and top edges in view.
    d.x = std::max(work.left, std::min(d.x, work.right - size.width));
    d.y = std::max(work.top, std::min(d.y, work.bottom - size.height));
    d.width = size.width;
    d.height = size.height;
    d.background = kBackground;
    d.flags = WindowDescription::kPopup | WindowDescription::kNoActivate | WindowDescription::kShown;
    d.owner = control;
    return Create(d);
}

void TooltipWindow::Paint(Canvas& canvas) {
    canvas.setTextColour(kColourBlack);
    canvas.setPenWidth(1);
    canvas.setBorderSides(0);
    canvas.drawOutline(0, 0, width(), height());
    // The text's margins, like the sizes above, are 96-dpi pixels at the display's scale.
    CanvasRect r{static_cast<double>(Scaled(3)), static_cast<double>(Scaled(2)), static_cast<double>(wrapWidth_),
                 static_cast<double>(height() - Scaled(2))};
    canvas.drawWrappedText(text_->data(), r, 0, 0, false);
}

// --- the tooltip operations of every window ---

bool Window::ShowTooltip(platform::Point screen) {
    if (!tooltipText_) return false;
    HideTooltip();
    int32_t limit = tooltipWidthLimit_;
    if (limit == 0) {
        const FrameWindow* main = AppContext::Get().mainWindow();
        // Three quarters of the main window, 750 for a width of 1000. Without a main window the
        // limit stays 0, which means none.
        if (main) limit = main->width() - main->width() / 4;
    }
    RefPtr<TooltipWindow> tip = AdoptRef(new TooltipWindow(tooltipText_->data()));
    if (!tip->Open(this, screen, limit)) return false;
    tooltipWindow_ = tip.get();
    return true;
}

void Window::HideTooltip() { tooltipWindow_ = nullptr; }

}  // namespace vt
