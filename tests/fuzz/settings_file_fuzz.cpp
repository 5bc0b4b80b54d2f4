// Any bytes as the settings file: what the salvaging reader keeps writes out as a whole file that
// reads back to the same tree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry_file.h"

namespace {

bool same(const vt::platform::RegistryNode& a, const vt::platform::RegistryNode& b) {
    if (a.name != b.name || a.values != b.values || a.children.size() != b.children.size()) return false;
    for (size_t i = 0; i < a.children.size(); ++i)
        if (!same(a.children[i], b.children[i])) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vt::platform::RegistryTree salvaged;
    const bool whole = vt::platform::salvageRegistryText(text, salvaged);
    vt::platform::RegistryTree strict;
    if (vt::platform::parseRegistryText(text, strict) != whole) __builtin_trap();
    const std::string written = vt::platform::formatRegistryText(salvaged);
    vt::platform::RegistryTree back;
    if (!vt::platform::parseRegistryText(written, back)) __builtin_trap();
    for (int r = 0; r < 2; ++r)
        if (!same(salvaged.roots[r], back.roots[r])) __builtin_trap();
    return 0;
}
