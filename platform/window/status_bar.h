#pragma once
// Status bars (class "STATUSBAR"): a strip along the bottom of the parent's client area, divided
// into parts with texts or owner-drawn contents, and an optional size grip. The bar places itself:
// at creation, and whenever it receives Size (the parent passes its own Size messages on).
#include <string>
#include <vector>

#include "platform/window/control.h"

namespace vt::platform {

class StatusBarControl : public Control {
public:
    StatusBarControl(WindowHandle self, const CreateInfo& info);
    LResult onMessage(Message m, WParam w, LParam l) override;

protected:
    void onPaint(DeviceContext& dc) override;

private:
    struct Part {
        int right = -1;  // -1: to the end
        std::string text;
        unsigned flags = 0;
        LParam data = 0;
    };

    static constexpr int kBorderX = 0, kBorderY = 2, kBetween = 2;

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
