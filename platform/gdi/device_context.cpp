/*
 * Draws lines, shapes and bitmap copies into a Bitmap through a movable origin and a clip. Callers
 * pass logical coordinates; each operation adds the origin with clamping and then works in device
 * pixels. The clip in force is the bitmap's bounds cut by an optional base clip and by the clip in
 * the saved state. It is cached, so code that changes any of these must call updateClip(), and
 * drawing fetches it through clip(). Most shapes go through a Painter built on that clip, whereas
 * the blits walk the clip's rectangles and write rows themselves.
 */
#include "platform/gdi/device_context.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/painter.h"

namespace vt::platform {

namespace {

// Far outside any bitmap, yet safe to add and subtract without overflow.
constexpr int kCoordLimit = 1 << 24;
// Bounds how far a stamp reaches from a clamped coordinate, which keeps the sums in strokeLine()
// well within int.
constexpr int kMaxPenWidth = 4096;

// A width of zero or less draws as one pixel.
int penWidth(const Pen& pen) { return std::clamp(pen.width, 1, kMaxPenWidth); }

int clampCoord(long long v) {
    return static_cast<int>(std::clamp<long long>(v, -kCoordLimit, kCoordLimit));
}

// Added in 64 bits before clamping, since two large ints could overflow: 2000000000 + 2000000000
// ends as 16777216.
Point addClamped(Point p, Point o) {
    return {clampCoord(static_cast<long long>(p.x) + o.x), clampCoord(static_cast<long long>(p.y) + o.y)};
}

// Puts the corners in order, so a rectangle given from bottom right to top left means the same
// area.
Rect normalised(const Rect& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

}  // namespace

DeviceContext::DeviceContext(Bitmap& target) : target_(&target) { updateClip(); }

// Logical (0, 0) is the area's top left corner. The area becomes the base clip, which resetClip()
// and restore() leave in place.
DeviceContext::DeviceContext(Bitmap& target, const Rect& deviceArea) : target_(&target) {
    state_.origin = {deviceArea.left, deviceArea.top};
    baseClip_ = Region(deviceArea);
    updateClip();
}

// Clamps the two corners separately and keeps their order; callers that accept swapped corners
// pass the result of normalised().
Rect DeviceContext::toDevice(const Rect& r) const {
    const Point a = addClamped({r.left, r.top}, state_.origin);
    const Point b = addClamped({r.right, r.bottom}, state_.origin);
    return {a.x, a.y, b.x, b.y};
}

// Rebuilds the cache from scratch, so a clip that has been widened or removed takes effect as
// well. The size is noted for clip() to compare.
void DeviceContext::updateClip() const {
    effective_ = Region(target_->bounds());
    if (baseClip_) effective_.intersect(*baseClip_);
    if (state_.clip) effective_.intersect(*state_.clip);
    effectiveFor_ = target_->size();
}

const Region& DeviceContext::clip() const {
    // The bitmap can be reset to another size behind this object's back; a stale clip would then
    // let the blits write past its rows.
    if (effectiveFor_ != target_->size()) updateClip();
    return effective_;
}

void DeviceContext::setState(const DcState& s) {
    state_ = s;
    updateClip();
}

// The result is the depth after pushing, counted from 1, and can be handed to restore() to come
// back to exactly this state.
int DeviceContext::save() {
    saved_.push_back(state_);
    return static_cast<int>(saved_.size());
}

// A negative depth takes the latest save. A positive one also discards the saves above it: after
// three saves, restore(2) brings back the second and leaves one. Zero, or a depth beyond the
// stack, changes nothing and returns false.
bool DeviceContext::restore(int depth) {
    if (saved_.empty()) return false;
    std::size_t index = saved_.size() - 1;
    if (depth >= 0) {
        if (depth < 1 || static_cast<std::size_t>(depth) > saved_.size()) return false;
        index = static_cast<std::size_t>(depth) - 1;
    }
    state_ = saved_[index];
    saved_.resize(index);
    updateClip();
    return true;
}

// Given in device coordinates and kept outside the state, so save() and restore() do not touch it.
void DeviceContext::setBaseClip(std::optional<Region> deviceRegion) {
    baseClip_ = std::move(deviceRegion);
    updateClip();
}

void DeviceContext::setClipRect(const Rect& logical) {
    state_.clip = Region(toDevice(normalised(logical)));
    updateClip();
}

void DeviceContext::setClipRegion(const Region& logical) {
    // Each rectangle moved with clamping, as every other logical rectangle is.
    Region device;
    for (const Rect& r : logical.rects()) device.unite(toDevice(r));
    // With no rectangles this stores an empty clip, which hides everything; that differs from
    // having no clip at all.
    state_.clip = device;
    updateClip();
}

void DeviceContext::intersectClipRect(const Rect& logical) {
    const Rect d = toDevice(normalised(logical));
    // No clip means unlimited, so the first intersection is simply the rectangle itself.
    if (state_.clip) state_.clip->intersect(d);
    else state_.clip = Region(d);
    updateClip();
}

void DeviceContext::excludeClipRect(const Rect& logical) {
    // Subtracting needs something to subtract from, so a missing clip is first replaced by the
    // whole coordinate range.
    if (!state_.clip) state_.clip = Region(Rect{-kCoordLimit, -kCoordLimit, kCoordLimit, kCoordLimit});
    state_.clip->subtract(toDevice(normalised(logical)));
    updateClip();
}

void DeviceContext::resetClip() {
    state_.clip.reset();
    updateClip();
}

const Region& DeviceContext::effectiveClip() const { return clip(); }

Rect DeviceContext::clipBox() const {
    const Rect b = clip().bounds();
    // An empty clip answers with a plain empty rectangle, not one shifted by the origin.
    if (b.isEmpty()) return {};
    return b.offsetBy(-state_.origin.x, -state_.origin.y);
}

bool DeviceContext::ptVisible(Point logical) const {
    return clip().contains(addClamped(logical, state_.origin));
}

bool DeviceContext::rectVisible(const Rect& logical) const {
    return clip().intersects(toDevice(normalised(logical)));
}

const FontRef& DeviceContext::font() const {
    if (state_.font) return state_.font;
    // Created on first use and kept for good, so the returned reference stays valid.
    static const FontRef fallback = Font::defaultFont();
    return fallback;
}

void DeviceContext::setPixel(int x, int y, Color c) {
    const Point d = addClamped({x, y}, state_.origin);
    detail::Painter(*target_, clip()).plot(d.x, d.y, c);
}

Color DeviceContext::pixel(int x, int y) const {
    const Point d = addClamped({x, y}, state_.origin);
    // A point hidden by the clip reads as invalid even when the bitmap has a pixel there.
    if (!clip().contains(d)) return kInvalidColor;
    return target_->pixel(d.x, d.y);
}

void DeviceContext::fillRect(const Rect& r, Color c) {
    detail::Painter(*target_, clip()).rect(toDevice(r), c);
}

void DeviceContext::fillRect(const Rect& r, const Brush& b) {
    detail::Painter(*target_, clip()).brushRect(toDevice(r), b);
}

void DeviceContext::fillRegion(const Region& logical, Color c) {
    detail::Painter p(*target_, clip());
    for (const Rect& r : logical.rects()) p.rect(toDevice(r), c);
}

void DeviceContext::frameRect(const Rect& r, Color c) {
    const Rect d = toDevice(r);
    if (d.isEmpty()) return;
    detail::Painter p(*target_, clip());
    p.rect({d.left, d.top, d.right, d.top + 1}, c);
    p.rect({d.left, d.bottom - 1, d.right, d.bottom}, c);
    // The sides leave out the top and bottom rows, which the strips above have already covered.
    p.rect({d.left, d.top + 1, d.left + 1, d.bottom - 1}, c);
    p.rect({d.right - 1, d.top + 1, d.right, d.bottom - 1}, c);
}

void DeviceContext::invertRect(const Rect& r) {
    // Cutting to the clip's bounds spares a loop over millions of rows when the rectangle is huge.
    const Rect d = toDevice(r).intersection(clip().bounds());
    detail::Painter p(*target_, clip());
    for (int y = d.top; y < d.bottom; ++y) p.invertSpan(y, d.left, d.right);
}

void DeviceContext::drawFocusRect(const Rect& r) {
    const Rect d = toDevice(r);
    if (d.isEmpty()) return;
    detail::Painter p(*target_, clip());
    // Each rim pixel exactly once, so that a second call undoes the first.
    auto dot = [&](int x, int y) {
        // The parity of device x + y decides, so the same rectangle hits the same pixels on the
        // second call.
        if (((x + y) & 1) == 0) p.invertPixel(x, y);
    };
    for (int x = d.left; x < d.right; ++x) dot(x, d.top);
    // In a rectangle one row high, the bottom row is the top row, and inverting it again would
    // erase it. The test on the right column below does the same for a single column.
    if (d.bottom - 1 > d.top)
        for (int x = d.left; x < d.right; ++x) dot(x, d.bottom - 1);
    for (int y = d.top + 1; y < d.bottom - 1; ++y) {
        dot(d.left, y);
        if (d.right - 1 > d.left) dot(d.right - 1, y);
    }
}

namespace {

// A line with the pen, device coordinates, end point excluded. Wide pens stamp a square of the
// pen's width around every pixel of the path: pixels c - (w-1)/2 .. c + w/2 across and along.
void strokeLine(detail::Painter& p, const Pen& pen, Point a, Point b) {
    // With the end point excluded, a line from a point to itself has no pixels.
    if (pen.style == PenStyle::None || a == b) return;
    const int w = penWidth(pen);
    // An even width puts its extra pixel to the right and below: width 4 gives lo 1 and hi 2,
    // covering c - 1 to c + 2.
    const int lo = (w - 1) / 2, hi = w / 2;
    const Rect window = p.clip().bounds();
    if (w == 1) {
        // Dots exist only at width 1; a wider Dot pen falls through to the solid stamps below.
        if (pen.style == PenStyle::Dot) {
            detail::linePixels(a, b, window, 0, [&](int x, int y, long long i) {
                // Counted along the path from its start, so dots alternate evenly at any slope.
                if ((i & 1) == 0) p.plot(x, y, pen.color);
            });
            return;
        }
        if (a.y == b.y) {
            // Going left, the span must include the start and leave out the end: from 10 to 5
            // covers 6 to 10, passed as 6 and 11.
            const int x0 = a.x < b.x ? a.x : b.x + 1;
            const int x1 = a.x < b.x ? b.x : a.x + 1;
            p.span(a.y, x0, x1, pen.color);
            return;
        }
        detail::linePixels(a, b, window, 0, [&](int x, int y, long long) { p.plot(x, y, pen.color); });
        return;
    }
    if (a.y == b.y || a.x == b.x) {
        // The union of the stamps is one rectangle.
        const Point last = a.y == b.y ? Point{b.x + (a.x < b.x ? -1 : 1), b.y}
                                      : Point{b.x, b.y + (a.y < b.y ? -1 : 1)};
        // From (2, 5) to (8, 5) at width 3 the last path pixel is x = 7, so the rectangle runs
        // from (1, 4) to (9, 7), right and bottom excluded.
        const Rect r{std::min(a.x, last.x) - lo, std::min(a.y, last.y) - lo, std::max(a.x, last.x) + hi + 1,
                     std::max(a.y, last.y) + hi + 1};
        p.rect(r, pen.color);
        return;
    }
    // A stamp can reach into the window from a path pixel outside it, so the pen width goes along
    // where thin lines pass 0.
    detail::linePixels(a, b, window, w, [&](int x, int y, long long) {
        p.rect({x - lo, y - lo, x + hi + 1, y + hi + 1}, pen.color);
    });
}

}  // namespace

void DeviceContext::lineTo(int x, int y) {
    const Point from = addClamped(state_.position, state_.origin);
    const Point to = addClamped({x, y}, state_.origin);
    detail::Painter p(*target_, clip());
    strokeLine(p, state_.pen, from, to);
    // Moves even if nothing was drawn, and keeps the unclamped logical point. The end pixel left
    // out here is drawn by the next line as its start.
    state_.position = {x, y};
}

void DeviceContext::polyline(std::span<const Point> points) {
    if (points.empty()) return;
    // Uses the current position as the pen's path, so afterwards it rests on the last point, whose
    // pixel is not drawn.
    moveTo(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) lineTo(points[i].x, points[i].y);
}

void DeviceContext::rectangle(const Rect& r) {
    const Rect d = toDevice(normalised(r));
    if (d.isEmpty()) return;
    detail::Painter p(*target_, clip());
    const Pen& pen = state_.pen;
    if (pen.style == PenStyle::None) {
        p.brushRect(d, state_.brush);
        return;
    }
    const int w = penWidth(pen);
    // The border lies wholly inside the rectangle: width 2 on a 10 by 10 box leaves 6 by 6 for the
    // brush. If the pen takes up everything, the brush is skipped.
    const Rect inner = d.inflatedBy(-w, -w);
    if (!inner.isEmpty()) p.brushRect(inner, state_.brush);
    if (pen.style == PenStyle::Dot && w == 1) {
        // Around the rim, every other pixel.
        auto dot = [&](int x, int y) {
            if (((x + y) & 1) == 0) p.plot(x, y, pen.color);
        };
        // Corners or a single row may be visited twice; that is harmless here because plotting,
        // unlike inverting, gives the same result again. Pixels between the dots keep what was
        // there.
        for (int x = d.left; x < d.right; ++x) { dot(x, d.top); dot(x, d.bottom - 1); }
        for (int y = d.top + 1; y < d.bottom - 1; ++y) { dot(d.left, y); dot(d.right - 1, y); }
        return;
    }
    Region ring(d);
    ring.subtract(inner);
    for (const Rect& part : ring.rects()) p.rect(part, pen.color);
}

void DeviceContext::polygon(std::span<const Point> points) {
    if (points.empty()) return;
    std::vector<Point> dev(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) dev[i] = addClamped(points[i], state_.origin);
    detail::Painter p(*target_, clip());

    if (state_.brush.style != BrushStyle::None && dev.size() >= 3) {
        int top = dev[0].y, bottom = dev[0].y;
        for (const Point& q : dev) { top = std::min(top, q.y); bottom = std::max(bottom, q.y); }
        const Rect clipBounds = clip().bounds();
        // Rows outside the clip cannot show, so they are dropped before the costly crossing
        // search.
        top = std::max(top, clipBounds.top);
        bottom = std::min(bottom, clipBounds.bottom);
        std::vector<double> xs;
        for (int y = top; y < bottom; ++y) {
            // Crossings of the row through pixel centres; an edge owns its top row, not its bottom.
            xs.clear();
            for (std::size_t i = 0; i < dev.size(); ++i) {
                const Point& e0 = dev[i];
                const Point& e1 = dev[(i + 1) % dev.size()];
                // A horizontal edge would divide by zero below, and its neighbours already bound
                // the row.
                if (e0.y == e1.y) continue;
                const Point& lo = e0.y < e1.y ? e0 : e1;
                const Point& hi = e0.y < e1.y ? e1 : e0;
                if (y < lo.y || y >= hi.y) continue;
                // The edge from (0, 0) to (10, 4) crosses row 1 at 0 + 1 * 10 / 4 = 2.5.
                xs.push_back(lo.x + static_cast<double>(y - lo.y) * (hi.x - lo.x) / (hi.y - lo.y));
            }
            std::sort(xs.begin(), xs.end());
            // Since the outline is closed and edges own only their top row, crossings come in
            // pairs. Filling between the members of a pair is the even-odd rule, so doubly covered
            // areas stay open.
            for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
                // Rounding both ends up makes a half-open span: 2.5 to 7 fills pixels 3 to 6. Two
                // polygons sharing an edge thus neither overlap nor leave a gap there.
                const int x0 = clampCoord(static_cast<long long>(std::ceil(xs[k])));
                const int x1 = clampCoord(static_cast<long long>(std::ceil(xs[k + 1])));
                p.brushSpan(y, x0, x1, state_.brush);
            }
        }
    }
    if (state_.pen.style != PenStyle::None) {
        // Points that are all one draw that vertex, as a single point does.
        const bool onePoint = std::all_of(dev.begin(), dev.end(), [&](const Point& q) { return q == dev[0]; });
        if (onePoint) {
            // strokeLine() draws nothing between equal points, so a one-pixel line to the right
            // stands in for the vertex.
            strokeLine(p, state_.pen, dev[0], {dev[0].x + 1, dev[0].y});
            return;
        }
        // The modulo closes the outline; the end each edge leaves out is the start of the next.
        for (std::size_t i = 0; i < dev.size(); ++i) strokeLine(p, state_.pen, dev[i], dev[(i + 1) % dev.size()]);
    }
}

void DeviceContext::ellipse(const Rect& r) {
    const Rect d = toDevice(normalised(r));
    if (d.isEmpty()) return;
    detail::Painter p(*target_, clip());
    const Rect clipBounds = clip().bounds();
    // Only rows within the clip's bounds are computed.
    const int y0 = std::max(d.top, clipBounds.top), y1 = std::min(d.bottom, clipBounds.bottom);
    const bool outline = state_.pen.style != PenStyle::None;
    const int w = penWidth(state_.pen);
    // Shrinks by one less than the pen width, because the neighbour test in interior() takes off
    // the remaining pixel.
    const Rect innerBox = d.inflatedBy(-(w - 1), -(w - 1));

    // Interior of the (shrunk) ellipse: pixels whose four neighbours are all inside it.
    auto interior = [&](int y, int& l, int& rr) {
        int la, ra, lb, rb, lc, rc;
        detail::ellipseSpan(innerBox, y, la, ra);
        detail::ellipseSpan(innerBox, y - 1, lb, rb);
        detail::ellipseSpan(innerBox, y + 1, lc, rc);
        // The row's own span loses a pixel at either end for the left and right neighbours; the
        // spans above and below count in full.
        l = std::max({la + 1, lb, lc});
        rr = std::min({ra - 1, rb, rc});
        if (ra <= la || rb <= lb || rc <= lc || rr <= l) l = rr = 0;
    };

    for (int y = y0; y < y1; ++y) {
        int l, rr;
        detail::ellipseSpan(d, y, l, rr);
        if (rr <= l) continue;
        if (!outline) {
            p.brushSpan(y, l, rr, state_.brush);
            continue;
        }
        int il, ir;
        interior(y, il, ir);
        // Rows near the top and bottom have no interior, so the pen covers their whole span.
        if (ir <= il) {
            p.span(y, l, rr, state_.pen.color);
            continue;
        }
        p.brushSpan(y, il, ir, state_.brush);
        if (state_.pen.style == PenStyle::Dot && w == 1) {
            for (int x = l; x < il; ++x)
                if (((x + y) & 1) == 0) p.plot(x, y, state_.pen.color);
            for (int x = ir; x < rr; ++x)
                if (((x + y) & 1) == 0) p.plot(x, y, state_.pen.color);
        } else {
            p.span(y, l, il, state_.pen.color);
            p.span(y, ir, rr, state_.pen.color);
        }
    }
}

void DeviceContext::blit(const Rect& dst, const Bitmap& src, Point from) {
    const Rect d = toDevice(dst);
    if (d.isEmpty() || src.isEmpty()) return;
    // Clamped like every other coordinate: a source this far out has no pixels anyway.
    const Point srcPos = {clampCoord(from.x), clampCoord(from.y)};
    // The destination pixels that have a source pixel.
    const Rect srcArea = Rect{0, 0, src.width(), src.height()}.offsetBy(d.left - srcPos.x, d.top - srcPos.y);
    // Where the source has no pixels the target is left alone: with from.x = -3 the source begins
    // three columns into dst, and those columns keep their content. fromPos below then starts at
    // source column 0.
    const Rect area = d.intersection(srcArea);
    if (area.isEmpty()) return;
    const Bitmap* source = &src;
    Point fromPos = {srcPos.x + (area.left - d.left), srcPos.y + (area.top - d.top)};
    Bitmap copy;
    if (&src == target_) {
        // Overlapping copies within one bitmap read the pixels as they were.
        copy.reset(area.width(), area.height());
        for (int y = 0; y < area.height(); ++y)
            std::memcpy(copy.row(y), src.row(fromPos.y + y) + fromPos.x, static_cast<std::size_t>(area.width()) * 4);
        source = &copy;
        fromPos = {0, 0};
    }
    // The rows are copied without a Painter, so clipping happens here. The clip lies within the
    // bitmap, which keeps the writes in range.
    for (const Rect& c : clip().rects()) {
        const Rect part = area.intersection(c);
        if (part.isEmpty()) continue;
        const int sx = fromPos.x + (part.left - area.left);
        for (int y = part.top; y < part.bottom; ++y) {
            const int sy = fromPos.y + (y - area.top);
            std::memcpy(target_->row(y) + part.left, source->row(sy) + sx, static_cast<std::size_t>(part.width()) * 4);
        }
    }
}

void DeviceContext::blit(const Rect& dst, const DeviceContext& src, Point srcLogical) {
    // The source's origin is applied, but its clip plays no part.
    const Point s = addClamped(srcLogical, src.origin());
    blit(dst, src.target(), s);
}

void DeviceContext::stretchBlit(const Rect& dst, const Bitmap& src, const Rect& srcArea) {
    const Rect srcRect = {clampCoord(srcArea.left), clampCoord(srcArea.top), clampCoord(srcArea.right),
                          clampCoord(srcArea.bottom)};
    const Rect d = toDevice(dst);
    if (d.isEmpty() || srcRect.isEmpty() || src.isEmpty()) return;
    // Equal sizes need no scaling, and blit() copies whole rows.
    if (srcRect.width() == d.width() && srcRect.height() == d.height()) {
        blit(dst, src, {srcRect.left, srcRect.top});
        return;
    }
    Bitmap copy;
    const Bitmap* from = &src;
    if (&src == target_) {
        // Source and target are the same bitmap, so reading from a copy keeps pixels already
        // written from being sampled again.
        copy = src;
        from = &copy;
    }
    const long long dw = d.width(), dh = d.height(), sw = srcRect.width(), sh = srcRect.height();
    for (const Rect& c : clip().rects()) {
        const Rect part = d.intersection(c);
        for (int y = part.top; y < part.bottom; ++y) {
            // Samples at the centre of the target pixel: stretching 2 rows to 4 reads rows 0, 0,
            // 1, 1. The arithmetic is 64-bit because the product of two large extents exceeds int.
            const long long sy = srcRect.top + ((2 * (y - d.top) + 1) * sh) / (2 * dh);
            // Rows, and columns below, that fall outside the source leave the target unchanged.
            if (sy < 0 || sy >= from->height()) continue;
            std::uint32_t* out = target_->row(y);
            const std::uint32_t* in = from->row(static_cast<int>(sy));
            for (int x = part.left; x < part.right; ++x) {
                const long long sx = srcRect.left + ((2 * (x - d.left) + 1) * sw) / (2 * dw);
                if (sx < 0 || sx >= from->width()) continue;
                out[x] = in[sx];
            }
        }
    }
}

}  // namespace vt::platform
