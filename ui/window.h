#pragma once
// The toolkit's window class. Windows form a tree; most are light (no window handle of their
// own) and paint through a Canvas on the handle of the nearest ancestor that owns one. Frame
// windows and panels own real windows.
//
// Coordinates: a window's bounds are relative to its parent. The host origin is where the
// parent's origin lies on the host window, so the window's top-left on the host is
// host origin + (x, y). Mouse operations get coordinates relative to the window itself.
#include <cstdint>

#include "core/base_object.h"
#include "core/command_target.h"
#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "core/text_string.h"
#include "platform/geometry.h"
#include "platform/window/window.h"
#include "ui/colour.h"

namespace vt {

class Canvas;
class Font;
class FrameWindow;
class Layout;
class Menu;
class Picture;

// Kind tags of the toolkit's classes (windows are kKindWindow).
enum UiKindTag : int32_t {
    kKindPanel = 9,
    kKindTabControl = 11,
    kKindControlWindow = 19,
    kKindStatusBar = 26,
};

struct Bounds {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

class Window : public BaseObject, public CommandTarget {
public:
    // Style flags.
    static constexpr int32_t kNoBackground = 0x8;
    static constexpr int32_t kOriginIsHost = 0x80;
    static constexpr int32_t kPaintingSuspended = 0x400;
    static constexpr int32_t kInvalidateOnShow = 0x800;
    static constexpr int32_t kIgnoreClicks = 0x1000;
    static constexpr int32_t kMouseToMainWindow = 0x2000;
    static constexpr int32_t kFramePaintsBackground = 0x10000;

    // Commands windows raise or receive.
    // The wheel turned a notch towards the user (9) or away from the user (10).
    static constexpr int32_t kCommandWheelTowards = 9;
    static constexpr int32_t kCommandWheelAway = 10;
    static constexpr int32_t kCommandMousePress = 420;
    static constexpr int32_t kCommandToolkitNotice = 430;
    // Key commands: OnCommand(key command, 1 pressed / 0 released, 0).
    static constexpr int32_t kKeyEnter = 300;
    static constexpr int32_t kKeyTab = 301;
    static constexpr int32_t kKeyHome = 302;
    static constexpr int32_t kKeyEnd = 303;
    static constexpr int32_t kKeyPageUp = 304;
    static constexpr int32_t kKeyPageDown = 305;
    static constexpr int32_t kKeyDelete = 306;
    static constexpr int32_t kKeyInsert = 307;
    static constexpr int32_t kKeyLeft = 308;
    static constexpr int32_t kKeyRight = 309;
    static constexpr int32_t kKeyUp = 310;
    static constexpr int32_t kKeyDown = 311;

    Window();
    ~Window() override;

    // --- virtual operations ---
    // Owner drawing reached through the host's draw-item message.
    virtual void OnDrawItem(const platform::DrawItemInfo& item);
    // Stores the bounds and calls OnMoved.
    virtual void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height);
    // The same, keeping the position.
    virtual void SetSize(int32_t width, int32_t height);
    // Invalidates the window's extent on the host.
    virtual void Invalidate();
    // Fills the larger of the bounds and the children's extent with the back colour
    // (the background picture when one is set), unless kNoBackground.
    virtual void Paint(Canvas& canvas);
    // Unless painting is suspended, paints at once on a canvas of its own.
    virtual void Redraw();
    virtual void SetEnabled(bool enabled);
    virtual void OnMouseDown(int32_t x, int32_t y);
    virtual void OnMouseDrag(int32_t x, int32_t y);
    virtual void OnMouseUp(int32_t x, int32_t y);
    virtual void OnMouseEnter(int32_t x, int32_t y);
    virtual void OnMouseLeave(int32_t x, int32_t y);
    // Passes the move to each child whose rectangle holds the point, in child coordinates.
    virtual void OnMouseMove(int32_t x, int32_t y);
    virtual void OnMouseDragRepeat(int32_t x, int32_t y);
    virtual intptr_t OnDoubleClick(int32_t button);
    // To the owner, else the parent; 0 when there is neither.
    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override;
    virtual void OnChar(int32_t character, int32_t modifiers);
    // Refresh of each child while visible.
    virtual void Refresh();
    virtual void GainFocus();
    virtual void LoseFocus();
    virtual void SetTextColourRGB(int red, int green, int blue);
    virtual void SetTextColour(Colour colour);
    virtual void SetBackColourRGB(int red, int green, int blue);
    virtual void SetBackColour(Colour colour);
    virtual void SetFont(Font* font);
    virtual Colour GetTextColour() const;
    virtual Colour GetBackColour() const;
    virtual void Show();
    virtual void Hide();
    virtual bool IsVisible() const;
    // Takes the parent as owner if none is set, adopts its host handle, recomputes the
    // host origin and attaches every child.
    virtual void Attach(Window* parent);
    // Detaches every child and forgets the host handle.
    virtual void Detach(Window* parent);
    // Forgets the host handle, in every child too.
    virtual void OnHostDestroyed();
    // The union of the own bounds and the children's extents, in parent coordinates.
    virtual void GetExtent(Bounds& out) const;
    virtual void GetRect(Bounds& out) const;
    // Broadcast of every child.
    virtual void Broadcast(intptr_t value);
    virtual Menu* GetMenu();
    virtual void SetMenu(Menu* menu);
    virtual void LoadMenu(const char* resourceName);
    virtual void PrepareMenu(Menu* menu);
    virtual int32_t GetUserValue() const;
    // Recomputes the host origin and calls OnMoved of every child with its own bounds.
    virtual void OnMoved(int32_t x, int32_t y, int32_t width, int32_t height);

    // --- tree ---
    // Sets the child's parent, copies the parent-state flag, attaches it and appends it.
    void AddChild(Window* child);
    // Detaches the child, optionally invalidates what it covered, moves it to (0, 0, 0, 0)
    // and removes it.
    void RemoveChild(Window* child, bool invalidate);
    // The layout object's Arrange, then the same for every child, depth first.
    void Relayout();
    // The deepest visible child whose rectangle holds the point (own coordinates), or null.
    Window* ChildAt(int32_t x, int32_t y);
    // A canvas on the host handle at the window's origin, clipped to its rectangle, with its
    // font, colours and background picture. The caller releases it. Null without a host.
    Canvas* MakeCanvas();
    // Prepares a canvas (attached elsewhere) for painting this window: font, colours,
    // background picture aligned with the host, clip to the window.
    void PrepareCanvas(Canvas& canvas, platform::DeviceContext* dc);

    // --- fields ---
    const Bounds& bounds() const { return bounds_; }
    int32_t x() const { return bounds_.x; }
    int32_t y() const { return bounds_.y; }
    int32_t width() const { return bounds_.width; }
    int32_t height() const { return bounds_.height; }
    bool layoutPending() const { return layoutPending_[0] != 0; }
    platform::Point hostOrigin() const { return hostOrigin_; }
    // The window's top-left on its host window.
    platform::Point originOnHost() const;
    // Where this window's children measure from on the host.
    platform::Point childOriginOnHost() const;
    // The window's rectangle in host client coordinates.
    platform::Rect rectOnHost() const;
    bool hasFocus() const { return focus_ != 0; }
    bool isDisabled() const { return disabled_ != 0; }
    int16_t parentState() const { return parentState_; }
    void setParentState(int16_t state) { parentState_ = state; }
    platform::WindowHandle hostHandle() const { return host_; }
    // Whether the host handle is the window's own (frames, panels).
    bool ownsHost() const { return ownsHost_; }
    ObjectList* children() const { return children_.get(); }
    int32_t childCount() const { return children_ ? children_->count() : 0; }
    Window* childAt(int32_t index) const { return children_->AtAs<Window>(index); }
    Window* parent() const { return parent_; }
    Font* font() const { return font_.get(); }
    void setUserValue(int32_t value) { userValue_ = value; }
    // Null: the window never shows a tooltip.
    void SetTooltipText(const char* text);
    const TextString* tooltipText() const { return tooltipText_.get(); }
    // The main window's width less a quarter.
    void setTooltipWidthLimit(int32_t pixels) { tooltipWidthLimit_ = pixels; }
    int32_t tooltipWidthLimit() const { return tooltipWidthLimit_; }
    FrameWindow* tooltipWindow() const { return tooltipWindow_.get(); }
    // Shows the tooltip pop-up with its top-left near a screen point; false without a text.
    bool ShowTooltip(platform::Point screen);
    void HideTooltip();
    void SetLayout(Layout* layout);
    Layout* layout() const { return layout_.get(); }
    // The window that receives this window's commands (no reference); null: the parent.
    void SetOwner(Window* owner) { owner_ = owner; }
    Window* owner() const { return owner_; }
    void SetControlId(int32_t id) { controlId_ = id; }
    int32_t controlId() const { return controlId_; }
    int32_t styleFlags() const { return styleFlags_; }
    void SetStyleFlags(int32_t flags) { styleFlags_ = flags; }
    void AddStyleFlags(int32_t flags) { styleFlags_ |= flags; }
    void RemoveStyleFlags(int32_t flags) { styleFlags_ &= ~flags; }
    void SetBackgroundPicture(Picture* picture);
    Picture* backgroundPicture() const { return backgroundPicture_.get(); }
    Menu* menu() const { return menu_.get(); }

    // Invalidates a rectangle given in the window's own coordinates on the host.
    void InvalidateArea(const Bounds& area);
    // The first window up the parent chain (this one included) that owns its host.
    Window* HostWindow();

protected:
    void setHostHandle(platform::WindowHandle h) { host_ = h; }
    void setOwnsHost(bool owns) { ownsHost_ = owns; }
    void storeBounds(int32_t x, int32_t y, int32_t width, int32_t height);
    void setVisibleFlag(bool visible) { visible_ = visible ? 1 : 0; }

private:
    int16_t layoutPending_[2] = {1, 1};
    Bounds bounds_;
    platform::Point hostOrigin_;
    int16_t focus_ = 0;
    int16_t disabled_ = 0;
    int16_t parentState_ = 0;
    Colour backColour_ = kColourWhite;
    Colour textColour_ = kStandardTextColour;
    platform::WindowHandle host_;
    RefPtr<ObjectList> children_;
    Window* parent_ = nullptr;
    RefPtr<Font> font_;
    int32_t userValue_ = 0;
    RefPtr<FrameWindow> tooltipWindow_;
    RefPtr<TextString> tooltipText_;
    RefPtr<Layout> layout_;
    Window* owner_ = nullptr;
    int32_t controlId_ = 0;
    int32_t styleFlags_ = 0;
    RefPtr<Menu> menu_;
    RefPtr<Picture> backgroundPicture_;
    int16_t visible_ = 1;
    int32_t tooltipWidthLimit_ = 0;
    bool ownsHost_ = false;
};

}  // namespace vt
