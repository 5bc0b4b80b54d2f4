#pragma once
// Static controls (class "STATIC"): text left, centred or right (wrapped at words unless "simple"
// or "leftnowordwrap"), frames and rectangles, etched lines, a bitmap, or owner-drawn. The mouse
// passes through unless the style asks for notifications.
#include "platform/gdi/bitmap.h"
#include "platform/window/control.h"

namespace vt::platform {

class StaticControl : public Control {
public:
    using Control::Control;

protected:
    void onPaint(DeviceContext& dc) override;
    void onMouseDown(const MouseEvent& e) override;
    void onDoubleClick(const MouseEvent& e) override;
    unsigned dialogCode(const MessageRecord* message) override;
    LResult onOperation(Message m, WParam w, LParam l) override;

private:
    const Bitmap* image_ = nullptr;
};

}  // namespace vt::platform
