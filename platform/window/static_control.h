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
    LResult onMessage(Message m, WParam w, LParam l) override;

protected:
    void onPaint(DeviceContext& dc) override;

private:
    const Bitmap* image_ = nullptr;
};

}  // namespace vt::platform
