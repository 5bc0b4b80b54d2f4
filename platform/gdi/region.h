#pragma once
// A set of pixels made of non-overlapping rectangles, for clipping (a window's visible part minus
// its children, the union of invalid areas). Kept small and simple: a handful of rectangles.
#include <vector>

#include "platform/geometry.h"

namespace vt::platform {

class Region {
public:
    Region() = default;
    explicit Region(const Rect& r);

    bool isEmpty() const { return rects_.empty(); }
    // The rectangles, pairwise disjoint, none empty, sorted by top then left.
    const std::vector<Rect>& rects() const { return rects_; }
    Rect bounds() const;
    bool contains(Point p) const;
    bool intersects(const Rect& r) const;
    // Pixel count.
    long long area() const;

    void clear() { rects_.clear(); }
    void unite(const Rect& r);
    void unite(const Region& other);
    void subtract(const Rect& r);
    void subtract(const Region& other);
    void intersect(const Rect& r);
    void intersect(const Region& other);
    void offset(int dx, int dy);

    Region intersected(const Rect& r) const { Region c = *this; c.intersect(r); return c; }
    Region offsetBy(int dx, int dy) const { Region c = *this; c.offset(dx, dy); return c; }

    // Same set of pixels (the rectangles may be cut differently).
    bool sameAs(const Region& other) const;

private:
    void normalise();
    std::vector<Rect> rects_;
};

}  // namespace vt::platform
