#pragma once
// The program's resources, compiled into it: every file resources/<type>/<name>.<ext> of the
// source tree becomes the resource <name> of type <TYPE> (the folder's name in capitals).
// Names and types are found without regard to ASCII case. The bytes are read-only, live as
// long as the program and are followed by a zero byte that is not counted in the size, so a
// text resource can be read as a C string.
//
// Programs that link veltrasco_resources get the table; any other program sees none.
#include <cstddef>
#include <string_view>

namespace vt::platform {

inline constexpr std::string_view kResourceDialog = "DIALOG";  // dialog templates (.dlg)
inline constexpr std::string_view kResourceBitmap = "BITMAP";  // pictures (.bmp)
inline constexpr std::string_view kResourceData = "RCDATA";    // anything else, e.g. the user guide

struct ResourceEntry {
    const char* name;  // the file name without its last extension, as spelt on disk
    const char* type;  // the folder's name in capitals
    const unsigned char* data;
    std::size_t size;
};

struct ResourceTable {
    const ResourceEntry* entries = nullptr;
    std::size_t count = 0;
};

// The compiled-in table (empty unless veltrasco_resources is linked).
ResourceTable embeddedResourceTable();

// The resource of that name and type, or null.
const ResourceEntry* findResource(std::string_view name, std::string_view type);

}  // namespace vt::platform
