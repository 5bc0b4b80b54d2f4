// Backend events become messages: hit-testing, capture, focus, activation, hover, cursor.
#include <algorithm>

#include "platform/window/window_internal.h"

namespace vt::platform {
using namespace detail;

namespace {

// The root counts as part of its own subtree; a null handle belongs to none.
bool inSubtree(WindowHandle root, WindowHandle h) { return h && (h == root || IsChild(root, h)); }

// Gives null for windows being destroyed, so events still queued for them are dropped by the
// callers.
WindowData* windowForSurface(SurfaceId id) {
    System* s = sys();
    if (!s || !id) return nullptr;
    for (WindowHandle t : s->topLevels) {
        WindowData* d = find(t);
        if (d && d->surface == id && !d->destroying) return d;
    }
    return nullptr;
}

unsigned buttonBit(MouseButton b) {
    switch (b) {
        case MouseButton::Left: return mouse_keys::Left;
        case MouseButton::Right: return mouse_keys::Right;
        case MouseButton::Middle: return mouse_keys::Middle;
        case MouseButton::None: return 0;
    }
    return 0;
}

// The modifiers carried by the event replace the stored ones, so a Shift release that never
// reached the program does not leave the key stuck.
void syncModifiers(System* s, unsigned mods) {
    s->keys[key::Shift] = (mods & kModShift) != 0;
    s->keys[key::Control] = (mods & kModCtrl) != 0;
    s->keys[key::Alt] = (mods & kModAlt) != 0;
}

// Finds the deepest child under the point, trying later children first, so the last of several
// overlapping ones wins. Hidden and disabled children are passed over, which lets the point fall
// to a sibling or the parent. Null means that no child was hit, and the caller then takes the
// window itself.
WindowData* hitTest(WindowData* w, Point client, Point screen) {
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        WindowData* c = find(*it);
        if (!c || !c->visible() || !c->enabled() || !c->rect.contains(client)) continue;
        if (c->exStyle & ex_style::Transparent) continue;
        // The handle is kept because the hit test below runs a window procedure that may destroy
        // the child; the pointer is looked up again after it.
        const WindowHandle ch = c->handle;
        if (SendMessage(ch, msg::HitTest, 0, pointParam(screen)) == hit_test::Transparent) continue;
        if ((c = find(ch)) == nullptr) continue;
        // Child rectangles are relative to the parent: point (50, 40) in a child at (30, 10)
        // becomes (20, 30).
        WindowData* deeper = hitTest(c, {client.x - c->rect.left, client.y - c->rect.top}, screen);
        return deeper ? deeper : c;
    }
    return nullptr;
}

// The enabled pop-up a disabled owner is waiting for (its modal dialog), if any.
WindowData* enabledOwnedPopup(WindowData* owner) {
    System* s = sys();
    for (auto it = s->topLevels.rbegin(); it != s->topLevels.rend(); ++it) {
        WindowData* d = find(*it);
        if (d && d->owner == owner->handle && d->visible() && d->enabled() && !(d->exStyle & ex_style::NoActivate))
            return d;
    }
    return nullptr;
}

void post(WindowHandle h, Message m, WParam w, LParam l) { PostMessage(h, m, w, l); }

// Updates the cursor, modifier and button state first, then chooses the target (the capturing
// window, else the deepest one hit) and posts the message to it. The state has to come first
// because the message parameters are built from it.
void routeMouse(const Event& e) {
    System* s = sys();
    WindowData* top = windowForSurface(e.surface);
    if (!top) return;
    // Event positions are relative to the surface: (10, 5) in a window at (100, 50) is (110, 55)
    // on the screen.
    const Point screen{top->rect.left + e.pos.x, top->rect.top + e.pos.y};
    s->cursor = screen;
    s->cursorKnown = true;
    syncModifiers(s, e.modifiers);

    if (top->exStyle & ex_style::Transparent) {
        // Tooltips let the mouse through to what lies below them.
        top = nullptr;
        for (auto it = s->topLevels.rbegin(); it != s->topLevels.rend(); ++it) {
            WindowData* d = find(*it);
            if (d && d->visible() && !(d->exStyle & ex_style::Transparent) && d->rect.contains(screen)) {
                top = d;
                break;
            }
        }
        // With a capture set no window under the pointer is needed, since the capturing window
        // gets the event anyway.
        if (!top && !s->capture) return;
    }

    switch (e.type) {
        case EventType::MouseMove: {
            // A move carries the whole button state and replaces the stored one, which also
            // corrects a press or release that was missed.
            unsigned b = 0;
            if (e.buttons & 1) b |= mouse_keys::Left;
            if (e.buttons & 2) b |= mouse_keys::Right;
            if (e.buttons & 4) b |= mouse_keys::Middle;
            s->buttons = b;
            break;
        }
        case EventType::MouseDown:
        case EventType::MouseDoubleClick: s->buttons |= buttonBit(e.button); break;
        case EventType::MouseUp: s->buttons &= ~buttonBit(e.button); break;
        default: break;
    }
    // Read after the update, so a button-down message includes its own button and a button-up
    // message no longer does.
    const unsigned keysNow = CurrentMouseKeys();

    // A capture handle whose window is gone finds nothing, and the event falls back to
    // hit-testing.
    WindowData* target = find(s->capture);
    if (!target) {
        if (!top) return;
        // A disabled window swallows the event whether or not a pop-up is found.
        if (!top->enabled()) {
            // A window waiting for its modal dialog: a click brings the dialog forward.
            if (e.type == EventType::MouseDown || e.type == EventType::MouseDoubleClick) {
                if (WindowData* popup = enabledOwnedPopup(top)) {
                    s->backend->activate(popup->surface);
                    SetActiveWindow(popup->handle);
                }
            }
            return;
        }
        target = hitTest(top, {screen.x - top->rect.left, screen.y - top->rect.top}, screen);
        if (!target) target = top;
    }
    // Handlers run further down may destroy the target, so from here on the handle is used and the
    // pointer looked up again.
    const WindowHandle th = target->handle;
    const Point o = screenOrigin(target);
    // With a capture the pointer may be outside the target, so these client coordinates can be
    // negative or exceed its size.
    const LParam pt = pointParam(screen.x - o.x, screen.y - o.y);

    switch (e.type) {
        case EventType::MouseMove:
            // Entering another window tells the old one that the mouse left and arms the hover
            // anew.
            if (th != s->mouseOver) {
                if (find(s->mouseOver)) post(s->mouseOver, msg::MouseLeave, 0, 0);
                s->mouseOver = th;
                s->hoverSent = false;
            }
            // Each move puts the hover off until the mouse rests: with a hover time of 400, moves
            // at 1000 and 1200 make it due at 1600. Once it was delivered, further moves in the
            // same window do not start another.
            if (!s->hoverSent) s->hoverDue = s->options.clock() + static_cast<std::uint64_t>(s->options.hoverTimeMs);
            // Not asked during a capture, so the capturing window keeps the shape it has set.
            if (!s->capture) SendMessage(th, msg::SetCursor, th.value, makeParam(1, msg::MouseMove));
            post(th, msg::MouseMove, keysNow, pt);
            break;
        case EventType::MouseDown:
        case EventType::MouseDoubleClick: {
            WindowData* tt = topLevelOf(find(th));
            // Activation comes before the button message is posted, so the click reaches a window
            // that is already active.
            if (tt && tt->handle != s->active && !(tt->exStyle & ex_style::NoActivate)) SetActiveWindow(tt->handle);
            WindowData* td = find(th);
            if (!td) return;
            // A class that did not ask for double clicks gets a second ordinary button-down, so
            // quick clicking loses no press.
            const bool dbl = e.type == EventType::MouseDoubleClick && td->cls &&
                             (td->cls->info.style & class_style::DoubleClicks);
            Message m = msg::LeftButtonDown;
            if (e.button == MouseButton::Right) m = msg::RightButtonDown;
            else if (e.button == MouseButton::Middle) m = msg::MiddleButtonDown;
            if (dbl) m += 2;  // the double-click message follows each button's release
            post(th, m, keysNow, pt);
            break;
        }
        case EventType::MouseUp: {
            Message m = msg::LeftButtonUp;
            if (e.button == MouseButton::Right) m = msg::RightButtonUp;
            else if (e.button == MouseButton::Middle) m = msg::MiddleButtonUp;
            post(th, m, keysNow, pt);
            break;
        }
        case EventType::MouseWheel:
            // Unlike the other mouse messages, the wheel message carries screen coordinates. It
            // goes to the window under the pointer or the capturing one, not to the one with the
            // focus.
            post(th, msg::MouseWheel, makeParam(keysNow, static_cast<unsigned>(e.wheelDelta)), pointParam(screen));
            break;
        default: break;
    }
}

// Without a live focus window the active window gets the keys; with neither, the result is null
// and the input is dropped.
WindowHandle keyTarget() {
    System* s = sys();
    if (find(s->focus)) return s->focus;
    if (find(s->active)) return s->active;
    return {};
}

void routeKey(const Event& e) {
    System* s = sys();
    // The key state is updated before a target is sought, so it stays right even when no window
    // can take the key.
    syncModifiers(s, e.modifiers);
    const unsigned vk = static_cast<unsigned>(e.key) & 0xFF;
    if (vk == 0) return;
    const bool down = e.type == EventType::KeyDown;
    if (vk != key::Shift && vk != key::Control && vk != key::Alt) s->keys[vk] = down;
    else s->keys[vk] = down;
    const WindowHandle target = keyTarget();
    WindowData* t = find(target);
    if (!t) return;
    WindowData* top = topLevelOf(t);
    // While the top-level window is disabled, for example behind a modal dialog, keys do not reach
    // its children either.
    if (!top || !top->enabled()) return;
    // Releasing Alt itself still counts as an Alt key, even if the event's modifiers no longer
    // contain it.
    const bool alt = (e.modifiers & kModAlt) != 0 || vk == key::Alt;
    unsigned flags = 0;
    if (alt) flags |= key_flags::AltDown;
    if (down && e.repeat) flags |= key_flags::WasDown;
    // A release sets WasDown as well, because the key was down before it.
    if (!down) flags |= key_flags::Released | key_flags::WasDown;
    Message m = down ? msg::KeyDown : msg::KeyUp;
    // Ctrl with Alt stays an ordinary key message, since AltGr commonly arrives as that pair.
    if (alt && !(e.modifiers & kModCtrl)) m = down ? msg::SysKeyDown : msg::SysKeyUp;
    post(target, m, vk, static_cast<LParam>(makeParam(1, flags)));
}

void routeText(const Event& e) {
    const WindowHandle target = keyTarget();
    WindowData* t = find(target);
    if (!t) return;
    WindowData* top = topLevelOf(t);
    if (!top || !top->enabled()) return;
    // Sends one message per byte: "a\tb" gives two, as the tab is left to the key messages. Bytes
    // from 0x80 up pass as characters.
    for (char c : e.text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) continue;  // control characters come as keys
        post(target, msg::Char, u, static_cast<LParam>(makeParam(1, 0)));
    }
}

// Fits the size reported by the backend to the window's own limits, then updates the bitmap and
// tells the window. The limits are asked for on every resize, so a window may change them at run
// time.
void handleResize(WindowData* top, Size size) {
    System* s = sys();
    MinMaxInfo mm;
    const WindowHandle h = top->handle;
    SendMessage(h, msg::GetMinMaxInfo, 0, reinterpret_cast<LParam>(&mm));
    // The handler may have destroyed the window.
    if ((top = find(h)) == nullptr) return;
    Size want = size;
    want.width = std::max(want.width, mm.minTrackSize.width);
    want.height = std::max(want.height, mm.minTrackSize.height);
    // The maximum is applied after the minimum and wins if they conflict; zero or less means no
    // maximum.
    if (mm.maxTrackSize.width > 0) want.width = std::min(want.width, mm.maxTrackSize.width);
    if (mm.maxTrackSize.height > 0) want.height = std::min(want.height, mm.maxTrackSize.height);
    const Rect r = Rect::fromSize(top->rect.left, top->rect.top, want.width, want.height);
    // The backend is corrected only when the limits changed the size: 100 x 80 with a minimum of
    // 200 x 150 is set to 200 x 150.
    if (want != size) s->backend->setBounds(top->surface, r);
    // Ends the exchange when the backend reports back a size that was already taken over.
    if (r == top->rect) return;
    top->rect = r;
    // The bitmap gets its new size before the Size handler runs, so drawing done there finds the
    // right surface.
    resizeBitmap(top);
    InvalidateRect(h, std::nullopt, true);
    SendMessage(h, msg::Size, 0, makeParam(r.width(), r.height()));
}

}  // namespace

namespace detail {

// Takes one event off the queue and routes it. True means that an event was used up, not that a
// message came of it; false means the queue was empty.
bool convertNextInput() {
    System* s = sys();
    if (!s || s->input.empty()) return false;
    const Event e = std::move(s->input.front());
    // Removed before it is routed, so a handler that runs its own message loop does not meet the
    // same event again.
    s->input.pop_front();
    switch (e.type) {
        case EventType::MouseMove:
        case EventType::MouseDown:
        case EventType::MouseUp:
        case EventType::MouseDoubleClick:
        case EventType::MouseWheel: routeMouse(e); break;
        case EventType::MouseLeave:
            if (WindowData* top = windowForSurface(e.surface)) {
                // A leave event from one top-level window must not clear the hover of another, and
                // during a capture the capturing window still owns the mouse.
                if (find(s->mouseOver) && inSubtree(top->handle, s->mouseOver) && !s->capture) {
                    post(s->mouseOver, msg::MouseLeave, 0, 0);
                    s->mouseOver = {};
                }
            }
            break;
        case EventType::KeyDown:
        case EventType::KeyUp: routeKey(e); break;
        case EventType::Text: routeText(e); break;
        case EventType::Close:
            if (WindowData* top = windowForSurface(e.surface)) {
                // Close becomes a system command that the window can handle or refuse; a window
                // disabled by its modal dialog ignores it.
                if (top->enabled()) post(top->handle, msg::SysCommand, static_cast<WParam>(SysCommandCode::Close), 0);
            }
            break;
        case EventType::Resized:
            if (WindowData* top = windowForSurface(e.surface)) handleResize(top, e.size);
            break;
        case EventType::Moved:
            if (WindowData* top = windowForSurface(e.surface)) {
                const Rect r = Rect::fromSize(e.pos.x, e.pos.y, top->rect.width(), top->rect.height());
                // An unchanged position sends no message, so a move already recorded here is not
                // announced twice.
                if (r != top->rect) {
                    top->rect = r;
                    SendMessage(top->handle, msg::Move, 0, pointParam(r.left, r.top));
                }
            }
            break;
        case EventType::Expose:
            if (WindowData* top = windowForSurface(e.surface)) {
                // An empty rectangle means the whole window. The area is only marked here, and
                // painting happens later.
                const Rect area = e.rect.isEmpty() ? Rect{0, 0, top->rect.width(), top->rect.height()} : e.rect;
                top->dirty.unite(area);
            }
            break;
        case EventType::FocusGained:
            if (WindowData* top = windowForSurface(e.surface)) {
                if (top->exStyle & ex_style::NoActivate) break;
                // A disabled owner passes the activation on to the dialog it is waiting for.
                if (!top->enabled()) {
                    if (WindowData* popup = enabledOwnedPopup(top)) {
                        s->backend->activate(popup->surface);
                        SetActiveWindow(popup->handle);
                    }
                } else if (top->handle != s->active) {
                    SetActiveWindow(top->handle);
                }
            }
            break;
        case EventType::FocusLost:
            // The layer keeps its focus: pop-ups of its own (lists, tooltips) take the display's
            // focus on some desktops without the program losing it.
            break;
        case EventType::Quit: PostQuitMessage(0); break;
        case EventType::None:
        case EventType::Wake: break;
    }
    return true;
}

// Makes the hover message on request instead of queuing it, so it can never be out of date. It
// gives none while a button is held or once this stay was reported, and `out` is written only when
// the result is true.
bool takeHover(MessageRecord& out) {
    System* s = sys();
    if (s->hoverSent || s->buttons != 0) return false;
    WindowData* w = find(s->mouseOver);
    if (!w) return false;
    const std::uint64_t now = s->options.clock();
    if (now < s->hoverDue) return false;
    s->hoverSent = true;
    const Point o = screenOrigin(w);
    out = MessageRecord{};
    out.window = w->handle;
    out.message = msg::MouseHover;
    out.wparam = CurrentMouseKeys();
    out.lparam = pointParam(s->cursor.x - o.x, s->cursor.y - o.y);
    out.time = now;
    out.cursor = s->cursor;
    return true;
}

// Takes focus, capture and hover away from a window and its descendants. The parent links must
// still be in place, because inSubtree() depends on them.
void forgetWindowInput(WindowData* w) {
    System* s = sys();
    const WindowHandle h = w->handle;
    if (s->focus && inSubtree(h, s->focus)) {
        const WindowHandle old = s->focus;
        // Cleared before the message, so a handler asking for the focus no longer gets the dying
        // window.
        s->focus = {};
        SendMessage(old, msg::KillFocus, 0, 0);
    }
    if (s->capture && inSubtree(h, s->capture)) {
        const WindowHandle old = s->capture;
        // No CaptureChanged is sent here, unlike in ReleaseCapture().
        s->capture = {};
        s->backend->captureMouse(GetWindowSurface(old), false);
    }
    if (s->mouseOver && inSubtree(h, s->mouseOver)) s->mouseOver = {};
}

// Chooses who becomes active next: the owner if it is usable, so that closing a dialog returns to
// its window, else the last usable top-level window in the list. The dying window is excluded by
// pointer because it may still look visible and enabled.
void activateAfterLoss(WindowData* dying) {
    System* s = sys();
    WindowData* next = nullptr;
    if (dying) {
        WindowData* owner = find(dying->owner);
        if (owner && owner->visible() && owner->enabled() && !owner->destroying) next = owner;
    }
    if (!next) {
        for (auto it = s->topLevels.rbegin(); it != s->topLevels.rend(); ++it) {
            WindowData* d = find(*it);
            if (d && d != dying && d->visible() && d->enabled() && !d->destroying &&
                !(d->exStyle & ex_style::NoActivate)) {
                next = d;
                break;
            }
        }
    }
    if (next) {
        s->backend->activate(next->surface);
        SetActiveWindow(next->handle);
    } else {
        // With no successor, the active window and the focus are cleared only if they belonged to
        // the dying window.
        if (s->active == (dying ? dying->handle : WindowHandle{})) s->active = {};
        if (s->focus && dying && inSubtree(dying->handle, s->focus)) SetFocus({});
    }
}

void onShowTopLevel(WindowData* w, bool show) {
    System* s = sys();
    const WindowHandle h = w->handle;
    s->backend->setVisible(w->surface, show);
    if (show) {
        InvalidateRect(h, std::nullopt, true);
        if (!(w->exStyle & ex_style::NoActivate) && w->enabled()) {
            s->backend->activate(w->surface);
            SetActiveWindow(h);
        }
    } else if (s->active == h) {
        activateAfterLoss(w);
        // An activation handler may have made the hidden window active again; it must not stay so.
        if (s->active == h) s->active = {};
    }
}

}  // namespace detail

// Returns the previous focus window. An empty result can mean a refused target as well as no
// earlier focus.
WindowHandle SetFocus(WindowHandle h) {
    System* s = sys();
    if (!s) return {};
    WindowData* d = nullptr;
    if (h) {
        d = find(h);
        if (!d || d->destroying || !effectivelyEnabled(d)) return {};
    }
    const WindowHandle old = find(s->focus) ? s->focus : WindowHandle{};
    if (h == old) return old;
    if (d) {
        WindowData* top = topLevelOf(d);
        if (top && top->handle != s->active && !(top->exStyle & ex_style::NoActivate)) {
            // Stored before activation so that activation handling can find the wanted control.
            top->savedFocus = h;
            SetActiveWindow(top->handle);
            // If activation has already put the focus there, the focus messages have gone out and
            // must not be repeated.
            if (s->focus == h) return old;
        }
    }
    // The state changes before either message, so both handlers see the new focus.
    s->focus = h;
    if (old) SendMessage(old, msg::KillFocus, h.value, 0);
    if (s->focus != h) return old;  // the old window moved the focus elsewhere
    if (h) {
        SendMessage(h, msg::SetFocus, old.value, 0);
        // The SetFocus handler may have destroyed the window, hence the new lookup. The top-level
        // window remembers the control for its next activation.
        if (WindowData* dd = find(h))
            if (WindowData* top = topLevelOf(dd)) top->savedFocus = h;
        dialogFocusChanged(h);
    }
    return old;
}

WindowHandle GetFocus() {
    System* s = sys();
    // A handle left over from a destroyed window is reported as no focus.
    return s && find(s->focus) ? s->focus : WindowHandle{};
}

WindowHandle GetActiveWindow() {
    System* s = sys();
    return s && find(s->active) ? s->active : WindowHandle{};
}

// Accepts a child as well and activates its top-level window. For a non-null handle it moves no
// focus itself; that is left to the handling of the Activate message.
WindowHandle SetActiveWindow(WindowHandle h) {
    System* s = sys();
    if (!s) return {};
    WindowData* d = nullptr;
    if (h) {
        d = topLevelOf(find(h));
        if (!d || d->destroying) return {};
        h = d->handle;
    }
    const WindowHandle old = find(s->active) ? s->active : WindowHandle{};
    if (h == old) return old;
    s->active = h;
    if (old) {
        // The focus is saved before the deactivation message, whose handlers may move it.
        if (WindowData* od = find(old))
            if (s->focus && inSubtree(old, s->focus)) od->savedFocus = s->focus;
        SendMessage(old, msg::Activate, Inactive, toParam(h));
    }
    if (!h) {
        SetFocus({});
        return old;
    }
    // The whole program is told only on the first activation after appActive was false, not on
    // each change between its windows.
    if (!s->appActive) {
        s->appActive = true;
        BroadcastMessage(msg::ActivateApp, 1, 0);
    }
    // The handlers above may have activated yet another window, and this one must then not be told
    // that it is active.
    if (s->active == h) SendMessage(h, msg::Activate, Active, toParam(old));
    return old;
}

WindowHandle SetCapture(WindowHandle h) {
    System* s = sys();
    if (!s || !find(h)) return {};
    const WindowHandle old = find(s->capture) ? s->capture : WindowHandle{};
    s->capture = h;
    s->backend->captureMouse(GetWindowSurface(h), true);
    // The old holder is told after the switch, and capturing the same window again sends nothing.
    if (old && old != h) SendMessage(old, msg::CaptureChanged, 0, toParam(h));
    return old;
}

bool ReleaseCapture() {
    System* s = sys();
    if (!s) return false;
    const WindowHandle old = s->capture;
    if (!old) return true;
    // Cleared first, so a CaptureChanged handler that releases the capture again returns at once
    // instead of repeating the message.
    s->capture = {};
    s->backend->captureMouse(GetWindowSurface(old), false);
    if (find(old)) SendMessage(old, msg::CaptureChanged, 0, 0);
    return true;
}

WindowHandle GetCapture() {
    System* s = sys();
    return s && find(s->capture) ? s->capture : WindowHandle{};
}

Point GetCursorPos() {
    System* s = sys();
    if (!s) return {};
    // After the first mouse event this is the position of the last one converted, which agrees
    // with the messages and may lag behind the real pointer. Before that the backend is asked.
    return s->cursorKnown ? s->cursor : s->backend->cursorPosition();
}

void SetCursorShape(CursorShape shape) {
    System* s = sys();
    if (!s) return;
    s->cursorShape = shape;
    s->waitCursor = shape == CursorShape::Wait;
    s->backend->setCursor(shape);
}

CursorShape GetCursorShape() {
    System* s = sys();
    return s ? s->cursorShape : CursorShape::Arrow;
}

// Tells the state as of the input converted so far, not of the keyboard at this moment. The mask
// keeps the index within 0 to 255.
bool IsKeyDown(unsigned keyCode) {
    System* s = sys();
    return s && s->keys[keyCode & 0xFF];
}

// Combines the held buttons with Shift and Control; Alt has no bit here.
unsigned CurrentMouseKeys() {
    System* s = sys();
    if (!s) return 0;
    unsigned k = s->buttons;
    if (s->keys[key::Shift]) k |= mouse_keys::Shift;
    if (s->keys[key::Control]) k |= mouse_keys::Control;
    return k;
}

}  // namespace vt::platform
