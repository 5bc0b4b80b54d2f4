#pragma once
// Status bars (class "STATUSBAR"): a strip along the bottom of the parent's client area, divided
// into parts with texts or owner-drawn contents, and an optional size grip. The bar places itself:
// at creation, and whenever it receives Size (the parent passes its own Size messages on).
#include <optional>
#include <string>
#include <vector>

#include "platform/window/control.h"

namespace vt::platform {

class StatusBarControl : public Control {
public:
    StatusBarControl(WindowHandle self, const CreateInfo& info);

protected:
    void onPaint(DeviceContext& dc) override;
    void onCreate() override { place(); }
    void onSize() override { place(); }
    void onFontChanged() override { place(); }
    void onMouseDown(const MouseEvent& e) override;
    void onMouseMove(const MouseEvent& e) override;
    void onMouseUp(const MouseEvent& e) override;
    void onCaptureLost(WindowHandle) override { sizing_ = false; }
    LResult onOperation(Message m, WParam w, LParam l) override;

private:
    struct Part {
        int right = -1;  // -1: to the end
        std::string text;
        unsigned flags = 0;
        LParam data = 0;
    };

    static constexpr int kBorderX = 0, kBorderY = 2, kBetween = 2;

    std::optional<LResult> layoutOperation(Message m, WParam w, LParam l);
    std::optional<LResult> textOperation(Message m, WParam w, LParam l);
    int barHeight() const;
    void place();
    Rect partRect(std::size_t i) const;  // including its frame
    Rect gripRect() const;

    std::vector<Part> parts_;
    int minHeight_ = 0;
    bool placing_ = false;
    bool sizing_ = false;
    Point sizeStart_{};
    Rect windowStart_;
};

}  // namespace vt::platform
