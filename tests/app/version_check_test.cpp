#include "app/version_check.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(VersionCheckTest, TheServerTextDecidesTheOffer) {
    const struct {
        const char* server;
        UpdateOffer offer;
        const char* version;
    } cases[] = {
        {nullptr, UpdateOffer::None, ""},
        {"", UpdateOffer::None, ""},
        {"1.4", UpdateOffer::None, "1.4"},
        {"1.4m", UpdateOffer::None, "1.4"},        // the "m" goes before the comparison
        {"1.5", UpdateOffer::Optional, "1.5"},
        {"1.5m", UpdateOffer::Mandatory, "1.5"},
        {"1.3", UpdateOffer::Optional, "1.3"},     // older counts as different too
        {"1.40", UpdateOffer::Optional, "1.40"},   // exact text, not a number
        {"1.4 ", UpdateOffer::Optional, "1.4 "},
        {"1.4M", UpdateOffer::Optional, "1.4M"},   // only a small "m" marks it
        {"1.4mm", UpdateOffer::Mandatory, "1.4m"}, // one "m" is removed
        {"m", UpdateOffer::Mandatory, ""},
    };
    for (const auto& c : cases) {
        const VersionVerdict v = checkServerVersion(c.server);
        EXPECT_EQ(v.offer, c.offer) << (c.server ? c.server : "(null)");
        EXPECT_EQ(v.version, c.version) << (c.server ? c.server : "(null)");
    }
}

TEST(VersionCheckTest, TheAnswerDecidesWhetherTheProgramRuns) {
    const struct {
        UpdateOffer offer;
        int32_t answer;
        StartOutcome outcome;
    } cases[] = {
        {UpdateOffer::None, 0, StartOutcome::Run},
        {UpdateOffer::Optional, 0, StartOutcome::Run},                // "Not Now"
        {UpdateOffer::Optional, 1, StartOutcome::DownloadThenQuit},   // "Download"
        {UpdateOffer::Mandatory, 0, StartOutcome::Quit},
        {UpdateOffer::Mandatory, 1, StartOutcome::DownloadThenQuit},
        {UpdateOffer::Mandatory, -1, StartOutcome::Quit},             // the notice could not be shown
        {UpdateOffer::Optional, -1, StartOutcome::Run},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcomeOfNotice(c.offer, c.answer), c.outcome)
            << static_cast<int>(c.offer) << " answered " << c.answer;
}

}  // namespace
}  // namespace vt
