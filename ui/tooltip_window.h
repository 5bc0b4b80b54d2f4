#pragma once
// The tooltip pop-up: a frame window that shows a copy of a control's tooltip text, wrapped,
// black on light yellow in Arial 10, shown without being activated and letting the mouse
// pass through to the main window.
#include <cstdint>

#include "core/ref_ptr.h"
#include "core/text_string.h"
#include "ui/frame_window.h"

namespace vt {

class TooltipWindow : public FrameWindow {
public:
    static constexpr Colour kBackground = 0xFFFF80;  // red 255, green 255, blue 128
    static constexpr double kPoints = 10;

    // The pop-up's client size for a text: the wrapped text's width is the text's width + 8,
    // at most widthLimit and at least 16; the pop-up is 6 pixels wider and 4 pixels higher
    // than the wrapped text.
    static platform::Size SizeFor(const char* text, int32_t widthLimit);

    explicit TooltipWindow(const char* text);
    ~TooltipWindow() override;

    // Creates and shows the pop-up with its top-left corner 2 pixels right of and 2 pixels
    // above the screen point.
    bool Open(Window* control, platform::Point screen, int32_t widthLimit);
    const char* text() const { return text_->data(); }

    void Paint(Canvas& canvas) override;

private:
    NonnullRefPtr<TextString> text_;
    int32_t wrapWidth_ = 0;
};

}  // namespace vt
