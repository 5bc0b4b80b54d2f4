/*
 * Paints and serves a page of owner-drawn controls: two headings, two pictures, the version text,
 * a hint and two links. A click arrives in OnCommand, which opens the guide or a web page and
 * hands the resulting Status to tell, the one place that reports a failure. Painting runs
 * separately through DrawItem, which picks font and content by control id and uses the fonts and
 * pictures loaded once in the constructor.
 */
#include "app/support_panel.h"

#include "core/progress_sink.h"

#include <string>

#include "app/shell_opener.h"
#include "app/user_guide.h"
#include "app/version.h"
#include "io/settings_store.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/layout.h"
#include "ui/picture.h"
#include "ui/scaled_picture.h"

namespace vt {

SupportPanel::SupportPanel(Window* host, SettingsStore* settings, Picture* background)
    : settings_(settings),
      headingFont_(MakeRef<Font>(kDialogFace, 0, 8)),
      textFont_(MakeRef<Font>(kDialogFace, 0, 10)),
      // The pictures grow with the page on a scaled display.
      emblem_(AdoptRef(PictureAtDisplayScale(MakeRef<Picture>("ICONIMAGE").get()))),
      guideCover_(AdoptRef(PictureAtDisplayScale(MakeRef<Picture>("GUIDE").get()))) {
    Setup(host, kTemplate, nullptr);
    SetBackgroundPicture(background);
}

// Defined here because the header only forward-declares Font and Picture, and releasing the
// references needs the complete types.
SupportPanel::~SupportPanel() = default;

std::string SupportPanel::versionText() {
    std::string text = std::string(kProgramTitle) + " version " + kProgramVersion + ".\n";
    text += kMakerNotice;
    return text;
}

intptr_t SupportPanel::OnCommand(int32_t command, intptr_t argument, void* source) {
    switch (command) {
        case kEventCreated:
            // DrawItem paints the visible captions itself; the text set here gives each link its
            // keyboard mnemonic, so both must use the same letter.
            SetText(kUpdatesLink, "&Latest updates");
            SetText(kHomeLink, (std::string("&") + kVendorHomeCaption).c_str());
            return 1;
        case kEventCommand:
            if (argument == kGuideCover) {
                // Without settings there is no folder to look in, so a click on the cover does
                // nothing.
                if (settings_) tell(openUserGuide(*settings_).withContext("Could not open the user guide"));
            } else if (argument == kUpdatesLink) {
                tell(openWebPage(kVendorDownloadPage).withContext("Could not open the web page"));
            } else if (argument == kHomeLink) {
                tell(openWebPage(kVendorHomePage).withContext("Could not open the web page"));
            }
            return 1;
        default:
            // The host hears nothing of the dialog's own events.
            if (IsPanelEvent(command)) return 1;
            return Panel::OnCommand(command, argument, source);
    }
}

// Success stays silent. A failure is dropped when no status sink has been set, so setStatus has to
// come before the first click that should report one.
void SupportPanel::tell(const Status& result) {
    if (!result.ok() && status_) status_->SetMessage(result.reason().c_str());
}

// Centring splits the spare width evenly: text 60 wide in an item at x 10 with width 100 starts at
// 10 + (100 - 60) / 2 = 30.
void SupportPanel::drawCaption(Canvas& canvas, const DrawItemRecord& item, const char* text, bool centred) {
    const double width = canvas.textWidth(text);
    const double x = centred ? item.x + (item.width - width) / 2 : item.x;
    canvas.drawText(text, x, item.y + item.height - Scaled(kBaselineLift));
}

void SupportPanel::DrawItem(Canvas& canvas, const DrawItemRecord& item) {
    // The tiles continue the page's background (the toolkit offsets the picture to the control).
    canvas.fillRect(item.x, item.y, item.width, item.height);
    // Removed only after the fill above, which needs the picture to continue the page behind the
    // control.
    canvas.setBackgroundPicture(nullptr);
    canvas.setTextColour(kColourBlack);
    // The headings use this font as it is; each case that draws other text sets textFont_ first.
    canvas.setFont(headingFont_.get());
    switch (item.controlId) {
        case kAboutHeading: drawCaption(canvas, item, "About Veltrasco", false); break;
        case kGuideHeading: drawCaption(canvas, item, "Help - Userguide", false); break;
        case kEmblem:
            // A picture that did not load leaves just the background filled above.
            if (emblem_->isLoaded()) emblem_->Draw(canvas, item.x - 2, item.y);
            break;
        case kGuideCover:
            if (guideCover_->isLoaded()) guideCover_->Draw(canvas, item.x + 2, item.y);
            break;
        case kVersionText: {
            canvas.setFont(textFont_.get());
            CanvasRect r{item.x, item.y, item.width, item.height};
            canvas.drawWrappedText(versionText(), r, 0, 0, false);
            break;
        }
        case kUpdatesLink:
        case kHomeLink: {
            canvas.setFont(textFont_.get());
            const std::string text = item.controlId == kUpdatesLink ? "Latest updates" : kVendorHomeCaption;
            // Measured without the '&', which is not drawn; counting it would shift the caption to
            // the left.
            const double x = item.x + (item.width - canvas.textWidth(text)) / 2;
            // The first letter is the mnemonic (the control's own text marks it).
            DrawMnemonicText(canvas, "&" + text, x, item.y + item.height - Scaled(kBaselineLift), kLinkColour);
            break;
        }
        case kGuideHint:
            canvas.setFont(textFont_.get());
            drawCaption(canvas, item, "<-- Click image to launch Veltrasco Userguide", false);
            break;
        default: break;
    }
    // Takes the panel's font out of the canvas again once the item is drawn.
    canvas.setFont(nullptr);
}

}  // namespace vt
