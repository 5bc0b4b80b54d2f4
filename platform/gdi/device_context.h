#pragma once
// A device context over a Bitmap: origin, clipping, pen, brush, colours, font, and the drawing
// operations the toolkit paints with.
//
// Coordinates. Operations take logical coordinates; a pixel lands at device (bitmap) position
// logical + origin. Rectangles are half-open (right and bottom are not drawn).
//
// Clipping. Drawing reaches a pixel only when it lies in the bitmap, in the base clip and in the
// clip. The base clip is the owner's limit (a child window's visible part on its top-level bitmap)
// and is in device coordinates; the clip is the painter's own (setClipRect and friends, logical
// coordinates converted with the origin at the time of the call). Both may be "none" (no limit).
//
// State. DcState holds everything a painter changes (origin, clip, pen, brush, colours, mode,
// alignment, font, current position); state()/setState() or save()/restore() put it back after a
// paint. The base clip is not part of it.
//
// Pixels written by any operation get alpha 0xFF.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/color.h"
#include "platform/gdi/font.h"
#include "platform/gdi/region.h"

namespace vt::platform {

enum class PenStyle {
    Solid,
    Dot,   // every other pixel along the line (width 1 only; wider dotted pens draw solid)
    None,  // outlines are not drawn
};

struct Pen {
    Color color = 0x000000;
    int width = 1;  // pixels; values below 1 draw as 1, above 4096 as 4096
    PenStyle style = PenStyle::Solid;
    friend bool operator==(const Pen&, const Pen&) = default;
};

enum class BrushStyle {
    Solid,
    None,     // shapes are not filled
    Checker,  // 1-pixel checkerboard of color and color2, aligned to the bitmap (scroll bar troughs)
};

struct Brush {
    Color color = 0xFFFFFF;
    BrushStyle style = BrushStyle::Solid;
    Color color2 = 0xFFFFFF;
    friend bool operator==(const Brush&, const Brush&) = default;
};

enum class BackgroundMode { Transparent, Opaque };

// Where textOut's (x, y) sits on the text: one horizontal and one vertical flag.
enum TextAlign : unsigned {
    kAlignLeft = 0x0,
    kAlignRight = 0x2,
    kAlignCenter = 0x6,
    kAlignTop = 0x0,
    kAlignBottom = 0x8,
    kAlignBaseline = 0x18,
};
constexpr unsigned kAlignHorizontalMask = 0x6;
constexpr unsigned kAlignVerticalMask = 0x18;

// drawText layout flags.
enum DrawTextFlags : unsigned {
    kTextLeft = 0x0,
    kTextCenter = 0x1,      // horizontally
    kTextRight = 0x2,
    kTextTop = 0x0,
    kTextVCenter = 0x4,     // single line only
    kTextBottom = 0x8,      // single line only
    kTextWordBreak = 0x10,  // wrap at spaces to the rectangle's width; CR, LF and CR LF break lines
    kTextSingleLine = 0x20, // one line; CR and LF are kept (and, as control characters, show nothing)
    kTextNoClip = 0x100,    // do not clip to the rectangle
    kTextCalcRect = 0x400,  // measure only: set the rectangle's right (single line) and bottom
    kTextNoPrefix = 0x800,  // '&' is an ordinary character
    kTextEndEllipsis = 0x8000,  // single line: cut with "..." when too wide
    kTextHidePrefix = 0x100000, // drop '&' prefixes but draw no underline
};

struct DcState {
    Point origin{};
    std::optional<Region> clip;  // device coordinates; none = no limit of the painter's own
    Pen pen{};
    Brush brush{};
    Color textColor = 0x000000;
    Color backColor = 0xFFFFFF;
    BackgroundMode backgroundMode = BackgroundMode::Opaque;
    unsigned textAlign = kAlignLeft | kAlignTop;
    FontRef font;  // null = Font::defaultFont()
    Point position{};  // current position for lineTo, logical
};

class DeviceContext {
public:
    // A context over the whole bitmap. The bitmap must outlive the context; it may change size
    // (the clip follows).
    explicit DeviceContext(Bitmap& target);
    // A context for a part of the bitmap: origin at that part's top-left and base clip to it.
    DeviceContext(Bitmap& target, const Rect& deviceArea);

    Bitmap& target() { return *target_; }
    const Bitmap& target() const { return *target_; }

    // --- state ---
    const DcState& state() const { return state_; }
    void setState(const DcState& s);
    // Pushes the state; answers the new depth (1 for the first save).
    int save();
    // Pops back to the state saved at `depth` (default: the last save); false when there is none.
    bool restore(int depth = -1);

    // --- origin ---
    void setOrigin(Point deviceOffset) { state_.origin = deviceOffset; }
    Point origin() const { return state_.origin; }
    void offsetOrigin(int dx, int dy) { state_.origin.x += dx; state_.origin.y += dy; }

    // --- clipping ---
    void setBaseClip(std::optional<Region> deviceRegion);
    const std::optional<Region>& baseClip() const { return baseClip_; }
    void setClipRect(const Rect& logical);
    void setClipRegion(const Region& logical);
    void intersectClipRect(const Rect& logical);
    void excludeClipRect(const Rect& logical);
    void resetClip();  // back to no clip of the painter's own
    // Bounding box of what can be drawn, logical; empty when nothing can.
    Rect clipBox() const;
    bool ptVisible(Point logical) const;
    bool rectVisible(const Rect& logical) const;
    // The effective clip in device coordinates (bitmap, base clip and clip intersected).
    const Region& effectiveClip() const;

    // --- drawing objects and colours ---
    void setPen(const Pen& p) { state_.pen = p; }
    const Pen& pen() const { return state_.pen; }
    void setBrush(const Brush& b) { state_.brush = b; }
    const Brush& brush() const { return state_.brush; }
    void setTextColor(Color c) { state_.textColor = c; }
    Color textColor() const { return state_.textColor; }
    void setBackColor(Color c) { state_.backColor = c; }
    Color backColor() const { return state_.backColor; }
    void setBackgroundMode(BackgroundMode m) { state_.backgroundMode = m; }
    BackgroundMode backgroundMode() const { return state_.backgroundMode; }
    void setTextAlign(unsigned align) { state_.textAlign = align; }
    unsigned textAlign() const { return state_.textAlign; }
    void setFont(FontRef f) { state_.font = std::move(f); }
    // The selected font, or the default font; null only when no font file could be loaded at all.
    const FontRef& font() const;

    // --- pixels ---
    void setPixel(int x, int y, Color c);
    // kInvalidColor outside the bitmap or the clip.
    Color pixel(int x, int y) const;

    // --- fills and outlines ---
    void fillRect(const Rect& r, Color c);
    void fillRect(const Rect& r, const Brush& b);
    void fillRegion(const Region& logical, Color c);
    // 1-pixel outline just inside r.
    void frameRect(const Rect& r, Color c);
    // Inverts the RGB of every pixel in r.
    void invertRect(const Rect& r);
    // Dotted 1-pixel outline just inside r, drawn by inverting every other pixel, so drawing it
    // twice restores the pixels. The dots follow a checkerboard of the bitmap's pixels.
    void drawFocusRect(const Rect& r);

    // --- lines: current pen, end point not drawn ---
    // A 1-pixel line covers the pixels nearest the exact line from the start up to, not including,
    // the end point. A wider pen puts a w x w square on each of those pixels (rows and columns
    // c - (w-1)/2 .. c + w/2), so ends are square and an axis-aligned line is a w-thick bar.
    void moveTo(int x, int y) { state_.position = {x, y}; }
    void lineTo(int x, int y);
    Point currentPosition() const { return state_.position; }
    void line(Point from, Point to) { moveTo(from.x, from.y); lineTo(to.x, to.y); }
    // Lines through the points in turn; the last point is not drawn.
    void polyline(std::span<const Point> points);

    // --- shapes: filled with the brush, outlined with the pen ---
    // The outline lies inside r: with a pen of width w it covers the outer w pixels of r.
    void rectangle(const Rect& r);
    // Closed polygon; the interior (even-odd rule, pixel centres) with the brush, then the edges
    // with the pen, every vertex included.
    void polygon(std::span<const Point> points);
    // Ellipse inscribed in r (pixel centres inside the ellipse); the outline is the filled
    // area's rim, pen-width thick.
    void ellipse(const Rect& r);

    // --- text ---
    // Draws text at (x, y) per the text alignment, in the text colour; in opaque mode the text's
    // cell (advance width x font height) is first filled with the back colour. Answers the width.
    int textOut(int x, int y, std::string_view text);
    // Lays text out in r per DrawTextFlags, lines one font height apart. '&' marks the next
    // character as a mnemonic (underlined) unless kTextNoPrefix. Answers the height of the text
    // drawn or measured; with kTextCalcRect nothing is drawn and r is updated. An empty text
    // draws nothing and measures 0 x 0. The state (clip, alignment) is left as it was.
    int drawText(Rect& r, std::string_view text, unsigned flags);
    int drawText(const Rect& r, std::string_view text, unsigned flags) { Rect c = r; return drawText(c, text, flags); }
    Size textExtent(std::string_view text) const;   // width, font height
    std::vector<int> charExtents(std::string_view text) const;  // see Font::charExtents
    TextMetrics textMetrics() const;

    // --- bitmaps ---
    // Copies the source pixels starting at srcPos into dst (logical); the parts of dst that fall
    // outside the source, the bitmap or the clip are left alone.
    void blit(const Rect& dst, const Bitmap& src, Point srcPos);
    // The same with a source context: srcLogical is converted with the source's origin.
    void blit(const Rect& dst, const DeviceContext& src, Point srcLogical);
    // Nearest-neighbour scaling of srcRect onto dst.
    void stretchBlit(const Rect& dst, const Bitmap& src, const Rect& srcRect);

private:
    Rect toDevice(const Rect& r) const;
    // The glyphs, background and lines of textOut at a device position known to be near the bitmap.
    void drawTextRun(int left, int baseline, int width, std::string_view text);
    void updateClip() const;
    // The effective clip, rebuilt when the bitmap changed size under the context.
    const Region& clip() const;

    Bitmap* target_;
    std::optional<Region> baseClip_;
    DcState state_;
    std::vector<DcState> saved_;
    mutable Region effective_;
    mutable Size effectiveFor_{};
};

// A context that owns its bitmap.
class MemoryDc {
public:
    MemoryDc(int width, int height, Color fill = 0xFFFFFF) : bitmap_(width, height, fill), dc_(bitmap_) {}
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;

    Bitmap& bitmap() { return bitmap_; }
    const Bitmap& bitmap() const { return bitmap_; }
    DeviceContext& dc() { return dc_; }
    const DeviceContext& dc() const { return dc_; }

private:
    Bitmap bitmap_;
    DeviceContext dc_;
};

}  // namespace vt::platform
