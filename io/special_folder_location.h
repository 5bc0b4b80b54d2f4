#pragma once
// The user's special folders as file locations: kinds 0 to 8 (working directory, current
// directory, application data, desktop, system folder, documents, programs, cache,
// temporary files; see platform/special_folders.h).
#include "io/file_location.h"

namespace vt {

// A new location of the folder, its path ending in "/"; an empty path when the folder is
// unknown or the kind is not one of 0 to 8.
FileLocation* specialFolderLocation(int kind);

} // namespace vt
