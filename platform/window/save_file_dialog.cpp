#include "platform/window/save_file_dialog.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/ascii_case.h"
#include "platform/files.h"
#include "platform/window/classic_look.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"

namespace vt::platform {

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string name;
    bool folder = false;
};

// Lives as long as the dialog handler and GetSaveFileName hold it. The folder is kept in the form
// normalFolder gives, which fillList relies on when it compares with "/".
struct SaveState {
    SaveFileOptions options;
    std::string folder;
    // Rebuilt by fillList, so a pointer or reference to an entry does not outlive a change of
    // folder or filter.
    std::vector<Entry> entries;
    int filter = 0;
    // Stays empty until trySave accepts a path; GetSaveFileName treats empty as no choice.
    std::string result;
    // The file last picked in the list, and its name as the one-line edit shows it: a name
    // holding a line break cannot be shown whole, and is saved as picked while the edit is left so.
    std::string picked, pickedShown;
};

// Strips spaces and tabs; line breaks stay.
std::string trim(std::string s) {
    const auto notSpace = [](char c) { return c != ' ' && c != '\t'; };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    // base() of the reverse iterator points just past the last character to keep. A blank string
    // is already empty here and nothing more is erased.
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// Blank pieces are dropped: "*.csv; *.txt;" gives "*.csv" and "*.txt".
std::vector<std::string> splitPatterns(const std::string& patterns) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    // The end position itself is allowed, since substr accepts it and yields an empty piece. For
    // "*.csv;" pos goes 0, 6, 7 and the loop ends, with the empty piece at 6 skipped.
    while (pos <= patterns.size()) {
        std::size_t end = patterns.find(';', pos);
        if (end == std::string::npos) end = patterns.size();
        std::string p = trim(patterns.substr(pos, end - pos));
        if (!p.empty()) out.push_back(p);
        pos = end + 1;
    }
    return out;
}

// Gives an absolute folder path without a trailing slash, except for the root, which stays "/". An
// empty path means the working folder.
std::string normalFolder(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path.empty() ? std::string(".") : path), ec);
    if (ec) p = fs::path(path);
    // A path that ends in "." comes out of this with a trailing slash, which is why slashes are
    // stripped afterwards.
    p = p.lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s.empty() ? std::string("/") : s;
}

// A name that starts with '/' replaces the folder. Otherwise the two are joined and dots folded:
// "/home/u" with "../x" gives "/home/x".
std::string joinPath(const std::string& folder, const std::string& name) {
    if (!name.empty() && name[0] == '/') return fs::path(name).lexically_normal().string();
    return (fs::path(folder) / name).lexically_normal().string();
}

// No filters, or a filter whose pattern is blank, lets every file through.
bool matchesFilter(const SaveState& st, const std::string& name) {
    if (st.options.filters.empty()) return true;
    // The index comes from the caller or from the combo box, so it is forced into range before
    // use.
    const int i = std::clamp(st.filter, 0, static_cast<int>(st.options.filters.size()) - 1);
    const std::vector<std::string> patterns = splitPatterns(st.options.filters[static_cast<std::size_t>(i)].pattern);
    if (patterns.empty()) return true;
    for (const std::string& p : patterns)
        if (MatchesFilePattern(name, p)) return true;
    return false;
}

// Lists "..", then the folders, then the files that pass the filter. Names that start with a dot
// are left out, and the filter does not apply to folders.
void fillList(WindowHandle dlg, SaveState& st) {
    st.entries.clear();
    // The root has no parent to go up to.
    if (st.folder != "/") st.entries.push_back({"..", true});
    std::vector<FolderEntry> listing;
    listFolder(st.folder, listing);
    for (const FolderEntry& e : listing)
        if (e.isFolder && !e.name.empty() && e.name[0] != '.') st.entries.push_back({e.name, true});
    for (const FolderEntry& e : listing)
        if (!e.isFolder && !e.name.empty() && e.name[0] != '.' && matchesFilter(st, e.name))
            st.entries.push_back({e.name, false});
    const WindowHandle list = GetDlgItem(dlg, save_dialog_id::FileList);
    SendMessage(list, msg::ListResetContent);
    for (std::size_t i = 0; i < st.entries.size(); ++i) {
        const LResult idx =
            SendMessage(list, msg::ListAddString, 0, reinterpret_cast<LParam>(st.entries[i].name.c_str()));
        // The row keeps the index of its entry, so drawing and selection look entries up by this
        // number and not by row.
        SendMessage(list, msg::ListSetItemData, static_cast<WParam>(idx), static_cast<LParam>(i));
    }
    // Overwrites what was typed in the folder edit with the folder now shown.
    SetDlgItemText(dlg, save_dialog_id::FolderEdit, st.folder);
}

// Does not test that the folder exists. Any Entry pointer the caller holds is dead afterwards,
// because the entries are rebuilt.
void enterFolder(WindowHandle dlg, SaveState& st, const std::string& path) {
    st.folder = normalFolder(path);
    fillList(dlg, st);
}

// Returns a reference, so the default has to be static to outlive the call.
const std::string& dialogTitle(const SaveState& st) {
    static const std::string kDefault = "Save As";
    return st.options.title.empty() ? kDefault : st.options.title;
}

void folderMissing(WindowHandle dlg, const SaveState& st, const std::string& path) {
    MessageBox(dlg, "The folder \"" + path + "\" does not exist.", dialogTitle(st),
               message_box::Ok | message_box::IconWarning);
}

void drawEntry(const DrawItemInfo& info, const SaveState& st) {
    DeviceContext& dc = *info.dc;
    const bool selected = (info.itemState & item_state::Selected) != 0;
    dc.fillRect(info.rect, selected ? sysColor(SysColor::Highlight) : sysColor(SysColor::Window));
    if (info.itemId < 0 || info.itemData < 0 || static_cast<std::size_t>(info.itemData) >= st.entries.size()) {
        if (info.itemState & item_state::Focus) drawScaledFocusRect(dc, info.rect);
        return;
    }
    const Entry& e = st.entries[static_cast<std::size_t>(info.itemData)];
    // The icons are laid out in 96-dpi pixels and drawn at the display's scale.
    const auto px = [](int pixels) { return scaledToDisplay(pixels); };
    const int line = bevelThickness();
    const int cy = info.rect.top + (info.rect.height() - px(12)) / 2;
    const int x = info.rect.left + px(3);
    if (e.folder) {
        // A small folder: tab and body.
        const Color body = rgb(0xF0, 0xC8, 0x50), edge = rgb(0xA0, 0x80, 0x20);
        dc.fillRect({x, cy + px(1), x + px(6), cy + px(3)}, body);
        dc.fillRect({x, cy + px(3), x + px(14), cy + px(12)}, body);
        drawScaledFrame(dc, {x, cy + px(3), x + px(14), cy + px(12)}, edge);
    } else {
        dc.fillRect({x + px(2), cy, x + px(12), cy + px(12)}, rgb(0xFF, 0xFF, 0xFF));
        drawScaledFrame(dc, {x + px(2), cy, x + px(12), cy + px(12)}, rgb(0x70, 0x70, 0x70));
        for (int ly = 3; ly < 10; ly += 2)
            dc.fillRect({x + px(4), cy + px(ly), x + px(10), cy + px(ly) + line}, rgb(0xA0, 0xA0, 0xA0));
    }
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.setTextColor(selected ? sysColor(SysColor::HighlightText) : sysColor(SysColor::WindowText));
    dc.drawText(Rect{x + px(18), info.rect.top, info.rect.right - px(2), info.rect.bottom}, e.name,
                kTextSingleLine | kTextVCenter | kTextNoPrefix | kTextEndEllipsis);
    if (info.itemState & item_state::Focus) drawScaledFocusRect(dc, info.rect);
}

// Returns true once result is set. On false the dialog stays open: the name was empty, led into a
// folder, lies in a missing folder, or the user declined to replace a file.
bool trySave(WindowHandle dlg, SaveState& st) {
    const std::string typed = GetDlgItemText(dlg, save_dialog_id::NameEdit);
    // While the edit still reads as it did after the pick, the real name is used untrimmed, so
    // blanks at its ends survive as well. Typed text is trimmed.
    const std::string name = !st.picked.empty() && typed == st.pickedShown ? st.picked : trim(typed);
    if (name.empty()) return false;
    std::string path = joinPath(st.folder, name);
    // Naming a folder opens it instead of saving, and the name box is emptied for the next entry.
    if (folderExists(path)) {
        enterFolder(dlg, st, path);
        SetDlgItemText(dlg, save_dialog_id::NameEdit, "");
        return false;
    }
    // Done before the overwrite check, so the question is about the final path. With ".csv",
    // "report" becomes "report.csv" and "report.txt" stays.
    if (!st.options.defaultExtension.empty() && fs::path(path).extension().empty()) path += st.options.defaultExtension;
    // The name may itself contain folders, so the parent can differ from the folder shown.
    const std::string parent = fs::path(path).parent_path().string();
    if (!folderExists(parent.empty() ? std::string("/") : parent)) {
        folderMissing(dlg, st, parent);
        return false;
    }
    if (st.options.overwritePrompt && fileExists(path)) {
        const std::string shown = fs::path(path).filename().string();
        const int answer = MessageBox(dlg, shown + " already exists.\nDo you want to replace it?", dialogTitle(st),
                                      message_box::YesNo | message_box::IconWarning);
        if (answer != dialog_id::Yes) return false;
    }
    st.result = path;
    return true;
}

DialogTemplate saveTemplate(const std::string& title, const std::vector<SaveFilePlace>& places) {
    DialogTemplate t;
    t.width = 280;
    t.height = places.empty() ? 186 : 204;
    t.caption = title;
    t.style = style::Popup | style::Caption | style::SysMenu | dialog_style::ModalFrame;
    auto add = [&](const char* cls, int id, int x, int y, int w, int h, const char* text, Style s, Style ex = 0) {
        DialogItemTemplate it;
        it.className = cls;
        it.id = id;
        it.x = x;
        it.y = y;
        it.width = w;
        it.height = h;
        it.text = text;
        it.style = style::Child | style::Visible | s;
        it.exStyle = ex;
        t.items.push_back(it);
    };
    add("STATIC", -1, 7, 9, 40, 8, "Save &in:", static_style::Left);
    add("EDIT", save_dialog_id::FolderEdit, 50, 7, 166, 12, "", style::TabStop | style::Border | edit_style::AutoHScroll);
    add("BUTTON", save_dialog_id::UpButton, 222, 6, 51, 14, "&Up", style::TabStop | button_style::PushButton);
    add("LISTBOX", save_dialog_id::FileList, 7, 24, 266, 112, "",
        style::TabStop | style::Border | style::VScroll | list_style::OwnerDrawFixed | list_style::HasStrings |
            list_style::Notify);
    add("STATIC", -1, 7, 145, 48, 8, "File &name:", static_style::Left);
    add("EDIT", save_dialog_id::NameEdit, 58, 143, 158, 12, "", style::TabStop | style::Border | edit_style::AutoHScroll);
    add("BUTTON", dialog_id::Ok, 222, 142, 51, 14, "&Save", style::TabStop | button_style::DefaultPushButton);
    add("STATIC", -1, 7, 164, 48, 8, "Save as &type:", static_style::Left);
    add("COMBOBOX", save_dialog_id::FilterCombo, 58, 162, 158, 60, "", style::TabStop | style::VScroll | combo_style::DropDownList);
    add("BUTTON", dialog_id::Cancel, 222, 161, 51, 14, "Cancel", style::TabStop | button_style::PushButton);
    if (!places.empty()) {
        add("STATIC", -1, 7, 184, 48, 8, "Places:", static_style::Left);
        const int count = static_cast<int>(std::min<std::size_t>(places.size(), 3));
        for (int i = 0; i < count; ++i)
            add("BUTTON", save_dialog_id::FirstPlace + i, 58 + i * 54, 181, 50, 14,
                places[static_cast<std::size_t>(i)].label.c_str(), style::TabStop | button_style::PushButton);
    }
    return t;
}

}  // namespace

bool MatchesFilePattern(std::string_view name, std::string_view pattern) {
    // Iterative glob with one level of backtracking on the last '*'.
    std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::optional<std::string> GetSaveFileName(const SaveFileOptions& options) {
    auto st = std::make_shared<SaveState>();
    st->options = options;
    st->filter = options.filterIndex;
    st->folder = normalFolder(options.initialFolder);
    if (!folderExists(st->folder)) st->folder = normalFolder(".");

    const std::string title = options.title.empty() ? std::string("Save As") : options.title;
    const int result = DialogBox(saveTemplate(title, options.places), options.owner, [st](WindowHandle dlg, Message m, WParam w, LParam l) -> LResult {
        switch (m) {
            case msg::InitDialog: {
                const WindowHandle combo = GetDlgItem(dlg, save_dialog_id::FilterCombo);
                if (st->options.filters.empty()) {
                    SendMessage(combo, msg::ComboAddString, 0, reinterpret_cast<LParam>("All files (*)"));
                } else {
                    for (const SaveFileFilter& f : st->options.filters)
                        SendMessage(combo, msg::ComboAddString, 0, reinterpret_cast<LParam>(f.description.c_str()));
                }
                const int count = static_cast<int>(SendMessage(combo, msg::ComboGetCount));
                st->filter = std::clamp(st->filter, 0, std::max(0, count - 1));
                SendMessage(combo, msg::ComboSetCurSel, static_cast<WParam>(st->filter));
                fillList(dlg, *st);
                SetDlgItemText(dlg, save_dialog_id::NameEdit, st->options.defaultName);
                SetDialogFocus(dlg, GetDlgItem(dlg, save_dialog_id::NameEdit));
                return 0;
            }
            case msg::MeasureItem: {
                MeasureItemInfo* mi = reinterpret_cast<MeasureItemInfo*>(l);
                if (mi && mi->controlId == save_dialog_id::FileList) {
                    mi->itemHeight = std::max(mi->itemHeight + scaledToDisplay(2), scaledToDisplay(16));
                    return 1;
                }
                return 0;
            }
            case msg::DrawItem: {
                const DrawItemInfo* info = reinterpret_cast<const DrawItemInfo*>(l);
                if (!info || info->controlId != save_dialog_id::FileList || !info->dc) return 0;
                drawEntry(*info, *st);
                return 1;
            }
            case msg::Command: {
                const int id = static_cast<int>(lowWord(w));
                const unsigned code = highWord(w);
                const WindowHandle list = GetDlgItem(dlg, save_dialog_id::FileList);
                auto selectedEntry = [&]() -> const Entry* {
                    const LResult sel = SendMessage(list, msg::ListGetCurSel);
                    if (sel < 0) return nullptr;
                    const LResult data = SendMessage(list, msg::ListGetItemData, static_cast<WParam>(sel));
                    if (data < 0 || static_cast<std::size_t>(data) >= st->entries.size()) return nullptr;
                    return &st->entries[static_cast<std::size_t>(data)];
                };
                if (id == save_dialog_id::FileList) {
                    const Entry* e = selectedEntry();
                    if (!e) return 1;
                    if (code == notify::ListSelectionChange && !e->folder) {
                        SetDlgItemText(dlg, save_dialog_id::NameEdit, e->name);
                        st->picked = e->name;
                        st->pickedShown = GetDlgItemText(dlg, save_dialog_id::NameEdit);
                    } else if (code == notify::ListDoubleClick) {
                        if (e->folder) {
                            const std::string name = e->name;
                            enterFolder(dlg, *st, name == ".." ? fs::path(st->folder).parent_path().string()
                                                               : joinPath(st->folder, name));
                        } else if (trySave(dlg, *st)) {
                            EndDialog(dlg, dialog_id::Ok);
                        }
                    }
                    return 1;
                }
                if (id == save_dialog_id::FilterCombo) {
                    if (code == notify::ComboSelectionChange) {
                        st->filter = static_cast<int>(SendMessage(GetDlgItem(dlg, id), msg::ComboGetCurSel));
                        fillList(dlg, *st);
                    }
                    return 1;
                }
                if (id >= save_dialog_id::FirstPlace &&
                    id < save_dialog_id::FirstPlace + static_cast<int>(std::min<std::size_t>(st->options.places.size(), 3))) {
                    const std::string& path = st->options.places[static_cast<std::size_t>(id - save_dialog_id::FirstPlace)].path;
                    if (folderExists(path)) enterFolder(dlg, *st, path);
                    else folderMissing(dlg, *st, path);
                    return 1;
                }
                if (id == save_dialog_id::UpButton) {
                    enterFolder(dlg, *st, fs::path(st->folder).parent_path().string());
                    return 1;
                }
                if (id == dialog_id::Cancel) {
                    EndDialog(dlg, dialog_id::Cancel);
                    return 1;
                }
                if (id == dialog_id::Ok) {
                    const WindowHandle focus = GetFocus();
                    if (focus == GetDlgItem(dlg, save_dialog_id::FolderEdit)) {
                        const std::string typed = trim(GetDlgItemText(dlg, save_dialog_id::FolderEdit));
                        const std::string target = joinPath(st->folder, typed);
                        if (folderExists(target)) enterFolder(dlg, *st, target);
                        else folderMissing(dlg, *st, typed);
                        return 1;
                    }
                    if (focus == list) {
                        const Entry* e = selectedEntry();
                        if (e && e->folder) {
                            const std::string name = e->name;
                            enterFolder(dlg, *st, name == ".." ? fs::path(st->folder).parent_path().string()
                                                               : joinPath(st->folder, name));
                            return 1;
                        }
                    }
                    if (trySave(dlg, *st)) EndDialog(dlg, dialog_id::Ok);
                    return 1;
                }
                return 0;
            }
            default: return 0;
        }
    });
    if (result != dialog_id::Ok || st->result.empty()) return std::nullopt;
    return st->result;
}

}  // namespace vt::platform
