/*
 * Runs the save dialog and remembers where the user last saved. choose() builds the dialog's
 * options, shows it, and writes the folder of the chosen path to the settings store; firstFolder()
 * reads that folder back when the next options are built. The store is the only link between two
 * runs, so without one each dialog starts from the documents or home folder.
 */
#include "app/save_file_chooser.h"

#include <filesystem>
#include <system_error>

#include "app/remembered_choices.h"
#include "io/settings_store.h"
#include "platform/special_folders.h"
#include "platform/window/window.h"

namespace vt {

platform::SaveFileOptions SaveFileChooser::options(const char* defaultName, const char* filterDescription,
                                                   const char* extension) const {
    platform::SaveFileOptions o;
    o.owner = owner_;
    // Either text alone is enough for a filter: ".csv" with no description gives the pattern
    // "*.csv", and a description with no extension gives "*".
    if (filterDescription || extension) {
        platform::SaveFileFilter filter;
        filter.description = filterDescription ? filterDescription : "";
        filter.pattern = std::string("*") + (extension ? extension : "");
        o.filters.push_back(std::move(filter));
    }
    o.filterIndex = 0;
    o.defaultName = defaultName ? defaultName : "";
    o.defaultExtension.clear();
    o.overwritePrompt = true;
    o.initialFolder = firstFolder();
    const std::string home = platform::homeFolder();
    const std::string documents = platform::specialFolderPath(platform::SpecialFolder::Personal);
    const std::string desktop = platform::specialFolderPath(platform::SpecialFolder::Desktop);
    // A folder the platform cannot name comes back empty and is left out, so no place leads
    // nowhere.
    if (!home.empty()) o.places.push_back({"&Home", home});
    if (!documents.empty()) o.places.push_back({"&Documents", documents});
    if (!desktop.empty()) o.places.push_back({"Des&ktop", desktop});
    return o;
}

namespace {

bool isFolder(const std::string& path) {
    // With an error code the lookup does not throw: an unreadable or vanished path just counts as
    // no folder.
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

std::string SaveFileChooser::firstFolder() const {
    const std::string candidates[] = {settings_ ? readExportFolder(*settings_) : std::string(),
                                      platform::specialFolderPath(platform::SpecialFolder::Personal),
                                      platform::homeFolder()};
    for (const std::string& folder : candidates)
        if (isFolder(folder)) return folder;
    return "/";
}

std::string SaveFileChooser::choose(const char* defaultName, const char* filterDescription,
                                    const char* extension) const {
    platform::SetCursorShape(platform::CursorShape::Arrow);
    const std::optional<std::string> path = platform::GetSaveFileName(options(defaultName, filterDescription, extension));
    if (!path) return std::string();
    if (settings_) {
        const std::string folder = std::filesystem::path(*path).parent_path().string();
        // Only a changed folder is written and flushed, so repeated exports to one place leave the
        // store alone.
        if (!folder.empty() && folder != readExportFolder(*settings_)) {
            writeExportFolder(*settings_, folder);
            settings_->flush();
        }
    }
    return *path;
}

}  // namespace vt
