/*
 * Draws shapes, text and pictures into a platform device context. attach borrows a context or gets
 * one for the window, detach gives it back, and with none the drawing methods return at once.
 * Callers pass fractional positions in their own space; toDevice and DeviceCoordinate add the
 * origin, cut to whole pixels and clamp, and the device helpers paint the result. fillRect uses
 * the background colour or picture, while the other shapes and text use the text colour. The
 * stored clip rectangle outlives detach and narrows the clip again at a later attach.
 */
#include "ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/window/window.h"
#include "ui/font.h"
#include "ui/layout.h"
#include "ui/picture.h"

namespace vt {

using platform::Color;
using platform::Point;
using platform::Rect;

// Selects the canvas's font into the context for one primitive and puts the previous one back.
class Canvas::FontScope {
public:
    explicit FontScope(const Canvas& canvas) : dc_(canvas.dc_) {
        if (!dc_) return;
        previous_ = dc_->state().font;
        if (Font* f = canvas.font()) {
            const platform::FontRef& system = f->systemFont();
            if (system) dc_->setFont(system);
        }
    }
    ~FontScope() {
        if (dc_) dc_->setFont(previous_);
    }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    platform::DeviceContext* dc_;
    platform::FontRef previous_;
};

Canvas::Canvas() : defaultFont_(MakeRef<Font>()) { SetKind(kKindCanvas); }

Canvas::~Canvas() { detach(); }

void Canvas::attach(platform::WindowHandle window, platform::DeviceContext* dc, Font* font, Colour back, Colour text,
                    int32_t originX, int32_t originY) {
    // Comes first because it gives back the previous context and clears the origin, which would
    // wipe the values set below.
    detach();
    window_ = window;
    if (dc) {
        dc_ = dc;
        ownDc_ = false;
    } else if (window) {
        dc_ = platform::GetDC(window);
        ownDc_ = dc_ != nullptr;
    }
    backColour_ = back;
    textColour_ = text;
    setFont(font);
    originX_ = originX;
    originY_ = originY;
    if (dc_) {
        // A handed context keeps the clip its control set (an owner-drawn item stays inside its
        // area); detach puts the context back as it came.
        if (ownDc_) dc_->resetClip();
        else handedDepth_ = dc_->save();
        // Needs the new origin, since toDevice adds it to the stored rectangle.
        applyClipRectangle();
    }
}

void Canvas::detach() {
    if (dc_) {
        if (ownDc_) {
            platform::ReleaseDC(window_, dc_);
        } else {
            dc_->restore(handedDepth_);
        }
    }
    dc_ = nullptr;
    ownDc_ = false;
    handedDepth_ = 0;
    originX_ = 0;
    originY_ = 0;
    picture_ = nullptr;
}

void Canvas::setFont(Font* font) { font_ = font; }

Font* Canvas::font() const { return font_ ? font_.get() : defaultFont_.get(); }

void Canvas::setBackgroundPicture(Picture* picture) { picture_ = picture; }

void Canvas::setClipRectangle(const CanvasRect& r) {
    clipRect_ = r;
    if (!dc_) return;
    // Intersecting can only narrow a clip, so the old one has to go before a larger rectangle can
    // take effect.
    dc_->resetClip();
    applyClipRectangle();
}

void Canvas::applyClipRectangle() {
    // A zero width or height means no limit rather than an empty area.
    if (!dc_ || clipRect_.width == 0 || clipRect_.height == 0) return;
    const DeviceRect d = toDevice(clipRect_.x, clipRect_.y, clipRect_.width, clipRect_.height);
    dc_->intersectClipRect(Rect{d.left, d.top, d.right, d.bottom});
}

int32_t Canvas::DeviceCoordinate(double v, int32_t origin) {
    const double moved = v + origin;
    if (std::isnan(moved)) return 0;
    // Clamped before the cast, because converting a double outside the range of int32_t is
    // undefined; NaN has to be caught above, as no clamp would remove it. The cut goes towards
    // zero: -3.7 with origin 1 gives -2.
    const double clamped = std::clamp(moved, -static_cast<double>(kCoordinateLimit), static_cast<double>(kCoordinateLimit));
    return static_cast<int32_t>(std::trunc(clamped));
}

Canvas::DeviceRect Canvas::toDevice(double x, double y, double w, double h) const {
    auto cutSize = [](double v) -> int64_t {
        if (std::isnan(v)) return 0;
        return static_cast<int64_t>(std::trunc(std::clamp(v, -1e9, 1e9)));
    };
    auto clampCoord = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, -kCoordinateLimit, kCoordinateLimit));
    };
    // The far edges start from the near edges before these are clamped: a rectangle that begins far
    // off the surface still ends where its width says.
    const int64_t left = cutSize(x + originX_), top = cutSize(y + originY_);
    DeviceRect r;
    r.left = clampCoord(left);
    r.top = clampCoord(top);
    // Position and size are cut separately, so a shape keeps its size wherever it starts: x 10.6
    // and width 5.6 with origin 0 give 10 to 15, though 16.2 would be cut to 16.
    r.right = clampCoord(left + cutSize(w));
    r.bottom = clampCoord(top + cutSize(h));
    return r;
}

void Canvas::fillDevice(const DeviceRect& r, Color c) {
    // Empty and inverted rectangles draw nothing. dc_ is used unchecked below, so callers test it
    // first.
    if (r.right <= r.left || r.bottom <= r.top) return;
    dc_->fillRect(Rect{r.left, r.top, r.right, r.bottom}, c);
}

void Canvas::fillRect(double x, double y, double w, double h) {
    if (!dc_) return;
    const DeviceRect r = toDevice(x, y, w, h);
    if (picture_ && picture_->isLoaded()) {
        tile(r);
        return;
    }
    if (brushKind_ == kBrushChecked) return;  // its pattern bitmap is not among the resources
    fillDevice(r, FillColour(backColour_));
}

void Canvas::tile(const DeviceRect& target) {
    if (target.right <= target.left || target.bottom <= target.top) return;
    const int tw = picture_->width();
    const int th = picture_->height();
    if (tw <= 0 || th <= 0) return;
    const int depth = dc_->save();
    dc_->intersectClipRect(Rect{target.left, target.top, target.right, target.bottom});
    // The tile grid hangs on the picture offset and the origin, not on the target, so tiles of
    // neighbouring fills line up.
    int64_t startX = int64_t{pictureOffsetX_} + originX_;
    int64_t startY = int64_t{pictureOffsetY_} + originY_;
    // Skip whole tiles that end before the target; they would draw nothing.
    if (startX + tw <= target.left) startX += (target.left - startX) / tw * tw;
    // With tiles 16 high starting at 0 and a target top of 50, 50 / 16 * 16 moves the start to 48,
    // whose tile still covers row 50.
    if (startY + th <= target.top) startY += (target.top - startY) / th * th;
    for (int64_t ty = startY; ty < target.bottom; ty += th) {
        if (ty + th <= target.top) continue;
        for (int64_t tx = startX; tx < target.right; tx += tw) {
            if (tx + tw <= target.left) continue;
            const int x = static_cast<int>(tx), y = static_cast<int>(ty);
            dc_->blit(Rect{x, y, x + tw, y + th}, picture_->bitmap(), Point{0, 0});
        }
    }
    dc_->restore(depth);
}

void Canvas::paintRect(double x, double y, double w, double h) {
    if (!dc_) return;
    DeviceRect r = toDevice(x, y, w, h);
    // Covers one pixel less each way than fillRect: x 0 and width 10 with origin 0 end at 9, and a
    // width of 1 leaves nothing to draw.
    r.right -= 1;
    r.bottom -= 1;
    fillDevice(r, PaintColour(textColour_));
}

// A width of 3 at scale 1.5 comes to 4.5 and is drawn as 4; zero and negative widths become 1.
int32_t DevicePenWidth(int32_t width) {
    // Whole pixels, rounded down, so a 1-pixel rule stays one crisp pixel at 1.5 and two at 2.
    return std::max<int32_t>(1, static_cast<int32_t>(std::floor(width * DisplayScale())));
}

void Canvas::lineDevice(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color c, int width) {
    // A line whose ends coincide takes the horizontal branch and becomes one pixel long. Drawn
    // from 5 back to 2, the end moves to 1; slanted lines keep their end as given.
    if (x1 == x2 || y1 == y2) {
        // Both end points belong to a straight line: move the end one pixel further.
        if (y1 == y2) x2 += (x2 >= x1) ? 1 : -1;
        else y2 += (y2 >= y1) ? 1 : -1;
    }
    dc_->setPen(platform::Pen{c, width, platform::PenStyle::Solid});
    dc_->line(Point{x1, y1}, Point{x2, y2});
}

void Canvas::drawLine(double x1, double y1, double x2, double y2) {
    if (!dc_) return;
    lineDevice(DeviceCoordinate(x1, originX_), DeviceCoordinate(y1, originY_), DeviceCoordinate(x2, originX_),
               DeviceCoordinate(y2, originY_), PaintColour(textColour_), DevicePenWidth(penWidth_));
}

void Canvas::outlineDevice(const DeviceRect& r, int width, int32_t sides, Color c) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    const int p = std::max(1, width);
    const bool all = sides == 0;
    // Sides of 0 stands for all four. Each band is held inside the rectangle: with top 0, bottom 3
    // and width 5, the top band ends at 3.
    if (all || (sides & kSideTop)) fillDevice({r.left, r.top, r.right, std::min(r.bottom, r.top + p)}, c);
    if (all || (sides & kSideBottom)) fillDevice({r.left, std::max(r.top, r.bottom - p), r.right, r.bottom}, c);
    if (all || (sides & kSideLeft)) fillDevice({r.left, r.top, std::min(r.right, r.left + p), r.bottom}, c);
    if (all || (sides & kSideRight)) fillDevice({std::max(r.left, r.right - p), r.top, r.right, r.bottom}, c);
}

void Canvas::drawOutline(double x, double y, double w, double h) {
    if (!dc_) return;
    outlineDevice(toDevice(x, y, w, h), DevicePenWidth(penWidth_), borderSides_, PaintColour(textColour_));
}

double Canvas::drawText(std::string_view text, double x, double y) {
    if (!dc_) return x;
    // Must live until textOut is done, as its destructor puts the previous font back.
    FontScope scope(*this);
    dc_->setTextColor(PaintColour(textColour_));
    dc_->setBackColor(FillColour(backColour_));
    dc_->setBackgroundMode(platform::BackgroundMode::Transparent);
    dc_->setTextAlign(platform::kAlignLeft | platform::kAlignBaseline);
    const int width = dc_->textOut(DeviceCoordinate(x, originX_), DeviceCoordinate(y, originY_), text);
    // Advances from the uncut x and leaves the origin out, so the result can be passed straight to
    // the next call: x 10.6 and a 20-pixel text give 30.6.
    return x + width;
}

double Canvas::textWidth(std::string_view text) const {
    Font* f = font();
    return f ? f->textWidth(text) : 0;
}

double Canvas::ascent() const {
    Font* f = font();
    return f ? f->ascent() : 0;
}

double Canvas::descent() const {
    Font* f = font();
    return f ? f->descent() : 0;
}

std::vector<int32_t> Canvas::partialWidths(std::string_view text) const {
    Font* f = font();
    const platform::FontRef system = f ? f->systemFont() : platform::FontRef{};
    if (!system) return std::vector<int32_t>(text.size() + 1, 0);
    const std::vector<int> extents = system->charExtents(text);
    return std::vector<int32_t>(extents.begin(), extents.end());
}

void Canvas::setClip(double x, double y, double w, double h) {
    if (!dc_) return;
    const DeviceRect r = toDevice(x, y, w, h);
    // Replaces the current clip, with a negative size turned into an empty area. The stored
    // rectangle is applied again afterwards, so this clip cannot reach beyond it.
    dc_->setClipRect(Rect{r.left, r.top, std::max(r.left, r.right), std::max(r.top, r.bottom)});
    applyClipRectangle();
}

void Canvas::clearClip() {
    if (!dc_) return;
    dc_->resetClip();
    // Clearing goes back to the stored rectangle, and to the whole surface only when that has no
    // size.
    applyClipRectangle();
}

void Canvas::drawRectangle(double x, double y, double w, double h) { paintRect(x, y, w, h); }

void Canvas::drawPolygon(const CanvasPoint* points, int count, double dx, double dy) {
    if (!dc_ || !points || count <= 0) return;
    std::vector<Point> device;
    device.reserve(static_cast<size_t>(count));
    // The shift is added before the cut, so fractions count together: 1.5 shifted by 1.5 lands on
    // 3, not on 2.
    for (int i = 0; i < count; ++i)
        device.push_back({DeviceCoordinate(points[i].x + dx, originX_), DeviceCoordinate(points[i].y + dy, originY_)});
    const Color c = PaintColour(textColour_);
    dc_->setPen(platform::Pen{c, 1, platform::PenStyle::Solid});
    dc_->setBrush(platform::Brush{c, platform::BrushStyle::Solid, c});
    dc_->polygon(device);
}

void Canvas::drawEllipse(double x, double y, double w, double h) {
    if (!dc_) return;
    const DeviceRect r = toDevice(x, y, w, h);
    // Tested here because the ellipse goes straight to the context and not through fillDevice.
    if (r.right <= r.left || r.bottom <= r.top) return;
    const Color c = PaintColour(textColour_);
    dc_->setPen(platform::Pen{c, 1, platform::PenStyle::Solid});
    dc_->setBrush(platform::Brush{c, platform::BrushStyle::Solid, c});
    dc_->ellipse(Rect{r.left, r.top, r.right, r.bottom});
}

void Canvas::drawBitmap(const platform::Bitmap& bitmap, double x, double y) {
    if (!dc_ || bitmap.isEmpty()) return;
    const DeviceRect r = toDevice(x, y, bitmap.width(), bitmap.height());
    dc_->blit(Rect{r.left, r.top, r.right, r.bottom}, bitmap, Point{0, 0});
}

}  // namespace vt
