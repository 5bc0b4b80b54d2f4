#pragma once
// The "Support" page: the program's version and the maker's notice, the cover of the user guide
// (a click opens the guide) and two links to the vendor's web site. Every control is an
// owner-drawn button that the panel paints on the page's background; the headings and texts are
// disabled ones, so only the cover and the two links take clicks.
#include <cstdint>

#include "core/ref_ptr.h"
#include "core/status.h"
#include "ui/page_panel.h"

namespace vt {

class Font;
class Picture;
class ProgressSink;
class SettingsStore;

class SupportPanel : public PagePanel {
public:
    static constexpr const char* kTemplate = "HELP";
    static constexpr int32_t kAboutHeading = 101;
    static constexpr int32_t kGuideHeading = 102;
    static constexpr int32_t kEmblem = 103;
    static constexpr int32_t kGuideCover = 104;
    static constexpr int32_t kVersionText = 105;
    static constexpr int32_t kUpdatesLink = 106;
    static constexpr int32_t kHomeLink = 108;
    static constexpr int32_t kGuideHint = 109;
    static constexpr Colour kLinkColour = 0x000080;
    // Headings and one-line captions stand on a baseline this far above the control's bottom.
    static constexpr int32_t kBaselineLift = 3;

    SupportPanel(Window* host, SettingsStore* settings, Picture* background);
    ~SupportPanel() override;
    // Where a guide or page that cannot be opened is told; may stay null.
    void setStatus(ProgressSink* status) { status_ = status; }

    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override;
    void DrawItem(Canvas& canvas, const DrawItemRecord& item) override;

    // "Veltrasco version 1.4.", a line break and the maker's notice.
    static std::string versionText();
    Picture* emblem() const { return emblem_.get(); }
    Picture* guideCover() const { return guideCover_.get(); }

private:
    void drawCaption(Canvas& canvas, const DrawItemRecord& item, const char* text, bool centred);

    void tell(const Status& result);
    SettingsStore* settings_;
    ProgressSink* status_ = nullptr;
    NonnullRefPtr<Font> headingFont_;
    NonnullRefPtr<Font> textFont_;
    RefPtr<Picture> emblem_;
    RefPtr<Picture> guideCover_;
};

}  // namespace vt
