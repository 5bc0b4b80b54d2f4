#pragma once
// The modal notice that a newer program version is available: "Download" (result 1) or
// "Not Now" (result 0, also when the window is closed). A mandatory update says so in an extra
// line.
#include <cstdint>
#include <functional>
#include <string>

#include "ui/panel.h"

namespace vt {

class UpdateNotice : public Panel {
public:
    static constexpr const char* kTemplate = "UPDATEDLOG";
    static constexpr const char* kTitle = "Update Available";
    static constexpr int32_t kMandatoryLine = 101;
    static constexpr int32_t kOfferLine = 102;
    static constexpr const char* kMandatoryText = "THIS UPDATE IS MANDATORY TO CONTINUE.";
    static constexpr int32_t kDownload = 1;
    static constexpr int32_t kNotNow = 0;

    // offered: the version the data server names; the notice says which it is and which runs.
    UpdateNotice(Window* host, bool mandatory, std::string offered = {});

    bool mandatory() const { return mandatory_; }
    // The first line as shown: the offered version (cut, control characters dropped) and ours.
    static std::string offerText(const std::string& offered);
    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override;

    // Called once the notice's controls are set up, while it runs modally: automation answers
    // it from here as a user would (a click on one of its buttons).
    using ShownHook = std::function<void(UpdateNotice& notice)>;
    static void SetShownHook(ShownHook hook);

private:
    bool mandatory_;
    std::string offered_;
};

}  // namespace vt
