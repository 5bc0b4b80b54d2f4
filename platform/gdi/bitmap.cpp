/*
 * Keeps the pixels in one packed vector whose length equals width times height. row() does only
 * pointer arithmetic on it, so the callers here check or clip coordinates before using it. Colours
 * gain an opaque alpha byte when written; pixel() strips that byte again, while toRgba() passes
 * the stored alpha through.
 */
#include "platform/gdi/bitmap.h"

#include <algorithm>

namespace vt::platform {

Bitmap::Bitmap(int width, int height, Color fill) { reset(width, height, fill); }

bool Bitmap::reset(int width, int height, Color fill) {
    if (width < 0 || height < 0 || width > kMaxDimension || height > kMaxDimension) {
        width_ = height_ = 0;
        pixels_.clear();
        return false;
    }
    width_ = width;
    height_ = height;
    // assign() overwrites the old words as well, so nothing of the previous picture survives a
    // change of size.
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), toPixel(fill));
    return true;
}

void Bitmap::fill(Color c) { std::fill(pixels_.begin(), pixels_.end(), toPixel(c)); }

Color Bitmap::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kInvalidColor;
    return row(y)[x] & 0x00FFFFFFu;
}

void Bitmap::setPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    row(y)[x] = toPixel(c);
}

std::vector<std::uint8_t> Bitmap::toRgba() const {
    std::vector<std::uint8_t> out(pixels_.size() * 4);
    std::size_t i = 0;
    for (std::uint32_t p : pixels_) {
        out[i++] = static_cast<std::uint8_t>(p >> 16);
        out[i++] = static_cast<std::uint8_t>(p >> 8);
        out[i++] = static_cast<std::uint8_t>(p);
        out[i++] = static_cast<std::uint8_t>(p >> 24);
    }
    return out;
}

int Bitmap::countColor(Color c, const Rect& r) const {
    // Clipping first keeps the unchecked row() access below inside the vector.
    const Rect area = r.intersection(bounds());
    const std::uint32_t want = c & 0x00FFFFFFu;
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        const std::uint32_t* p = row(y);
        for (int x = area.left; x < area.right; ++x)
            if ((p[x] & 0x00FFFFFFu) == want) ++n;
    }
    return n;
}

}  // namespace vt::platform
