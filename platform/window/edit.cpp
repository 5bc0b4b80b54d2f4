/*
 * Implements a single-line or multi-line text field. onMessage turns keys, mouse input and edit
 * messages into operations on buf_, which holds the text, selection and caret; the control adds
 * layout, scrolling, painting and parent notifications. Text positions are byte indexes into
 * buf_.text(), and lines() maps them to cached display lines. Caret moves finish in touched();
 * typing, pasting, deleting and undo finish in changed(), which calls touched() and then tells the
 * parent. A notification or SetFocus can end with the window destroyed, so the code either returns
 * right after one or asks IsWindow before going on.
 */
#include "platform/window/edit.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/edges.h"
#include "platform/window/classic_look.h"

namespace vt::platform {

namespace {
// The Timer case tells the two timers apart by these ids, so they must stay different.
constexpr std::uintptr_t kCaretTimer = 0x5C03;
constexpr std::uintptr_t kRepeatTimer = 0x5C04;
constexpr int kWheelLines = 3;

// The cast matters where char is signed: bytes from 0x80 up would be negative there and fail the
// last test. Counting them as word characters keeps a double click from splitting words with
// non-ASCII letters.
bool isWordChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 0x80;
}
}  // namespace

// The multi-line and letter case settings are made before the text is inserted, because insert()
// works under them.
EditControl::EditControl(WindowHandle self, const CreateInfo& info) : Control(self) {
    const Style s = info.style;
    buf_.setMultiline((s & edit_style::Multiline) != 0);
    if (s & edit_style::Uppercase) buf_.setLetterCase(LetterCase::Upper);
    else if (s & edit_style::Lowercase) buf_.setLetterCase(LetterCase::Lower);
    // The creation text goes through the same rules as typed text, except the limit.
    buf_.insert(info.text);
    // Inserting counts as an edit, so its traces are wiped: the caret goes to the start, the
    // modified flag is cleared, and notified_ takes the text so that the first changed() does not
    // report the creation text to the parent.
    buf_.setSelection(0, 0);
    buf_.setModified(false);
    notified_ = buf_.text();
    bar_.setVertical(true);
}

// Lines wrap only when the field is multi-line and has neither way of scrolling sideways.
// ensureCaretVisible holds scrollX_ at 0 while this is true.
bool EditControl::wraps() const {
    return multiline() && !(style() & edit_style::AutoHScroll) && !(style() & style::HScroll);
}

// The insets match the edges that onPaint draws: 2 pixels for a border or client edge, 1 for a
// static edge. The tests here and there must change together, or text would overlap the edge or
// leave a gap.
Rect EditControl::innerRect() const {
    const Rect r = clientRect();
    const Style ex = GetWindowExStyle(handle());
    if ((style() & style::Border) || (ex & ex_style::ClientEdge)) return r.inflatedBy(-2, -2);
    if (ex & ex_style::StaticEdge) return r.inflatedBy(-1, -1);
    return r;
}

// An empty rectangle means "no scroll bar", and callers test for that instead of the style. The
// max keeps the bar inside a field narrower than the bar itself.
Rect EditControl::barRect() const {
    if (!multiline() || !(style() & style::VScroll)) return {};
    const Rect in = innerRect();
    const int w = GetSystemMetric(SystemMetric::ScrollBarWidth);
    return Rect{std::max(in.left, in.right - w), in.top, in.right, in.bottom};
}

// Text keeps 2 pixels from the left and right, and in a multi-line field 1 from the top and
// bottom. The right side never falls below the left, so the width used for wrapping is not
// negative.
Rect EditControl::textRect() const {
    Rect in = innerRect();
    const Rect b = barRect();
    if (!b.isEmpty()) in.right = b.left;
    if (multiline()) return Rect{in.left + 2, in.top + 1, std::max(in.left + 2, in.right - 2), in.bottom - 1};
    return Rect{in.left + 2, in.top, std::max(in.left + 2, in.right - 2), in.bottom};
}

// At least 1, since visibleLines and positionAt divide by it; 13 stands in while there is no font.
int EditControl::lineHeight() const {
    const FontRef f = font();
    return std::max(1, f ? f->height() : 13);
}

// A field too low for one line still counts one, so paging always moves and the scroll bar gets a
// page size above zero.
int EditControl::visibleLines() const { return std::max(1, textRect().height() / lineHeight()); }

// The text as displayed, used wherever text is measured or drawn. A password yields one '*' per
// byte, so indexes into the result still match the buffer. Clamping from before to keeps the range
// valid even for reversed or too large arguments.
std::string EditControl::shown(std::size_t from, std::size_t to) const {
    const std::string& t = buf_.text();
    from = std::min(from, t.size());
    to = std::clamp(to, from, t.size());
    if (style() & edit_style::Password) return std::string(to - from, '*');
    return t.substr(from, to - from);
}

// Splits the text into display lines and keeps them until linesValid_ is cleared or the text width
// changes. The result refers to the member itself, so a later call that rebuilds the list makes
// references to its elements invalid. A range leaves out the line break but includes the spaces at
// which a line was wrapped.
const std::vector<EditControl::Line>& EditControl::lines() {
    const int width = textRect().width();
    if (linesValid_ && layoutWidth_ == width) return lines_;
    lines_.clear();
    layoutWidth_ = width;
    linesValid_ = true;
    const std::string& t = buf_.text();
    const std::size_t n = t.size();
    if (!multiline()) {
        lines_.push_back({0, n});
        return lines_;
    }
    const FontRef f = font();
    std::size_t pos = 0;
    for (;;) {
        std::size_t pe = pos;
        while (pe < n && t[pe] != '\r' && t[pe] != '\n') ++pe;
        // An empty paragraph still gets its own line, so the caret can stand on it. Without a font
        // nothing can be measured, so the paragraph stays whole.
        if (!wraps() || !f || pe == pos) {
            lines_.push_back({pos, pe});
        } else {
            std::size_t s = pos;
            while (s < pe) {
                const std::string piece = shown(s, pe);
                std::size_t fit = static_cast<std::size_t>(std::max(0, f->fitCount(piece, width)));
                if (fit >= piece.size()) {
                    lines_.push_back({s, pe});
                    break;
                }
                // Taking at least one character makes the loop advance even when the field is
                // narrower than a single glyph; otherwise it would never end.
                if (fit == 0) fit = 1;
                std::size_t b = s + fit;
                std::size_t k = b;
                // A cut inside a word moves back to just after the last space. With "hello big
                // world" and 12 characters fitting, b = 12 lies in "world", k goes back to 10, and
                // the next line starts there. If the cut falls on a space, the word before it is
                // already whole.
                if (t[b] != ' ')
                    while (k > s && t[k - 1] != ' ') --k;
                std::size_t next;
                if (k > s) {
                    next = k;
                    while (next < pe && t[next] == ' ') ++next;  // spaces stay at the end of the line
                } else {
                    // No space was found, so the word alone is wider than the field and is cut
                    // where it stops fitting.
                    k = b;
                    next = b;
                }
                lines_.push_back({s, next});
                s = next;
            }
        }
        if (pe >= n) break;
        // A "\r\n" pair counts as one break, and so does a lone '\r' or '\n'.
        pos = (t[pe] == '\r' && pe + 1 < n && t[pe + 1] == '\n') ? pe + 2 : pe + 1;
        // Text that ends in a break has an empty last line: "ab\r\n" gives {0, 2} and {4, 4}.
        // Without it the caret could not move below the text after Enter.
        if (pos >= n) {
            lines_.push_back({n, n});
            break;
        }
    }
    if (lines_.empty()) lines_.push_back({0, 0});
    return lines_;
}

// Picks the last line that starts at or before pos. A position where a line was wrapped therefore
// belongs to the start of the lower line, and one inside a "\r\n" pair to the line before the
// break.
std::size_t EditControl::lineOf(std::size_t pos) {
    const auto& ls = lines();
    std::size_t found = 0;
    for (std::size_t i = 0; i < ls.size(); ++i) {
        if (ls[i].start <= pos) found = i;
        else break;
    }
    return found;
}

// Pixels from the start of the line to pos, before scrolling and alignment are applied. Positions
// within the line break are pulled back to the end of the line.
int EditControl::xOf(std::size_t pos) {
    const auto& ls = lines();
    const Line& line = ls[lineOf(pos)];
    const FontRef f = font();
    if (!f) return 0;
    const std::size_t end = std::min(std::max(pos, line.start), line.end);
    return f->textWidth(shown(line.start, end));
}

// The reverse of the drawing in onPaint: it finds the text position nearest to a client point.
// Points outside the text land on the nearest line and end, which lets a drag go on beyond the
// field.
std::size_t EditControl::positionAt(Point p) {
    const Rect tr = textRect();
    const auto& ls = lines();
    std::size_t li = 0;
    if (multiline()) {
        // Division truncates toward zero, so a point 5 pixels above the text would give row 0; the
        // extra -1 makes it the line above, and dragging upward scrolls.
        const int row = (p.y - tr.top) / lineHeight() + (p.y < tr.top ? -1 : 0);
        li = static_cast<std::size_t>(std::clamp(firstLine_ + row, 0, static_cast<int>(ls.size()) - 1));
    }
    const Line line = ls[li];
    const FontRef f = font();
    if (!f) return line.start;
    int offset = 0;
    if (!multiline()) {
        const int w = f->textWidth(shown(0, buf_.text().size()));
        const Style align = style() & (edit_style::Center | edit_style::Right);
        // The alignment offset must be computed as in onPaint, or clicks would miss the drawn
        // characters. Text at least as wide as the field gets no offset and is placed by scrollX_
        // alone.
        if (w < tr.width()) {
            if (align == edit_style::Center) offset = (tr.width() - w) / 2;
            else if (align == edit_style::Right) offset = tr.width() - w;
        }
    }
    const int x = p.x - tr.left + scrollX_ - offset;
    const std::vector<int> ext = f->charExtents(shown(line.start, line.end));
    std::size_t best = 0;
    for (std::size_t k = 0; k + 1 < ext.size(); ++k) {
        // Past the middle of a character the position after it is chosen. With edges at 0, 7 and
        // 14 the limits are 4 and 11: x = 3 gives 0, x = 4 gives 1, x = 11 gives 2.
        if (x >= (ext[k] + ext[k + 1] + 1) / 2) best = k + 1;
        else break;
    }
    return line.start + best;
}

// Accepts any number and clamps it so that the last page stays full: 20 lines with 6 visible allow
// at most 14. Callers rely on this and pass unclamped values. An unchanged line causes no repaint.
void EditControl::setFirstLine(int line) {
    const int maxFirst = std::max(0, static_cast<int>(lines().size()) - visibleLines());
    line = std::clamp(line, 0, maxFirst);
    if (line == firstLine_) return;
    firstLine_ = line;
    syncBar();
    invalidate();
}

// Brings the scroll bar model in line with the layout. It runs before hit tests and painting too,
// because the model keeps its own copy of the rectangle, range and position.
void EditControl::syncBar() {
    if (barRect().isEmpty()) return;
    bar_.setRect(barRect());
    bar_.setRange(0, std::max(0, static_cast<int>(lines().size()) - 1), visibleLines());
    bar_.setPosition(firstLine_);
}

// Scrolls just far enough vertically, but by an extra quarter of the width sideways, so that
// typing at the edge does not scroll with every character. Needs a current layout, so linesValid_
// must be cleared first if the text has changed.
void EditControl::ensureCaretVisible() {
    const std::size_t caret = buf_.caret();
    if (multiline()) {
        const int line = static_cast<int>(lineOf(caret));
        if (line < firstLine_) setFirstLine(line);
        else if (line >= firstLine_ + visibleLines()) setFirstLine(line - visibleLines() + 1);
    }
    if (wraps()) {
        scrollX_ = 0;
        return;
    }
    const int width = textRect().width();
    if (width <= 0) return;
    const int x = xOf(caret);
    if (x - scrollX_ < 0) scrollX_ = std::max(0, x - width / 4);
    else if (x - scrollX_ > width - 1) scrollX_ = x - width + 1 + width / 4;
    if (!multiline()) {
        // No empty space left at the end while text is hidden at the start.
        const FontRef f = font();
        const int total = f ? f->textWidth(shown(0, buf_.text().size())) : 0;
        // The + 1 keeps a pixel column for the caret behind the last character: text 250 wide in a
        // field of 100 scrolls to 151 at most, and the end caret then sits at 99.
        scrollX_ = std::clamp(scrollX_, 0, std::max(0, total - width + 1));
        if (x - scrollX_ < 0) scrollX_ = x;
    }
}

// Common end of caret moves and edits. The lines are dropped first because the scrolling below
// measures with them. The caret is switched on so that it can be seen at its new place at once
// instead of waiting for the next blink.
void EditControl::touched() {
    linesValid_ = false;
    caretOn_ = true;
    if (hasFocus() && GetCaretBlinkTime() > 0) SetTimer(handle(), kCaretTimer, GetCaretBlinkTime());
    ensureCaretVisible();
    syncBar();
    invalidate();
}

// Finishes an edit; ok is the result of the insert, and false sends EditMaxText. Comparing with
// notified_ keeps an edit that leaves the text as it was from being reported as a change.
void EditControl::changed(bool ok) {
    const WindowHandle self = handle();
    const bool different = buf_.text() != notified_;
    touched();
    if (different) {
        // Stored before the parent is told, so that an edit made from within its handler is
        // compared with the text just reported.
        notified_ = buf_.text();
        notifyParent(notify::EditUpdate);
        // The parent may destroy this window while handling EditUpdate. The handle was copied to a
        // local so that it can be checked without reading the object.
        if (!IsWindow(self)) return;
        notifyParent(notify::EditChange);
    }
    if (!ok && IsWindow(self)) notifyParent(notify::EditMaxText);
}

// Without a selection the clipboard keeps its content. A password is never copied, since
// selectedText() would give the real text and not the asterisks.
void EditControl::copy() {
    if (!buf_.hasSelection() || (style() & edit_style::Password)) return;
    SetClipboardText(buf_.selectedText());
}

// Callers check for read-only first. True means that the clipboard held text, not that all of it
// was taken; a refused insert is reported through changed().
bool EditControl::paste() {
    const std::string clip = GetClipboardText();
    if (clip.empty()) return false;
    std::string text = clip;
    // A number field keeps just the digits of what is pasted: "12-3a" becomes "123".
    if (style() & edit_style::Number) {
        text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; }), text.end());
    }
    const bool ok = buf_.insert(text);
    changed(ok);
    return true;
}

// On a word character the selection grows both ways. Just behind a word it takes that word, so in
// "foo bar" position 3 selects "foo" and position 4 selects "bar". Between other characters the
// selection becomes empty at pos.
void EditControl::selectWordAt(std::size_t pos) {
    const std::string& t = buf_.text();
    std::size_t a = std::min(pos, t.size()), b = a;
    if (a < t.size() && isWordChar(t[a])) {
        while (a > 0 && isWordChar(t[a - 1])) --a;
        while (b < t.size() && isWordChar(t[b])) ++b;
    } else if (a > 0 && isWordChar(t[a - 1])) {
        while (a > 0 && isWordChar(t[a - 1])) --a;
    }
    buf_.setSelection(a, b);
}

// Moves the caret by display lines while aiming at preferredX_, the column where the run of
// vertical moves began. Passing through a short line thus does not lose the column. A negative
// value means "not set"; other keys and mouse clicks reset it. Targets beyond the text stop at the
// first or last line.
void EditControl::moveVertically(int delta, bool extend) {
    const auto& ls = lines();
    const int line = static_cast<int>(lineOf(buf_.caret()));
    if (preferredX_ < 0) preferredX_ = xOf(buf_.caret());
    const int target = std::clamp(line + delta, 0, static_cast<int>(ls.size()) - 1);
    const Line l = ls[static_cast<std::size_t>(target)];
    const FontRef f = font();
    std::size_t pos = l.start;
    if (f) {
        const std::vector<int> ext = f->charExtents(shown(l.start, l.end));
        std::size_t best = 0;
        for (std::size_t k = 0; k + 1 < ext.size(); ++k) {
            if (preferredX_ >= (ext[k] + ext[k + 1] + 1) / 2) best = k + 1;
            else break;
        }
        pos = l.start + best;
    }
    const int keep = preferredX_;
    buf_.moveTo(pos, extend);
    touched();
    preferredX_ = keep;
}

// Serves the scroll bar codes; pos counts for the two thumb codes alone. Bottom passes the line
// count, which setFirstLine cuts down to the last full page.
void EditControl::scrollBy(unsigned code, int pos) {
    const int visible = visibleLines();
    switch (code) {
        case scroll_code::LineUp: setFirstLine(firstLine_ - 1); break;
        case scroll_code::LineDown: setFirstLine(firstLine_ + 1); break;
        case scroll_code::PageUp: setFirstLine(firstLine_ - visible); break;
        case scroll_code::PageDown: setFirstLine(firstLine_ + visible); break;
        case scroll_code::ThumbTrack:
        case scroll_code::ThumbPosition: setFirstLine(pos); break;
        case scroll_code::Top: setFirstLine(0); break;
        case scroll_code::Bottom: setFirstLine(static_cast<int>(lines().size())); break;
        default: break;
    }
}

LResult EditControl::onMessage(Message m, WParam w, LParam l) {
    const WindowHandle self = handle();
    switch (m) {
        case msg::GetDialogCode: {
            unsigned code = dialog_code::WantChars | dialog_code::HasSetSelection | dialog_code::WantArrows;
            const MessageRecord* rec = reinterpret_cast<const MessageRecord*>(l);
            // Enter is claimed from the dialog only when this field would insert a line break. The
            // record is null when the question is not about a particular key.
            if (multiline() && (style() & edit_style::WantReturn) && rec && rec->message == msg::KeyDown &&
                rec->wparam == key::Return)
                code |= dialog_code::WantAllKeys;
            return code;
        }
        case msg::SetText: {
            const char* t = reinterpret_cast<const char*>(l);
            const std::size_t limit = buf_.limit();
            // Text set by the program is not cut to the typing limit, so the limit is lifted for
            // the insert and then restored.
            buf_.setLimit(0);
            buf_.setText("");
            buf_.insert(t ? std::string_view(t) : std::string_view());
            buf_.setLimit(limit);
            buf_.setSelection(0, 0);
            buf_.setModified(false);
            scrollX_ = 0;
            firstLine_ = 0;
            touched();
            // Updated directly, since this path bypasses changed(). Otherwise the next edit would
            // be compared with the old text.
            notified_ = buf_.text();
            // Only a single-line field reports text set by the program, and nothing here uses the
            // object afterwards.
            if (!multiline()) notifyParent(notify::EditChange);
            return 1;
        }
        case msg::GetText: {
            // w is the buffer size including the terminator; a zero would wrap around in w - 1.
            // With w = 5, "abcdef" is copied as "abcd" and 4 is returned.
            if (w == 0 || l == 0) return 0;
            const std::string& t = buf_.text();
            const std::size_t n = std::min<std::size_t>(t.size(), w - 1);
            std::memcpy(reinterpret_cast<char*>(l), t.data(), n);
            reinterpret_cast<char*>(l)[n] = '\0';
            return static_cast<LResult>(n);
        }
        case msg::GetTextLength: return static_cast<LResult>(buf_.text().size());
        case msg::Size:
            linesValid_ = false;
            ensureCaretVisible();
            syncBar();
            return Control::onMessage(m, w, l);
        case msg::SetFont: {
            // The default handling comes first, so that touched() measures after the font has been
            // dealt with.
            const LResult r = DefWindowProc(self, m, w, l);
            linesValid_ = false;
            touched();
            return r;
        }

        // ---- edit messages ----
        case msg::EditGetSelection:
            return static_cast<LResult>(makeParam(static_cast<unsigned>(buf_.selectionStart()),
                                                  static_cast<unsigned>(buf_.selectionEnd())));
        case msg::EditSetSelection: {
            // Read as signed so that -1 is recognised: a negative start drops the selection and
            // leaves the caret, a negative end reaches to the end of the text. 0 and -1 select
            // everything.
            const std::intptr_t start = static_cast<std::intptr_t>(w);
            const std::intptr_t end = l;
            if (start < 0) buf_.setSelection(buf_.caret(), buf_.caret());
            else buf_.setSelection(static_cast<std::size_t>(start), end < 0 ? std::string::npos : static_cast<std::size_t>(end));
            touched();
            return 0;
        }
        case msg::EditReplaceSelection: {
            const char* t = reinterpret_cast<const char*>(l);
            const bool ok = buf_.insert(t ? std::string_view(t) : std::string_view());
            changed(ok);
            return 0;
        }
        case msg::EditLimitText:
            buf_.setLimit(static_cast<std::size_t>(w));
            return 0;
        case msg::EditGetLimit: return static_cast<LResult>(buf_.limit());
        case msg::EditSetReadOnly:
            SetWindowStyle(self, w ? (style() | edit_style::ReadOnly) : (style() & ~edit_style::ReadOnly));
            invalidate();
            return 1;
        case msg::EditGetLineCount: return static_cast<LResult>(lines().size());
        case msg::EditGetFirstVisibleLine: return firstLine_;
        case msg::EditLineScroll:
            if (multiline()) setFirstLine(firstLine_ + static_cast<int>(l));
            return 1;
        case msg::EditGetModify: return buf_.modified() ? 1 : 0;
        case msg::EditSetModify:
            buf_.setModified(w != 0);
            return 0;
        case msg::EditScrollCaret:
            ensureCaretVisible();
            invalidate();
            return 1;
        case msg::Copy:
            copy();
            return 0;
        case msg::Cut:
            // Tested before copy(), so cutting from a read-only field leaves the clipboard alone
            // as well.
            if (readOnly()) return 0;
            copy();
            if (buf_.deleteSelection()) changed(true);
            return 0;
        case msg::Paste:
            if (!readOnly()) paste();
            return 0;
        case msg::Clear:
            if (!readOnly() && buf_.deleteSelection()) changed(true);
            return 0;
        case msg::Undo:
            if (readOnly() || !buf_.undo()) return 0;
            changed(true);
            return 1;

        // ---- keyboard ----
        case msg::KeyDown: {
            const unsigned k = static_cast<unsigned>(w);
            const bool shift = IsKeyDown(key::Shift);
            const bool ctrl = IsKeyDown(key::Control);
            // Any key but the four vertical ones ends the run of vertical moves, so the next one
            // takes its column from the caret.
            if (k != key::Up && k != key::Down && k != key::PageUp && k != key::PageDown) preferredX_ = -1;
            switch (k) {
                case key::Left: buf_.moveLeft(shift, ctrl); touched(); break;
                case key::Right: buf_.moveRight(shift, ctrl); touched(); break;
                case key::Home:
                    if (ctrl) buf_.moveTo(0, shift);
                    else buf_.moveHome(shift);
                    touched();
                    break;
                case key::End:
                    if (ctrl) buf_.moveTo(buf_.text().size(), shift);
                    else buf_.moveEnd(shift);
                    touched();
                    break;
                case key::Up: if (multiline()) moveVertically(-1, shift); break;
                case key::Down: if (multiline()) moveVertically(1, shift); break;
                case key::PageUp: if (multiline()) moveVertically(-visibleLines(), shift); break;
                case key::PageDown: if (multiline()) moveVertically(visibleLines(), shift); break;
                case key::Delete:
                    if (readOnly()) break;
                    // Shift+Delete cuts, and below, Ctrl+Insert copies and Shift+Insert pastes.
                    // With both modifiers held, Insert copies.
                    if (shift) {
                        copy();
                        if (buf_.deleteSelection()) changed(true);
                    } else if (buf_.deleteForward()) {
                        changed(true);
                    }
                    break;
                case key::Insert:
                    if (ctrl) copy();
                    else if (shift && !readOnly()) paste();
                    break;
                default: break;
            }
            return 0;
        }
        case msg::Char: {
            // One message carries one byte. Ctrl with a letter arrives as its place in the
            // alphabet, so Ctrl+C is 3.
            const unsigned c = static_cast<unsigned>(w) & 0xFF;
            switch (c) {
                case 1: buf_.selectAll(); touched(); return 0;          // Ctrl+A
                case 3: copy(); return 0;                                // Ctrl+C
                case 22: if (!readOnly()) paste(); return 0;             // Ctrl+V
                case 24:                                                 // Ctrl+X
                    if (readOnly()) return 0;
                    copy();
                    if (buf_.deleteSelection()) changed(true);
                    return 0;
                case 26:                                                 // Ctrl+Z
                    if (!readOnly() && buf_.undo()) changed(true);
                    return 0;
                case 8:
                    if (!readOnly() && buf_.backspace()) changed(true);
                    return 0;
                case 13:
                    // The break goes in as two bytes, which lines() counts as one.
                    if (multiline() && !readOnly() && (style() & edit_style::WantReturn)) changed(buf_.insert("\r\n"));
                    return 0;
                default: break;
            }
            // The remaining control codes are not text; 0x7F is what Ctrl+Backspace sends.
            if (c < 0x20 || c == 0x7F || readOnly()) return 0;
            if ((style() & edit_style::Number) && (c < '0' || c > '9')) return 0;
            const char ch = static_cast<char>(c);
            changed(buf_.insert(std::string_view(&ch, 1)));
            return 0;
        }

        // ---- focus ----
        case msg::SetFocus:
            caretOn_ = true;
            // With a blink time of 0 no timer is started and the caret stays on.
            if (GetCaretBlinkTime() > 0) SetTimer(self, kCaretTimer, GetCaretBlinkTime());
            invalidate();
            notifyParent(notify::EditSetFocus);
            return 0;
        case msg::KillFocus:
            KillTimer(self, kCaretTimer);
            selecting_ = false;
            invalidate();
            notifyParent(notify::EditKillFocus);
            return 0;
        case msg::Timer:
            if (w == kCaretTimer) {
                caretOn_ = !caretOn_;
                invalidate();
            } else if (w == kRepeatTimer) {
                // The first repeat comes after the 400 ms set at the press, the later ones every
                // 50 ms. The pointer is read anew at each tick, and a negative code means that
                // there is nothing to repeat at that spot.
                SetTimer(self, kRepeatTimer, 50);
                const int code = bar_.repeatCode(ScreenToClient(self, GetCursorPos()));
                if (code >= 0) scrollBy(static_cast<unsigned>(code), 0);
            }
            return 0;

        // ---- mouse ----
        case msg::LeftButtonDown:
        case msg::LeftButtonDoubleClick: {
            if (!isEnabled()) return 0;
            const Point p = pointFromParam(l);
            if (!hasFocus()) {
                SetFocus(self);
                // Focus handlers run inside SetFocus and may destroy this window, after which no
                // member can be used.
                if (!IsWindow(self)) return 0;
            }
            syncBar();
            // A press in the bar area never reaches the text, even if it hits no part of the bar.
            // Parts that give a scroll code act at once and then repeat; the capture keeps the
            // release coming here when the pointer has left the window.
            if (!barRect().isEmpty() && barRect().contains(p)) {
                const int code = bar_.press(p);
                if (bar_.pressed() != ScrollBarModel::Part::None) {
                    SetCapture(self);
                    if (code >= 0) {
                        scrollBy(static_cast<unsigned>(code), 0);
                        SetTimer(self, kRepeatTimer, 400);
                    }
                    invalidate();
                }
                return 0;
            }
            preferredX_ = -1;
            const std::size_t pos = positionAt(p);
            // A double click selects a word without starting a drag, so moving the mouse
            // afterwards does not change the selection.
            if (m == msg::LeftButtonDoubleClick) {
                selectWordAt(pos);
                touched();
                return 0;
            }
            buf_.moveTo(pos, (w & mouse_keys::Shift) != 0);
            selecting_ = true;
            SetCapture(self);
            touched();
            return 0;
        }
        case msg::MouseMove: {
            const Point p = pointFromParam(l);
            // A held scroll bar part takes precedence over selecting text. Only a dragged thumb
            // scrolls here; for other parts the model just learns where the pointer is.
            if (bar_.pressed() != ScrollBarModel::Part::None) {
                if (bar_.dragging()) scrollBy(scroll_code::ThumbTrack, bar_.drag(p));
                else bar_.drag(p);
                invalidate();
                return 0;
            }
            if (!selecting_) return 0;
            // Extends from the anchor set at the press. touched() then scrolls the caret into
            // view, so dragging past an edge also scrolls.
            buf_.moveTo(positionAt(p), true);
            touched();
            return 0;
        }
        case msg::LeftButtonUp:
            if (bar_.pressed() != ScrollBarModel::Part::None) {
                // The part is released before the capture, so that a CaptureChanged sent by
                // ReleaseCapture finds nothing pressed. selecting_ is cleared before its
                // ReleaseCapture below for the same reason.
                const bool dragged = bar_.release();
                KillTimer(self, kRepeatTimer);
                if (dragged) scrollBy(scroll_code::ThumbPosition, bar_.trackPosition());
                ReleaseCapture();
                invalidate();
                return 0;
            }
            if (selecting_) {
                selecting_ = false;
                ReleaseCapture();
            }
            return 0;
        // When the capture is taken away, the drag just stops: the text stays where it was last
        // scrolled, without a final thumb position.
        case msg::CaptureChanged:
            selecting_ = false;
            if (bar_.pressed() != ScrollBarModel::Part::None) {
                bar_.release();
                KillTimer(self, kRepeatTimer);
                invalidate();
            }
            return 0;
        case msg::MouseWheel: {
            if (!multiline()) return DefWindowProc(self, m, w, l);
            // Fine-grained wheels send less than 120 per step, so the rest is carried over. Three
            // turns of -50 add up to -150: one notch moves the text 3 lines down and -30 remains.
            wheel_ += signedHighWord(w);
            const int notches = wheel_ / 120;
            wheel_ -= notches * 120;
            if (notches) setFirstLine(firstLine_ - notches * kWheelLines);
            return 0;
        }
        case msg::Destroy:
            // Both timers may still be running, for instance when the window goes while it has the
            // focus or a scroll button is held.
            KillTimer(self, kCaretTimer);
            KillTimer(self, kRepeatTimer);
            return 0;
        default:
            return Control::onMessage(m, w, l);
    }
}

void EditControl::onPaint(DeviceContext& dc) {
    const Rect r = clientRect();
    const bool enabled = isEnabled();
    const Color back = (readOnly() || !enabled) ? sysColor(SysColor::ButtonFace) : sysColor(SysColor::Window);
    const Style ex = GetWindowExStyle(handle());
    if ((style() & style::Border) || (ex & ex_style::ClientEdge)) drawEdge(dc, r, Edge::Sunken);
    else if (ex & ex_style::StaticEdge) drawEdge(dc, r, Edge::SunkenThin);
    // The background is filled up to the edge, but text is clipped only short of the scroll bar,
    // so glyphs may reach into the margins around textRect.
    const Rect in = innerRect();
    dc.fillRect(in, back);
    syncBar();
    if (!barRect().isEmpty()) bar_.paint(dc, enabled);

    const Rect tr = textRect();
    Rect clip = in;
    if (!barRect().isEmpty()) clip.right = barRect().left;
    const FontRef f = dc.font();
    if (!f) return;
    const int fh = f->height();
    const bool focused = hasFocus();
    // Without the focus the selection is hidden unless the style keeps it; the buffer still holds
    // it.
    const bool showSelection = buf_.hasSelection() && (focused || (style() & edit_style::NoHideSelection));
    const std::size_t s0 = buf_.selectionStart(), s1 = buf_.selectionEnd();
    const Color textColor = enabled ? sysColor(SysColor::WindowText) : sysColor(SysColor::GrayText);

    dc.save();
    dc.intersectClipRect(clip);
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.setTextAlign(kAlignLeft | kAlignTop);

    auto drawLine = [&](const Line& line, int x0, int y) {
        // Three runs: before, inside and after the selection.
        std::size_t cuts[4] = {line.start, line.end, line.end, line.end};
        if (showSelection) {
            // Clamping makes empty runs out of whatever the selection does not touch. Line {0, 10}
            // with selection 3 to 6 gives cuts 0, 3, 6, 10; a selection wholly after the line
            // leaves just the first run, one wholly before it just the last.
            cuts[1] = std::clamp(s0, line.start, line.end);
            cuts[2] = std::clamp(s1, line.start, line.end);
        }
        int x = x0;
        for (int run = 0; run < 3; ++run) {
            if (cuts[run + 1] <= cuts[run]) continue;
            const std::string piece = shown(cuts[run], cuts[run + 1]);
            const int w = f->textWidth(piece);
            if (run == 1) {
                dc.fillRect(Rect{x, y, x + w, y + fh}, sysColor(SysColor::Highlight));
                dc.setTextColor(sysColor(SysColor::HighlightText));
            } else {
                dc.setTextColor(textColor);
            }
            dc.textOut(x, y, piece);
            x += w;
        }
        // A selected line break shows as a little highlighted space.
        if (showSelection && multiline() && s0 <= line.end && s1 > line.end && line.end < buf_.text().size())
            dc.fillRect(Rect{x, y, x + f->charWidth(' '), y + fh}, sysColor(SysColor::Highlight));
    };

    const auto& ls = lines();
    // -1 means "caret not in view" and stays when the caret's line is not among those painted
    // below; the caret is then skipped.
    int caretX = -1, caretY = -1;
    if (!multiline()) {
        int offset = 0;
        const int w = f->textWidth(shown(0, buf_.text().size()));
        const Style align = style() & (edit_style::Center | edit_style::Right);
        // Same offset as in positionAt; keep the two in step.
        if (w < tr.width()) {
            if (align == edit_style::Center) offset = (tr.width() - w) / 2;
            else if (align == edit_style::Right) offset = tr.width() - w;
        }
        const int y = tr.top + (tr.height() - fh) / 2;
        drawLine(ls[0], tr.left - scrollX_ + offset, y);
        caretX = tr.left - scrollX_ + offset + xOf(buf_.caret());
        caretY = y;
    } else {
        const int lh = lineHeight();
        const std::size_t caretLine = lineOf(buf_.caret());
        int y = tr.top;
        // Painting starts at the first visible line and stops below the field, so a long text
        // costs no more drawing than a short one. A line cut off at the bottom is still drawn.
        for (std::size_t i = static_cast<std::size_t>(firstLine_); i < ls.size() && y < clip.bottom; ++i, y += lh) {
            drawLine(ls[i], tr.left - scrollX_, y);
            if (i == caretLine) {
                caretX = tr.left - scrollX_ + xOf(buf_.caret());
                caretY = y;
            }
        }
    }
    // The caret is painted here as a bar one pixel wide, after the text so that it lies on top.
    // Each blink is therefore a repaint with caretOn_ flipped.
    if (focused && caretOn_ && caretX >= 0 && caretY >= 0 && enabled)
        dc.fillRect(Rect{caretX, caretY, caretX + 1, caretY + fh}, sysColor(SysColor::WindowText));
    dc.restore();
}

}  // namespace vt::platform
