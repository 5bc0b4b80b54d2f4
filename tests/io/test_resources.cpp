// The io tests' own resource table, in place of the program's.
#include "platform/resources.h"

namespace vt::platform {

ResourceTable embeddedResourceTable() {
    static const unsigned char greeting[] = "line one\r\nline two\n";
    static const unsigned char empty[] = "";
    static const ResourceEntry entries[] = {
        {"Greeting", "RCDATA", greeting, sizeof greeting - 1},
        {"Nothing", "RCDATA", empty, 0},
    };
    return ResourceTable{entries, sizeof entries / sizeof entries[0]};
}

}  // namespace vt::platform
