#pragma once
// The classic desktop look shared by the controls: button faces, check and radio glyphs, disabled
// text, and the background a control stands on.
#include <string_view>

#include "platform/gdi/device_context.h"
#include "platform/gdi/edges.h"
#include "platform/window/window.h"

namespace vt::platform {

inline constexpr int kCheckGlyphSize = 13;
inline constexpr int kRadioGlyphSize = 12;

// A 96-dpi pixel size at the display's scale (logical pixels per inch / 96), to the nearest pixel.
int scaledToDisplay(int pixels);
// Line thickness of bevels and rings at the display's scale: whole pixels, so they stay crisp.
int bevelThickness();
// The glyphs' sides at the display's scale (13 and 12 at 96 dpi).
int checkGlyphSize();
int radioGlyphSize();

// drawEdge with each ring bevelThickness() pixels thick, on the sides asked for; at 96 dpi the
// same pixels as drawEdge.
Rect drawScaledEdge(DeviceContext& dc, const Rect& r, Edge edge, unsigned sides = kSidesAll);
// How far drawScaledEdge reaches into its rectangle on each side drawn.
int scaledEdgeWidth(Edge edge);
// frameRect bevelThickness() pixels thick, inside r.
void drawScaledFrame(DeviceContext& dc, const Rect& r, Color c);

// drawFocusRect with a ring and dots bevelThickness() pixels thick, so focus stays visible on a
// dense screen; like drawFocusRect it inverts, and drawing it twice restores the pixels. Thicker
// dots count from the rectangle's corner; when the ring is one pixel, the same pixels as drawFocusRect.
void drawScaledFocusRect(DeviceContext& dc, const Rect& r);

// A push button's face: fill, bevel (pressed: flat dark rings), and the black ring of the default
// button. Answers the area left for the caption.
Rect drawButtonFace(DeviceContext& dc, const Rect& r, bool pressed, bool isDefault, bool hot);
// A checkGlyphSize() square sunken check box at topLeft: white (button face when disabled or pushed) with a
// check mark, or a grey square when indeterminate.
void drawCheckBoxGlyph(DeviceContext& dc, Point topLeft, int checkState, bool pushed, bool enabled);
// A radioGlyphSize() round radio button at topLeft, with its dot when checked.
void drawRadioGlyph(DeviceContext& dc, Point topLeft, bool checked, bool pushed, bool enabled);

// Text in a rectangle as DrawText lays it out; disabled text is embossed (white shifted by one pixel
// under grey), as the classic look draws it.
int drawControlText(DeviceContext& dc, const Rect& r, std::string_view text, unsigned flags, bool enabled,
                    Color color);

// Asks the control's parent how to fill the control's background (ControlColour) and fills it.
// Answers the text colour to use (the parent may change it). With ParentBackground the parent's
// EraseBackground paints the area, as if the control were a hole in its parent.
Color fillControlBackground(WindowHandle control, DeviceContext& dc, const Rect& r, Color defaultFill,
                            Color defaultText);
// The parent's background under the control, drawn into the control's context.
void paintParentBackground(WindowHandle control, DeviceContext& dc, const Rect& r);

}  // namespace vt::platform
