#include "platform/resources.h"

namespace vt::platform {
namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// Replaced by the generated table of veltrasco_resources when a program links it. Being weak,
// this body is never inlined into its callers.
__attribute__((weak)) ResourceTable embeddedResourceTable() { return ResourceTable{}; }

const ResourceEntry* findResource(std::string_view name, std::string_view type) {
    const ResourceTable table = embeddedResourceTable();
    for (std::size_t i = 0; i < table.count; ++i) {
        const ResourceEntry& entry = table.entries[i];
        if (equalIgnoringCase(entry.name, name) && equalIgnoringCase(entry.type, type)) return &entry;
    }
    return nullptr;
}

}  // namespace vt::platform
