#pragma once
// The save-file dialog, built from this layer's own controls: the folder (an edit that takes a typed
// path, and an Up button), a list of its folders and of the files that match the chosen filter,
// the file name, the filter choice, Save and Cancel. Double-clicking a folder (or "..") enters it;
// clicking a file takes its name. Saving over an existing file asks first (a Yes/No message box);
// a folder that does not exist is refused with a message.
#include <optional>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace vt::platform {

struct SaveFileFilter {
    std::string description;  // "CSV files (*.csv)"
    std::string pattern;      // "*.csv"; several patterns separated by ';'
};

// A folder offered as one click ("Home", "Documents"); its label may carry a mnemonic.
struct SaveFilePlace {
    std::string label;
    std::string path;
};

struct SaveFileOptions {
    WindowHandle owner;
    std::string title;                    // empty: "Save As"
    std::vector<SaveFileFilter> filters;  // none: every file
    int filterIndex = 0;
    std::string initialFolder;            // empty: the current working folder
    std::string defaultName;              // put into the file name box
    std::string defaultExtension;         // ".csv" appended to a name without one; empty: nothing appended
    bool overwritePrompt = true;
    std::vector<SaveFilePlace> places;    // a row of buttons under the others; none: no row
};

// The chosen full path, or nothing when the user cancelled.
std::optional<std::string> GetSaveFileName(const SaveFileOptions& options);

// Control ids of the dialog, for automation and tests.
namespace save_dialog_id {
inline constexpr int FolderEdit = 1001;
inline constexpr int UpButton = 1002;
inline constexpr int FileList = 1003;
inline constexpr int NameEdit = 1004;
inline constexpr int FilterCombo = 1005;
inline constexpr int FirstPlace = 1010;  // the places' buttons, in their order
}  // namespace save_dialog_id

// Case-insensitive match of a file name against one pattern with '*' and '?'.
bool MatchesFilePattern(std::string_view name, std::string_view pattern);

}  // namespace vt::platform
