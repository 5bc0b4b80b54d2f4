// Invalid regions, paint generation, device contexts on the top-level bitmaps, presenting.
#include <algorithm>
#include <cstring>

#include "platform/window/window_internal.h"

namespace vt::platform {
using namespace detail;

namespace detail {

// Marks part of a window for repainting. The area is in w's own coordinates and is clipped to its
// size, so an area wholly outside changes nothing, not even erasePending. Visible children under
// the area are marked too, in their own coordinates: {10,10,50,50} over a child placed at
// {30,30,80,80} overlaps in {30,30,50,50} and reaches the child as {0,0,20,20}.
void invalidateInternal(WindowData* w, const Region& area, bool erase) {
    if (!w) return;
    Region a = area.intersected(Rect{0, 0, w->rect.width(), w->rect.height()});
    if (a.isEmpty()) return;
    w->invalid.unite(a);
    if (erase) w->erasePending = true;
    // Tested after w itself is marked: with this style the children keep their pixels and need no
    // repaint of their own.
    if (w->style & style::ClipChildren) return;
    for (WindowHandle c : w->children) {
        WindowData* cd = find(c);
        if (!cd || !cd->visible()) continue;
        Region part = a.intersected(cd->rect);
        if (part.isEmpty()) continue;
        part.offset(-cd->rect.left, -cd->rect.top);
        invalidateInternal(cd, part, erase);
    }
}

// The rectangle is in the parent's coordinates, as a child's rect is. The erase flag is set
// because what the child covered has to be drawn afresh from the background up.
void invalidateParentArea(WindowData* w, const Rect& rectInParent) {
    if (!w || !w->isChild()) return;
    WindowData* p = find(w->parent);
    if (!p || p->destroying) return;
    invalidateInternal(p, Region(rectInParent), true);
}

namespace {

// Depth-first search for a window that needs Paint. A hidden, dying or suspended window ends the
// search for its whole subtree, so its children wait as well.
bool searchPaint(WindowData* w, WindowHandle& out) {
    if (!w || !w->visible() || w->destroying || w->redrawSuspended) return false;
    if (!w->invalid.isEmpty()) {
        // A window whose invalid part is wholly covered needs no Paint.
        const Point o = originInTopLevel(w);
        // visibleRegion works in top-level coordinates and invalid in the window's own, hence the
        // shift by o before the two are intersected.
        Region vis = visibleRegion(w);
        vis.intersect(w->invalid.offsetBy(o.x, o.y));
        if (vis.isEmpty()) {
            // Dropping the covered area keeps later searches from stopping here again; the search
            // then goes on to the children.
            w->invalid.clear();
            w->erasePending = false;
        } else {
            out = w->handle;
            return true;
        }
    }
    for (WindowHandle c : w->children)
        if (searchPaint(find(c), out)) return true;
    return false;
}

}  // namespace

// With a filter, that one window is tested and its children are not searched. Without one, the
// top-level windows are searched in list order.
bool findPaintTarget(WindowHandle filter, WindowHandle& out) {
    System* s = sys();
    if (!s) return false;
    if (filter) {
        WindowData* w = find(filter);
        if (!w || w->invalid.isEmpty() || w->redrawSuspended || !effectivelyVisible(w)) return false;
        out = filter;
        return true;
    }
    const std::vector<WindowHandle> tops = s->topLevels;
    for (WindowHandle t : tops)
        if (searchPaint(find(t), out)) return true;
    return false;
}

// paintDepth is set to 0 before Paint is sent and raised by BeginPaint. If it is still 0, the
// procedure never took its update region, so it is dropped here. Otherwise BeginPaint has already
// emptied it, and whatever is in it now was added during painting and must stay.
void afterPaintDispatch(WindowHandle h) {
    // A procedure that ignores Paint would otherwise get it forever.
    WindowData* w = find(h);
    if (w && w->paintDepth == 0) {
        w->invalid.clear();
        w->erasePending = false;
    }
}

// The records own their device contexts, so pointers handed out by BeginPaint or GetDC for this
// window are dead afterwards.
void releaseDcsOf(WindowHandle h) {
    System* s = sys();
    if (!s) return;
    s->dcs.remove_if([&](const DcRecord& r) { return r.window == h; });
}

// Keeps the top-left part that old and new size share and fills the rest with the button face
// colour. Going from 200x100 to 150x120 copies 100 rows of 150 pixels, 4 bytes a pixel. The whole
// bitmap then counts as dirty.
void resizeBitmap(WindowData* w) {
    if (!w || !w->bitmap) return;
    const int nw = std::max(0, w->rect.width()), nh = std::max(0, w->rect.height());
    if (w->bitmap->width() == nw && w->bitmap->height() == nh) return;
    auto fresh = std::make_unique<Bitmap>(nw, nh, sysColor(SysColor::ButtonFace));
    const int cw = std::min(nw, w->bitmap->width()), ch = std::min(nh, w->bitmap->height());
    if (!fresh->isEmpty())
        for (int y = 0; y < ch; ++y)
            std::memcpy(fresh->row(y), w->bitmap->row(y), static_cast<std::size_t>(cw) * 4);
    w->bitmap = std::move(fresh);
    w->dirty = Region(Rect{0, 0, nw, nh});
}

}  // namespace detail

namespace {

// Sends one rectangle, the bounds of the dirty region, so two small spots in opposite corners send
// everything between them.
void presentTop(WindowData* top) {
    System* s = sys();
    if (!s || !top || !top->bitmap || top->dirty.isEmpty()) return;
    const Rect bounds = top->dirty.bounds().intersection(top->bitmap->bounds());
    top->dirty.clear();
    if (!bounds.isEmpty() && top->visible()) s->backend->present(top->surface, *top->bitmap, bounds);
}

// The clip is in top-level coordinates, while the origin lets callers draw in d's own. The
// system's list keeps ownership and the caller gets a plain pointer, valid until releaseDc or
// releaseDcsOf removes the record.
DeviceContext* makeDc(WindowData* d, const Region& clipInTop, bool fromPaint) {
    System* s = sys();
    WindowData* top = topLevelOf(d);
    if (!s || !top || !top->bitmap) return nullptr;
    auto dc = std::make_unique<DeviceContext>(*top->bitmap);
    dc->setOrigin(originInTopLevel(d));
    dc->setBaseClip(clipInTop);
    if (d->font) dc->setFont(d->font);
    DeviceContext* raw = dc.get();
    s->dcs.push_back(DcRecord{d->handle, std::move(dc), fromPaint});
    // Drawing is not tracked, so the whole clip is counted as changed in advance.
    top->dirty.unite(clipInTop);
    return raw;
}

void releaseDc(DeviceContext* dc) {
    System* s = sys();
    if (!s || !dc) return;
    s->dcs.remove_if([&](const DcRecord& r) { return r.dc.get() == dc; });
}

// Pre-order: a parent paints before its children.
bool paintNextInSubtree(WindowData* w) {
    if (!w || !w->visible() || w->destroying || w->redrawSuspended) return false;
    if (!w->invalid.isEmpty()) {
        // Copied out because the Paint handler may destroy the window, and w with it.
        const WindowHandle h = w->handle;
        w->paintDepth = 0;
        SendMessage(h, msg::Paint);
        afterPaintDispatch(h);
        // One window per call: the handler may have changed the tree, so the caller starts again
        // from the root.
        return true;
    }
    const std::vector<WindowHandle> kids = w->children;
    for (WindowHandle c : kids)
        if (paintNextInSubtree(find(c))) return true;
    return false;
}

}  // namespace

bool InvalidateRect(WindowHandle h, const std::optional<Rect>& r, bool erase) {
    WindowData* d = find(h);
    if (!d) return false;
    const Rect area = r ? *r : Rect{0, 0, d->rect.width(), d->rect.height()};
    invalidateInternal(d, Region(area), erase);
    return true;
}

// Children keep their own invalid regions. A pending erase is forgotten once nothing is left to
// paint.
bool ValidateRect(WindowHandle h, const std::optional<Rect>& r) {
    WindowData* d = find(h);
    if (!d) return false;
    if (!r) {
        d->invalid.clear();
        d->erasePending = false;
    } else {
        d->invalid.subtract(*r);
        if (d->invalid.isEmpty()) d->erasePending = false;
    }
    return true;
}

bool GetUpdateRect(WindowHandle h, Rect& out) {
    WindowData* d = find(h);
    if (!d || d->invalid.isEmpty()) {
        out = {};
        return false;
    }
    out = d->invalid.bounds();
    return true;
}

bool UpdateWindow(WindowHandle h) {
    WindowData* d = find(h);
    if (!d) return false;
    // Looks the handle up again on each pass, since painting may destroy the window. The cap ends
    // the loop for a window that invalidates itself whenever it paints.
    for (int guard = 0; guard < 100000; ++guard)
        if (!paintNextInSubtree(find(h))) break;
    if (WindowData* top = topLevelOf(find(h))) presentTop(top);
    return true;
}

// Invalid areas still collect while redraw is off, but the paint searches skip the window.
// Switching it back on repaints everything.
void SetRedraw(WindowHandle h, bool on) {
    WindowData* d = find(h);
    if (!d) return;
    const bool wasSuspended = d->redrawSuspended;
    d->redrawSuspended = !on;
    if (on && wasSuspended) InvalidateRect(h, std::nullopt, true);
}

DeviceContext* BeginPaint(WindowHandle h, PaintInfo& info) {
    info = PaintInfo{};
    WindowData* d = find(h);
    if (!d) return nullptr;
    ++d->paintDepth;
    const bool erase = d->erasePending;
    Region update = d->invalid;
    // Emptied before any message is sent, so areas invalidated while painting survive for the next
    // Paint.
    d->invalid.clear();
    d->erasePending = false;
    const Point o = originInTopLevel(d);
    Region clip = visibleRegion(d);
    clip.intersect(update.offsetBy(o.x, o.y));
    DeviceContext* dc = makeDc(d, clip, true);
    if (!dc) return nullptr;
    info.dc = dc;
    info.paintRect = clip.isEmpty() ? Rect{} : clip.bounds().offsetBy(-o.x, -o.y);
    if (erase && !clip.isEmpty()) {
        const int depth = dc->save();
        const LResult erased = SendMessage(h, msg::EraseBackground, reinterpret_cast<WParam>(dc), 0);
        // The erase handler may have destroyed the window; dc must not be touched then.
        if (!IsWindow(h)) {
            info = PaintInfo{};
            return nullptr;
        }
        dc->restore(depth);
        // A zero answer means nobody erased, which is passed on to the painter.
        info.erase = erased == 0;
    }
    return dc;
}

// Frees the context without presenting; the pixels go out with UpdateWindow, ReleaseDC or
// FlushPresents.
void EndPaint(WindowHandle h, PaintInfo& info) {
    (void)h;
    releaseDc(info.dc);
    info.dc = nullptr;
}

DeviceContext* GetDC(WindowHandle h) {
    WindowData* d = find(h);
    if (!d) return nullptr;
    return makeDc(d, visibleRegion(d), false);
}

void ReleaseDC(WindowHandle h, DeviceContext* dc) {
    releaseDc(dc);
    if (WindowData* top = topLevelOf(find(h))) presentTop(top);
}

const Bitmap* GetWindowBitmap(WindowHandle h) {
    WindowData* top = topLevelOf(find(h));
    return top ? top->bitmap.get() : nullptr;
}

SurfaceId GetWindowSurface(WindowHandle h) {
    WindowData* top = topLevelOf(find(h));
    return top ? top->surface : 0;
}

void FlushPresents() {
    System* s = sys();
    if (!s) return;
    for (WindowHandle t : s->topLevels) presentTop(find(t));
}

}  // namespace vt::platform
