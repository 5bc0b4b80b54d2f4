#pragma once
// The demo's frame: a tab control of two pages over a status bar, on a tiled background, with
// a small badge in the header row that shows a tooltip.
#include "core/ref_ptr.h"
#include "ui/frame_window.h"

namespace vt {

class Picture;
class StatusBar;
class TabControl;

namespace demo {

class ControlsPanel;
class CanvasPanel;

// A light control drawn with the canvas; its tooltip explains the demo.
class InfoBadge : public Window {
public:
    InfoBadge();
    void Paint(Canvas& canvas) override;
    void OnMouseEnter(int32_t x, int32_t y) override;
    void OnMouseLeave(int32_t x, int32_t y) override;

private:
    bool hot_ = false;
};

class DemoWindow : public FrameWindow {
public:
    static constexpr int32_t kWidth = 680;
    static constexpr int32_t kHeight = 500;

    DemoWindow();
    ~DemoWindow() override;

    void PrepareCreate(WindowDescription& description) override;
    void OnCreateChildren(WindowDescription& description) override;
    void PaintBackground(Canvas& canvas) override;
    bool CanClose() override;
    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override;

    StatusBar* statusBar() const { return statusBar_.get(); }
    TabControl* tabs() const { return tabs_.get(); }
    InfoBadge* badge() const { return badge_.get(); }
    ControlsPanel* controls() const { return controls_.get(); }
    CanvasPanel* canvasPanel() const { return canvasPanel_.get(); }

private:
    void releaseChildren();

    RefPtr<Picture> background_;
    RefPtr<StatusBar> statusBar_;
    RefPtr<TabControl> tabs_;
    RefPtr<InfoBadge> badge_;
    RefPtr<ControlsPanel> controls_;
    RefPtr<CanvasPanel> canvasPanel_;
};

}  // namespace demo
}  // namespace vt
