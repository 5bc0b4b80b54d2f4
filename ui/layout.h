#pragma once
// Layout objects arrange a window's children whenever the window is laid out (Relayout).
#include "core/base_object.h"

#include <cstdint>

namespace vt {

class Window;

// The display's scale: logical pixels per inch over 96 (1 on an ordinary screen). Pixel sizes
// drawn for 96 dpi are multiplied by it.
double DisplayScale();
// A 96-dpi size at the display's scale, rounded to the nearest pixel.
int32_t Scaled(int32_t pixels);
double Scaled(double pixels);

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
