/*
 * Builds the demo's main window and keeps its children arranged. Creation makes the background
 * first, then the status bar, the tab control and the two pages that borrow them, and last the
 * badge. The layout places whatever children exist at the time, and closing releases them in an
 * order that keeps borrowed objects alive longest. The badge repaints itself as the mouse comes
 * and goes.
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
    // The cast is valid because this layout is set on a DemoWindow. It is set before the children
    // are made and can outlast them, hence the null tests. In a frame 700 by 500 with a bar of 24,
    // the tabs get 700 by 476 and the badge spans x 670 to 692.
    void Arrange(Window& window) override {
        DemoWindow& frame = static_cast<DemoWindow&>(window);
        const int32_t bar = frame.statusBar() ? frame.statusBar()->Height() : 0;
        if (frame.tabs()) frame.tabs()->SetBounds(0, 0, frame.width(), frame.height() - bar);
        if (frame.badge()) frame.badge()->SetBounds(frame.width() - 30, 5, 22, 22);
    }
};

}  // namespace

InfoBadge::InfoBadge() {
    SetTooltipText("Veltrasco toolkit demo: two pages made from dialog templates, a long task with "
                   "progress in the status bar, and this tooltip.");
}

// The circle is inset by 5 on each side, 12 across in the badge's 22 pixels. The bold font ends
// with this call, so the canvas gives it up at the end.
void InfoBadge::Paint(Canvas& canvas) {
    canvas.setBackColour(hot_ ? 0xFFF4C0 : 0xF0F0F0);
    canvas.fillRect(0, 0, width(), height());
    canvas.drawFrame(0, 0, width(), height(), Canvas::kFrameButton);
    canvas.setTextColour(0x1E5AA8);
    canvas.drawEllipse(5, 5, width() - 10, height() - 10);
    const NonnullRefPtr<Font> bold = MakeRef<Font>("Arial", Font::kBold, 9);
    canvas.setFont(bold.get());
    canvas.setTextColour(0xFFFFFF);
    canvas.drawText("i", (width() - canvas.textWidth("i")) / 2, 15);
    canvas.setFont(nullptr);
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

// Repeats what CanClose() may have done already; clearing an empty reference does nothing.
DemoWindow::~DemoWindow() { releaseChildren(); }

void DemoWindow::releaseChildren() {
    // The pages first: they were lent the tab control, the status bar and the background.
    controls_ = nullptr;
    canvasPanel_ = nullptr;
    badge_ = nullptr;
    tabs_ = nullptr;
    statusBar_ = nullptr;
    background_ = nullptr;
}

// Overrides the size in the caller's description before the window is created, and leaves its
// title, limits and flags alone.
void DemoWindow::PrepareCreate(WindowDescription& d) {
    d.width = kWidth;
    d.height = kHeight;
    AddStyleFlags(kFramePaintsBackground);
}

void DemoWindow::OnCreateChildren(WindowDescription&) {
    background_ = MakeRef<Picture>("PANEL");
    SetMinTrackSize(600, 460);
    SetLayout(MakeRef<DemoLayout>().get());

    statusBar_ = MakeRef<StatusBar>();
    statusBar_->SetFont(MakeRef<Font>("Arial", 0, 9).get());
    statusBar_->setSizeGrip(true);
    AddChild(statusBar_.get());
    statusBar_->AddPart(150, "Toolkit demo 1.4");
    statusBar_->ShowBar(true);

    tabs_ = MakeRef<TabControl>();
    tabs_->SetBackgroundPicture(background_.get());
    // The status bar goes in as a plain pointer, so it has to exist by now.
    controls_ = MakeRef<ControlsPanel>(tabs_.get(), statusBar_.get(), background_.get());
    canvasPanel_ = MakeRef<CanvasPanel>(tabs_.get(), background_.get());
    tabs_->AddTab("Controls", nullptr, nullptr)->AddChild(controls_.get());
    tabs_->AddTab("Canvas", nullptr, nullptr)->AddChild(canvasPanel_.get());
    AddChild(tabs_.get());

    badge_ = MakeRef<InfoBadge>();
    // Added after the tab control, whose header row it overlaps.
    AddChild(badge_.get());
    // Arranges everything once all the children are in place.
    Relayout();
}

void DemoWindow::PaintBackground(Canvas& canvas) {
    canvas.setBackgroundPicture(background_.get());
    canvas.fillRect(0, 0, width(), height());
}

// Does not refuse to close. The tab control is taken out of the window before its reference is
// dropped, and the test on tabs_ makes a second call harmless, as when Demo::stop() follows a
// close by the user.
bool DemoWindow::CanClose() {
    if (tabs_) RemoveChild(tabs_.get(), false);
    releaseChildren();
    return true;
}

intptr_t DemoWindow::OnCommand(int32_t, intptr_t, void*) { return 1; }

}  // namespace vt::demo
