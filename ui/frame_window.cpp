/*
 * Creates top-level windows and turns their messages into calls on a frame object and its light
 * children. Create passes the object as the creation parameter; WindowProcedure binds it on the
 * Create message, later finds it through the window's user data and hands messages to Dispatch
 * until Destroy unbinds it. The answer of Dispatch selects a result of 0, 1 or default processing.
 * Mouse messages share three held windows, focused, hovered and pressed, so a drag and its release
 * go to the window that took the press. Painting draws the frame, then the visible children on its
 * handle.
 */
#include "ui/frame_window.h"

#include <algorithm>

#include "core/ref_ptr.h"
#include "io/file_location.h"
#include "ui/app_context.h"
#include "ui/canvas.h"
#include "ui/control_kind.h"

namespace vt {

using namespace platform;

bool RegisterFrameClasses() {
    for (const char* name : {AppContext::kClassName, AppContext::kSecondClassName}) {
        WindowClass existing;
        if (GetClassInfo(name, existing)) continue;
        WindowClass cls;
        cls.name = name;
        cls.proc = &FrameWindow::WindowProcedure;
        cls.style = class_style::DoubleClicks;
        cls.cursor = CursorShape::Arrow;
        if (!RegisterClass(cls)) return false;
    }
    return true;
}

FrameWindow::FrameWindow() { setOwnsHost(true); }

// The window's user data points at this object, so the window has to go first. Virtual calls made
// meanwhile reach FrameWindow's own versions.
FrameWindow::~FrameWindow() { DestroyHandle(); }

void FrameWindow::DestroyHandle() {
    if (IsWindow(handle_)) DestroyWindow(handle_);
    handle_ = {};
}

// --- virtual operations ---

void FrameWindow::OnCreateChildren(WindowDescription&) {}
void FrameWindow::PrepareCreate(WindowDescription&) {}
void FrameWindow::Start() {}
void FrameWindow::OnFilesDropped(ObjectList*, int32_t, int32_t) {}

void FrameWindow::PaintBackground(Canvas& canvas) { canvas.fillRect(0, 0, width(), height()); }

void FrameWindow::OnToolkitMessage() {}
intptr_t FrameWindow::OnCommandLine(const char*) { return kHandled; }

// The window stays: answering handled keeps the message from default processing, so destroying it
// is left to the owner.
intptr_t FrameWindow::OnCloseRequest() {
    if (owner()) owner()->OnCommand(kCommandClose, 0, this);
    return kHandled;
}

bool FrameWindow::CanClose() {
    if (owner()) owner()->OnCommand(kCommandClose, 1, this);
    return true;
}

void FrameWindow::OnActivateApp(bool) {}
void FrameWindow::OnFocusChanged(bool) {}

bool FrameWindow::TranslateAccelerator(const platform::MessageRecord&) { return false; }

// --- creation ---

bool FrameWindow::Create(WindowDescription& d) {
    if (IsWindow(handle_) || !IsWindowingInitialized() || !RegisterFrameClasses()) return false;
    // The lower bound comes first, the maximum after it: width 0 becomes 1, and width 500 with
    // maxWidth 300 becomes 300.
    int32_t w = std::max(d.width, 1), h = std::max(d.height, 1);
    if (d.maxWidth > 0) w = std::min(w, d.maxWidth);
    if (d.maxHeight > 0) h = std::min(h, d.maxHeight);
    int32_t x = d.x, y = d.y;
    // Centred by the work area's size alone.
    const Rect work = GetWorkArea();
    // A centring flag overrides the given position. In a work area 1920 wide, a window of 400 gets
    // x = 760.
    if (d.flags & WindowDescription::kCentreHorizontally) x = (work.width() - w) / 2;
    if (d.flags & WindowDescription::kCentreVertically) y = (work.height() - h) / 2;

    Style style = 0, ex = 0;
    if (d.flags & WindowDescription::kPopup) {
        style = style::Popup | style::Border;
    } else {
        style = style::Popup | style::Caption | style::SysMenu | style::MinimizeBox | style::MaximizeBox;
        ex = ex_style::ControlParent;
        if (d.flags & WindowDescription::kResizable) style |= style::ThickFrame;
    }
    if (d.flags & WindowDescription::kNoActivate) ex |= ex_style::NoActivate | ex_style::Transparent;
    if (!d.owner) ex |= ex_style::AcceptFiles;

    WindowHandle ownerHandle;
    if (d.owner) {
        Window* hostWindow = d.owner->HostWindow();
        ownerHandle = hostWindow ? hostWindow->hostHandle() : d.owner->hostHandle();
    }
    descriptionFlags_ = d.flags;
    maxTrackWidth_ = d.maxWidth;
    maxTrackHeight_ = d.maxHeight;
    SetBackColour(d.background);
    // Points at the caller's description only while CreateWindow runs, so that WindowProcedure can
    // pass it to OnCreateChildren. It is cleared straight after, since the description may not
    // outlive this call.
    creating_ = &d;
    CreateInfo info;
    info.className = AppContext::kClassName;
    info.text = d.title;
    info.style = style;
    info.exStyle = ex;
    info.rect = Rect::fromSize(x, y, w, h);
    info.parent = ownerHandle;
    info.param = reinterpret_cast<LParam>(this);
    const WindowHandle made = CreateWindow(info);
    creating_ = nullptr;
    if (!made) {
        handle_ = {};
        return false;
    }
    if (d.flags & WindowDescription::kShown) {
        Window::Show();
        ShowWindow(made, true);
    } else {
        setVisibleFlag(false);
    }
    return IsWindow(made);
}

void FrameWindow::bind(WindowHandle h) {
    // All of this has to be in place before OnCreateChildren runs: children can then find the host
    // handle, and WindowProcedure accepts a message only when the user data and handle_ agree.
    handle_ = h;
    setHostHandle(h);
    SetWindowUserData(h, reinterpret_cast<LParam>(this));
    AppContext::Get().RegisterWindow(h, this);
    // The bounds start as the whole window's rectangle; onSize later replaces the width and height
    // with the client area's.
    const Rect r = GetWindowRect(h);
    storeBounds(r.left, r.top, r.width(), r.height());
}

void FrameWindow::onDestroyed() {
    // Kept in a local, since handle_ is cleared before the last call that needs the handle.
    const WindowHandle h = handle_;
    KillTimer(h, kDragRepeatTimer);
    OnHostDestroyed();
    AppContext& app = AppContext::Get();
    app.UnregisterWindow(h);
    if (app.focusWindow() == this) app.SetFocusWindow(nullptr);
    handle_ = {};
    // With the user data at 0, any later message for this handle gets default processing.
    SetWindowUserData(h, 0);
}

void FrameWindow::Show() {
    Window::Show();
    if (IsWindow(handle_)) ShowWindow(handle_, true);
}

void FrameWindow::Hide() {
    Window::Hide();
    if (IsWindow(handle_)) ShowWindow(handle_, false);
}

void FrameWindow::Invalidate() {
    if (IsWindow(handle_)) InvalidateRect(handle_, std::nullopt, true);
}

void FrameWindow::Paint(Canvas&) {}

// --- the common window procedure ---

LResult FrameWindow::WindowProcedure(WindowHandle h, Message m, WParam w, LParam l) {
    if (m == msg::Create) {
        const CreateInfo* info = reinterpret_cast<const CreateInfo*>(l);
        FrameWindow* frame = info ? reinterpret_cast<FrameWindow*>(info->param) : nullptr;
        // Answering -1 to the Create message refuses the creation, and Create then returns false.
        if (!frame) return -1;
        frame->bind(h);
        if (frame->creating_) frame->OnCreateChildren(*frame->creating_);
        return 0;
    }
    FrameWindow* frame = reinterpret_cast<FrameWindow*>(GetWindowUserData(h));
    if (!frame || frame->handle_ != h) return DefWindowProc(h, m, w, l);
    if (m == msg::Destroy) {
        frame->onDestroyed();
        return 0;
    }
    const intptr_t answer = frame->Dispatch(m, w, l);
    if (answer == kHandled) return 0;
    if (answer == kHandledTrue) return 1;
    return DefWindowProc(h, m, w, l);
}

intptr_t FrameWindow::Dispatch(Message m, WParam w, LParam l) {
    AppContext& app = AppContext::Get();
    // These numbers are assigned at run time, so they cannot be case labels and are compared
    // before the switch.
    if (m >= msg::FirstRegistered && m <= msg::LastRegistered) {
        if (m == app.toolkitNoticeMessage()) {
            OnCommand(kCommandToolkitNotice, l, nullptr);
            return kHandled;
        }
        if (m == app.toolkitMessage()) {
            OnToolkitMessage();
            return kHandled;
        }
        if (m == app.instanceMessage()) {
            OnCommandLine(nullptr);
            return kHandled;
        }
        if (m == app.wheelMessage()) return onWheel(signedHighWord(w));
        return kNotHandled;
    }
    switch (m) {
        case msg::Move: return kHandled;
        case msg::Size: onSize(static_cast<int32_t>(lowWord(static_cast<uintptr_t>(l))),
                               static_cast<int32_t>(highWord(static_cast<uintptr_t>(l))));
            return kHandled;
        case msg::GetMinMaxInfo: {
            MinMaxInfo* mm = reinterpret_cast<MinMaxInfo*>(l);
            if (!mm) return kNotHandled;
            mm->minTrackSize = {minTrackWidth_, minTrackHeight_};
            mm->maxTrackSize = {maxTrackWidth_, maxTrackHeight_};
            return kHandled;
        }
        case msg::Sizing:
            onSizing(w, reinterpret_cast<Rect*>(l));
            return kHandledTrue;
        case msg::SetFocus:
            app.SetFocusWindow(this);
            OnFocusChanged(true);
            return kHandled;
        case msg::KillFocus:
            // The focus may have moved to another frame by now; only this frame's own entry is
            // cleared.
            if (app.focusWindow() == this) app.SetFocusWindow(nullptr);
            OnFocusChanged(false);
            LoseFocus();
            return kHandled;
        case msg::Paint: paintWindow(); return kHandled;
        case msg::Close: return OnCloseRequest();
        case msg::EraseBackground: {
            DeviceContext* dc = reinterpret_cast<DeviceContext*>(w);
            if (!dc) return kNotHandled;
            Canvas canvas;
            PrepareCanvas(canvas, dc);
            if (styleFlags() & kFramePaintsBackground) PaintBackground(canvas);
            else canvas.fillRect(0, 0, width(), height());
            canvas.detach();
            return kHandledTrue;
        }
        case msg::ActivateApp: OnActivateApp(w != 0); return kHandled;
        case msg::SetCursor:
            // The parameter names the window under the pointer. Over a child control it differs
            // from handle_, and default processing chooses the cursor.
            if (handleFromParam(w) == handle_ && app.cursor()) {
                SetCursorShape(*app.cursor());
                return kHandledTrue;
            }
            return kNotHandled;
        case msg::DrawItem: {
            const DrawItemInfo* info = reinterpret_cast<const DrawItemInfo*>(l);
            if (!info) return kNotHandled;
            Window* target = reinterpret_cast<Window*>(info->itemData);
            // Only an object the registries know is trusted as a draw target.
            if (!target || !app.IsRegisteredObject(target)) return kNotHandled;
            target->OnDrawItem(*info);
            return kHandledTrue;
        }
        case msg::KeyDown:
        case msg::KeyUp: return onKey(m, w);
        case msg::Char: OnChar(static_cast<int32_t>(w & 0xFF), app.modifierState()); return kHandled;
        case msg::Command: return onCommandMessage(w, l);
        case msg::SysCommand:
            // The system uses the low four bits itself, so they are masked off before the
            // comparison: 0xF063 counts as 0xF060.
            if (static_cast<SysCommandCode>(w & 0xFFF0) != SysCommandCode::Close) return kNotHandled;
            if (app.mainWindow() == this) {
                app.RequestQuit();
                return kNotHandled;  // the default processing goes on to Close
            }
            // Answered as handled, because default processing would send Close and tell the owner
            // a second time.
            OnCloseRequest();
            return kHandled;
        case msg::MouseMove:
        case msg::LeftButtonDown:
        case msg::RightButtonDown:
        case msg::LeftButtonUp:
        case msg::RightButtonUp:
        case msg::LeftButtonDoubleClick: return onMouse(m, w, l);
        case msg::Timer:
            if (w == kDragRepeatTimer) {
                // The timer message carries no position, so the drag repeats at the last one seen.
                // A tick with no drag outside the pressed window stops the timer.
                if (pressed_.window && repeating_) {
                    const Point local = localPoint(pressed_.window, lastMouse_);
                    pressed_->OnMouseDragRepeat(local.x, local.y);
                } else {
                    KillTimer(handle_, kDragRepeatTimer);
                }
                return kHandled;
            }
            return kNotHandled;
        case msg::CaptureChanged:
            app.SetDragging(false);
            return kHandled;
        case msg::MouseWheel: return onWheel(signedHighWord(w));
        case msg::DropFiles: {
            const DroppedFiles* dropped = reinterpret_cast<const DroppedFiles*>(w);
            if (!dropped) return kHandled;
            const NonnullRefPtr<ObjectList> files = MakeRef<ObjectList>();
            for (const std::string& path : dropped->paths) files->Append(MakeRef<FileLocation>(path.c_str()).get());
            OnFilesDropped(files.get(), dropped->point.x, dropped->point.y);
            return kHandled;
        }
        default: return kNotHandled;
    }
}

void FrameWindow::onSize(int32_t width, int32_t height) {
    const int32_t oldWidth = this->width(), oldHeight = this->height();
    // SetSize of the client size without moving the window.
    storeBounds(x(), y(), width, height);
    OnMoved(x(), y(), width, height);
    Relayout();
    // Only the strips gained are repainted: growing from 300x200 to 400x200 invalidates x 300 to
    // 400 over the full height, and shrinking invalidates nothing here.
    if (width > oldWidth) InvalidateRect(handle_, Rect{oldWidth, 0, width, height}, true);
    if (height > oldHeight) InvalidateRect(handle_, Rect{0, oldHeight, width, height}, true);
}

void FrameWindow::onSizing(WParam edge, Rect* r) const {
    if (!r) return;
    // Edges: 1 left, 2 right, 3 top, 4 top-left, 5 top-right, 6 bottom, 7 bottom-left, 8 bottom-right.
    const bool left = edge == 1 || edge == 4 || edge == 7;
    const bool top = edge == 3 || edge == 4 || edge == 5;
    // The edge opposite the dragged one stays put. With a minimum width of 200 and the right edge
    // at 400, dragging the left edge to 250 sets it back to 200.
    if (r->width() < minTrackWidth_) {
        if (left) r->left = r->right - minTrackWidth_;
        else r->right = r->left + minTrackWidth_;
    }
    if (r->height() < minTrackHeight_) {
        if (top) r->top = r->bottom - minTrackHeight_;
        else r->bottom = r->top + minTrackHeight_;
    }
}

void FrameWindow::paintWindow() {
    PaintInfo info;
    DeviceContext* dc = BeginPaint(handle_, info);
    if (!dc) return;
    Canvas& shared = AppContext::Get().sharedCanvas();
    // The shared canvas is still attached when one paint starts inside another. A fresh canvas
    // then keeps the outer paint's state intact.
    const RefPtr<Canvas> fresh = shared.isAttached() ? AdoptRef(new Canvas()) : nullptr;
    Canvas& canvas = fresh ? *fresh : shared;
    PrepareCanvas(canvas, dc);
    Paint(canvas);
    paintChildren(*this, canvas, dc);
    // Detached before EndPaint, which ends the life of the device context.
    canvas.detach();
    EndPaint(handle_, info);
}

void FrameWindow::paintChildren(Window& parent, Canvas& canvas, DeviceContext* dc) {
    for (int32_t i = 0; i < parent.childCount(); ++i) {
        const RefPtr<Window> child = parent.childAt(i);
        // A child that is skipped takes its whole subtree with it, even when a grandchild is
        // visible.
        if (!child->IsVisible() || child->ownsHost() || child->hostHandle() != handle_) continue;
        // Prepared anew for each child, since the recursion leaves the canvas set up for a
        // descendant of the previous one.
        child->PrepareCanvas(canvas, dc);
        child->Paint(canvas);
        paintChildren(*child, canvas, dc);
    }
}

// A window hears of the press before its children do, and the position stays in the frame's client
// coordinates at every depth.
void FrameWindow::notifyTree(Window& window, intptr_t position) {
    window.OnCommand(kCommandMousePress, position, this);
    // A handler may remove children: each is held while its part of the tree is told.
    for (int32_t i = 0; i < window.childCount(); ++i) {
        const RefPtr<Window> child = window.childAt(i);
        notifyTree(*child, position);
    }
}

Point FrameWindow::localPoint(Window* w, Point client) const {
    if (!w || w == this) return client;
    // A child whose origin on the host is (40, 30) sees client point (50, 35) as (10, 5).
    const Point o = w->originOnHost();
    return {client.x - o.x, client.y - o.y};
}

Window* FrameWindow::targetAt(Point client, Point& local) {
    Window* child = ChildAt(client.x, client.y);
    if (!child) child = this;
    local = localPoint(child, client);
    return child;
}

void FrameWindow::setHeld(Held& slot, Window* w) {
    slot.window = w;
    slot.reference = w == this ? nullptr : w;  // the old reference goes once the slot names the new window
}

intptr_t FrameWindow::onMouse(Message m, WParam w, LParam l) {
    AppContext& app = AppContext::Get();
    const Point client = pointFromParam(l);
    lastMouse_ = client;
    Point local;
    // Held for the whole message, since a handler may take the target out of the tree.
    const RefPtr<Window> target = targetAt(client, local);
    switch (m) {
        case msg::MouseMove: {
            app.NoteMouseOver(target == this ? nullptr : target.get(), ClientToScreen(handle_, client));
            const bool held = (w & (mouse_keys::Left | mouse_keys::Right)) != 0;
            // While a button is down and a press is held, moves go to the pressed window as drags,
            // even far outside it; enter, leave and OnMouseMove are not sent.
            if (held && pressed_.window) {
                const Point p = localPoint(pressed_.window, client);
                pressed_->OnMouseDrag(p.x, p.y);
                // Right and bottom limits are exclusive: in a window 100 wide, x = 99 is inside
                // and x = 100 outside. The timer is switched only when the pointer crosses the
                // border.
                const bool outside = p.x < 0 || p.y < 0 || p.x >= pressed_->width() || p.y >= pressed_->height();
                if (outside && !repeating_) SetTimer(handle_, kDragRepeatTimer, kDragRepeatMs);
                if (!outside && repeating_) KillTimer(handle_, kDragRepeatTimer);
                repeating_ = outside;
                break;
            }
            // The old window hears of the leave first. The slot changes before OnMouseEnter, so a
            // message handled inside it already finds the new window hovered.
            if (target != hovered_.window) {
                if (hovered_.window) {
                    const Point p = localPoint(hovered_.window, client);
                    hovered_->OnMouseLeave(p.x, p.y);
                }
                setHeld(hovered_, target.get());
                target->OnMouseEnter(local.x, local.y);
            }
            OnMouseMove(client.x, client.y);
            break;
        }
        case msg::LeftButtonDown:
        case msg::RightButtonDown: {
            notifyTree(*this, pointParam(client));
            if (!(styleFlags() & kIgnoreClicks)) app.RestartHover();
            // The old window loses the focus before the new one gains it. A second press on the
            // same window skips LoseFocus but still calls GainFocus.
            if (focused_.window && focused_.window != target) focused_->LoseFocus();
            setHeld(focused_, target.get());
            target->GainFocus();
            target->OnMouseDown(local.x, local.y);
            // OnMouseDown may have destroyed the window, so it is tested before taking the
            // capture. Only the left button starts a drag; the capture brings moves and the
            // release here even from outside the window.
            if (m == msg::LeftButtonDown && IsWindow(handle_)) {
                setHeld(pressed_, target.get());
                SetCapture(handle_);
                app.SetDragging(true);
            }
            break;
        }
        case msg::LeftButtonUp:
        case msg::RightButtonUp: {
            ReleaseCapture();
            app.SetDragging(false);
            if (repeating_) KillTimer(handle_, kDragRepeatTimer);
            repeating_ = false;
            if (pressed_.window) {
                // The slot is emptied before OnMouseUp, so a handler that runs its own message
                // loop finds no press under way. The local reference keeps the window alive
                // meanwhile.
                const RefPtr<Window> was = pressed_.window;
                setHeld(pressed_, nullptr);
                const Point p = localPoint(was.get(), client);
                was->OnMouseUp(p.x, p.y);
            }
            break;
        }
        case msg::LeftButtonDoubleClick: target->OnDoubleClick(2); break;
        default: break;
    }
    return kHandled;
}

intptr_t FrameWindow::onKey(Message m, WParam w) {
    AppContext& app = AppContext::Get();
    const bool down = m == msg::KeyDown;
    const unsigned k = static_cast<unsigned>(w);
    // Shift has the value 1 and Control 2: both down give 3, and releasing Shift leaves 2.
    if (k == key::Shift || k == key::Control) {
        const int32_t bit = k == key::Shift ? 1 : 2;
        app.SetModifierState(down ? (app.modifierState() | bit) : (app.modifierState() & ~bit));
        return kHandled;
    }
    int32_t command = 0;
    switch (k) {
        case key::Return: command = kKeyEnter; break;
        case key::Tab: command = kKeyTab; break;
        case key::Home: command = kKeyHome; break;
        case key::End: command = kKeyEnd; break;
        case key::PageUp: command = kKeyPageUp; break;
        case key::PageDown: command = kKeyPageDown; break;
        case key::Delete: command = kKeyDelete; break;
        case key::Insert: command = kKeyInsert; break;
        case key::Left: command = kKeyLeft; break;
        case key::Right: command = kKeyRight; break;
        case key::Up: command = kKeyUp; break;
        case key::Down: command = kKeyDown; break;
        default: return kNotHandled;
    }
    OnCommand(command, down ? 1 : 0, nullptr);
    return kHandled;
}

intptr_t FrameWindow::onWheel(int delta) {
    // A running 16-bit sum; at most one command per message.
    wheelSum_ = static_cast<int16_t>(wheelSum_ + delta);
    // Small steps add up: the first delta of 80 sends nothing, the second reaches 160, sends one
    // command and carries 40 over.
    if (wheelSum_ >= 120) {
        wheelSum_ = static_cast<int16_t>(wheelSum_ - 120);
        OnCommand(kCommandWheelAway, 0, nullptr);
    } else if (wheelSum_ <= -120) {
        wheelSum_ = static_cast<int16_t>(wheelSum_ + 120);
        OnCommand(kCommandWheelTowards, 0, nullptr);
    }
    return kHandled;
}

intptr_t FrameWindow::onCommandMessage(WParam w, LParam l) {
    const int32_t id = static_cast<int32_t>(lowWord(w));
    const unsigned code = highWord(w);
    const WindowHandle control = handleFromParam(l);
    if (!control) return kHandled;  // the program has no menus
    // Event 0 marks a notification of no interest, which still counts as handled. A control
    // without a registered window has its event sent to the frame, with the control's id as the
    // parameter.
    if (const int32_t event = NotificationEvent(control, code)) {
        Window* target = AppContext::Get().LookupWindow(control);
        (target ? target : this)->OnCommand(event, id, nullptr);
    }
    return kHandled;
}

}  // namespace vt
