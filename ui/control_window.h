#pragma once
// The toolkit's control class: a light window with a text and, optionally, a child window
// handle of its own.
#include "core/ref_ptr.h"
#include "core/text_string.h"
#include "ui/window.h"

namespace vt {

class ControlWindow : public Window {
public:
    ControlWindow();
    ~ControlWindow() override;

    // Null sets the empty text.
    void SetText(const char* text);
    const char* text() const { return text_ ? text_->data() : ""; }
    platform::WindowHandle childHandle() const { return childHandle_; }
    void setChildHandle(platform::WindowHandle h) { childHandle_ = h; }

private:
    RefPtr<TextString> text_;
    platform::WindowHandle childHandle_;
};

}  // namespace vt
