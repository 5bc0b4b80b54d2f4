#include "app/update_notice.h"

#include <utility>

namespace vt {

namespace {

UpdateNotice::ShownHook& shownHook() {
    static UpdateNotice::ShownHook hook;
    return hook;
}

}  // namespace

UpdateNotice::UpdateNotice(Window* host, bool mandatory) : mandatory_(mandatory) { Setup(host, kTemplate, kTitle); }

void UpdateNotice::SetShownHook(ShownHook hook) { shownHook() = std::move(hook); }

intptr_t UpdateNotice::OnCommand(int32_t command, intptr_t, void*) {
    if (command == kEventCreated) {
        if (mandatory_) SetText(kMandatoryLine, kMandatoryText);
        if (const ShownHook& hook = shownHook()) hook(*this);
    }
    // Every event answers 1: OK closes with result 1, Cancel and the close box with 0.
    return 1;
}

}  // namespace vt
