/*
 * Shows surfaces as SDL2 windows and turns SDL events into the toolkit's own. Each surface has a
 * window, a renderer and a texture: present uploads changed pixels to the texture and limits how
 * often frames are shown, and waitEvent shows the frames left over before it waits. Incoming
 * events pass through translate, which finds the surface by window id and drops what the toolkit
 * has no use for. Two remembered focus ids keep the keyboard with the last active surface while
 * tooltips and pop-ups come and go. start must succeed before the backend is used, and one started
 * instance can exist at a time.
 */
#include "platform/backend/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <deque>
#include <map>
#include <string>

#include "platform/backend/sdl/sdl_keys.h"
#include "platform/gdi/code_page.h"

namespace vt::platform {

namespace {

// Claimed in start and given back by the destructor or a failed start. SDL's state is shared by
// the whole process, so one instance calling SDL_Quit would pull the library from under another.
std::atomic<bool> gInstanceAlive{false};

class SdlBackend final : public Backend {
public:
    SdlBackend() = default;
    ~SdlBackend() override;

    // False when another instance is alive, when SDL's video part fails to start, or when SDL
    // chose an unseen driver nobody asked for.
    bool start();

    const char* name() const override { return "sdl"; }
    SurfaceId createSurface(const SurfaceDesc& desc) override;
    void destroySurface(SurfaceId id) override;
    bool present(SurfaceId id, const Bitmap& pixels, const Rect& dirty) override;
    void setTitle(SurfaceId id, std::string_view title) override;
    void setBounds(SurfaceId id, const Rect& bounds) override;
    void setVisible(SurfaceId id, bool visible) override;
    void activate(SurfaceId id) override;
    Rect surfaceBounds(SurfaceId id) const override;
    bool isVisible(SurfaceId id) const override;
    void captureMouse(SurfaceId id, bool capture) override;
    Point cursorPosition() const override;
    void setCursor(CursorShape shape) override;
    bool pollEvent(Event& out) override { return waitEvent(out, 0); }
    bool waitEvent(Event& out, int timeoutMs) override;
    void wake() override;
    std::string clipboardText() override;
    void setClipboardText(std::string_view text) override;
    Size screenSize() const override;
    Rect workArea() const override;

private:
    // Plain handles without a destructor, so the struct can be copied into the map. destroySurface
    // and the backend's destructor free them.
    struct Surface {
        SDL_Window* window = nullptr;
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;
        // Size of the bitmap last uploaded, which may differ from the window's size; zero without
        // a texture.
        Size textureSize{};
        unsigned flags = 0;
        bool visible = false;
        Uint64 lastRender = 0;       // SDL ticks of the last frame shown
        bool renderPending = false;  // the texture holds pixels not shown yet
    };

    // Shortest time between two frames of one surface, in milliseconds: about 60 frames a second.
    static constexpr Uint64 kFrameMs = 16;
    // Shows the frames still pending: all of them (before waiting), or those whose time is due.
    void renderPending(bool all);
    Surface* find(SurfaceId id);
    const Surface* find(SurfaceId id) const;
    SurfaceId surfaceOf(Uint32 windowId) const;
    // Keys typed while a quiet surface holds the display's focus belong to the last active one.
    SurfaceId keyboardTarget(Uint32 windowId) const {
        const SurfaceId id = surfaceOf(windowId);
        // If the last active surface has been destroyed, its id is no longer found and the keys go
        // to the quiet surface itself.
        if (id && isQuiet(id) && find(lastActive_)) return lastActive_;
        return id;
    }
    bool translate(const SDL_Event& in, Event& out);
    void render(Surface& s);
    // Tooltips, pop-ups and no-activate surfaces never hold the keyboard.
    static bool quiet(const Surface& s) {
        return (s.flags & (kSurfaceNoActivate | kSurfaceTooltip | kSurfacePopup)) != 0;
    }
    bool isQuiet(SurfaceId id) const {
        const Surface* s = find(id);
        return s && quiet(*s);
    }

    bool started_ = false;
    // Event number handed out by SDL at start. SDL returns the largest Uint32 when it has none
    // left, and wake then does nothing.
    Uint32 wakeType_ = 0;
    std::map<SurfaceId, Surface> surfaces_;
    // From SDL's window id to ours. It must gain and lose entries together with surfaces_, or
    // events would be dropped or name a dead surface.
    std::map<Uint32, SurfaceId> byWindow_;
    SurfaceId nextId_ = 1;
    SurfaceId lastActive_ = 0;   // the surface that last gained the keyboard focus
    SurfaceId focusHolder_ = 0;  // the same while it still holds it, as far as we know
    bool anyQuietVisible() const {
        for (const auto& [id, s] : surfaces_)
            if (quiet(s) && s.visible) return true;
        return false;
    }
    // One slot per CursorShape value, filled on first use by setCursor and kept until the backend
    // goes.
    std::array<SDL_Cursor*, 8> cursors_{};
};

// Textures go before their renderer, since destroying a renderer frees its textures too, and
// everything goes before SDL_Quit. After a failed start started_ is false, so the claim of another
// live instance stays untouched.
SdlBackend::~SdlBackend() {
    for (auto& [id, s] : surfaces_) {
        if (s.texture) SDL_DestroyTexture(s.texture);
        if (s.renderer) SDL_DestroyRenderer(s.renderer);
        if (s.window) SDL_DestroyWindow(s.window);
    }
    surfaces_.clear();
    for (SDL_Cursor*& c : cursors_)
        if (c) SDL_FreeCursor(c);
    if (started_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        gInstanceAlive = false;
    }
}

bool SdlBackend::start() {
    bool expected = false;
    // Test and claim in one atomic step, so of two simultaneous starts only one gets past.
    if (!gInstanceAlive.compare_exchange_strong(expected, true)) return false;
    // The program decides what closing its last window means; clicks that activate a window
    // also reach it, as users expect from desktop programs.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // Gives the claim back so that a later attempt can succeed.
        gInstanceAlive = false;
        return false;
    }
    // Without a display SDL falls back to a driver that shows nothing; a program running
    // unseen would still hold the single instance. Such a driver only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool unseen = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    // With SDL_VIDEODRIVER unset and "offscreen" chosen, start fails; with the variable set to
    // "dummy" and that driver in use, it goes on. The case of the name does not matter.
    if (unseen && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        gInstanceAlive = false;
        return false;
    }
    started_ = true;
    wakeType_ = SDL_RegisterEvents(1);
    // SDL sends typed characters as text events only while text input is on, so it stays on for
    // the whole run.
    SDL_StartTextInput();
    return true;
}

SdlBackend::Surface* SdlBackend::find(SurfaceId id) {
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? nullptr : &it->second;
}

const SdlBackend::Surface* SdlBackend::find(SurfaceId id) const {
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? nullptr : &it->second;
}

SurfaceId SdlBackend::surfaceOf(Uint32 windowId) const {
    auto it = byWindow_.find(windowId);
    return it == byWindow_.end() ? 0 : it->second;
}

SurfaceId SdlBackend::createSurface(const SurfaceDesc& desc) {
    // The window is made hidden, so that its map entries and modal owner are in place before
    // setVisible shows it and deals with the focus.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (desc.flags & kSurfaceResizable) flags |= SDL_WINDOW_RESIZABLE;
    // The tooltip flag wins when the pop-up flag is set as well.
    if (desc.flags & kSurfaceTooltip)
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_TOOLTIP | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP;
    else if (desc.flags & kSurfacePopup)
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
    // An empty rectangle still gives a window of 1 by 1.
    const int w = std::clamp(desc.bounds.width(), 1, Bitmap::kMaxDimension);
    const int h = std::clamp(desc.bounds.height(), 1, Bitmap::kMaxDimension);
    const std::string title = ansiToUtf8(desc.title);
    Surface s;
    s.window = SDL_CreateWindow(title.c_str(), desc.bounds.left, desc.bounds.top, w, h, flags);
    if (!s.window) return 0;
    s.renderer = SDL_CreateRenderer(s.window, -1, 0);
    // The first try leaves the choice of driver to SDL; the software renderer is the fallback
    // where that fails.
    if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    if (!s.renderer) {
        SDL_DestroyWindow(s.window);
        return 0;
    }
    s.flags = desc.flags;
    const SurfaceId id = nextId_++;
    byWindow_[SDL_GetWindowID(s.window)] = id;
    // With an unknown owner the surface is still created, just not tied to another window.
    if (desc.owner && (desc.flags & kSurfaceModal))
        if (const Surface* owner = find(desc.owner)) SDL_SetWindowModalFor(s.window, owner->window);
    surfaces_.emplace(id, s);
    // Must follow the insertion, because setVisible looks the surface up by its id.
    if (desc.flags & kSurfaceVisible) setVisible(id, true);
    return id;
}

void SdlBackend::destroySurface(SurfaceId id) {
    Surface* s = find(id);
    if (!s) return;
    // The window id can only be asked for while the window exists. Events still queued for it find
    // no surface afterwards and are dropped by translate.
    byWindow_.erase(SDL_GetWindowID(s->window));
    // Forgetting the id here keeps later focus and key handling from aiming at a dead surface.
    if (lastActive_ == id) lastActive_ = 0;
    if (focusHolder_ == id) focusHolder_ = 0;
    if (s->texture) SDL_DestroyTexture(s->texture);
    SDL_DestroyRenderer(s->renderer);
    SDL_DestroyWindow(s->window);
    surfaces_.erase(id);
}

// Draws the texture unscaled from the top-left corner. Where the window is larger, the grey of the
// clear shows: a 300 by 200 texture in a 400 by 200 window leaves 100 columns grey on the right.
void SdlBackend::render(Surface& s) {
    if (!s.texture) return;
    SDL_SetRenderDrawColor(s.renderer, 0xF0, 0xF0, 0xF0, 0xFF);
    SDL_RenderClear(s.renderer);
    const SDL_Rect whole{0, 0, s.textureSize.width, s.textureSize.height};
    SDL_RenderCopy(s.renderer, s.texture, &whole, &whole);
    SDL_RenderPresent(s.renderer);
}

bool SdlBackend::present(SurfaceId id, const Bitmap& pixels, const Rect& dirty) {
    Surface* s = find(id);
    // An empty bitmap counts as a failure and leaves the previous texture in place.
    if (!s || pixels.isEmpty()) return false;
    // A change of bitmap size needs a new texture. In that case the dirty area is ignored and
    // everything is uploaded.
    if (!s->texture || s->textureSize != pixels.size()) {
        if (s->texture) SDL_DestroyTexture(s->texture);
        // The bitmap's 0xAARRGGBB words are this format exactly; no conversion on upload.
        s->texture = SDL_CreateTexture(s->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       pixels.width(), pixels.height());
        if (!s->texture) {
            s->textureSize = {};
            return false;
        }
        SDL_SetTextureBlendMode(s->texture, SDL_BLENDMODE_NONE);
        s->textureSize = pixels.size();
        // A new texture holds nothing yet: fill all of it.
        SDL_UpdateTexture(s->texture, nullptr, pixels.data(), pixels.strideBytes());
    } else {
        // Clipping keeps SDL from reading outside the bitmap. The stride is that of the whole
        // bitmap, as the source is a window into its rows.
        const Rect area = dirty.intersection(pixels.bounds());
        if (!area.isEmpty()) {
            const SDL_Rect r{area.left, area.top, area.width(), area.height()};
            SDL_UpdateTexture(s->texture, &r, pixels.row(area.top) + area.left, pixels.strideBytes());
        }
    }
    // Long work presents after every small change (a progress step, a figure); a frame costs
    // far more than the change, above all on a software-rendered display. Frames are shown at
    // most every kFrameMs; what is left over is shown before the loop next waits for input.
    const Uint64 now = SDL_GetTicks64();
    // With a frame shown at 1000 ms, a present at 1010 only updates the texture and marks it
    // pending, while one at 1016 is drawn. Later presents add to the same texture, so no change is
    // lost by skipping a frame.
    if (now - s->lastRender >= kFrameMs) {
        render(*s);
        s->lastRender = now;
        s->renderPending = false;
    } else {
        s->renderPending = true;
    }
    return true;
}

void SdlBackend::renderPending(bool all) {
    const Uint64 now = SDL_GetTicks64();
    for (auto& [id, surface] : surfaces_) {
        // With all set, every pending surface is drawn; otherwise one last drawn at 1000 ms has to
        // wait until 1016.
        if (!surface.renderPending || (!all && now - surface.lastRender < kFrameMs)) continue;
        render(surface);
        surface.lastRender = now;
        surface.renderPending = false;
    }
}

void SdlBackend::setTitle(SurfaceId id, std::string_view title) {
    if (Surface* s = find(id)) SDL_SetWindowTitle(s->window, ansiToUtf8(title).c_str());
}

// The texture keeps the last bitmap until a present brings one of another size.
void SdlBackend::setBounds(SurfaceId id, const Rect& bounds) {
    Surface* s = find(id);
    if (!s) return;
    SDL_SetWindowPosition(s->window, bounds.left, bounds.top);
    SDL_SetWindowSize(s->window, std::clamp(bounds.width(), 1, Bitmap::kMaxDimension),
                      std::clamp(bounds.height(), 1, Bitmap::kMaxDimension));
}

void SdlBackend::setVisible(SurfaceId id, bool visible) {
    Surface* s = find(id);
    if (!s) return;
    if (visible) {
        const bool keepFocus = quiet(*s);
        // The holder has to be noted before showing, because showing may already move the focus.
        // If SDL reports no focused window, the last known holder stands in for it.
        SDL_Window* before = SDL_GetKeyboardFocus();
        if (!before && focusHolder_) before = find(focusHolder_) ? find(focusHolder_)->window : nullptr;
        // SDL reads this hint while showing the window, so it is set just before and put back
        // after; otherwise the next ordinary window would open without the focus.
        SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, keepFocus ? "1" : "0");
        SDL_ShowWindow(s->window);
        SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "0");
        // Without a window manager every mapped window takes the focus; give it back.
        if (keepFocus && before && before != s->window) SDL_SetWindowInputFocus(before);
    } else {
        SDL_HideWindow(s->window);
    }
    // The program's own record of what it asked for, used by isVisible, activate and
    // anyQuietVisible. No window event changes it.
    s->visible = visible;
}

void SdlBackend::activate(SurfaceId id) {
    Surface* s = find(id);
    if (!s) return;
    SDL_RaiseWindow(s->window);
    // Raising asks a window manager for the focus; without one the keyboard would stay with the
    // window that went (a closed dialog), so take it explicitly.
    if (s->visible) SDL_SetWindowInputFocus(s->window);
}

// Asks SDL each time rather than keeping a copy, so moves and resizes by the user are included.
Rect SdlBackend::surfaceBounds(SurfaceId id) const {
    const Surface* s = find(id);
    if (!s) return {};
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(s->window, &x, &y);
    SDL_GetWindowSize(s->window, &w, &h);
    return Rect::fromSize(x, y, w, h);
}

bool SdlBackend::isVisible(SurfaceId id) const {
    const Surface* s = find(id);
    return s && s->visible;
}

void SdlBackend::captureMouse(SurfaceId id, bool capture) {
    // A release is let through even for an unknown id, so capture can still be ended after its
    // surface was destroyed. SDL is not told which surface asked.
    if (!find(id) && capture) return;
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

Point SdlBackend::cursorPosition() const {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return {x, y};
}

void SdlBackend::setCursor(CursorShape shape) {
    const auto index = static_cast<std::size_t>(shape);
    if (index >= cursors_.size()) return;
    // The order must match CursorShape, whose value is the index here and into cursors_.
    static constexpr SDL_SystemCursor kSystem[] = {
        SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_WAIT,   SDL_SYSTEM_CURSOR_IBEAM,   SDL_SYSTEM_CURSOR_HAND,
        SDL_SYSTEM_CURSOR_SIZEWE, SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZEALL, SDL_SYSTEM_CURSOR_NO,
    };
    if (!cursors_[index]) cursors_[index] = SDL_CreateSystemCursor(kSystem[index]);
    // If the cursor could not be made, the current one stays and the next call tries again.
    if (cursors_[index]) SDL_SetCursor(cursors_[index]);
}

// Fills out and returns true when the event matters to the toolkit. On false, out may be partly
// filled and must not be used.
bool SdlBackend::translate(const SDL_Event& in, Event& out) {
    out = Event{};
    switch (in.type) {
    case SDL_QUIT:
        out.type = EventType::Quit;
        return true;
    case SDL_WINDOWEVENT: {
        out.surface = surfaceOf(in.window.windowID);
        if (!out.surface) return false;
        switch (in.window.event) {
        case SDL_WINDOWEVENT_EXPOSED: {
            Surface* s = find(out.surface);
            // Drawing at once repairs the window even if the program is slow to answer the Expose
            // event.
            if (s) render(*s);  // the texture still holds the last frame
            out.type = EventType::Expose;
            const Rect b = surfaceBounds(out.surface);
            // SDL does not say which part was uncovered, so the whole client area is reported.
            out.rect = {0, 0, b.width(), b.height()};
            return true;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.type = EventType::Resized;
            out.size = {in.window.data1, in.window.data2};
            return true;
        case SDL_WINDOWEVENT_MOVED:
            out.type = EventType::Moved;
            out.pos = {in.window.data1, in.window.data2};
            return true;
        case SDL_WINDOWEVENT_LEAVE: out.type = EventType::MouseLeave; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // Focus changes of quiet surfaces are not reported and leave lastActive_ alone, which
            // is how keyboardTarget can still find the surface the user was typing in.
            if (isQuiet(out.surface)) return false;
            lastActive_ = focusHolder_ = out.surface;
            out.type = EventType::FocusGained;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (isQuiet(out.surface)) return false;
            // While a quiet surface is up, the loss is most likely its doing and is undone at once.
            if (focusHolder_ == out.surface && !anyQuietVisible()) focusHolder_ = 0;
            out.type = EventType::FocusLost;
            return true;
        case SDL_WINDOWEVENT_CLOSE: out.type = EventType::Close; return true;
        default: return false;
        }
    }
    case SDL_MOUSEMOTION: {
        out.surface = surfaceOf(in.motion.windowID);
        if (!out.surface) return false;
        out.type = EventType::MouseMove;
        out.pos = {in.motion.x, in.motion.y};
        // Left and middle held together give 1 + 4 = 5.
        if (in.motion.state & SDL_BUTTON_LMASK) out.buttons |= 1;
        if (in.motion.state & SDL_BUTTON_RMASK) out.buttons |= 2;
        if (in.motion.state & SDL_BUTTON_MMASK) out.buttons |= 4;
        out.modifiers = sdl::modifiersFromSdl(SDL_GetModState());
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        out.surface = surfaceOf(in.button.windowID);
        if (!out.surface) return false;
        switch (in.button.button) {
        case SDL_BUTTON_LEFT: out.button = MouseButton::Left; break;
        case SDL_BUTTON_RIGHT: out.button = MouseButton::Right; break;
        case SDL_BUTTON_MIDDLE: out.button = MouseButton::Middle; break;
        // Further buttons, such as the side buttons of a mouse, produce no event.
        default: return false;
        }
        // SDL counts quick presses on and on, so even counts are taken as double clicks: presses 1
        // to 4 arrive as down, double, down, double.
        if (in.type == SDL_MOUSEBUTTONUP) out.type = EventType::MouseUp;
        else out.type = (in.button.clicks >= 2 && in.button.clicks % 2 == 0) ? EventType::MouseDoubleClick
                                                                              : EventType::MouseDown;
        out.pos = {in.button.x, in.button.y};
        out.modifiers = sdl::modifiersFromSdl(SDL_GetModState());
        return true;
    }
    case SDL_MOUSEWHEEL: {
        out.surface = surfaceOf(in.wheel.windowID);
        if (!out.surface) return false;
        // High-resolution wheels and touchpads report fractions: 0.5 of a notch becomes 60. With
        // flipped scrolling the sign is turned back so that positive still means away from the
        // user. Steps that round to 0 are dropped.
        float dy = in.wheel.preciseY;
        if (in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
        out.wheelDelta = static_cast<int>(std::lround(dy * 120.0f));
        if (out.wheelDelta == 0) return false;
        out.type = EventType::MouseWheel;
        int x = 0, y = 0;
        // The position is the current pointer in the window that has the mouse, not one recorded
        // with the event.
        SDL_GetMouseState(&x, &y);
        out.pos = {x, y};
        out.modifiers = sdl::modifiersFromSdl(SDL_GetModState());
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        out.surface = keyboardTarget(in.key.windowID);
        if (!out.surface) return false;
        out.type = in.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
        out.key = sdl::keyFromSdl(in.key.keysym.sym);
        out.modifiers = sdl::modifiersFromSdl(in.key.keysym.mod);
        out.repeat = in.key.repeat != 0;
        // Keys without a code of our own are dropped here; characters they type still come as
        // text.
        return out.key != Key::Unknown;
    }
    case SDL_TEXTINPUT: {
        out.surface = keyboardTarget(in.text.windowID);
        if (!out.surface) return false;
        out.type = EventType::Text;
        out.text = utf8ToAnsi(in.text.text, 0);  // characters outside the code page are dropped
        return !out.text.empty();
    }
    default:
        // The number is known only at run time, so it cannot be a case label. The first test rules
        // out the failed registration.
        if (wakeType_ != static_cast<Uint32>(-1) && in.type == wakeType_) {
            out.type = EventType::Wake;
            return true;
        }
        return false;
    }
}

bool SdlBackend::waitEvent(Event& out, int timeoutMs) {
    // A poll draws only the frames that are due, so a busy loop keeps the frame limit; a real wait
    // draws them all, since nothing else might do so for a while.
    renderPending(timeoutMs > 0);
    // The end is fixed once, so ignored events do not lengthen the wait: after one at 30 ms of a
    // 100 ms time-out, 70 ms remain.
    const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(std::max(0, timeoutMs));
    for (;;) {
        SDL_Event ev;
        int got;
        const Uint64 now = SDL_GetTicks64();
        // Past the deadline the loop still polls, so events already queued are looked at until one
        // translates or the queue is empty.
        if (timeoutMs <= 0 || now >= deadline) got = SDL_PollEvent(&ev);
        else got = SDL_WaitEventTimeout(&ev, static_cast<int>(deadline - now));
        if (!got) return false;
        if (translate(ev, out)) return true;
    }
}

void SdlBackend::wake() {
    if (wakeType_ == static_cast<Uint32>(-1)) return;
    SDL_Event ev;
    SDL_zero(ev);
    // SDL_PushEvent may be called from any thread and ends a running SDL_WaitEventTimeout;
    // translate then recognises the type.
    ev.type = wakeType_;
    SDL_PushEvent(&ev);
}

std::string SdlBackend::clipboardText() {
    if (!SDL_HasClipboardText()) return {};
    char* text = SDL_GetClipboardText();
    if (!text) return {};
    std::string out = utf8ToAnsi(text);
    // The text was allocated by SDL and must go back through SDL_free, once it has been converted
    // into our own string.
    SDL_free(text);
    return out;
}

void SdlBackend::setClipboardText(std::string_view text) {
    SDL_SetClipboardText(ansiToUtf8(text).c_str());
}

Size SdlBackend::screenSize() const {
    SDL_Rect r{0, 0, 0, 0};
    // A fixed size stands in when the first display cannot be queried, so callers get a usable
    // screen.
    if (SDL_GetDisplayBounds(0, &r) != 0) return {1024, 768};
    return {r.w, r.h};
}

Rect SdlBackend::workArea() const {
    SDL_Rect r{0, 0, 0, 0};
    // Failure or an empty area falls back to the whole screen. With a 30-pixel panel on top of a
    // 1920 by 1080 display, the result runs from y 30 to 1080.
    if (SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0) {
        const Size s = screenSize();
        return {0, 0, s.width, s.height};
    }
    return Rect::fromSize(r.x, r.y, r.w, r.h);
}

}  // namespace

std::unique_ptr<Backend> createSdlBackend() {
    auto backend = std::make_unique<SdlBackend>();
    // The half-made object is destroyed on this path; its started_ is false, so the destructor
    // leaves SDL alone.
    if (!backend->start()) return nullptr;
    return backend;
}

}  // namespace vt::platform
