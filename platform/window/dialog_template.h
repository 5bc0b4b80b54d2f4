#pragma once
// Dialog templates in this layer's text form (resources/dialog/NAME.dlg) and their parser.
//
// One statement per line; blank lines and lines starting with '#' or ';' are ignored, and a '#'
// that starts a word begins a comment to the end of the line. Words are separated by blanks or
// commas. Texts are in double quotes with the escapes \" \\ \n \t.
//
//   dialog <width> <height>          first statement, required: the client size in dialog units
//   caption "<text>"                 optional
//   style <flag>...                  optional; replaces the default "popup caption sysmenu modalframe"
//                                    flags: popup child visible disabled caption sysmenu border
//                                    modalframe thickframe clipchildren center control controlparent
//                                    minimizebox maximizebox, or a number (0x...) that is or-ed in
//   font "<face>" <points>           optional; default "MS Sans Serif" 8
//   position <x> <y>                 optional: where a pop-up dialog stands, in dialog units
//   control <class> <id> <x> <y> <width> <height> "<text>" [<flag>...]
//
// Controls are visible children unless "hidden"; the id -1 means "no id". Control flags:
//   any class:  tabstop group disabled hidden border vscroll hscroll clientedge staticedge, a number
//   BUTTON:     push defpush checkbox autocheckbox radio autoradio 3state auto3state groupbox
//               ownerdraw lefttext left right center top bottom vcenter multiline notify pushlike flat
//   EDIT:       left center right multiline uppercase lowercase password autohscroll autovscroll
//               readonly wantreturn number nohidesel
//   LISTBOX:    notify sort ownerdrawfixed ownerdrawvariable hasstrings nointegralheight
//               wantkeyboardinput disablenoscroll nosel multiplesel usetabstops
//   COMBOBOX:   simple dropdown dropdownlist ownerdrawfixed ownerdrawvariable sort hasstrings
//               uppercase autohscroll nointegralheight disablenoscroll
//   STATIC:     left center right simple leftnowordwrap ownerdraw bitmap sunken etchedframe
//               etchedhorz etchedvert blackframe grayframe whiteframe blackrect grayrect whiterect
//               notify noprefix centerimage
//   SCROLLBAR:  horz vert
// Class names compare without regard to case; classes the program registers take the common flags.
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/styles.h"

namespace vt::platform {

struct DialogItemTemplate {
    std::string className;  // as written
    int id = -1;
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    Style style = 0;
    Style exStyle = 0;
    std::string text;
    int line = 0;  // where it stands in the template text
};

struct DialogTemplate {
    int width = 0, height = 0;  // client size, dialog units
    bool hasPosition = false;
    int x = 0, y = 0;
    std::string caption;
    Style style = 0;
    Style exStyle = 0;
    std::string fontFace = "MS Sans Serif";
    int fontPoints = 8;
    std::vector<DialogItemTemplate> items;
};

struct TemplateError {
    int line = 0;          // 1-based; 0 when the error belongs to no line (an empty template)
    std::string message;
    // "line 7: unterminated text"
    std::string describe() const;
};

// Limits that keep a hostile template from asking for absurd windows.
inline constexpr int kMaxTemplateItems = 1024;
inline constexpr int kMaxTemplateLineLength = 4096;
inline constexpr int kMaxDialogUnits = 8192;

// True and a filled template, or false with the first error (the template is left empty).
bool ParseDialogTemplate(std::string_view text, DialogTemplate& out, TemplateError& error);

// The style bits of a control flag for a class, e.g. ("BUTTON", "autoradio"); false when the flag is
// unknown. typeMask receives the bits the flag replaces (the control type field) or 0.
bool ControlFlagBits(std::string_view className, std::string_view flag, Style& bits, Style& typeMask,
                     bool& extended);

}  // namespace vt::platform
