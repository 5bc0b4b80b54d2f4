#include "io/special_folder_location.h"

#include <string>

#include "platform/special_folders.h"

namespace vt {

FileLocation* specialFolderLocation(int kind) {
    std::string path = platform::specialFolderPath(kind);
    // A zero byte would end the text early and name another folder.
    if (path.find('\0') != std::string::npos) path.clear();
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    return new FileLocation(path.c_str());
}

} // namespace vt
