/*
 * Fills a modal notice with the offered version and the running one, and leaves the decision to
 * whoever opened it. The texts are set when the created event arrives, and only then is the shared
 * hook called, so automation sees the finished notice. The mandatory flag changes nothing here but
 * an extra line.
 */
#include "app/update_notice.h"

#include <utility>

#include "app/version.h"

namespace vt {

namespace {

// One hook serves all notices. As a local static it is built on first use, so it can be set even
// during static initialisation.
UpdateNotice::ShownHook& shownHook() {
    static UpdateNotice::ShownHook hook;
    return hook;
}

}  // namespace

UpdateNotice::UpdateNotice(Window* host, bool mandatory, std::string offered)
    : mandatory_(mandatory), offered_(std::move(offered)) {
    Setup(host, kTemplate, kTitle);
}

std::string UpdateNotice::offerText(const std::string& offered) {
    // The server's text is shown, not trusted: printable characters only, and not many.
    constexpr size_t kLongest = 16;
    std::string version;
    // Unsigned, so that bytes from 0x80 up do not turn negative and get dropped by the test
    // against 0x20.
    for (unsigned char c : offered) {
        // '&' goes too, since a control would take it as a mnemonic mark. Dropped characters do
        // not count towards the limit: "1.5&" gives "1.5".
        if (c < 0x20 || c == 0x7F || c == '&') continue;
        if (version.size() == kLongest) break;
        version += static_cast<char>(c);
    }
    while (!version.empty() && version.back() == ' ') version.pop_back();
    while (!version.empty() && version.front() == ' ') version.erase(version.begin());
    const std::string ours = std::string("(this is version ") + kProgramVersion + ")";
    // Reached for an empty offer and for one with nothing left after the filter and the trimming,
    // such as blanks alone.
    if (version.empty())
        return "A newer version of Veltrasco is available " + ours +
               ". You can choose to download it now, or you can wait and do it later.";
    return "Veltrasco " + version + " is available " + ours +
           ". You can choose to download the new version now, or you can wait and do it later.";
}

void UpdateNotice::SetShownHook(ShownHook hook) { shownHook() = std::move(hook); }

intptr_t UpdateNotice::OnCommand(int32_t command, intptr_t, void*) {
    if (command == kEventCreated) {
        if (mandatory_) SetText(kMandatoryLine, kMandatoryText);
        SetText(kOfferLine, offerText(offered_).c_str());
        // Comes last because the hook may answer the notice from inside this call.
        if (const ShownHook& hook = shownHook()) hook(*this);
    }
    // Every event answers 1: OK closes with result 1, Cancel and the close box with 0.
    return 1;
}

}  // namespace vt
