#pragma once
// Layout objects arrange a window's children whenever the window is laid out (Relayout).
#include "core/base_object.h"

namespace vt {

class Window;

class Layout : public BaseObject {
public:
    virtual void Arrange(Window& window) = 0;
};

// Gives every child the window's whole area, from (0, 0) to its width and height.
class FillLayout : public Layout {
public:
    void Arrange(Window& window) override;
};

}  // namespace vt
