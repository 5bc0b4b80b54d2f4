#pragma once
// A bitmap from the program's resources ("PANEL", "GUIDE", ...), drawn at its own size.
// A picture whose resource cannot be loaded has no image and draws nothing.
#include <cstdint>

#include "core/base_object.h"
#include "platform/gdi/bitmap.h"

namespace vt {

class Canvas;

class Picture : public BaseObject {
public:
    // Loads the bitmap resource of that name. keepBitmapOnly is kept for callers that only
    // read the pixels; every picture here can be drawn.
    explicit Picture(const char* resourceName, bool keepBitmapOnly = false);
    // A picture of given pixels (generated images, tests).
    explicit Picture(platform::Bitmap pixels);
    ~Picture() override;

    bool isLoaded() const { return !bitmap_.isEmpty(); }
    int32_t width() const { return bitmap_.width(); }
    int32_t height() const { return bitmap_.height(); }
    bool keepsBitmapOnly() const { return keepBitmapOnly_; }
    const platform::Bitmap& bitmap() const { return bitmap_; }

    // Copies the pixels with the top-left corner at (x, y) of the canvas.
    void Draw(Canvas& canvas, double x, double y) const;

private:
    platform::Bitmap bitmap_;
    bool keepBitmapOnly_ = false;
};

}  // namespace vt
