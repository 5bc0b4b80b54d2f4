#pragma once
// A panel that fills a tab page: the page's background picture tiled behind the dialog, and
// the labels, group boxes, check boxes and radio buttons standing on it without a background
// of their own.
#include <cstdint>

#include "ui/panel.h"

namespace vt {

class PagePanel : public Panel {
public:
    // Tiles the background picture over (0, 0, 1024, 600), or over the whole panel when it is
    // larger, and answers 1; 0 without a loaded picture.
    intptr_t PaintBackground(Canvas& canvas) override;
    // Statics, group boxes, check boxes and radio buttons take the panel's background.
    intptr_t ControlColour(platform::DeviceContext* dc, platform::WindowHandle control) override;
};

}  // namespace vt
