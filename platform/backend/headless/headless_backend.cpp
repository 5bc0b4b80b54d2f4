/*
 * Simulates a display in memory: presented pixels are copied into one bitmap per surface, and
 * events wait in a queue until pollEvent or waitEvent takes them. The inject helpers fill in an
 * Event and pass it to inject, which moves the pointer for mouse events and hands it on to queue.
 * Surfaces, events, focus, capture and clipboard are changed under one mutex. That mutex is not
 * recursive, so a method holding it must not call another that locks it.
 */
#include "platform/backend/headless/headless_backend.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/gdi/png_codec.h"

namespace vt::platform {

namespace {

// Client sizes a surface may take; anything else is clamped so a bad request cannot exhaust memory.
Size clampSize(Size s) {
    // Negative sizes become 0: a request of -5 by 20 gives 0 by 20.
    return {std::clamp(s.width, 0, Bitmap::kMaxDimension), std::clamp(s.height, 0, Bitmap::kMaxDimension)};
}

// Tooltips, pop-ups and no-activate surfaces never take the keyboard focus.
bool quiet(unsigned flags) { return (flags & (kSurfaceTooltip | kSurfacePopup | kSurfaceNoActivate)) != 0; }

}  // namespace

HeadlessBackend::HeadlessBackend(Size screen) : screen_(clampSize(screen)) {}

SurfaceId HeadlessBackend::createSurface(const SurfaceDesc& desc) {
    std::lock_guard<std::mutex> lock(mutex_);
    SurfaceInfo info;
    info.desc = desc;
    const Size s = clampSize({desc.bounds.width(), desc.bounds.height()});
    // The stored bounds take the clamped size, so they agree with the bitmap allocated below.
    info.desc.bounds = Rect::fromSize(desc.bounds.left, desc.bounds.top, s.width, s.height);
    info.visible = (desc.flags & kSurfaceVisible) != 0;
    info.pixels.reset(s.width, s.height);
    const SurfaceId id = nextId_++;
    surfaces_.emplace(id, std::move(info));
    order_.push_back(id);
    // A surface created hidden takes the focus later, when setVisible first shows it.
    if ((desc.flags & kSurfaceVisible) && !quiet(desc.flags)) active_ = id;
    return id;
}

void HeadlessBackend::destroySurface(SurfaceId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An unknown id, or a second destroy of the same one, ends here without touching focus,
    // capture or queue.
    if (surfaces_.erase(id) == 0) return;
    order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
    if (active_ == id) active_ = 0;
    if (capture_ == id) capture_ = 0;
    // Events still queued for it would name a surface that no longer exists.
    events_.erase(std::remove_if(events_.begin(), events_.end(), [id](const Event& e) { return e.surface == id; }),
                  events_.end());
}

bool HeadlessBackend::present(SurfaceId id, const Bitmap& pixels, const Rect& dirty) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = surfaces_.find(id);
    if (it == surfaces_.end()) return false;
    SurfaceInfo& s = it->second;
    // Clipping against both bitmaps keeps the row copies inside each. With a 100 by 50 surface, an
    // 80 by 60 bitmap and a dirty area covering both, 80 by 50 pixels are copied.
    const Rect area = dirty.intersection(s.pixels.bounds()).intersection(pixels.bounds());
    for (int y = area.top; y < area.bottom; ++y)
        std::memcpy(s.pixels.row(y) + area.left, pixels.row(y) + area.left, static_cast<std::size_t>(area.width()) * 4);
    // The call is counted even when clipping left nothing to copy.
    ++s.presents;
    s.lastDirty = area;
    return true;
}

void HeadlessBackend::setTitle(SurfaceId id, std::string_view title) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = surfaces_.find(id); it != surfaces_.end()) it->second.desc.title = std::string(title);
}

void HeadlessBackend::setBounds(SurfaceId id, const Rect& bounds) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = surfaces_.find(id);
    if (it == surfaces_.end()) return;
    SurfaceInfo& s = it->second;
    const Size size = clampSize({bounds.width(), bounds.height()});
    s.desc.bounds = Rect::fromSize(bounds.left, bounds.top, size.width, size.height);
    // A pure move skips this and leaves the pixels alone.
    if (s.pixels.size() != size) {
        // Keep what was presented where it still fits, as a window manager would until the next paint.
        Bitmap resized(size.width, size.height);
        // Going from 200 by 100 to 150 by 120 keeps 150 by 100 pixels. The copy starts at the
        // beginning of each row, so it relies on both bounds having their left edge at 0.
        const Rect keep = resized.bounds().intersection(s.pixels.bounds());
        for (int y = keep.top; y < keep.bottom; ++y)
            std::memcpy(resized.row(y), s.pixels.row(y), static_cast<std::size_t>(keep.width()) * 4);
        s.pixels = std::move(resized);
    }
}

void HeadlessBackend::setVisible(SurfaceId id, bool visible) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = surfaces_.find(id);
    if (it == surfaces_.end()) return;
    // Showing a surface that is already visible must not take the focus from another one, so the
    // old state is needed.
    const bool wasVisible = it->second.visible;
    it->second.visible = visible;
    // The focus goes to no other surface; it stays 0 until one is shown or activated.
    if (!visible && active_ == id) active_ = 0;
    if (visible && !wasVisible && !quiet(it->second.desc.flags)) active_ = id;  // as showing a window does
}

void HeadlessBackend::activate(SurfaceId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Neither flags nor visibility are tested here, so a pop-up can get the focus this way.
    if (surfaces_.count(id)) active_ = id;
}

Rect HeadlessBackend::surfaceBounds(SurfaceId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? Rect{} : it->second.desc.bounds;
}

bool HeadlessBackend::isVisible(SurfaceId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = surfaces_.find(id);
    return it != surfaces_.end() && it->second.visible;
}

void HeadlessBackend::captureMouse(SurfaceId id, bool capture) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Capturing for an unknown id drops the current capture, while a release counts only when it
    // comes from the holder.
    if (capture) capture_ = surfaces_.count(id) ? id : 0;
    else if (capture_ == id) capture_ = 0;
}

Point HeadlessBackend::cursorPosition() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pointer_;
}

bool HeadlessBackend::pollEvent(Event& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (events_.empty()) return false;
    out = std::move(events_.front());
    events_.pop_front();
    return true;
}

bool HeadlessBackend::waitEvent(Event& out, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait gives up the mutex while sleeping, which lets queue add an event. The predicate
    // sends it back to sleep after a spurious wake-up, and the queue is tested again below because
    // the time may simply have run out.
    if (events_.empty() && realWaits_ && timeoutMs > 0)
        wakeup_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !events_.empty(); });
    if (events_.empty()) return false;
    out = std::move(events_.front());
    events_.pop_front();
    return true;
}

void HeadlessBackend::wake() {
    Event e;
    e.type = EventType::Wake;
    // The event keeps surface 0, so destroying a surface does not remove it from the queue.
    queue(std::move(e));
}

std::string HeadlessBackend::clipboardText() {
    std::lock_guard<std::mutex> lock(mutex_);
    return clipboard_;
}

void HeadlessBackend::setClipboardText(std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    clipboard_ = std::string(text);
}

void HeadlessBackend::queue(Event e) {
    {
        // The lock ends before the notification, so a woken waiter does not run straight into a
        // mutex still held here.
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(e));
    }
    wakeup_.notify_all();
}

void HeadlessBackend::inject(const Event& e) {
    switch (e.type) {
    case EventType::MouseMove:
    case EventType::MouseDown:
    case EventType::MouseUp:
    case EventType::MouseDoubleClick:
    case EventType::MouseWheel: {
        // The lock must be released before queue is called below, which takes the same mutex.
        // Positions are relative to the surface: x 20 on a surface whose left edge is at 100 puts
        // the pointer at 120.
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = surfaces_.find(e.surface);
        if (it != surfaces_.end())
            pointer_ = {it->second.desc.bounds.left + e.pos.x, it->second.desc.bounds.top + e.pos.y};
        break;
    }
    default:
        break;
    }
    // An event for an unknown surface is queued too; only the pointer stays where it was.
    queue(e);
}

void HeadlessBackend::injectMouseMove(SurfaceId id, Point pos, unsigned buttons, unsigned modifiers) {
    Event e;
    e.type = EventType::MouseMove;
    e.surface = id;
    e.pos = pos;
    e.buttons = buttons;
    e.modifiers = modifiers;
    inject(e);
}

void HeadlessBackend::injectMouseDown(SurfaceId id, Point pos, MouseButton b, unsigned modifiers) {
    Event e;
    e.type = EventType::MouseDown;
    e.surface = id;
    e.pos = pos;
    e.button = b;
    e.modifiers = modifiers;
    inject(e);
}

void HeadlessBackend::injectMouseUp(SurfaceId id, Point pos, MouseButton b, unsigned modifiers) {
    Event e;
    e.type = EventType::MouseUp;
    e.surface = id;
    e.pos = pos;
    e.button = b;
    e.modifiers = modifiers;
    inject(e);
}

// Queues the second press alone. A test that needs the whole sequence injects the first click
// before it and the release after it.
void HeadlessBackend::injectDoubleClick(SurfaceId id, Point pos, MouseButton b) {
    Event e;
    e.type = EventType::MouseDoubleClick;
    e.surface = id;
    e.pos = pos;
    e.button = b;
    inject(e);
}

// The two events are queued under separate locks, so an event from another thread can land between
// them.
void HeadlessBackend::injectClick(SurfaceId id, Point pos, MouseButton b, unsigned modifiers) {
    injectMouseDown(id, pos, b, modifiers);
    injectMouseUp(id, pos, b, modifiers);
}

void HeadlessBackend::injectWheel(SurfaceId id, Point pos, int delta) {
    Event e;
    e.type = EventType::MouseWheel;
    e.surface = id;
    e.pos = pos;
    e.wheelDelta = delta;
    inject(e);
}

void HeadlessBackend::injectKeyDown(SurfaceId id, Key k, unsigned modifiers, bool repeat) {
    Event e;
    e.type = EventType::KeyDown;
    e.surface = id;
    e.key = k;
    e.modifiers = modifiers;
    e.repeat = repeat;
    inject(e);
}

void HeadlessBackend::injectKeyUp(SurfaceId id, Key k, unsigned modifiers) {
    Event e;
    e.type = EventType::KeyUp;
    e.surface = id;
    e.key = k;
    e.modifiers = modifiers;
    inject(e);
}

void HeadlessBackend::injectKey(SurfaceId id, Key k, unsigned modifiers) {
    injectKeyDown(id, k, modifiers);
    injectKeyUp(id, k, modifiers);
}

void HeadlessBackend::injectText(SurfaceId id, std::string_view text) {
    Event e;
    e.type = EventType::Text;
    e.surface = id;
    e.text = std::string(text);
    inject(e);
}

// Takes no lock itself, since surfaceBounds, setBounds and inject each do. The event's size is
// clamped in the same way as setBounds clamps it, so the two agree. For an unknown id no bounds
// change, but the event is still queued.
void HeadlessBackend::injectResize(SurfaceId id, Size size) {
    const Rect b = surfaceBounds(id);
    setBounds(id, Rect::fromSize(b.left, b.top, size.width, size.height));
    Event e;
    e.type = EventType::Resized;
    e.surface = id;
    e.size = clampSize(size);
    inject(e);
}

void HeadlessBackend::injectClose(SurfaceId id) {
    Event e;
    e.type = EventType::Close;
    e.surface = id;
    inject(e);
}

void HeadlessBackend::injectQuit() {
    Event e;
    e.type = EventType::Quit;
    inject(e);
}

std::size_t HeadlessBackend::pendingEvents() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.size();
}

// The lock covers only the lookup. Map entries do not move, so the pointer stays valid until that
// surface is destroyed.
const HeadlessBackend::SurfaceInfo* HeadlessBackend::surface(SurfaceId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? nullptr : &it->second;
}

std::vector<SurfaceId> HeadlessBackend::surfaces() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return order_;
}

Bitmap HeadlessBackend::composeScreen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    Bitmap screen(screen_.width, screen_.height, 0x000000);
    // Later surfaces are drawn over earlier ones; activate does not change this order.
    for (SurfaceId id : order_) {
        const SurfaceInfo& s = surfaces_.at(id);
        if (!s.visible) continue;
        const Rect on = s.desc.bounds.intersection(screen.bounds());
        for (int y = on.top; y < on.bottom; ++y) {
            const int sy = y - s.desc.bounds.top;
            if (sy < 0 || sy >= s.pixels.height()) continue;
            // For a surface 100 wide with its left edge at -30, the visible part starts at screen
            // column 0, so sx is 30 and n is 70.
            const int sx = on.left - s.desc.bounds.left;
            const int n = std::min(on.width(), s.pixels.width() - sx);
            if (n > 0) std::memcpy(screen.row(y) + on.left, s.pixels.row(sy) + sx, static_cast<std::size_t>(n) * 4);
        }
    }
    return screen;
}

bool HeadlessBackend::saveScreenshot(SurfaceId id, const std::string& path) const {
    // This comes before the lock because composeScreen takes the mutex itself.
    if (id == 0) return writePng(composeScreen(), path);
    // Held while the PNG is written, so that no present changes the pixels halfway.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = surfaces_.find(id);
    return it != surfaces_.end() && writePng(it->second.pixels, path);
}

}  // namespace vt::platform
