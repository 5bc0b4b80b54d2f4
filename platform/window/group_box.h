#pragma once
// A group box: an etched frame with a caption at its top-left (class "BUTTON", type group box).
// It paints no interior and lets the mouse through to what lies under it.
#include "platform/window/control.h"

namespace vt::platform {

class GroupBoxControl : public Control {
public:
    using Control::Control;

protected:
    void onPaint(DeviceContext& dc) override;
    unsigned dialogCode(const MessageRecord* message) override;
    LResult onOperation(Message m, WParam w, LParam l) override;
};

}  // namespace vt::platform
