#pragma once
// The user's special folders, found the way a Linux desktop names them (XDG base and user
// directories). Paths come back without a trailing "/"; an empty text when the folder cannot
// be determined. Long paths are kept whole.
#include <string>

namespace vt::platform {

enum class SpecialFolder {
    WorkingDirectory = 0,  // the current directory
    CurrentDirectory = 1,  // the current directory (the same on this system)
    AppData = 2,           // $XDG_DATA_HOME, else ~/.local/share
    Desktop = 3,           // XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop
    SystemFolder = 4,      // /usr/share: the system-wide shared data, nearest to a system folder
    Personal = 5,          // XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents
    Programs = 6,          // the AppData folder followed by /applications (desktop entries)
    Cache = 7,             // $XDG_CACHE_HOME, else ~/.cache
    Temporary = 8,         // $TMPDIR, else /tmp
};

std::string specialFolderPath(SpecialFolder kind);
// By number 0 to 8 as above; any other number gives an empty text.
std::string specialFolderPath(int kind);

// The user's home: $HOME, else the password database; empty when neither knows.
std::string homeFolder();
// $XDG_CONFIG_HOME, else ~/.config (the registry file and user-dirs.dirs live there).
std::string configFolder();

}  // namespace vt::platform
