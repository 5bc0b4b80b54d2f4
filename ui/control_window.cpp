/*
 * Sets the control's kind and keeps its text, null included, as a TextString.
 */
#include "ui/control_window.h"

namespace vt {

ControlWindow::ControlWindow() { SetKind(kKindControlWindow); }

ControlWindow::~ControlWindow() = default;

void ControlWindow::SetText(const char* text) { text_ = AdoptRef(new TextString(text ? text : "")); }

}  // namespace vt
