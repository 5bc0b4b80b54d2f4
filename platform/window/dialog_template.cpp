#include "platform/window/dialog_template.h"

#include <cctype>
#include <cstdint>
#include <optional>

#include "core/ascii_case.h"

namespace vt::platform {
namespace {

// The quoted flag keeps "12" in quotes from passing as a number and a quoted word from passing as
// a flag. It also lets an empty text ("") count as a token of its own.
struct Token {
    std::string text;
    bool quoted = false;
};

// One flag word and the bits it stands for. With extended set, the bits belong in the extended
// style instead of the plain one. A non-zero typeMask marks a choice among exclusive values, so
// the field is replaced, not OR-ed.
struct FlagEntry {
    const char* name;
    Style bits;
    Style typeMask;  // non-zero: the flag sets the control type field
    bool extended;
};

// Searched after the table of the control's class, so a class may give one of these words its own
// meaning.
constexpr FlagEntry kCommonFlags[] = {
    {"tabstop", style::TabStop, 0, false},     {"group", style::Group, 0, false},
    {"disabled", style::Disabled, 0, false},   {"border", style::Border, 0, false},
    {"vscroll", style::VScroll, 0, false},     {"hscroll", style::HScroll, 0, false},
    {"clientedge", ex_style::ClientEdge, 0, true}, {"staticedge", ex_style::StaticEdge, 0, true},
};

// The entries with TypeMask share one field, so a button takes at most one of them: "defpush
// tabstop" is fine, "defpush radio" is refused. The others are plain bits and combine freely.
constexpr FlagEntry kButtonFlags[] = {
    {"push", button_style::PushButton, button_style::TypeMask, false},
    {"defpush", button_style::DefaultPushButton, button_style::TypeMask, false},
    {"checkbox", button_style::CheckBox, button_style::TypeMask, false},
    {"autocheckbox", button_style::AutoCheckBox, button_style::TypeMask, false},
    {"radio", button_style::RadioButton, button_style::TypeMask, false},
    {"autoradio", button_style::AutoRadioButton, button_style::TypeMask, false},
    {"3state", button_style::ThreeState, button_style::TypeMask, false},
    {"auto3state", button_style::AutoThreeState, button_style::TypeMask, false},
    {"groupbox", button_style::GroupBox, button_style::TypeMask, false},
    {"ownerdraw", button_style::OwnerDraw, button_style::TypeMask, false},
    {"lefttext", button_style::LeftText, 0, false},
    {"left", button_style::Left, 0, false},
    {"right", button_style::Right, 0, false},
    {"center", button_style::Center, 0, false},
    {"top", button_style::Top, 0, false},
    {"bottom", button_style::Bottom, 0, false},
    {"vcenter", button_style::VCenter, 0, false},
    {"multiline", button_style::Multiline, 0, false},
    {"notify", button_style::Notify, 0, false},
    {"pushlike", button_style::PushLike, 0, false},
    {"flat", button_style::Flat, 0, false},
};

// No entry has a type mask, so the parser does not notice contradictory words such as "left
// center"; their bits are simply OR-ed.
constexpr FlagEntry kEditFlags[] = {
    {"left", edit_style::Left, 0, false},           {"center", edit_style::Center, 0, false},
    {"right", edit_style::Right, 0, false},         {"multiline", edit_style::Multiline, 0, false},
    {"uppercase", edit_style::Uppercase, 0, false}, {"lowercase", edit_style::Lowercase, 0, false},
    {"password", edit_style::Password, 0, false},   {"autohscroll", edit_style::AutoHScroll, 0, false},
    {"autovscroll", edit_style::AutoVScroll, 0, false}, {"readonly", edit_style::ReadOnly, 0, false},
    {"wantreturn", edit_style::WantReturn, 0, false}, {"number", edit_style::Number, 0, false},
    {"nohidesel", edit_style::NoHideSelection, 0, false},
};

constexpr FlagEntry kListFlags[] = {
    {"notify", list_style::Notify, 0, false},
    {"sort", list_style::Sort, 0, false},
    {"ownerdrawfixed", list_style::OwnerDrawFixed, 0, false},
    {"ownerdrawvariable", list_style::OwnerDrawVariable, 0, false},
    {"hasstrings", list_style::HasStrings, 0, false},
    {"nointegralheight", list_style::NoIntegralHeight, 0, false},
    {"wantkeyboardinput", list_style::WantKeyboardInput, 0, false},
    {"disablenoscroll", list_style::DisableNoScroll, 0, false},
    {"nosel", list_style::NoSelection, 0, false},
    {"multiplesel", list_style::MultipleSelection, 0, false},
    {"usetabstops", list_style::UseTabStops, 0, false},
};

// Only the first three words exclude one another; the rest add bits to whichever was chosen.
constexpr FlagEntry kComboFlags[] = {
    {"simple", combo_style::Simple, combo_style::TypeMask, false},
    {"dropdown", combo_style::DropDown, combo_style::TypeMask, false},
    {"dropdownlist", combo_style::DropDownList, combo_style::TypeMask, false},
    {"ownerdrawfixed", combo_style::OwnerDrawFixed, 0, false},
    {"ownerdrawvariable", combo_style::OwnerDrawVariable, 0, false},
    {"sort", combo_style::Sort, 0, false},
    {"hasstrings", combo_style::HasStrings, 0, false},
    {"uppercase", combo_style::Uppercase, 0, false},
    {"autohscroll", combo_style::AutoHScroll, 0, false},
    {"nointegralheight", combo_style::NoIntegralHeight, 0, false},
    {"disablenoscroll", combo_style::DisableNoScroll, 0, false},
};

// Everything from "left" to "whiterect" is a value of the same type field, so alignment and
// picture kinds exclude each other: "center bitmap" fails as two types. Only the last four words
// can be added to a type.
constexpr FlagEntry kStaticFlags[] = {
    {"left", static_style::Left, static_style::TypeMask, false},
    {"center", static_style::Center, static_style::TypeMask, false},
    {"right", static_style::Right, static_style::TypeMask, false},
    {"simple", static_style::Simple, static_style::TypeMask, false},
    {"leftnowordwrap", static_style::LeftNoWordWrap, static_style::TypeMask, false},
    {"ownerdraw", static_style::OwnerDraw, static_style::TypeMask, false},
    {"bitmap", static_style::Bitmap, static_style::TypeMask, false},
    {"etchedframe", static_style::EtchedFrame, static_style::TypeMask, false},
    {"etchedhorz", static_style::EtchedHorizontal, static_style::TypeMask, false},
    {"etchedvert", static_style::EtchedVertical, static_style::TypeMask, false},
    {"blackframe", static_style::BlackFrame, static_style::TypeMask, false},
    {"grayframe", static_style::GrayFrame, static_style::TypeMask, false},
    {"whiteframe", static_style::WhiteFrame, static_style::TypeMask, false},
    {"blackrect", static_style::BlackRect, static_style::TypeMask, false},
    {"grayrect", static_style::GrayRect, static_style::TypeMask, false},
    {"whiterect", static_style::WhiteRect, static_style::TypeMask, false},
    {"sunken", static_style::Sunken, 0, false},
    {"notify", static_style::Notify, 0, false},
    {"noprefix", static_style::NoPrefix, 0, false},
    {"centerimage", static_style::CenterImage, 0, false},
};

// The mask covers the lowest bit, which makes "horz" and "vert" alternatives instead of combinable
// flags.
constexpr FlagEntry kScrollFlags[] = {
    {"horz", scroll_style::Horizontal, 0x1, false},
    {"vert", scroll_style::Vertical, 0x1, false},
};

// For the 'style' statement only; controls never look here. That is why "center" and "border" can
// appear here as well as in control tables.
constexpr FlagEntry kDialogFlags[] = {
    {"popup", style::Popup, 0, false},
    {"child", style::Child, 0, false},
    {"visible", style::Visible, 0, false},
    {"disabled", style::Disabled, 0, false},
    {"caption", style::Caption, 0, false},
    {"sysmenu", style::SysMenu, 0, false},
    {"border", style::Border, 0, false},
    {"thickframe", style::ThickFrame, 0, false},
    {"clipchildren", style::ClipChildren, 0, false},
    {"minimizebox", style::MinimizeBox, 0, false},
    {"maximizebox", style::MaximizeBox, 0, false},
    {"modalframe", dialog_style::ModalFrame, 0, false},
    {"center", dialog_style::Center, 0, false},
    {"control", dialog_style::Control, 0, false},
    {"controlparent", ex_style::ControlParent, 0, true},
};

template <std::size_t N>
const FlagEntry* findFlag(const FlagEntry (&table)[N], std::string_view name) {
    for (const FlagEntry& e : table)
        if (EqualsNoCase(e.name, name)) return &e;
    return nullptr;
}

// A number: decimal with an optional '-', or hexadecimal after "0x". Nothing may follow.
std::optional<long long> parseNumber(std::string_view s) {
    if (s.empty()) return std::nullopt;
    bool negative = false;
    std::size_t i = 0;
    // A leading '+' is accepted too. The sign comes before any prefix, so "-0x10" gives -16.
    if (s[0] == '-' || s[0] == '+') {
        negative = s[0] == '-';
        i = 1;
    }
    int base = 10;
    // A prefix needs two characters after the sign, so a lone "0" stays decimal.
    if (s.size() > i + 1 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Catches a sign or a prefix with no digits behind it, such as "-" or "0x".
    if (i >= s.size()) return std::nullopt;
    long long value = 0;
    for (; i < s.size(); ++i) {
        const int c = static_cast<unsigned char>(s[i]);
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        value = value * base + digit;
        // Checking after every digit keeps value small enough that the next multiplication cannot
        // overflow a long long, however many digits follow. The limit applies to the magnitude:
        // "0xFFFFFFFF" passes, "0x100000000" does not.
        if (value > 0xFFFFFFFFLL) return std::nullopt;
    }
    return negative ? -value : value;
}

// Made anew for each line so that errors carry the right line number. It holds a reference to the
// caller's error and must not outlive it.
class LineParser {
public:
    LineParser(int line, TemplateError& error) : line_(line), error_(error) {}

    // Returns false in every case, so a caller can record the error and leave in one statement:
    // return fail(...).
    bool fail(std::string message) {
        error_.line = line_;
        error_.message = std::move(message);
        return false;
    }

    // Splits one line into tokens; false on an unterminated text or a bad escape.
    bool tokenize(std::string_view text, std::vector<Token>& tokens) {
        // Tokens are appended in order. For example, dialog 200, 100 # main gives the three tokens
        // "dialog", "200" and "100".
        std::size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            // Commas count as blanks, so runs of them collapse and "10,,20" is two tokens, not
            // three. Skipping '\r' lets files with CRLF line ends parse, since lines are cut at
            // '\n' only.
            if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
                ++i;
                continue;
            }
            // Starts a comment only where a token could begin. Within a word it is an ordinary
            // character, so a#b stays one word, and within quotes it is text.
            if (c == '#') break;
            if (c == '"') {
                Token t;
                t.quoted = true;
                ++i;
                bool closed = false;
                while (i < text.size()) {
                    const char d = text[i];
                    if (d == '"') {
                        closed = true;
                        ++i;
                        break;
                    }
                    if (d == '\\') {
                        // A backslash as the last character of the line has nothing to escape, and
                        // a text cannot continue on the next line.
                        if (i + 1 >= text.size()) return fail("unterminated text");
                        const char e = text[i + 1];
                        switch (e) {
                            case '"': t.text += '"'; break;
                            case '\\': t.text += '\\'; break;
                            case 'n': t.text += '\n'; break;
                            case 't': t.text += '\t'; break;
                            default: return fail(std::string("unknown escape \\") + e + " in text");
                        }
                        // Steps over the backslash and the escaped character together; otherwise
                        // an escaped quote would be read again and end the text.
                        i += 2;
                        continue;
                    }
                    t.text += d;
                    ++i;
                }
                if (!closed) return fail("unterminated text");
                // A text must stand alone: "abc"def is a typo, not two words.
                if (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != ',' && text[i] != '\r' &&
                    text[i] != '#')
                    return fail("text must be followed by a blank or a comma");
                tokens.push_back(std::move(t));
                continue;
            }
            Token t;
            // The first character is known to be neither a separator, a quote nor '#', so at least
            // one character is taken and the outer loop advances. A quote ends the word without
            // being consumed: abc"def" gives a word and then a text.
            while (i < text.size()) {
                const char d = text[i];
                if (d == ' ' || d == '\t' || d == ',' || d == '\r' || d == '"') break;
                t.text += d;
                ++i;
            }
            tokens.push_back(std::move(t));
        }
        return true;
    }

    // Reads a token as an integer within low..high, both included. The range is checked before
    // narrowing to int, and out is written only on success. An id of 70000 fails with "control id
    // 70000 is out of range -1..65535".
    bool number(const Token& t, const char* what, long long low, long long high, int& out) {
        if (t.quoted) return fail(std::string(what) + " must be a number, not a text");
        const std::optional<long long> v = parseNumber(t.text);
        if (!v) return fail(std::string(what) + " is not a number: '" + t.text + "'");
        if (*v < low || *v > high)
            return fail(std::string(what) + " " + t.text + " is out of range " + std::to_string(low) + ".." +
                        std::to_string(high));
        out = static_cast<int>(*v);
        return true;
    }

private:
    int line_;
    TemplateError& error_;
};

// Selects a flag table and nothing more. Other stands for class names without a table here; such
// controls are still accepted and can use the common flags and numbers.
enum class ControlClass { Button, Edit, ListBox, ComboBox, Static, ScrollBar, Other };

ControlClass classOf(std::string_view name) {
    if (EqualsNoCase(name, "BUTTON")) return ControlClass::Button;
    if (EqualsNoCase(name, "EDIT")) return ControlClass::Edit;
    if (EqualsNoCase(name, "LISTBOX")) return ControlClass::ListBox;
    if (EqualsNoCase(name, "COMBOBOX")) return ControlClass::ComboBox;
    if (EqualsNoCase(name, "STATIC")) return ControlClass::Static;
    if (EqualsNoCase(name, "SCROLLBAR")) return ControlClass::ScrollBar;
    return ControlClass::Other;
}

// Null means the class has no such word of its own; both callers then try kCommonFlags.
const FlagEntry* findClassFlag(ControlClass cls, std::string_view flag) {
    switch (cls) {
        case ControlClass::Button: return findFlag(kButtonFlags, flag);
        case ControlClass::Edit: return findFlag(kEditFlags, flag);
        case ControlClass::ListBox: return findFlag(kListFlags, flag);
        case ControlClass::ComboBox: return findFlag(kComboFlags, flag);
        case ControlClass::Static: return findFlag(kStaticFlags, flag);
        case ControlClass::ScrollBar: return findFlag(kScrollFlags, flag);
        case ControlClass::Other: return nullptr;
    }
    return nullptr;
}

// Checks the form only: 1 to 64 letters, digits, '_', '.', '-' or '#'. Whether such a window class
// exists is not looked at here.
bool validClassName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || c == '_' || c == '.' || c == '-' || c == '#')) return false;
    }
    return true;
}

}  // namespace

std::string TemplateError::describe() const {
    if (line <= 0) return message;
    return "line " + std::to_string(line) + ": " + message;
}

// Searches in the same order as the parser: class table first, then common flags. The outputs are
// written only when it answers true. "hidden" and numeric flags are handled in the parser itself,
// so this answers false for them.
bool ControlFlagBits(std::string_view className, std::string_view flag, Style& bits, Style& typeMask,
                     bool& extended) {
    const FlagEntry* e = findClassFlag(classOf(className), flag);
    if (!e) e = findFlag(kCommonFlags, flag);
    if (!e) return false;
    bits = e->bits;
    typeMask = e->typeMask;
    extended = e->extended;
    return true;
}

namespace {

// One template being read, a statement at a time; each statement's parser reports its first error.
class TemplateReader {
public:
    TemplateReader() { result_.style = style::Popup | style::Caption | style::SysMenu | dialog_style::ModalFrame; }

    bool statement(LineParser& p, int lineNo, const std::vector<Token>& tokens) {
        const std::string& keyword = tokens[0].text;
        if (EqualsNoCase(keyword, "dialog")) return dialog(p, tokens);
        if (!haveDialog_) return p.fail("the template must start with 'dialog <width> <height>'");
        if (EqualsNoCase(keyword, "caption")) return caption(p, tokens);
        if (EqualsNoCase(keyword, "style")) return dialogStyle(p, tokens);
        if (EqualsNoCase(keyword, "font")) return font(p, tokens);
        if (EqualsNoCase(keyword, "position")) return position(p, tokens);
        if (EqualsNoCase(keyword, "control")) return control(p, lineNo, tokens);
        return p.fail("unknown statement '" + keyword + "'");
    }

    bool haveDialog() const { return haveDialog_; }
    DialogTemplate& result() { return result_; }

private:
    static std::size_t argc(const std::vector<Token>& tokens) { return tokens.size() - 1; }

    bool dialog(LineParser& p, const std::vector<Token>& tokens) {
        if (haveDialog_) return p.fail("second 'dialog' statement");
        if (argc(tokens) != 2) return p.fail("'dialog' takes a width and a height");
        if (!p.number(tokens[1], "dialog width", 1, kMaxDialogUnits, result_.width)) return false;
        if (!p.number(tokens[2], "dialog height", 1, kMaxDialogUnits, result_.height)) return false;
        haveDialog_ = true;
        return true;
    }

    bool caption(LineParser& p, const std::vector<Token>& tokens) {
        if (haveCaption_) return p.fail("second 'caption' statement");
        if (argc(tokens) != 1 || !tokens[1].quoted) return p.fail("'caption' takes one text in double quotes");
        result_.caption = tokens[1].text;
        haveCaption_ = true;
        return true;
    }

    bool dialogStyle(LineParser& p, const std::vector<Token>& tokens) {
        if (haveStyle_) return p.fail("second 'style' statement");
        if (argc(tokens) == 0) return p.fail("'style' needs at least one flag");
        Style s = 0, ex = 0;
        for (std::size_t i = 1; i < tokens.size(); ++i) {
            if (tokens[i].quoted) return p.fail("style flags are words, not texts");
            if (const FlagEntry* e = findFlag(kDialogFlags, tokens[i].text)) {
                (e->extended ? ex : s) |= e->bits;
                continue;
            }
            const std::optional<long long> v = parseNumber(tokens[i].text);
            if (!v || *v < 0) return p.fail("unknown dialog style '" + tokens[i].text + "'");
            s |= static_cast<Style>(*v);
        }
        if ((s & style::Child) && (s & style::Popup)) return p.fail("a dialog cannot be both child and popup");
        result_.style = s;
        result_.exStyle = ex;
        haveStyle_ = true;
        return true;
    }

    bool font(LineParser& p, const std::vector<Token>& tokens) {
        if (haveFont_) return p.fail("second 'font' statement");
        if (argc(tokens) != 2 || !tokens[1].quoted) return p.fail("'font' takes a face in double quotes and a point size");
        if (tokens[1].text.empty() || tokens[1].text.size() > 63) return p.fail("font face must have 1 to 63 characters");
        if (!p.number(tokens[2], "font size", 1, 72, result_.fontPoints)) return false;
        result_.fontFace = tokens[1].text;
        haveFont_ = true;
        return true;
    }

    bool position(LineParser& p, const std::vector<Token>& tokens) {
        if (havePosition_) return p.fail("second 'position' statement");
        if (argc(tokens) != 2) return p.fail("'position' takes x and y");
        if (!p.number(tokens[1], "x", -kMaxDialogUnits, kMaxDialogUnits, result_.x)) return false;
        if (!p.number(tokens[2], "y", -kMaxDialogUnits, kMaxDialogUnits, result_.y)) return false;
        result_.hasPosition = true;
        havePosition_ = true;
        return true;
    }

    bool control(LineParser& p, int lineNo, const std::vector<Token>& tokens) {
        if (static_cast<int>(result_.items.size()) >= kMaxTemplateItems)
            return p.fail("more than " + std::to_string(kMaxTemplateItems) + " controls");
        if (argc(tokens) < 7)
            return p.fail("'control' takes a class, an id, x, y, width, height and a text in double quotes");
        DialogItemTemplate item;
        item.line = lineNo;
        if (tokens[1].quoted || !validClassName(tokens[1].text))
            return p.fail("bad control class '" + tokens[1].text + "'");
        item.className = tokens[1].text;
        if (!p.number(tokens[2], "control id", -1, 65535, item.id)) return false;
        if (!p.number(tokens[3], "x", -kMaxDialogUnits, kMaxDialogUnits, item.x)) return false;
        if (!p.number(tokens[4], "y", -kMaxDialogUnits, kMaxDialogUnits, item.y)) return false;
        if (!p.number(tokens[5], "width", 0, kMaxDialogUnits, item.width)) return false;
        if (!p.number(tokens[6], "height", 0, kMaxDialogUnits, item.height)) return false;
        if (!tokens[7].quoted) return p.fail("the control text must be in double quotes (\"\" for none)");
        item.text = tokens[7].text;
        if (!controlFlags(p, tokens, item)) return false;
        result_.items.push_back(std::move(item));
        return true;
    }

    // The words after a control's text.
    static bool controlFlags(LineParser& p, const std::vector<Token>& tokens, DialogItemTemplate& item) {
        const ControlClass cls = classOf(item.className);
        Style s = style::Child | style::Visible, ex = 0;
        Style typeSet = 0;  // type fields already given, to catch two types on one control
        for (std::size_t i = 8; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.quoted) return p.fail("control flags are words, not texts: \"" + t.text + "\"");
            if (EqualsNoCase(t.text, "hidden")) {
                s &= ~style::Visible;
                continue;
            }
            const FlagEntry* e = findClassFlag(cls, t.text);
            if (!e) e = findFlag(kCommonFlags, t.text);
            if (e) {
                if (e->typeMask) {
                    if (typeSet & e->typeMask) return p.fail("two control types given ('" + t.text + "')");
                    typeSet |= e->typeMask;
                    s = (s & ~e->typeMask) | e->bits;
                } else {
                    (e->extended ? ex : s) |= e->bits;
                }
                continue;
            }
            const std::optional<long long> v = parseNumber(t.text);
            if (!v || *v < 0) return p.fail("unknown flag '" + t.text + "' for class " + item.className);
            s |= static_cast<Style>(*v);
        }
        item.style = s;
        item.exStyle = ex;
        return true;
    }

    DialogTemplate result_;
    bool haveDialog_ = false, haveCaption_ = false, haveStyle_ = false, haveFont_ = false, havePosition_ = false;
};

}  // namespace

bool ParseDialogTemplate(std::string_view text, DialogTemplate& out, TemplateError& error) {
    out = DialogTemplate{};
    error = TemplateError{};
    TemplateReader reader;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        LineParser p(lineNo, error);

        if (line.size() > static_cast<std::size_t>(kMaxTemplateLineLength))
            return p.fail("line longer than " + std::to_string(kMaxTemplateLineLength) + " characters");
        if (line.find('\0') != std::string_view::npos) return p.fail("zero byte in the template");
        std::vector<Token> tokens;
        if (!p.tokenize(line, tokens)) return false;
        if (tokens.empty()) continue;
        if (!tokens[0].quoted && !tokens[0].text.empty() && tokens[0].text[0] == ';') continue;
        if (tokens[0].quoted) return p.fail("a line must start with a statement, not a text");
        if (!reader.statement(p, lineNo, tokens)) return false;
    }
    if (!reader.haveDialog()) {
        error.line = lineNo > 0 ? lineNo : 0;
        error.message = "empty template: 'dialog <width> <height>' missing";
        return false;
    }
    out = std::move(reader.result());
    return true;
}

}  // namespace vt::platform
