/*
 * Does set arithmetic on pixels held as a list of disjoint rectangles. Adding and subtracting both
 * rest on cutAway, which splits a rectangle around another, and intersecting keeps the pairwise
 * overlaps. Operations that rebuild the list finish in normalise, which restores the order and
 * joins pieces; Painter::forClipped relies on that order to stop early.
 */
#include "platform/gdi/region.h"

#include <algorithm>

namespace vt::platform {

namespace {

// Pieces of a that lie outside b (at most four).
void cutAway(const Rect& a, const Rect& b, std::vector<Rect>& out) {
    // The bands above and below take a's full width and the side pieces only the overlap's height,
    // so no pixel lands in two pieces. Cutting {2, 2, 8, 8} out of {0, 0, 10, 10} gives {0, 0, 10,
    // 2}, {0, 8, 10, 10}, {0, 2, 2, 8} and {8, 2, 10, 8}. If b covers a, nothing is added.
    const Rect overlap = a.intersection(b);
    if (overlap.isEmpty()) {
        out.push_back(a);
        return;
    }
    if (a.top < overlap.top) out.push_back({a.left, a.top, a.right, overlap.top});
    if (overlap.bottom < a.bottom) out.push_back({a.left, overlap.bottom, a.right, a.bottom});
    if (a.left < overlap.left) out.push_back({a.left, overlap.top, overlap.left, overlap.bottom});
    if (overlap.right < a.right) out.push_back({overlap.right, overlap.top, a.right, overlap.bottom});
}

}  // namespace

Region::Region(const Rect& r) {
    if (!r.isEmpty()) rects_.push_back(r);
}

Rect Region::bounds() const {
    Rect b;
    for (const Rect& r : rects_) b = b.united(r);
    return b;
}

bool Region::contains(Point p) const {
    for (const Rect& r : rects_)
        if (r.contains(p)) return true;
    return false;
}

bool Region::intersects(const Rect& r) const {
    for (const Rect& q : rects_)
        if (!q.intersection(r).isEmpty()) return true;
    return false;
}

long long Region::area() const {
    long long a = 0;
    // A plain sum is right only because the rectangles never overlap.
    for (const Rect& r : rects_) a += static_cast<long long>(r.width()) * r.height();
    return a;
}

void Region::unite(const Rect& r) {
    if (r.isEmpty()) return;
    // Keep the rectangles disjoint: add only the parts of r not yet covered.
    std::vector<Rect> pieces{r};
    for (const Rect& existing : rects_) {
        std::vector<Rect> next;
        // Adding {5, 0, 15, 10} to {0, 0, 10, 10} leaves the piece {10, 0, 15, 10}, which
        // normalise then joins into {0, 0, 15, 10}.
        for (const Rect& p : pieces) cutAway(p, existing, next);
        pieces.swap(next);
        // r is already covered; rects_ has not been touched, so it is still in order.
        if (pieces.empty()) return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
    normalise();
}

void Region::unite(const Region& other) {
    for (const Rect& r : other.rects_) unite(r);
}

void Region::subtract(const Rect& r) {
    if (r.isEmpty()) return;
    std::vector<Rect> next;
    for (const Rect& existing : rects_) cutAway(existing, r, next);
    rects_.swap(next);
    normalise();
}

void Region::subtract(const Region& other) {
    for (const Rect& r : other.rects_) subtract(r);
}

void Region::intersect(const Rect& r) {
    std::vector<Rect> next;
    for (const Rect& existing : rects_) {
        const Rect i = existing.intersection(r);
        if (!i.isEmpty()) next.push_back(i);
    }
    rects_.swap(next);
    normalise();
}

void Region::intersect(const Region& other) {
    std::vector<Rect> next;
    for (const Rect& a : rects_)
        for (const Rect& b : other.rects_) {
            const Rect i = a.intersection(b);
            if (!i.isEmpty()) next.push_back(i);
        }
    rects_.swap(next);  // pieces of disjoint sets stay disjoint
    normalise();
}

void Region::offset(int dx, int dy) {
    // Moving all rectangles by the same amount keeps them disjoint and sorted, so normalise is not
    // needed.
    for (Rect& r : rects_) r = r.offsetBy(dx, dy);
}

bool Region::sameAs(const Region& other) const {
    // Without equal areas, a region lying wholly inside other would also leave nothing after the
    // subtraction and pass as the same.
    if (area() != other.area()) return false;
    Region rest = *this;
    rest.subtract(other);
    return rest.isEmpty();
}

void Region::normalise() {
    std::sort(rects_.begin(), rects_.end(), [](const Rect& a, const Rect& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    // Merge neighbours that share a full edge, so repeated cuts do not fragment the region.
    bool merged = true;
    // One merge can make another possible, so the scan restarts after each. {0, 0, 5, 5} and {5,
    // 0, 10, 5} become {0, 0, 10, 5}, which then joins {0, 5, 10, 10}. A merge removes one
    // rectangle, so the loop ends.
    while (merged && rects_.size() > 1) {
        merged = false;
        for (std::size_t i = 0; i < rects_.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < rects_.size() && !merged; ++j) {
                Rect& a = rects_[i];
                const Rect& b = rects_[j];
                // A full shared edge means the union is exactly a rectangle, so merging neither
                // gains nor loses pixels.
                if (a.top == b.top && a.bottom == b.bottom && (a.right == b.left || b.right == a.left)) {
                    a = {std::min(a.left, b.left), a.top, std::max(a.right, b.right), a.bottom};
                    merged = true;
                } else if (a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top)) {
                    a = {a.left, std::min(a.top, b.top), a.right, std::max(a.bottom, b.bottom)};
                    merged = true;
                }
                // Erasing invalidates b; the merged flag ends both scans before it could be used
                // again.
                if (merged) rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(j));
            }
    }
    std::sort(rects_.begin(), rects_.end(), [](const Rect& a, const Rect& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
}

}  // namespace vt::platform
