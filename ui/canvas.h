#pragma once
// The toolkit's drawing surface: wraps one device context for the duration of a paint, keeps
// the current colours, font, pen width and an optional background picture, and converts its
// own colours and double coordinates to the device's.
//
// Coordinates are pixels relative to the canvas origin. A rectangle (x, y, w, h) reaches the
// device as x and y offset by the origin and cut toward zero, the far edges as x + cut(w) and
// y + cut(h); every device coordinate is clamped to -16000..16000.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/base_object.h"
#include "core/ref_ptr.h"
#include "platform/gdi/device_context.h"
#include "platform/window/messages.h"
#include "ui/colour.h"

namespace vt {

class Font;
class Picture;

struct CanvasRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// One line of word-wrapped text: characters start..end belong to it (a trailing space
// included), the next line starts at next.
struct WrappedLine {
    size_t start = 0;
    size_t end = 0;
    size_t next = 0;
};

struct CanvasPoint {
    double x = 0;
    double y = 0;
};

// A pen width in 96-dpi pixels as drawn at the display's scale.
int32_t DevicePenWidth(int32_t width);

class Canvas : public BaseObject {
public:
    // Border sides of outlines and frames; 0 means all four.
    static constexpr int32_t kSideLeft = 1;
    static constexpr int32_t kSideRight = 2;
    static constexpr int32_t kSideTop = 4;
    static constexpr int32_t kSideBottom = 8;

    // drawFrame flags: the style in bits 24 to 26, bit 27 one flat colour, bits 0 to 23 an
    // explicit colour when not 0.
    static constexpr int32_t kFrameStyleShift = 24;
    static constexpr int32_t kFrameStyleMask = 0x07000000;
    static constexpr int32_t kFrameSunken = 1 << 24;
    static constexpr int32_t kFrameEtched = 2 << 24;
    static constexpr int32_t kFrameRaised = 3 << 24;
    static constexpr int32_t kFrameOutline = 4 << 24;
    static constexpr int32_t kFrameThickOutline = 5 << 24;
    static constexpr int32_t kFrameButton = 6 << 24;
    static constexpr int32_t kFrameGlow = 7 << 24;
    static constexpr int32_t kFrameFlat = 1 << 27;
    static constexpr int32_t kFrameColourMask = 0x00FFFFFF;

    // drawWrappedText flags (a frame style in bits 24 to 26 frames the text).
    static constexpr int32_t kWrapVCentre = 1 << 27;
    static constexpr int32_t kWrapCentre = 1 << 28;
    static constexpr int32_t kWrapRight = 1 << 29;
    static constexpr int32_t kWrapBottom = 1 << 30;

    static constexpr int32_t kCoordinateLimit = 16000;

    // Brush kinds: 1 asks for a pattern from the bitmap "checked_brush", which the program does
    // not carry, so such fills paint nothing.
    static constexpr int32_t kBrushSolid = 0;
    static constexpr int32_t kBrushChecked = 1;

    Canvas();
    ~Canvas() override;

    // Detaches first. With dc null a context is obtained from the window (and released at
    // detach). Null font: the canvas's default font. Applies the clip rectangle when it is set.
    void attach(platform::WindowHandle window, platform::DeviceContext* dc, Font* font, Colour back, Colour text,
                int32_t originX, int32_t originY);
    void detach();
    bool isAttached() const { return dc_ != nullptr; }
    platform::DeviceContext* deviceContext() const { return dc_; }
    platform::WindowHandle window() const { return window_; }

    int32_t originX() const { return originX_; }
    int32_t originY() const { return originY_; }
    void setOrigin(int32_t x, int32_t y) {
        originX_ = x;
        originY_ = y;
    }

    void setTextColour(Colour c) { textColour_ = c; }
    Colour textColour() const { return textColour_; }
    void setBackColour(Colour c) { backColour_ = c; }
    Colour backColour() const { return backColour_; }
    // Null: the default font.
    void setFont(Font* font);
    // The current font: the one set, else the default font.
    Font* font() const;
    Font* defaultFont() const { return defaultFont_.get(); }
    void setPenWidth(int16_t width) { penWidth_ = width < 1 ? int16_t{1} : width; }
    int16_t penWidth() const { return penWidth_; }
    void setBorderSides(int32_t sides) { borderSides_ = sides; }
    int32_t borderSides() const { return borderSides_; }
    void setBrushKind(int32_t kind) { brushKind_ = kind; }
    int32_t brushKind() const { return brushKind_; }
    // Fills tile this picture (when loaded) instead of the back colour. Holds a reference.
    void setBackgroundPicture(Picture* picture);
    Picture* backgroundPicture() const { return picture_.get(); }
    // Where the first tile starts, relative to the origin.
    void setPictureOffset(int32_t x, int32_t y) {
        pictureOffsetX_ = x;
        pictureOffsetY_ = y;
    }
    int32_t pictureOffsetX() const { return pictureOffsetX_; }
    int32_t pictureOffsetY() const { return pictureOffsetY_; }
    // The extra clip (relative to the origin) applied at attach and at every setClip while its
    // width and height are both non-zero. When attached, replaces the current clip at once.
    void setClipRectangle(const CanvasRect& r);
    const CanvasRect& clipRectangle() const { return clipRect_; }

    // --- primitives; each does nothing without a context ---
    // Exactly cut(w) x cut(h) pixels in the back colour, or tiles of the background picture.
    void fillRect(double x, double y, double w, double h);
    // (cut(w) - 1) x (cut(h) - 1) pixels from (x, y) in the text colour.
    void paintRect(double x, double y, double w, double h);
    // In the text colour with the pen width; horizontal and vertical lines include both ends.
    void drawLine(double x1, double y1, double x2, double y2);
    // The outer pen-width pixels of the rectangle, interior untouched; with border sides set,
    // only those sides, each a bar pen-width thick.
    void drawOutline(double x, double y, double w, double h);
    void drawFrame(double x, double y, double w, double h, int32_t flags);
    // Baseline at y, left edge at x, text colour, transparent; answers x plus the width.
    double drawText(std::string_view text, double x, double y);
    double textWidth(std::string_view text) const;
    double ascent() const;
    double descent() const;
    // n + 1 values for n characters: the width of the first k characters.
    std::vector<int32_t> partialWidths(std::string_view text) const;
    // Lays text out in the rectangle; measuring sets the rectangle's height to what the lines
    // need instead of drawing. Answers the height used (measuring) or 0.
    double drawWrappedText(std::string_view text, CanvasRect& rect, int32_t flags, int32_t lineSpacing,
                           bool measureOnly);
    // Replaces the clip by the rectangle (intersected with the clip rectangle when set).
    void setClip(double x, double y, double w, double h);
    // Back to the clip rectangle alone (or no clip of the canvas's own).
    void clearClip();
    // Shapes in the text colour: a rectangle as paintRect; a polygon and an ellipse outlined
    // with a 1-pixel pen and filled.
    void drawRectangle(double x, double y, double w, double h);
    void drawPolygon(const CanvasPoint* points, int count, double dx, double dy);
    void drawEllipse(double x, double y, double w, double h);
    // Copies a bitmap at its own size with its top-left corner at (x, y).
    void drawBitmap(const platform::Bitmap& bitmap, double x, double y);

    // The line that starts at pos, given the widths of the first k characters (extents[k]) and
    // the available width: it ends at a carriage return or line feed, or after the last space
    // that fits; a word wider than the line is cut after the last character that fits; every
    // line takes at least one character.
    static WrappedLine NextWrappedLine(std::string_view text, const std::vector<int32_t>& extents, size_t pos,
                                       double available);
    // The light and dark shades of a colour, as the bevel frames use them.
    static void Shades(Colour c, Colour& light, Colour& dark);
    // Device coordinate of a canvas coordinate on one axis (offset, cut, clamped).
    static int32_t DeviceCoordinate(double v, int32_t origin);

private:
    struct DeviceRect {
        int32_t left, top, right, bottom;
    };
    DeviceRect toDevice(double x, double y, double w, double h) const;
    void applyClipRectangle();
    // Selects the current font for one call; restores the previous one on destruction.
    class FontScope;
    void fillDevice(const DeviceRect& r, platform::Color c);
    void tile(const DeviceRect& target);
    void lineDevice(int32_t x1, int32_t y1, int32_t x2, int32_t y2, platform::Color c, int width);
    void outlineDevice(const DeviceRect& r, int width, int32_t sides, platform::Color c);
    void sunkenEdges(double x, double y, double w, double h, Colour dark, Colour light, int32_t sides);
    void drawGlow(double x, double y, double w, double h);
    double wrap(std::string_view text, const CanvasRect& rect, int32_t flags, int32_t lineSpacing, bool draw,
                double shift);

    platform::DeviceContext* dc_ = nullptr;
    bool ownDc_ = false;
    int handedDepth_ = 0;  // the handed context's state saved at attach, put back at detach
    int32_t originX_ = 0;
    int32_t originY_ = 0;
    platform::WindowHandle window_;
    int32_t brushKind_ = kBrushSolid;
    CanvasRect clipRect_;
    RefPtr<Font> font_;
    NonnullRefPtr<Font> defaultFont_;
    RefPtr<Picture> picture_;
    Colour backColour_ = kColourWhite;
    Colour textColour_ = kStandardTextColour;
    int32_t borderSides_ = 0;
    int16_t penWidth_ = 1;
    int32_t pictureOffsetX_ = 0;
    int32_t pictureOffsetY_ = 0;
};

}  // namespace vt
