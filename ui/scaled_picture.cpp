/*
 * Resizes bitmaps by bilinear interpolation: each target pixel is mapped back into the source and
 * mixed from the pixels around that point. PictureAtDisplayScale applies this with the display's
 * factor and passes the source through when there is nothing to scale. Either way the caller ends
 * up with a reference of its own to release.
 */
#include "ui/scaled_picture.h"

#include <algorithm>
#include <cmath>

#include "ui/layout.h"
#include "ui/picture.h"

namespace vt {

platform::Bitmap SmoothlyScaled(const platform::Bitmap& source, double factor) {
    // Written as a negation so that a NaN factor is turned away together with zero and negative
    // ones.
    if (source.isEmpty() || !(factor > 0)) return source;
    const int w = std::max(1, static_cast<int>(std::lround(source.width() * factor)));
    const int h = std::max(1, static_cast<int>(std::lround(source.height() * factor)));
    platform::Bitmap out(w, h);
    const double sx = static_cast<double>(source.width()) / w, sy = static_cast<double>(source.height()) / h;
    for (int y = 0; y < h; ++y) {
        // The source position of this pixel's centre.
        const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, source.height() - 1.0);
        const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, source.height() - 1);
        const double ty = fy - y0;
        for (int x = 0; x < w; ++x) {
            // Doubling a width of 4 makes sx 0.5: target 3 falls at 3.5 * 0.5 - 0.5 = 1.25, three
            // quarters column 1 and one quarter column 2; target 0 gives -0.25, clamped to 0.
            const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, source.width() - 1.0);
            const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, source.width() - 1);
            const double tx = fx - x0;
            const platform::Color c00 = source.pixel(x0, y0), c10 = source.pixel(x1, y0), c01 = source.pixel(x0, y1),
                                  c11 = source.pixel(x1, y1);
            platform::Color mixed = 0;
            // Each byte is interpolated by itself, so no rounding carries into its neighbour.
            for (int shift : {0, 8, 16, 24}) {
                auto part = [shift](platform::Color c) { return static_cast<double>((c >> shift) & 0xFF); };
                const double top = part(c00) * (1 - tx) + part(c10) * tx;
                const double bottom = part(c01) * (1 - tx) + part(c11) * tx;
                const double v = top * (1 - ty) + bottom * ty;
                mixed |= static_cast<platform::Color>(std::clamp(std::lround(v), 0L, 255L)) << shift;
            }
            out.setPixel(x, y, mixed);
        }
    }
    return out;
}

Picture* PictureAtDisplayScale(Picture* source) {
    const double scale = DisplayScale();
    if (!source || !source->isLoaded() || scale == 1.0) return AddRef(source);
    return new Picture(SmoothlyScaled(source->bitmap(), scale));
}

}  // namespace vt
