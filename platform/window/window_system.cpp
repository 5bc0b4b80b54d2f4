// Start and end of the window layer, classes, registered messages, timers and the desktop.
#include <algorithm>
#include <chrono>

#include "platform/window/classic_look.h"
#include "platform/window/control.h"
#include "platform/window/dialog_state.h"
#include "platform/window/window_internal.h"

namespace vt::platform {
namespace detail {
namespace {
// Holds the whole state of the layer. It is null before InitializeWindowing and again after
// ShutdownWindowing, so code that needs it tests sys() first.
std::unique_ptr<System> g_system;
}

// Defined here, where control.h and dialog_state.h are included: the header only forward-declares
// Control and DialogState, and their unique_ptr members need complete types to delete them.
WindowData::~WindowData() = default;

System* sys() { return g_system.get(); }

WindowData* find(WindowHandle h) {
    System* s = sys();
    if (!s || !h) return nullptr;
    auto it = s->windows.find(h.value);
    return it == s->windows.end() ? nullptr : it->second.get();
}

// Shares ownership, so the record outlives its removal from the map for as long as the caller
// holds the result. The raw pointer from find gives no such protection.
std::shared_ptr<WindowData> findShared(WindowHandle h) {
    System* s = sys();
    if (!s || !h) return nullptr;
    auto it = s->windows.find(h.value);
    return it == s->windows.end() ? nullptr : it->second;
}

// Null when a parent handle on the way up is dead, so callers must test the result even for a
// non-null w.
WindowData* topLevelOf(WindowData* w) {
    while (w && w->isChild()) {
        WindowData* p = find(w->parent);
        if (!p) return nullptr;
        w = p;
    }
    return w;
}

// Adds up the rectangles of the children only; the top-level's own rectangle is in screen
// coordinates and stays out. A window at (5, 5) inside a child at (10, 20) gives (15, 25).
Point originInTopLevel(const WindowData* w) {
    Point p{0, 0};
    while (w && w->isChild()) {
        p.x += w->rect.left;
        p.y += w->rect.top;
        w = find(w->parent);
    }
    return p;
}

Point screenOrigin(const WindowData* w) {
    Point p{0, 0};
    while (w) {
        p.x += w->rect.left;
        p.y += w->rect.top;
        // The test comes after the addition, so the top-level's screen position is counted before
        // the climb ends.
        if (!w->isChild()) break;
        w = find(w->parent);
    }
    return p;
}

bool effectivelyVisible(const WindowData* w) {
    while (w) {
        if (!w->visible()) return false;
        if (!w->isChild()) return true;
        w = find(w->parent);
    }
    // Reached for a null window or a dead parent in the chain; both count as hidden.
    return false;
}

bool effectivelyEnabled(const WindowData* w) {
    while (w) {
        if (!w->enabled()) return false;
        if (!w->isChild()) return true;
        w = find(w->parent);
    }
    return false;
}

// Starts with the window's rectangle in top-level coordinates and only ever shrinks it. A child
// spanning x 10 to 110 in a top-level 80 wide is cut to 10 to 80; a sibling above it that covers x
// 60 to 80 over the full height leaves 10 to 60.
Region visibleRegion(const WindowData* w) {
    if (!effectivelyVisible(w)) return Region{};
    const Point o = originInTopLevel(w);
    Region r(Rect{o.x, o.y, o.x + w->rect.width(), o.y + w->rect.height()});
    // Climb: every ancestor clips, and every sibling above the window (or above an ancestor)
    // covers it.
    const WindowData* child = w;
    while (child && child->isChild()) {
        const WindowData* parent = find(child->parent);
        if (!parent) return Region{};
        const Point po = originInTopLevel(parent);
        r.intersect(Rect{po.x, po.y, po.x + parent->rect.width(), po.y + parent->rect.height()});
        auto it = std::find(parent->children.begin(), parent->children.end(), child->handle);
        if (it != parent->children.end()) {
            // Children are stored bottom to top, so the siblings that can cover this one come
            // after it; the first increment skips the window itself.
            for (++it; it != parent->children.end(); ++it) {
                const WindowData* sib = find(*it);
                if (!sib || !sib->visible()) continue;
                if (sib->exStyle & ex_style::Transparent) continue;
                // The sibling's rectangle is in the parent's client coordinates and must be moved
                // by the parent's origin to match r.
                r.subtract(sib->rect.offsetBy(po.x, po.y));
            }
        }
        if (r.isEmpty()) return r;
        child = parent;
    }
    return r;
}

// Changes only ASCII letters and ignores the locale, so other bytes, such as those of UTF-8 text,
// pass through unchanged.
std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace detail

using namespace detail;

bool InitializeWindowing(Backend& backend, WindowingOptions options) {
    if (g_system) return false;
    if (!options.clock) {
        // The default clock counts from start-up and is steady, so changing the system time does
        // not disturb timers.
        const auto start = std::chrono::steady_clock::now();
        options.clock = [start] {
            return static_cast<std::uint64_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        };
    }
    g_system = std::make_unique<System>();
    g_system->backend = &backend;
    g_system->options = std::move(options);
    setLogicalPixelsPerInch(backend.logicalDpi());
    // Must follow the creation of g_system, because RegisterClass refuses while sys() is null.
    registerBuiltinClasses();
    return true;
}

// Windows are destroyed while the system still exists, so their procedures can still call the
// layer. The last top-level is looked up afresh each round because one destruction may remove
// several; the guard bounds the loop if the list never empties.
void ShutdownWindowing() {
    System* s = sys();
    if (!s) return;
    // Top-level windows take their children and owned windows with them.
    for (int guard = 0; guard < 100000 && !s->topLevels.empty(); ++guard) DestroyWindow(s->topLevels.back());
    s->dcs.clear();
    s->windows.clear();
    g_system.reset();
}

bool IsWindowingInitialized() { return sys() != nullptr; }
Backend* CurrentBackend() { return sys() ? sys()->backend : nullptr; }
std::uint64_t CurrentTime() { return sys() ? sys()->options.clock() : 0; }
int GetCaretBlinkTime() { return sys() ? std::max(0, sys()->options.caretBlinkMs) : 0; }

bool RegisterClass(const WindowClass& cls) {
    System* s = sys();
    if (!s || cls.name.empty() || !cls.proc) return false;
    const std::string key = lowerCase(cls.name);
    if (s->classes.count(key)) return false;
    // The record keeps the name as the caller spelled it; only the map key is in lower case.
    auto rec = std::make_shared<ClassRecord>();
    rec->info = cls;
    s->classes[key] = std::move(rec);
    return true;
}

bool UnregisterClass(std::string_view name) {
    System* s = sys();
    if (!s) return false;
    auto it = s->classes.find(lowerCase(name));
    if (it == s->classes.end() || it->second->windows > 0) return false;
    s->classes.erase(it);
    return true;
}

bool GetClassInfo(std::string_view name, WindowClass& out) {
    System* s = sys();
    if (!s) return false;
    auto it = s->classes.find(lowerCase(name));
    if (it == s->classes.end()) return false;
    out = it->second->info;
    return true;
}

// A number is the name's index plus FirstRegistered, so entries must never be removed or
// reordered. Known names are searched first and are still found when the range is full.
Message RegisterWindowMessage(std::string_view name) {
    System* s = sys();
    if (!s || name.empty()) return 0;
    const std::string key = lowerCase(name);
    for (std::size_t i = 0; i < s->registeredMessages.size(); ++i)
        if (s->registeredMessages[i] == key) return static_cast<Message>(msg::FirstRegistered + i);
    // The range includes both ends, so it is full at LastRegistered - FirstRegistered + 1 names.
    if (s->registeredMessages.size() > msg::LastRegistered - msg::FirstRegistered) return 0;
    s->registeredMessages.push_back(key);
    return static_cast<Message>(msg::FirstRegistered + s->registeredMessages.size() - 1);
}

bool SetTimer(WindowHandle h, std::uintptr_t id, int intervalMs) {
    System* s = sys();
    if (!s || !find(h)) return false;
    const std::uint64_t interval = static_cast<std::uint64_t>(std::max(1, intervalMs));
    const std::uint64_t now = s->options.clock();
    for (TimerRecord& t : s->timers) {
        if (t.window == h && t.id == id) {
            t.interval = interval;
            // Restarting counts from now and drops the time already waited: a 250 ms timer set at
            // 1000 is due at 1250, but set again at 1100 it is due at 1350.
            t.due = now + interval;
            return true;
        }
    }
    s->timers.push_back({h, id, interval, now + interval});
    return true;
}

// Removing one match is enough, since SetTimer keeps a single record per window and id.
bool KillTimer(WindowHandle h, std::uintptr_t id) {
    System* s = sys();
    if (!s) return false;
    auto it = std::find_if(s->timers.begin(), s->timers.end(),
                           [&](const TimerRecord& t) { return t.window == h && t.id == id; });
    if (it == s->timers.end()) return false;
    s->timers.erase(it);
    return true;
}

std::string GetClipboardText() { return sys() ? sys()->backend->clipboardText() : std::string(); }
void SetClipboardText(std::string_view text) {
    if (sys()) sys()->backend->setClipboardText(text);
}
Size GetScreenSize() { return sys() ? sys()->backend->screenSize() : Size{}; }
Rect GetWorkArea() { return sys() ? sys()->backend->workArea() : Rect{}; }

int GetSystemMetric(SystemMetric m) {
    switch (m) {
        case SystemMetric::CaptionHeight: return 23;
        case SystemMetric::ScrollBarWidth: return scaledToDisplay(17);
        case SystemMetric::ScrollArrowSize: return scaledToDisplay(17);
        case SystemMetric::EdgeWidth: return scaledEdgeWidth(Edge::Sunken);
        case SystemMetric::BorderWidth: return bevelThickness();
        case SystemMetric::DoubleClickWidth: return 4;
        case SystemMetric::ScreenWidth: return GetScreenSize().width;
        case SystemMetric::ScreenHeight: return GetScreenSize().height;
    }
    // Reached only by a value outside the enumeration.
    return 0;
}

}  // namespace vt::platform
