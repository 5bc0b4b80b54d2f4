#pragma once
// The modal notice that a newer program version is available: "Download" (result 1) or
// "Not Now" (result 0, also when the window is closed). A mandatory update says so in an extra
// line.
#include <cstdint>
#include <functional>

#include "ui/panel.h"

namespace vt {

class UpdateNotice : public Panel {
public:
    static constexpr const char* kTemplate = "UPDATEDLOG";
    static constexpr const char* kTitle = "Update Available";
    static constexpr int32_t kMandatoryLine = 101;
    static constexpr const char* kMandatoryText = "THIS UPDATE IS MANDATORY TO CONTINUE.";
    static constexpr int32_t kDownload = 1;
    static constexpr int32_t kNotNow = 0;

    UpdateNotice(Window* host, bool mandatory);

    bool mandatory() const { return mandatory_; }
    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override;

    // Called once the notice's controls are set up, while it runs modally: automation answers
    // it from here as a user would (a click on one of its buttons).
    using ShownHook = std::function<void(UpdateNotice& notice)>;
    static void SetShownHook(ShownHook hook);

private:
    bool mandatory_;
};

}  // namespace vt
