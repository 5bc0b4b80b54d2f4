// Creating and destroying windows, the tree, geometry, state, and message sending.
#include <algorithm>
#include <cstring>

#include "platform/window/control.h"
#include "platform/window/dialog_state.h"
#include "platform/window/window_internal.h"

namespace vt::platform {
using namespace detail;

namespace {

// Maps a top-level window's style to surface flags. A window without a frame becomes a popup, or a
// tooltip that takes no activation when NoActivate is set. The flags are computed once, in
// CreateWindow.
unsigned surfaceFlagsFor(const WindowData& w) {
    unsigned flags = 0;
    if (w.style & style::ThickFrame) flags |= kSurfaceResizable;
    // Caption needs the whole mask to match, so a style holding just part of it is unframed unless
    // DialogFrame is also set.
    const bool framed = (w.style & style::Caption) == style::Caption || (w.style & style::DialogFrame);
    if (!framed) {
        if (w.exStyle & ex_style::NoActivate) flags |= kSurfaceTooltip | kSurfaceNoActivate;
        else flags |= kSurfacePopup;
    } else if (w.exStyle & ex_style::NoActivate) {
        flags |= kSurfaceNoActivate;
    }
    if (w.modal) flags |= kSurfaceModal;
    return flags;
}

// Flags the whole subtree before the first Destroy message goes out, so a handler that calls
// DestroyWindow on one of these windows gets false instead of starting a second teardown.
void markDestroying(WindowData* w) {
    w->destroying = true;
    for (WindowHandle c : w->children)
        if (WindowData* cd = find(c)) markDestroying(cd);
}

// Sends Destroy to the parent before its children. The window is looked up again after the message
// because its handler has run, and the child list is copied because further handlers may change
// it.
void sendDestroy(WindowHandle h) {
    SendMessage(h, msg::Destroy);
    WindowData* w = find(h);
    if (!w) return;
    const std::vector<WindowHandle> kids = w->children;
    for (WindowHandle c : kids) sendDestroy(c);
}

// Frees the records bottom-up, children before their parent, and sends no messages. It does not
// unlink h from its parent or from the top-level list; DestroyWindow does that first.
void removeTree(WindowHandle h) {
    System* s = sys();
    WindowData* w = find(h);
    if (!w) return;
    const std::vector<WindowHandle> kids = w->children;
    for (WindowHandle c : kids) removeTree(c);
    s->timers.erase(std::remove_if(s->timers.begin(), s->timers.end(),
                                   [&](const TimerRecord& t) { return t.window == h; }),
                    s->timers.end());
    releaseDcsOf(h);
    if (w->surface) s->backend->destroySurface(w->surface);
    // Balances the increment in CreateWindow, so the class count matches the live windows.
    if (w->cls) --w->cls->windows;
    // Keep the record alive until its procedure returns, if it is running now.
    std::shared_ptr<WindowData> keep = s->windows[h.value];
    s->windows.erase(h.value);
}

// Unlike IsChild, this counts the root as part of its own subtree; a null handle is in no subtree.
bool inSubtree(WindowHandle root, WindowHandle h) { return h && (h == root || IsChild(root, h)); }

// Finds the deepest child under the point, walking from the back of the list, which is the top of
// the z-order. The point comes in twice: client is relative to w and is shifted at each level,
// while screen stays unchanged for the HitTest message.
WindowData* hitTestChildren(WindowData* w, Point client, Point screen) {
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        WindowData* c = find(*it);
        if (!c || !c->visible() || !c->rect.contains(client)) continue;
        if (!c->enabled()) continue;  // the parent takes the mouse for a disabled child
        if (c->exStyle & ex_style::Transparent) continue;
        if (SendMessage(c->handle, msg::HitTest, 0, pointParam(screen)) == hit_test::Transparent) continue;
        // The HitTest handler may have destroyed the child, so the old pointer cannot be used.
        c = find(*it);
        if (!c) continue;
        // A point at (50, 40) over a child whose rect starts at (30, 10) becomes (20, 30) for that
        // child's own children.
        WindowData* deeper = hitTestChildren(c, {client.x - c->rect.left, client.y - c->rect.top}, screen);
        return deeper ? deeper : c;
    }
    return nullptr;
}

}  // namespace

// Registers the record first and then sends GetMinMaxInfo (top-levels only), Create, Size and
// Move, in that order, before showing the window. Each handler may destroy the window, hence the
// checks after the messages. A null handle means failure or that the window did not survive its
// own creation.
WindowHandle CreateWindow(const CreateInfo& info) {
    System* s = sys();
    if (!s) return {};
    auto clsIt = s->classes.find(lowerCase(info.className));
    if (clsIt == s->classes.end()) return {};
    const bool child = (info.style & style::Child) != 0;
    WindowData* parentData = find(info.parent);
    if (child && !parentData) return {};
    // A top-level window may have no owner, but one that is named must exist.
    if (!child && info.parent && !parentData) return {};

    auto w = std::make_shared<WindowData>();
    w->handle = WindowHandle{s->nextHandle++};
    w->cls = clsIt->second;
    w->proc = clsIt->second->info.proc;
    // Visible is held back so that ShowWindow at the end sees a real change; with the bit already
    // set it would return early and never show the surface.
    w->style = info.style & ~style::Visible;
    w->exStyle = info.exStyle;
    w->text = info.text;
    w->rect = info.rect;
    // An inverted rectangle collapses to zero size: left 50 and right 20 give right 50.
    if (w->rect.right < w->rect.left) w->rect.right = w->rect.left;
    if (w->rect.bottom < w->rect.top) w->rect.bottom = w->rect.top;
    if (child) {
        w->parent = info.parent;
        w->id = info.id;
    } else if (parentData) {
        // The owner is always a top-level window, so passing a control as parent makes the window
        // that contains it the owner.
        WindowData* ownerTop = topLevelOf(parentData);
        w->owner = ownerTop ? ownerTop->handle : WindowHandle{};
    }
    const WindowHandle h = w->handle;
    ++w->cls->windows;
    // SendMessage finds its target by handle, so the record must be in the map before the first
    // message below.
    s->windows[h.value] = w;
    if (child) parentData->children.push_back(h);
    else s->topLevels.push_back(h);

    if (!child) {
        MinMaxInfo mm;
        SendMessage(h, msg::GetMinMaxInfo, 0, reinterpret_cast<LParam>(&mm));
        if (!IsWindow(h)) return {};
        // Raises the size to the minimum the handler asked for, keeping the top-left corner: left
        // 100, right 150 and a minimum width of 200 give right 300.
        w->rect.right = std::max(w->rect.right, w->rect.left + mm.minTrackSize.width);
        w->rect.bottom = std::max(w->rect.bottom, w->rect.top + mm.minTrackSize.height);
        SurfaceDesc desc;
        desc.title = w->text;
        desc.bounds = w->rect;
        desc.flags = surfaceFlagsFor(*w);
        if (WindowData* o = find(w->owner)) desc.owner = o->surface;
        w->surface = s->backend->createSurface(desc);
        if (!w->surface) {
            // DestroyWindow undoes the registration and the class count. The procedure therefore
            // receives Destroy here without having seen Create.
            DestroyWindow(h);
            return {};
        }
        w->bitmap = std::make_unique<Bitmap>(w->rect.width(), w->rect.height(), sysColor(SysColor::ButtonFace));
    }

    CreateInfo ci = info;
    // The Create handler gets the corrected rectangle, not the one the caller passed.
    ci.rect = w->rect;
    // A result of -1 from Create vetoes the window.
    if (SendMessage(h, msg::Create, 0, reinterpret_cast<LParam>(&ci)) == -1) {
        DestroyWindow(h);
        return {};
    }
    WindowData* d = find(h);
    if (!d) return {};
    // The size is read from the record again because the Create handler may have moved or resized
    // the window.
    SendMessage(h, msg::Size, 0, makeParam(d->rect.width(), d->rect.height()));
    if ((d = find(h)) == nullptr) return {};
    SendMessage(h, msg::Move, 0, pointParam(d->rect.left, d->rect.top));
    if (!IsWindow(h)) return {};
    if (info.style & style::Visible) ShowWindow(h, true);
    return IsWindow(h) ? h : WindowHandle{};
}

WindowHandle CreateWindow(std::string_view className, std::string_view text, Style style, const Rect& rect,
                          WindowHandle parent, int id, LParam param, Style exStyle) {
    CreateInfo info;
    info.className = std::string(className);
    info.text = std::string(text);
    info.style = style;
    info.exStyle = exStyle;
    info.rect = rect;
    info.parent = parent;
    info.id = id;
    info.param = param;
    return CreateWindow(info);
}

// Teardown order matters: owned windows go first, then the subtree is marked, input state is
// dropped, Destroy is sent while the records can still be found, and after that the window is
// unlinked and freed. Returns false for an unknown window or one already being destroyed.
bool DestroyWindow(WindowHandle h) {
    System* s = sys();
    // The shared pointer keeps the record usable after removeTree has erased it from the map;
    // activateAfterLoss still needs it.
    std::shared_ptr<WindowData> w = findShared(h);
    if (!s || !w || w->destroying) return false;

    if (!w->isChild()) {
        // The nested calls erase entries from topLevels, so the loop runs over a copy.
        const std::vector<WindowHandle> tops = s->topLevels;
        for (WindowHandle t : tops) {
            WindowData* td = find(t);
            if (td && td->owner == h) DestroyWindow(t);
        }
    }
    // Noted before the steps below, which run handlers and can change the active window.
    const bool wasActive = s->active == h;
    markDestroying(w.get());
    forgetWindowInput(w.get());
    if (w->isChild() && w->visible()) invalidateParentArea(w.get(), w->rect);
    if (!w->isChild() && w->surface) s->backend->setVisible(w->surface, false);

    sendDestroy(h);

    if (w->isChild()) {
        if (WindowData* p = find(w->parent)) {
            auto& kids = p->children;
            kids.erase(std::remove(kids.begin(), kids.end(), h), kids.end());
        }
    } else {
        s->topLevels.erase(std::remove(s->topLevels.begin(), s->topLevels.end(), h), s->topLevels.end());
    }
    removeTree(h);
    // The second test covers a window that became active during its own teardown.
    if (wasActive || s->active == h) {
        s->active = {};
        activateAfterLoss(w.get());
    }
    return true;
}

// Stays true while a window is being destroyed, until removeTree erases its record.
bool IsWindow(WindowHandle h) {
    WindowData* w = find(h);
    return w != nullptr;
}

// Calls the window procedure directly and returns its result. A missing window gives 0, which the
// caller cannot tell from a handler that returned 0. The shared pointer keeps the record alive if
// the handler destroys its own window.
LResult SendMessage(WindowHandle h, Message m, WParam w, LParam l) {
    System* s = sys();
    std::shared_ptr<WindowData> d = findShared(h);
    if (!s || !d) return 0;
    // Works on a copy, so a handler that calls SetWindowProc does not replace the function object
    // that is running.
    WindowProc proc = d->proc;
    ++s->dispatchDepth;
    const LResult r = proc ? proc(h, m, w, l) : DefWindowProc(h, m, w, l);
    // The system is fetched again because it may have been shut down inside the handler.
    if (sys()) --sys()->dispatchDepth;
    return r;
}

// Reaches top-level windows, not their children. The list is copied since handlers may create or
// destroy windows; a handle that has died by its turn is ignored by SendMessage.
void BroadcastMessage(Message m, WParam w, LParam l) {
    System* s = sys();
    if (!s) return;
    const std::vector<WindowHandle> tops = s->topLevels;
    for (WindowHandle t : tops) SendMessage(t, m, w, l);
}

// Returns the previous procedure so that the new one can forward to it. An empty procedure is
// refused and leaves the old one in place.
WindowProc SetWindowProc(WindowHandle h, WindowProc proc) {
    WindowData* d = find(h);
    if (!d || !proc) return {};
    WindowProc old = std::move(d->proc);
    d->proc = std::move(proc);
    return old;
}

WindowProc GetWindowProc(WindowHandle h) {
    WindowData* d = find(h);
    return d ? d->proc : WindowProc{};
}

// Default handling for messages a procedure does not take itself. WParam and LParam often carry
// pointers, which are used during the call, so senders can pass the address of a local.
LResult DefWindowProc(WindowHandle h, Message m, WParam w, LParam l) {
    System* s = sys();
    WindowData* d = find(h);
    if (!s || !d) return 0;
    switch (m) {
        case msg::Close:
            DestroyWindow(h);
            return 0;
        case msg::SetText: {
            // A null pointer clears the text.
            d->text = l ? std::string(reinterpret_cast<const char*>(l)) : std::string();
            if (!d->isChild() && d->surface) s->backend->setTitle(d->surface, d->text);
            return 1;
        }
        case msg::GetText: {
            if (w == 0 || l == 0) return 0;
            char* out = reinterpret_cast<char*>(l);
            // w is the buffer size including the terminator: a 10-character text with w = 5 copies
            // 4 characters, writes the zero at index 4 and returns 4.
            const std::size_t n = std::min<std::size_t>(d->text.size(), w - 1);
            std::memcpy(out, d->text.data(), n);
            out[n] = '\0';
            return static_cast<LResult>(n);
        }
        case msg::GetTextLength:
            return static_cast<LResult>(d->text.size());
        case msg::EraseBackground: {
            // A result of 0 tells the sender that nothing was erased.
            if (!d->cls || !d->cls->info.background || w == 0) return 0;
            DeviceContext* dc = reinterpret_cast<DeviceContext*>(w);
            dc->fillRect(GetClientRect(h), *d->cls->info.background);
            return 1;
        }
        case msg::Paint: {
            PaintInfo pi;
            if (BeginPaint(h, pi)) EndPaint(h, pi);
            return 0;
        }
        case msg::SetCursor: {
            if (d->isChild()) {
                // Ancestors are asked first, up to the top-level window, and a nonzero answer ends
                // the search. w keeps naming the window that was asked originally, which is how an
                // ancestor recognises a forwarded request.
                if (SendMessage(d->parent, msg::SetCursor, w, l)) return 1;
                d = find(h);
                if (!d) return 0;
            }
            if (s->waitCursor) return 1;
            // An ancestor asked on behalf of a child leaves the cursor to the child.
            if (handleFromParam(w) != h) return 0;
            const CursorShape shape = d->cls ? d->cls->info.cursor : CursorShape::Arrow;
            // The backend is called just when the shape changes, not on each mouse move.
            if (shape != s->cursorShape) {
                s->cursorShape = shape;
                s->backend->setCursor(shape);
            }
            return 1;
        }
        case msg::SetFont: {
            const FontRef* f = reinterpret_cast<const FontRef*>(w);
            // Stores its own FontRef, so the one behind the pointer need not outlive the message.
            d->font = f ? *f : FontRef{};
            if (l) InvalidateRect(h);
            return 0;
        }
        case msg::GetFont:
            // Points into the window record, so the result must be used before the window or its
            // font changes.
            return d->font ? reinterpret_cast<LResult>(&d->font) : 0;
        case msg::MouseWheel:
            // An unhandled wheel message climbs from parent to parent and ends with 0 at the
            // top-level window.
            if (d->isChild()) return SendMessage(d->parent, m, w, l);
            return 0;
        case msg::SysCommand:
            // The low four bits are masked off before the comparison, so 0x1234 would be compared
            // as 0x1230.
            if (static_cast<SysCommandCode>(w & 0xFFF0) == SysCommandCode::Close) SendMessage(h, msg::Close);
            return 0;
        case msg::Activate:
            if (!d->isChild() && lowWord(w) != Inactive) {
                const WindowHandle focus = s->focus;
                // Focus that is already inside this window is left alone, so a handler that placed
                // it earlier is not overridden.
                if (!focus || !inSubtree(h, focus)) {
                    WindowHandle target = d->savedFocus;
                    // The saved focus may have been destroyed or disabled since; the window itself
                    // then takes the focus.
                    if (!inSubtree(h, target) || !effectivelyEnabled(find(target))) target = h;
                    SetFocus(target);
                }
            }
            return 0;
        case msg::HitTest:
            return hit_test::Client;
        default:
            return 0;
    }
}

// ---- tree ----

WindowHandle GetParent(WindowHandle h) {
    WindowData* d = find(h);
    return d && d->isChild() ? d->parent : WindowHandle{};
}

// An owner that no longer exists is reported as no owner.
WindowHandle GetOwnerWindow(WindowHandle h) {
    WindowData* d = find(h);
    return d && !d->isChild() && find(d->owner) ? d->owner : WindowHandle{};
}

WindowHandle GetTopLevel(WindowHandle h) {
    WindowData* t = topLevelOf(find(h));
    return t ? t->handle : WindowHandle{};
}

// True for a descendant at any depth, but not for the window itself. The walk stops at the
// top-level window, so an owned window is not a child of its owner.
bool IsChild(WindowHandle parent, WindowHandle h) {
    WindowData* d = find(h);
    while (d && d->isChild()) {
        if (d->parent == parent) return true;
        d = find(d->parent);
    }
    return false;
}

std::vector<WindowHandle> GetChildren(WindowHandle h) {
    WindowData* d = find(h);
    return d ? d->children : std::vector<WindowHandle>{};
}

std::vector<WindowHandle> GetTopLevelWindows() {
    System* s = sys();
    return s ? s->topLevels : std::vector<WindowHandle>{};
}

// The back of a list is the top of the z-order: moving a to the top turns a, b, c into b, c, a. A
// value other than Top sends the window to the bottom.
bool SetZOrder(WindowHandle h, ZOrder where) {
    System* s = sys();
    WindowData* d = find(h);
    if (!s || !d) return false;
    std::vector<WindowHandle>* list = nullptr;
    if (d->isChild()) {
        WindowData* p = find(d->parent);
        if (!p) return false;
        list = &p->children;
    } else {
        list = &s->topLevels;
    }
    list->erase(std::remove(list->begin(), list->end(), h), list->end());
    if (where == ZOrder::Top) list->push_back(h);
    else list->insert(list->begin(), h);
    if (d->isChild()) invalidateParentArea(d, d->rect);
    return true;
}

// Compares class names in lower case and the title exactly; an empty text accepts any title. The
// search runs from the bottom of the z-order, so the lowest of several matches is returned.
WindowHandle FindWindow(std::string_view className, std::string_view text) {
    System* s = sys();
    if (!s) return {};
    const std::string cls = lowerCase(className);
    for (WindowHandle t : s->topLevels) {
        WindowData* d = find(t);
        if (!d || d->destroying || !d->cls || lowerCase(d->cls->info.name) != cls) continue;
        if (!text.empty() && d->text != text) continue;
        return t;
    }
    return {};
}

// ---- geometry ----

Rect GetWindowRect(WindowHandle h) {
    WindowData* d = find(h);
    if (!d) return {};
    const Point o = screenOrigin(d);
    return Rect::fromSize(o.x, o.y, d->rect.width(), d->rect.height());
}

// The client area is the full window rectangle moved to the origin; no frame is subtracted.
Rect GetClientRect(WindowHandle h) {
    WindowData* d = find(h);
    return d ? Rect{0, 0, d->rect.width(), d->rect.height()} : Rect{};
}

// The stored rectangle: relative to the parent for a child, in screen coordinates for a top-level
// window.
Rect GetChildRect(WindowHandle h) {
    WindowData* d = find(h);
    return d ? d->rect : Rect{};
}

// Applies the new rectangle before sending Size and Move, so handlers read the new geometry. Each
// message is sent just for its own kind of change: going from (0, 0, 10, 10) to (5, 0, 15, 10)
// sends Move alone. The repaint flag matters for children; a resized top-level window is
// invalidated regardless.
bool MoveWindow(WindowHandle h, const Rect& rect, bool repaint) {
    System* s = sys();
    WindowData* d = find(h);
    if (!s || !d) return false;
    Rect r = rect;
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    const Rect old = d->rect;
    if (old == r) return true;
    const bool resized = old.width() != r.width() || old.height() != r.height();
    const bool moved = old.left != r.left || old.top != r.top;
    if (d->isChild()) {
        // The area the child leaves belongs to the parent and has to be repainted there.
        if (d->visible() && repaint) invalidateParentArea(d, old);
        d->rect = r;
        if (d->visible() && repaint) InvalidateRect(h, std::nullopt, true);
    } else {
        d->rect = r;
        s->backend->setBounds(d->surface, r);
        if (resized) {
            // The bitmap must match the new size before the Size handler runs, since that handler
            // may draw.
            resizeBitmap(d);
            InvalidateRect(h, std::nullopt, true);
        }
    }
    if (resized) SendMessage(h, msg::Size, 0, makeParam(r.width(), r.height()));
    // The Size handler may have destroyed the window.
    if (moved && IsWindow(h)) SendMessage(h, msg::Move, 0, pointParam(r.left, r.top));
    return true;
}

Point ClientToScreen(WindowHandle h, Point p) {
    WindowData* d = find(h);
    if (!d) return p;
    const Point o = screenOrigin(d);
    return {p.x + o.x, p.y + o.y};
}

Point ScreenToClient(WindowHandle h, Point p) {
    WindowData* d = find(h);
    if (!d) return p;
    const Point o = screenOrigin(d);
    return {p.x - o.x, p.y - o.y};
}

// Goes through screen coordinates, and a null handle on either side stands for the screen. With
// origins (100, 50) and (120, 80), the point (30, 40) becomes (130, 90) on screen and (10, 10) in
// the target.
Point MapWindowPoint(WindowHandle from, WindowHandle to, Point p) {
    const Point screen = from ? ClientToScreen(from, p) : p;
    return to ? ScreenToClient(to, screen) : screen;
}

// Mapping is a pure shift, so one corner is mapped and the size is kept.
Rect MapWindowRect(WindowHandle from, WindowHandle to, const Rect& r) {
    const Point a = MapWindowPoint(from, to, {r.left, r.top});
    return Rect::fromSize(a.x, a.y, r.width(), r.height());
}

// Takes the topmost visible window under the point and then descends into its children. The search
// ends at that window, even when no child is hit.
WindowHandle WindowFromPoint(Point screen) {
    System* s = sys();
    if (!s) return {};
    for (auto it = s->topLevels.rbegin(); it != s->topLevels.rend(); ++it) {
        WindowData* t = find(*it);
        if (!t || !t->visible() || t->destroying || (t->exStyle & ex_style::Transparent)) continue;
        if (!t->rect.contains(screen)) continue;
        // A disabled top-level window is returned itself and its children are not tested, so they
        // cannot take the mouse past it.
        if (!t->enabled()) return t->handle;
        WindowData* c = hitTestChildren(t, {screen.x - t->rect.left, screen.y - t->rect.top}, screen);
        return c ? c->handle : t->handle;
    }
    return {};
}

// Looks at direct children from the top of the z-order down and sends no HitTest message. Hidden
// and disabled children count unless the flags skip them.
WindowHandle ChildWindowFromPoint(WindowHandle parent, Point client, bool skipInvisible, bool skipDisabled) {
    WindowData* d = find(parent);
    if (!d) return {};
    for (auto it = d->children.rbegin(); it != d->children.rend(); ++it) {
        WindowData* c = find(*it);
        if (!c || !c->rect.contains(client)) continue;
        if (skipInvisible && !c->visible()) continue;
        if (skipDisabled && !c->enabled()) continue;
        return c->handle;
    }
    return {};
}

// ---- state ----

bool ShowWindow(WindowHandle h, bool show) {
    System* s = sys();
    WindowData* d = find(h);
    if (!s || !d) return false;
    const bool was = d->visible();
    if (was == show) return was;
    // Sent before the style bit changes, so the handler still sees the old visibility.
    SendMessage(h, msg::ShowWindow, show ? 1 : 0, 0);
    if ((d = find(h)) == nullptr) return was;
    if (show) d->style |= style::Visible;
    else d->style &= ~style::Visible;
    // A hidden window must not keep the focus or the mouse capture, whether it or a descendant
    // holds them.
    if (!show && s->focus && inSubtree(h, s->focus)) SetFocus({});
    if (!show && s->capture && inSubtree(h, s->capture)) ReleaseCapture();
    if ((d = find(h)) == nullptr) return was;
    if (d->isChild()) {
        if (show) InvalidateRect(h, std::nullopt, true);
        else invalidateParentArea(d, d->rect);
    } else {
        onShowTopLevel(d, show);
    }
    return was;
}

bool IsWindowVisible(WindowHandle h) { return effectivelyVisible(find(h)); }

// Returns whether the window was disabled before, not whether the call worked; a missing window
// also gives false.
bool EnableWindow(WindowHandle h, bool enable) {
    System* s = sys();
    WindowData* d = find(h);
    if (!s || !d) return false;
    const bool wasDisabled = !d->enabled();
    // Nothing to do when the state already matches, so no Enable message is sent.
    if (enable == !wasDisabled) return wasDisabled;
    if (!enable) {
        // Focus is taken away when the window being disabled is a child; disabling a top-level
        // window leaves it, while capture is released in both cases.
        if (s->focus && inSubtree(h, s->focus) && d->isChild()) SetFocus({});
        if (s->capture && inSubtree(h, s->capture)) ReleaseCapture();
        if ((d = find(h)) == nullptr) return wasDisabled;
        d->style |= style::Disabled;
    } else {
        d->style &= ~style::Disabled;
    }
    SendMessage(h, msg::Enable, enable ? 1 : 0, 0);
    InvalidateRect(h, std::nullopt, true);
    return wasDisabled;
}

bool IsWindowEnabled(WindowHandle h) {
    WindowData* d = find(h);
    return d && d->enabled();
}

bool SetWindowText(WindowHandle h, std::string_view text) {
    if (!find(h)) return false;
    // The handler reads a C string, and a string_view need not end in a zero, so a terminated copy
    // is made that lives until the message returns.
    const std::string copy(text);
    return SendMessage(h, msg::SetText, 0, reinterpret_cast<LParam>(copy.c_str())) != 0;
}

// Asks for the length and then for the text, so a procedure that answers these messages itself
// decides the result. For "abc" the length is 3, the buffer 4 bytes, and the final string 3
// characters.
std::string GetWindowText(WindowHandle h) {
    if (!find(h)) return {};
    const LResult n = SendMessage(h, msg::GetTextLength);
    if (n <= 0) return {};
    std::string buf(static_cast<std::size_t>(n) + 1, '\0');
    const LResult got = SendMessage(h, msg::GetText, buf.size(), reinterpret_cast<LParam>(buf.data()));
    // Clamped because a custom procedure may return a negative count or more than it announced.
    buf.resize(static_cast<std::size_t>(std::clamp<LResult>(got, 0, n)));
    return buf;
}

int GetWindowTextLength(WindowHandle h) { return static_cast<int>(SendMessage(h, msg::GetTextLength)); }

int GetDlgCtrlID(WindowHandle h) {
    WindowData* d = find(h);
    return d ? d->id : 0;
}

void SetDlgCtrlID(WindowHandle h, int id) {
    if (WindowData* d = find(h)) d->id = id;
}

LParam GetWindowUserData(WindowHandle h) {
    WindowData* d = find(h);
    return d ? d->userData : 0;
}

LParam SetWindowUserData(WindowHandle h, LParam value) {
    WindowData* d = find(h);
    if (!d) return 0;
    const LParam old = d->userData;
    d->userData = value;
    return old;
}

Style GetWindowStyle(WindowHandle h) {
    WindowData* d = find(h);
    return d ? d->style : 0;
}

void SetWindowStyle(WindowHandle h, Style s) {
    if (WindowData* d = find(h)) {
        // Being a child is fixed at creation.
        d->style = (s & ~style::Child) | (d->style & style::Child);
    }
}

Style GetWindowExStyle(WindowHandle h) {
    WindowData* d = find(h);
    return d ? d->exStyle : 0;
}

void SetWindowExStyle(WindowHandle h, Style s) {
    if (WindowData* d = find(h)) d->exStyle = s;
}

std::string GetClassName(WindowHandle h) {
    WindowData* d = find(h);
    return d && d->cls ? d->cls->info.name : std::string();
}

void SetWindowFont(WindowHandle h, FontRef font, bool redraw) {
    if (!find(h)) return;
    // Passing the address of the parameter works because SendMessage returns after the handler is
    // done and the default handler copies the FontRef.
    SendMessage(h, msg::SetFont, reinterpret_cast<WParam>(&font), redraw ? 1 : 0);
}

// Falls back to the default font when the window is missing or has no font of its own, so callers
// need no null test for those cases.
FontRef GetWindowFont(WindowHandle h) {
    const LResult r = SendMessage(h, msg::GetFont);
    if (r) {
        const FontRef* f = reinterpret_cast<const FontRef*>(r);
        if (*f) return *f;
    }
    return Font::defaultFont();
}

}  // namespace vt::platform
