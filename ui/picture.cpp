/*
 * Loads a bitmap resource and draws it; a null name, a missing resource or undecodable data leaves
 * bitmap_ empty, and Draw then does nothing.
 */
#include "ui/picture.h"

#include "platform/gdi/bmp_decoder.h"
#include "platform/resources.h"
#include "ui/canvas.h"

namespace vt {

Picture::Picture(const char* resourceName, bool keepBitmapOnly) : keepBitmapOnly_(keepBitmapOnly) {
    if (!resourceName) return;
    const platform::ResourceEntry* entry = platform::findResource(resourceName, platform::kResourceBitmap);
    if (!entry || !entry->data) return;
    // Decoded into a local so that a failed decode leaves no partial pixels in bitmap_.
    platform::Bitmap decoded;
    if (platform::decodeBmp(entry->data, entry->size, decoded) == platform::BmpStatus::Ok) bitmap_ = std::move(decoded);
}

Picture::Picture(platform::Bitmap pixels) : bitmap_(std::move(pixels)) {}

Picture::~Picture() = default;

void Picture::Draw(Canvas& canvas, double x, double y) const {
    if (!isLoaded()) return;
    canvas.drawBitmap(bitmap_, x, y);
}

}  // namespace vt
