#pragma once
// The Screening page (template SCREENER): shows and edits the screen criteria the application
// keeps, and applies them, rebuilding the stock list only when they changed. Leaving the page
// applies any pending change, so a change applied with "Apply Now" is not rebuilt twice.
#include <cstdint>

#include "core/ref_ptr.h"
#include "ui/page_panel.h"
#include "views/panel_host.h"
#include "views/screen_criteria.h"

namespace vt {

class Font;
class Picture;
class StockDatabase;

class ScreeningPanel : public PagePanel {
public:
    static constexpr int32_t kClearButton = 123;
    static constexpr int32_t kApplyButton = 124;
    // Owner-drawn labels 301 to 316.
    static constexpr int32_t kFirstLabel = 301;
    static constexpr int32_t kLastLabel = 316;

    // services.screen is the record edited; services.database rebuilds (read when the window
    // is made, so the Stocks panel may be made after this one).
    ScreeningPanel(Window* host, PanelHost& services, Picture* background);
    ~ScreeningPanel() override;

    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override;
    void DrawItem(Canvas& canvas, const DrawItemRecord& item) override;

    // Reads the controls into the application's criteria; rebuilds the list when they
    // changed. Answers whether they changed.
    // tellRefusals: a message box for text that cannot be used; else such text is passed over.
    bool applyControls(bool tellRefusals);

    // The text a label shows, or null for an id that is not a label.
    static const char* labelText(int32_t id);

private:
    void showCriteria();
    ScreenControlValues readControls() const;
    void writeControls(const ScreenControlValues& values);
    void labelClicked(int32_t id);
    void checkOneOf(int32_t first, int32_t chosen);

    PanelHost& services_;
    // The database rebuilt, held while the window exists.
    RefPtr<StockDatabase> database_;
    NonnullRefPtr<Font> labelFont_;
};

} // namespace vt
