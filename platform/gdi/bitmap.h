#pragma once
// A 32-bit bitmap in memory, top-down, rows packed without padding.
// Each pixel is one 32-bit word 0xAARRGGBB in native byte order (on little-endian machines the bytes
// run B, G, R, A), which is what display textures take without conversion. Drawing writes alpha 0xFF.
#include <cstdint>
#include <vector>

#include "platform/geometry.h"
#include "platform/gdi/color.h"

namespace vt::platform {

class Bitmap {
public:
    // Largest width or height accepted; larger requests make an empty bitmap.
    static constexpr int kMaxDimension = 16384;

    Bitmap() = default;
    Bitmap(int width, int height, Color fill = 0xFFFFFF);

    // Resizes and fills; false (and an empty bitmap) when the size is negative or too large.
    bool reset(int width, int height, Color fill = 0xFFFFFF);
    void fill(Color c);

    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return {width_, height_}; }
    Rect bounds() const { return {0, 0, width_, height_}; }
    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }

    // 0x00RRGGBB of a pixel; kInvalidColor outside the bitmap.
    Color pixel(int x, int y) const;
    // Ignored outside the bitmap.
    void setPixel(int x, int y, Color c);

    // Raw words (0xAARRGGBB), width() per row.
    std::uint32_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const std::uint32_t* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    std::uint32_t* data() { return pixels_.data(); }
    const std::uint32_t* data() const { return pixels_.data(); }
    int strideBytes() const { return width_ * 4; }

    // Pixels in RGBA byte order (R, G, B, A per pixel), for encoders.
    std::vector<std::uint8_t> toRgba() const;

    // Number of pixels whose colour (RGB) equals c, inside r (clipped to the bitmap).
    int countColor(Color c, const Rect& r) const;
    int countColor(Color c) const { return countColor(c, bounds()); }

    friend bool operator==(const Bitmap& a, const Bitmap& b) {
        return a.width_ == b.width_ && a.height_ == b.height_ && a.pixels_ == b.pixels_;
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

constexpr std::uint32_t toPixel(Color c) { return 0xFF000000u | (c & 0x00FFFFFFu); }

}  // namespace vt::platform
