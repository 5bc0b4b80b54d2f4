#pragma once
// The version check at the end of start-up: what the server's version text asks for, and what
// the program does with the user's answer to the update notice.
#include <cstdint>
#include <string>

namespace vt {

enum class UpdateOffer {
    None,       // no text (no Info.txt) or the program's own version
    Optional,   // a different version; the user may wait
    Mandatory,  // a different version marked with a trailing "m"
};

struct VersionVerdict {
    UpdateOffer offer = UpdateOffer::None;
    // The server's version without the "m".
    std::string version;
};

// A trailing "m" is removed and marks the update mandatory; the rest is compared with the
// program's version as exact text.
VersionVerdict checkServerVersion(const char* serverVersion);

enum class StartOutcome {
    Run,               // start-up is complete; the main loop runs
    Quit,              // a mandatory update was declined
    DownloadThenQuit,  // open the download page, then quit
};

// noticeResult: 1 for "Download", anything else (0 for "Not Now", -1 when the notice could not
// be shown) declines.
StartOutcome outcomeOfNotice(UpdateOffer offer, int32_t noticeResult);

}  // namespace vt
