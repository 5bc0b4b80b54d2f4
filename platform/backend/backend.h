#pragma once
// The display: a handful of operations every top-level window goes through. Two implementations:
// SDL2 (real windows) and headless (bitmaps in memory, input injected by tests). Nothing above
// platform/backend/ sees a display library type.
//
// Coordinates: surface bounds are in screen pixels and describe the client area (what presents);
// event positions are relative to the surface's client area.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backend/event.h"
#include "platform/gdi/bitmap.h"
#include "platform/geometry.h"

namespace vt::platform {

enum SurfaceFlags : unsigned {
    kSurfaceVisible = 0x1,    // shown at creation
    kSurfaceResizable = 0x2,  // the user may resize it
    kSurfacePopup = 0x4,      // no frame and no task-bar entry (combo lists, menus)
    kSurfaceTooltip = 0x8,    // no frame, never takes the focus, stays on top
    kSurfaceModal = 0x10,     // a modal dialog: kept above its owner
    kSurfaceNoActivate = 0x20,  // showing it does not take the focus
};

struct SurfaceDesc {
    std::string title;  // 8-bit text
    Rect bounds;        // client area on the screen
    unsigned flags = kSurfaceVisible;
    SurfaceId owner = 0;  // for modal dialogs and pop-ups
};

enum class CursorShape { Arrow, Wait, IBeam, Hand, SizeWE, SizeNS, SizeAll, No };

class Backend {
public:
    virtual ~Backend() = default;

    virtual const char* name() const = 0;

    // 0 when the surface cannot be made.
    virtual SurfaceId createSurface(const SurfaceDesc& desc) = 0;
    virtual void destroySurface(SurfaceId id) = 0;

    // Shows the part `dirty` (surface coordinates) of `pixels`, which holds the whole client area.
    // A bitmap of another size than the surface is shown from its top-left corner.
    virtual bool present(SurfaceId id, const Bitmap& pixels, const Rect& dirty) = 0;

    virtual void setTitle(SurfaceId id, std::string_view title) = 0;
    // Moves and resizes the client area (screen coordinates). Sends no event of its own.
    virtual void setBounds(SurfaceId id, const Rect& bounds) = 0;
    virtual void setVisible(SurfaceId id, bool visible) = 0;
    // Raises the surface and gives it the keyboard focus.
    virtual void activate(SurfaceId id) = 0;
    // Client area on the screen; empty for an unknown surface.
    virtual Rect surfaceBounds(SurfaceId id) const = 0;
    virtual bool isVisible(SurfaceId id) const = 0;

    // Keeps mouse events coming to the surface while a button is held outside it.
    virtual void captureMouse(SurfaceId id, bool capture) = 0;
    // Pointer position on the screen.
    virtual Point cursorPosition() const = 0;
    virtual void setCursor(CursorShape shape) = 0;

    // Takes the next event; false when there is none.
    virtual bool pollEvent(Event& out) = 0;
    // Waits at most timeoutMs milliseconds for an event (0: do not wait).
    virtual bool waitEvent(Event& out, int timeoutMs) = 0;
    // Ends a waitEvent early with a Wake event; safe from any thread.
    virtual void wake() = 0;

    // 8-bit text (code page 1252); empty when the clipboard holds no text.
    virtual std::string clipboardText() = 0;
    virtual void setClipboardText(std::string_view text) = 0;

    virtual Size screenSize() const = 0;
    // The usable part of the screen (without panels and task bars).
    virtual Rect workArea() const = 0;
    // Logical pixels per inch for converting points; 96 unless the display says otherwise.
    virtual int logicalDpi() const { return 96; }
};

enum class BackendKind { Headless, Sdl };

// "headless" or "sdl" (any case); nothing for other names.
std::optional<BackendKind> parseBackendKind(std::string_view name);
// Null when the backend cannot start (no display for SDL).
std::unique_ptr<Backend> createBackend(BackendKind kind);

}  // namespace vt::platform
