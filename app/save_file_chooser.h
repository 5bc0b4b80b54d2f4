#pragma once
// The save-file dialog the main window keeps for the whole run, lent to the panels as
// PanelHost::chooseSavePath (the CSV export asks it for a file).
#include <string>

#include "core/base_object.h"
#include "platform/window/save_file_dialog.h"

namespace vt {

class SettingsStore;

class SaveFileChooser : public BaseObject {
public:
    explicit SaveFileChooser(platform::WindowHandle owner = {}) : owner_(owner) {}

    void setOwner(platform::WindowHandle owner) { owner_ = owner; }
    // Where the folder of the last export is kept; null: nowhere.
    void setSettings(SettingsStore* settings) { settings_ = settings; }

    // The folder the dialog opens in: the last export's, else the documents folder, else the
    // home folder (whichever exists first), never the working directory.
    std::string firstFolder() const;

    // What the dialog is run with: one filter, the description and "*" followed by the extension
    // (".CSV file", "*.csv"); the default name; no extension appended to a name typed without
    // one; a question before an existing file is replaced; the first folder; Home, Documents
    // and Desktop as places.
    platform::SaveFileOptions options(const char* defaultName, const char* filterDescription,
                                      const char* extension) const;

    // The chosen path, or an empty text when the user cancelled. A chosen path's folder is kept
    // as the last export's.
    std::string choose(const char* defaultName, const char* filterDescription, const char* extension) const;

private:
    platform::WindowHandle owner_;
    SettingsStore* settings_ = nullptr;
};

}  // namespace vt
