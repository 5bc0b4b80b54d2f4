#pragma once
// A panel that fills a tab page: the page's background picture tiled behind the dialog, and
// the labels, group boxes, check boxes and radio buttons standing on it without a background
// of their own.
//
// The dialog keeps its template's size at the page's top left, cut to the page so that it never
// reaches over the status line. A panel that grows with the page takes the page's whole size
// instead and lays its controls out again in OnPageResized.
#include <cstdint>
#include <string_view>

#include "ui/colour.h"

#include "ui/panel.h"

namespace vt {

class PagePanel : public Panel {
public:
    // Tiles the background picture over (0, 0, 1024, 600), or over the whole panel when it is
    // larger, and answers 1; 0 without a loaded picture.
    intptr_t PaintBackground(Canvas& canvas) override;
    // Statics, group boxes, check boxes and radio buttons take the panel's background.
    intptr_t ControlColour(platform::DeviceContext* dc, platform::WindowHandle control) override;
    void OnMoved(int32_t x, int32_t y, int32_t width, int32_t height) override;

    // The page size the templates were drawn for (the page at the window's default size): a
    // growing panel grows by what the page has beyond it. 0 by 0: by the template's own size.
    static void SetDesignedPageSize(int32_t width, int32_t height);

    // Draws a label drawn by its panel, with its mnemonic (the character after '&') underlined
    // in the colour given; "&&" is one '&'. Answers the x after the text.
    static double DrawMnemonicText(Canvas& canvas, std::string_view text, double x, double baseline, Colour colour);

    // The dialog's size as its template made it (0 before the first dialog).
    int32_t templateWidth() const { return templateWidth_; }
    int32_t templateHeight() const { return templateHeight_; }

protected:
    void SetGrowsWithPage(bool grows) { growsWithPage_ = grows; }
    // The dialog now is width by height pixels, its template's size plus (dx, dy); either may
    // be negative on a page smaller than the template.
    virtual void OnPageResized(int32_t dx, int32_t dy);

private:
    void fitToPage(int32_t width, int32_t height);

    bool growsWithPage_ = false;
    platform::WindowHandle measuredDialog_{};
    int32_t templateWidth_ = 0;
    int32_t templateHeight_ = 0;
};

}  // namespace vt
