#pragma once
// The save-file dialog the main window keeps for the whole run, lent to the panels as
// PanelHost::chooseSavePath (the CSV export asks it for a file).
#include <string>

#include "core/base_object.h"
#include "platform/window/save_file_dialog.h"

namespace vt {

class SaveFileChooser : public BaseObject {
public:
    explicit SaveFileChooser(platform::WindowHandle owner = {}) : owner_(owner) {}

    void setOwner(platform::WindowHandle owner) { owner_ = owner; }

    // What the dialog is run with: one filter, the description and "*" followed by the extension
    // (".CSV file", "*.csv"); the default name; no extension appended to a name typed without
    // one; a question before an existing file is replaced.
    platform::SaveFileOptions options(const char* defaultName, const char* filterDescription,
                                      const char* extension) const;

    // The chosen path, or an empty text when the user cancelled.
    std::string choose(const char* defaultName, const char* filterDescription, const char* extension) const;

private:
    platform::WindowHandle owner_;
};

}  // namespace vt
