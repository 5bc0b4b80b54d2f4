#pragma once
// The toolkit's page switcher: a row of tab headers it draws itself, and below it the page of
// the selected tab. A light window: it paints on its host's handle. Only the selected page is a
// child, so a page's panels have their dialog windows only while the page is shown.
#include <cstdint>

#include "core/object_list.h"
#include "core/text_string.h"
#include "ui/canvas.h"
#include "ui/control_window.h"

namespace vt {

class Font;
class Picture;

// A tab's label; it may carry a picture shown before its text.
class TabLabel : public TextString {
public:
    TabLabel(const char* text, Picture* picture);
    ~TabLabel() override;
    Picture* picture() const { return picture_.get(); }

private:
    RefPtr<Picture> picture_;
};

class TabControl : public ControlWindow {
public:
    // Commands raised towards the owner: OnCommand(command, control identifier, source).
    static constexpr int32_t kCommandPageShown = 401;  // source: the page
    static constexpr int32_t kCommandTabClicked = 403; // source: the tab control

    static constexpr int32_t kHeaderHeight = 26;
    static constexpr int32_t kHeaderPadding = 12;
    static constexpr int32_t kHeaderGap = 1;
    static constexpr int32_t kSelectedShift = 4;
    static constexpr int32_t kLabelBaseline = 17;
    static constexpr int32_t kLabelInset = 6;
    static constexpr Colour kDarkLine = 0x808080;
    static constexpr Colour kLightLine = 0xFFFFFF;

    TabControl();
    ~TabControl() override;

    // Appends a tab. A null page gets a plain page window whose children fill it. The picture
    // is the bitmap resource of that name (none when null). Answers the page.
    Window* AddTab(const char* label, Window* page, const char* pictureName);
    // -1: the selected page. Null outside the tabs.
    Window* PageAt(int32_t index) const;
    void SelectTab(int32_t index, bool setFocus);
    // The header under a point (own coordinates), or -1.
    int32_t TabAt(int32_t x, int32_t y) const;

    int32_t tabCount() const { return tabs_->count(); }
    int32_t selectedIndex() const { return selected_; }
    const char* tabLabel(int32_t index) const;
    Font* headerFont() const { return headerFont_.get(); }
    // (8, 32, width - 16, height - 42).
    const CanvasRect& pageRect() const { return pageRect_; }
    // The page rectangle of a tab control this large: (8, 32, width - 16, height - 42) at the
    // display's scale.
    static Bounds PageBoundsFor(int32_t width, int32_t height);
    // A header's rectangle in own coordinates; empty outside the tabs.
    Bounds HeaderRect(int32_t index) const;
    const Bounds& headerArea() const { return headerArea_; }
    int32_t focusItem() const { return focusItem_; }

    // Recomputes the page rectangle, gives every page its bounds, then lays out.
    virtual void LayoutPages();
    // Selects the first tab when none is selected yet.
    virtual void FirstShow();
    // Called after a page change with the index shown before (-1 for none).
    virtual void OnTabChanged(int32_t previous);

    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void Paint(Canvas& canvas) override;
    void OnMouseDown(int32_t x, int32_t y) override;
    void Attach(Window* parent) override;
    void Show() override;

private:
    // Raised towards the owner, else the parent.
    intptr_t raise(int32_t command, void* source);
    void drawHeader(Canvas& canvas, int32_t index, bool selected);

    // Released in the reverse order: the tabs, the pages, the font.
    NonnullRefPtr<Font> headerFont_;
    NonnullRefPtr<ObjectList> pages_;
    NonnullRefPtr<ObjectList> tabs_;
    int32_t selected_ = -1;
    int32_t headerX_ = 0;
    int32_t headerY_ = 2;
    CanvasRect pageRect_;
    Bounds headerArea_;
    int32_t focusItem_ = -1;
};

}  // namespace vt
