/*
 * Builds the demo's frame window and tears it down again. PrepareCreate fixes the size, then
 * OnCreateChildren makes the background, status bar, tab control with its two pages, and badge,
 * and asks for a layout. DemoLayout reads those children back through the frame's accessors,
 * skipping null ones. The tab control and both pages share the one background picture.
 */
#include "tools/toolkit-demo/demo_window.h"

#include "app/status_bar.h"
#include "tools/toolkit-demo/demo_panels.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/layout.h"
#include "ui/picture.h"
#include "ui/tab_control.h"

namespace vt::demo {

namespace {

// The tab control takes the client area above the status bar; the badge sits in the header row.
class DemoLayout : public Layout {
public:
    void Arrange(Window& window) override {
        // The cast is unchecked, so this layout may be set on a DemoWindow and on no other window.
        DemoWindow& frame = static_cast<DemoWindow&>(window);
        const int32_t bar = frame.statusBar() ? frame.statusBar()->Height() : 0;
        if (frame.tabs()) frame.tabs()->SetBounds(0, 0, frame.width(), frame.height() - bar);
        // At the initial width of 680 the badge spans x 650 to 672, leaving 8 pixels to the right
        // edge.
        if (frame.badge()) frame.badge()->SetBounds(frame.width() - 30, 5, 22, 22);
    }
};

}  // namespace

InfoBadge::InfoBadge() {
    SetTooltipText("Veltrasco toolkit demo: two pages made from dialog templates, a long task with "
                   "progress in the status bar, and this tooltip.");
}

void InfoBadge::Paint(Canvas& canvas) {
    canvas.setBackColour(hot_ ? 0xFFF4C0 : 0xF0F0F0);
    canvas.fillRect(0, 0, width(), height());
    canvas.drawFrame(0, 0, width(), height(), Canvas::kFrameButton);
    canvas.setTextColour(0x1E5AA8);
    canvas.drawEllipse(5, 5, width() - 10, height() - 10);
    Font* bold = new Font("Arial", Font::kBold, 9);
    canvas.setFont(bold);
    canvas.setTextColour(0xFFFFFF);
    canvas.drawText("i", (width() - canvas.textWidth("i")) / 2, 15);
    // The canvas lets go of the font before the reference made above is released.
    canvas.setFont(nullptr);
    Release(bold);
}

void InfoBadge::OnMouseEnter(int32_t, int32_t) {
    hot_ = true;
    Invalidate();
}

void InfoBadge::OnMouseLeave(int32_t, int32_t) {
    hot_ = false;
    Invalidate();
}

DemoWindow::DemoWindow() = default;

DemoWindow::~DemoWindow() { releaseChildren(); }

void DemoWindow::releaseChildren() {
    Release(controls_);
    Release(canvasPanel_);
    Release(badge_);
    Release(tabs_);
    Release(statusBar_);
    Release(background_);
}

void DemoWindow::PrepareCreate(WindowDescription& d) {
    d.width = kWidth;
    d.height = kHeight;
    AddStyleFlags(kFramePaintsBackground);
}

void DemoWindow::OnCreateChildren(WindowDescription&) {
    background_ = new Picture("PANEL");
    SetMinTrackSize(600, 460);
    DemoLayout* layout = new DemoLayout();
    SetLayout(layout);
    Release(layout);

    statusBar_ = new StatusBar();
    Font* barFont = new Font("Arial", 0, 9);
    statusBar_->SetFont(barFont);
    Release(barFont);
    statusBar_->setSizeGrip(true);
    AddChild(statusBar_);
    statusBar_->AddPart(150, "Toolkit demo 1.4");
    statusBar_->ShowBar(true);

    tabs_ = new TabControl();
    tabs_->SetBackgroundPicture(background_);
    // The page takes tabs_ and statusBar_ as they are now, so both must be created before it.
    controls_ = new ControlsPanel(tabs_, statusBar_, background_);
    canvasPanel_ = new CanvasPanel(tabs_, background_);
    tabs_->AddTab("Controls", nullptr, nullptr)->AddChild(controls_);
    tabs_->AddTab("Canvas", nullptr, nullptr)->AddChild(canvasPanel_);
    AddChild(tabs_);

    badge_ = new InfoBadge();
    AddChild(badge_);
    // Runs last, because DemoLayout places only the children whose pointers are already set.
    Relayout();
}

void DemoWindow::PaintBackground(Canvas& canvas) {
    canvas.setBackgroundPicture(background_);
    canvas.fillRect(0, 0, width(), height());
}

bool DemoWindow::CanClose() {
    // Asking this question tears the window down: the tabs are detached while the pages still
    // exist, then the references are released. Call it only when the window is really about to
    // close.
    if (tabs_) RemoveChild(tabs_, false);
    releaseChildren();
    return true;
}

intptr_t DemoWindow::OnCommand(int32_t, intptr_t, void*) { return 1; }

}  // namespace vt::demo
