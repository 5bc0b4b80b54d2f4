// Any bytes as a dialog template: refused with a line and a reason, or a template within the
// limits.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/window/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    vt::platform::DialogTemplate out;
    vt::platform::TemplateError error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (vt::platform::ParseDialogTemplate(text, out, error)) {
        if (out.items.size() > static_cast<size_t>(vt::platform::kMaxTemplateItems)) __builtin_trap();
    } else {
        (void)error.describe();
    }
    return 0;
}
