/*
 * Turns a default name, a filter description and an extension into the options of the platform's
 * save dialog, runs the dialog and reduces its optional answer to a plain string.
 */
#include "app/save_file_chooser.h"

#include "platform/window/window.h"

namespace vt {

platform::SaveFileOptions SaveFileChooser::options(const char* defaultName, const char* filterDescription,
                                                   const char* extension) const {
    platform::SaveFileOptions o;
    o.owner = owner_;
    // With both texts null the filter list stays empty. A description without an extension gives
    // the bare pattern "*"; an extension without a description gets an empty label.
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
    return o;
}

std::string SaveFileChooser::choose(const char* defaultName, const char* filterDescription,
                                    const char* extension) const {
    platform::SetCursorShape(platform::CursorShape::Arrow);
    const std::optional<std::string> path = platform::GetSaveFileName(options(defaultName, filterDescription, extension));
    return path ? *path : std::string();
}

}  // namespace vt
