/*
 * Implements the window tree: bounds, painting, commands and mouse moves for windows that may
 * share one host handle. Bounds are relative to the parent, and hostOrigin_ caches where that
 * parent's origin lies on the host, so it is refreshed from the top down whenever a window is
 * attached or moved. Commands climb towards the owner or parent, while attaching, layout and
 * broadcasts go down through the children. The child list holds references; parent_ and owner_ are
 * plain links back that have to be cleared in time.
 */
#include "ui/window.h"

#include <algorithm>

#include "core/ref_ptr.h"
#include "ui/app_context.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/frame_window.h"
#include "ui/layout.h"
#include "ui/menu.h"
#include "ui/picture.h"

namespace vt {

Window::Window() { SetKind(kKindWindow); }

Window::~Window() {
    HideTooltip();
    AppContext::Get().ForgetWindow(this);
    if (children_) {
        // A child may outlive this window through a reference held elsewhere, so its links back
        // are cleared before the list lets go.
        for (int32_t i = 0; i < children_->count(); ++i) {
            Window* child = children_->AtAs<Window>(i);
            if (child->parent_ == this) child->parent_ = nullptr;
            if (child->owner_ == this) child->owner_ = nullptr;
        }
    }
    children_.reset();  // the children go first; the rest has no order
}

// --- slots ---

void Window::OnDrawItem(const platform::DrawItemInfo&) {}

// Negative sizes become 0, so the rest of the code can rely on widths and heights that are not
// below zero.
void Window::storeBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
    bounds_ = {x, y, std::max(width, 0), std::max(height, 0)};
    layoutPending_[0] = layoutPending_[1] = 0;
}

void Window::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
    storeBounds(x, y, width, height);
    OnMoved(bounds_.x, bounds_.y, bounds_.width, bounds_.height);
}

void Window::SetSize(int32_t width, int32_t height) { SetBounds(bounds_.x, bounds_.y, width, height); }

void Window::Invalidate() {
    Bounds extent;
    GetExtent(extent);
    // GetExtent answers in the parent's coordinates, InvalidateArea takes the window's own. For
    // bounds at (10, 20) and an extent starting at (5, 20), the area starts at (-5, 0).
    InvalidateArea({extent.x - bounds_.x, extent.y - bounds_.y, extent.width, extent.height});
}

void Window::Paint(Canvas& canvas) {
    if (styleFlags_ & kNoBackground) return;
    Bounds extent;
    GetExtent(extent);
    canvas.fillRect(extent.x - bounds_.x, extent.y - bounds_.y, extent.width, extent.height);
}

// Paints at once instead of waiting for a paint message. MakeCanvas hands over a new canvas, or
// null without a live host window, in which case nothing is drawn.
void Window::Redraw() {
    if (styleFlags_ & kPaintingSuspended) return;
    const RefPtr<Canvas> canvas = AdoptRef(MakeCanvas());
    if (canvas && canvas->isAttached()) Paint(*canvas);
}


void Window::SetEnabled(bool enabled) { disabled_ = enabled ? 0 : 1; }

void Window::OnMouseDown(int32_t, int32_t) {}
void Window::OnMouseDrag(int32_t, int32_t) {}
void Window::OnMouseUp(int32_t, int32_t) {}
void Window::OnMouseEnter(int32_t, int32_t) {}
void Window::OnMouseLeave(int32_t, int32_t) {}

// Passed to each child whose bounds hold the point, overlapping ones included, and translated to
// that child's coordinates; ChildAt by contrast picks one.
void Window::OnMouseMove(int32_t x, int32_t y) {
    if (!children_) return;
    for (int32_t i = 0; i < children_->count(); ++i) {
        Window* child = children_->AtAs<Window>(i);
        const Bounds& b = child->bounds_;
        if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) child->OnMouseMove(x - b.x, y - b.y);
    }
}

void Window::OnMouseDragRepeat(int32_t, int32_t) {}

intptr_t Window::OnDoubleClick(int32_t) { return 0; }

// The owner comes before the parent. A command climbs until an override handles it; at a window
// with neither link it ends with 0.
intptr_t Window::OnCommand(int32_t command, intptr_t argument, void* source) {
    if (owner_) return owner_->OnCommand(command, argument, source);
    if (parent_) return parent_->OnCommand(command, argument, source);
    return 0;
}

void Window::OnChar(int32_t, int32_t) {}

void Window::Refresh() {
    if (!children_) return;
    for (int32_t i = 0; i < children_->count(); ++i) {
        Window* child = children_->AtAs<Window>(i);
        if (child->IsVisible()) child->Refresh();
    }
}

void Window::GainFocus() { focus_ = 1; }
void Window::LoseFocus() { focus_ = 0; }

void Window::SetTextColourRGB(int red, int green, int blue) { SetTextColour(platform::rgb(red, green, blue)); }
void Window::SetTextColour(Colour colour) { textColour_ = colour; }
void Window::SetBackColourRGB(int red, int green, int blue) { SetBackColour(platform::rgb(red, green, blue)); }
void Window::SetBackColour(Colour colour) { backColour_ = colour; }
// Like the colours, the font reaches a canvas only through PrepareCanvas, so a canvas already made
// keeps the old one.
void Window::SetFont(Font* font) { font_ = font; }
Colour Window::GetTextColour() const { return textColour_; }
Colour Window::GetBackColour() const { return backColour_; }

void Window::Show() {
    if (visible_) return;
    visible_ = 1;
    if (styleFlags_ & kInvalidateOnShow) Invalidate();
}

void Window::Hide() {
    if (!visible_) return;
    if (styleFlags_ & kInvalidateOnShow) Invalidate();
    visible_ = 0;
}

bool Window::IsVisible() const { return visible_ != 0; }

void Window::Attach(Window* parent) {
    // The first parent becomes the owner and stays it: a later Attach elsewhere changes the host
    // but not where commands go.
    if (!owner_ && parent != this) owner_ = parent;
    if (parent && !ownsHost_) host_ = parent->host_;
    // Set before the children are attached, because each child derives its own origin from this
    // one.
    hostOrigin_ = parent ? parent->childOriginOnHost() : platform::Point{};
    if (!children_) return;
    for (int32_t i = 0; i < children_->count(); ++i) children_->AtAs<Window>(i)->Attach(this);
}

void Window::Detach(Window*) {
    if (children_) {
        for (int32_t i = 0; i < children_->count(); ++i) children_->AtAs<Window>(i)->Detach(this);
    }
    // A window that owns its host keeps the handle; owner_ is left as it was.
    if (!ownsHost_) host_ = {};
}

void Window::OnHostDestroyed() {
    // Unlike Detach, this clears the handle even in a window that owns its host, since the handle
    // no longer names a window.
    host_ = {};
    if (!children_) return;
    for (int32_t i = 0; i < children_->count(); ++i) children_->AtAs<Window>(i)->OnHostDestroyed();
}

// The union of the bounds and all descendants, in the parent's coordinates. A 50 by 50 window at
// (10, 10) whose 20 by 20 child sits at (40, 40) has the extent (10, 10, 60, 60). Hidden children
// count too.
void Window::GetExtent(Bounds& out) const {
    platform::Rect r = platform::Rect::fromSize(bounds_.x, bounds_.y, bounds_.width, bounds_.height);
    if (children_) {
        for (int32_t i = 0; i < children_->count(); ++i) {
            Bounds c;
            children_->AtAs<Window>(i)->GetExtent(c);
            r = r.united(platform::Rect::fromSize(c.x + bounds_.x, c.y + bounds_.y, c.width, c.height));
        }
    }
    out = {r.left, r.top, r.width(), r.height()};
}

void Window::GetRect(Bounds& out) const { out = bounds_; }

void Window::Broadcast(intptr_t value) {
    if (!children_) return;
    for (int32_t i = 0; i < children_->count(); ++i) children_->AtAs<Window>(i)->Broadcast(value);
}

// The nearest menu wins, starting with the window's own.
Menu* Window::GetMenu() {
    for (Window* w = this; w; w = w->parent_)
        if (w->menu_) return w->menu_.get();
    return nullptr;
}

void Window::SetMenu(Menu* menu) { menu_ = menu; }

void Window::LoadMenu(const char*) {}  // the program carries no menu resources

void Window::PrepareMenu(Menu* menu) {
    if (parent_) parent_->PrepareMenu(menu);
}

int32_t Window::GetUserValue() const { return userValue_; }

void Window::OnMoved(int32_t, int32_t, int32_t, int32_t) {
    // A window without a parent keeps the origin it has. The children follow afterwards, since
    // they read this value through childOriginOnHost.
    hostOrigin_ = parent_ ? parent_->childOriginOnHost() : hostOrigin_;
    if (!children_) return;
    for (int32_t i = 0; i < children_->count(); ++i) {
        Window* child = children_->AtAs<Window>(i);
        child->OnMoved(child->bounds_.x, child->bounds_.y, child->bounds_.width, child->bounds_.height);
    }
}

// --- tree ---

void Window::AddChild(Window* child) {
    if (!child || child == this) return;
    if (!children_) children_ = AdoptRef(new ObjectList());
    // The link is set before Attach, so an override running there can already climb to the parent;
    // the child joins the list only after that.
    child->parent_ = this;
    child->parentState_ = parentState_;
    child->Attach(this);
    children_->Append(child);
}

void Window::RemoveChild(Window* child, bool invalidate) {
    if (!child || !children_ || children_->IndexOf(child) < 0) return;
    const RefPtr<Window> keep(child);  // the list's reference goes below
    child->Detach(this);
    if (invalidate) {
        // The extent has to be read before SetBounds empties it below. It is already in this
        // window's coordinates, and this window still has its host although the child has lost it.
        Bounds extent;
        child->GetExtent(extent);
        InvalidateArea(extent);
    }
    // A removed child keeps no place, so whoever adds it again must set its bounds, as the tab
    // control does for its pages.
    child->SetBounds(0, 0, 0, 0);
    children_->Remove(child);
    if (child->parent_ == this) child->parent_ = nullptr;
}

void Window::Relayout() {
    // Parents are arranged before their children, because a child's layout works within the size
    // it has just been given.
    if (layout_) layout_->Arrange(*this);
    if (!children_) return;
    for (int32_t i = 0; i < children_->count(); ++i) children_->AtAs<Window>(i)->Relayout();
}

Window* Window::ChildAt(int32_t x, int32_t y) {
    if (!children_) return nullptr;
    // Runs from the last child to the first, so of overlapping children the one added later is
    // found. The answer is the deepest visible window under the point, or null if no child is hit.
    for (int32_t i = children_->count(); i-- > 0;) {
        Window* child = children_->AtAs<Window>(i);
        if (!child->IsVisible()) continue;
        const Bounds& b = child->bounds_;
        if (x < b.x || x >= b.x + b.width || y < b.y || y >= b.y + b.height) continue;
        Window* deeper = child->ChildAt(x - b.x, y - b.y);
        return deeper ? deeper : child;
    }
    return nullptr;
}

// Makes (0, 0) on the canvas this window's top-left corner and clips to its bounds, so Paint can
// work in own coordinates on a shared host.
void Window::PrepareCanvas(Canvas& canvas, platform::DeviceContext* dc) {
    const platform::Point o = ownsHost_ ? platform::Point{} : originOnHost();
    canvas.detach();
    canvas.setClipRectangle({0, 0, static_cast<double>(bounds_.width), static_cast<double>(bounds_.height)});
    canvas.attach(host_, dc, font_.get(), backColour_, textColour_, o.x, o.y);
    canvas.setBackgroundPicture(backgroundPicture_.get());
    // Tiles line up with the host's own background.
    canvas.setPictureOffset(-o.x, -o.y);
}

// The caller owns the canvas and must adopt or release it.
Canvas* Window::MakeCanvas() {
    if (!platform::IsWindow(host_)) return nullptr;
    Canvas* canvas = new Canvas();
    PrepareCanvas(*canvas, nullptr);
    return canvas;
}

platform::Point Window::originOnHost() const {
    if (ownsHost_) return {};
    // A parent origin of (8, 32) on the host and bounds at (10, 5) give (18, 37).
    return {hostOrigin_.x + bounds_.x, hostOrigin_.y + bounds_.y};
}

platform::Point Window::childOriginOnHost() const {
    if (ownsHost_) return {};
    // With this flag the window's own position is not added, so its children are placed in the
    // same coordinates as the window itself.
    if (styleFlags_ & kOriginIsHost) return hostOrigin_;
    return originOnHost();
}

platform::Rect Window::rectOnHost() const {
    const platform::Point o = originOnHost();
    return platform::Rect::fromSize(o.x, o.y, bounds_.width, bounds_.height);
}

void Window::InvalidateArea(const Bounds& area) {
    // An empty area is dropped here, so callers may pass one freely.
    if (!platform::IsWindow(host_) || area.width <= 0 || area.height <= 0) return;
    const platform::Point o = originOnHost();
    platform::InvalidateRect(host_, platform::Rect::fromSize(o.x + area.x, o.y + area.y, area.width, area.height), true);
}

Window* Window::HostWindow() {
    for (Window* w = this; w; w = w->parent_)
        if (w->ownsHost_) return w;
    return nullptr;
}

void Window::SetTooltipText(const char* text) {
    // Null removes the text, after which ShowTooltip answers false.
    tooltipText_ = text ? AdoptRef(new TextString(text)) : nullptr;
}

void Window::SetLayout(Layout* layout) { layout_ = layout; }

void Window::SetBackgroundPicture(Picture* picture) { backgroundPicture_ = picture; }

}  // namespace vt
