/*
 * Sets a control's kind and owns its text object, releasing it on replacement and destruction.
 */
#include "ui/control_window.h"

namespace vt {

ControlWindow::ControlWindow() { SetKind(kKindControlWindow); }

ControlWindow::~ControlWindow() { Release(text_); }

void ControlWindow::SetText(const char* text) {
    Release(text_);
    text_ = new TextString(text ? text : "");
}

}  // namespace vt
