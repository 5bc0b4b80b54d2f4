/*
 * Turns the server's version text into an offer, and the offer with the notice's result into what
 * start-up does next.
 */
#include "app/version_check.h"

#include <cstring>

#include "app/version.h"

namespace vt {

VersionVerdict checkServerVersion(const char* serverVersion) {
    VersionVerdict verdict;
    if (!serverVersion || !*serverVersion) return verdict;
    verdict.version = serverVersion;
    bool mandatory = false;
    if (verdict.version.back() == 'm') {
        verdict.version.pop_back();
        mandatory = true;
    }
    // Any difference counts, older or newer: "1.3" is offered too, while "1.4m" becomes "1.4",
    // matches and drops the mandatory mark.
    if (verdict.version == kProgramVersion) return verdict;
    verdict.offer = mandatory ? UpdateOffer::Mandatory : UpdateOffer::Optional;
    return verdict;
}

StartOutcome outcomeOfNotice(UpdateOffer offer, int32_t noticeResult) {
    if (offer == UpdateOffer::None) return StartOutcome::Run;
    if (noticeResult == 1) return StartOutcome::DownloadThenQuit;
    return offer == UpdateOffer::Mandatory ? StartOutcome::Quit : StartOutcome::Run;
}

}  // namespace vt
