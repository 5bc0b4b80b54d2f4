#pragma once
// The user guide: a PDF carried in the program's resources, written into the data folder the
// first time it is asked for and opened from there with the program associated with PDF files.
#include <string>

#include "core/status.h"

namespace vt {

class SettingsStore;

inline constexpr const char* kUserGuideFileName = "UserGuide.pdf";
inline constexpr const char* kUserGuideResource = "_USERGUIDE";

// The guide's path in the data folder ("Databasefolder"); empty when no data folder is set.
std::string userGuidePath(const SettingsStore& settings);

// Makes sure the guide is in the data folder: a file that can be opened is left as it is,
// otherwise the resource is written there (through a temporary file that is renamed into place,
// so a failed write never leaves a cut-off guide that would be opened from then on). Answers
// the path, or an empty text when there is no data folder. A failed write shows in
// userGuideReady.
std::string provideUserGuide(const SettingsStore& settings);
// Whether the guide at path can be opened; else why not.
Status userGuideReady(const std::string& path);

// provideUserGuide, then the guide opened as a ".pdf" document. Ok when the opener started;
// else why not: no data folder, a guide that could not be written, an opener that failed.
Status openUserGuide(const SettingsStore& settings);

}  // namespace vt
