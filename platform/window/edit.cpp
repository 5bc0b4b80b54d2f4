/*
 * Runs a one-line text box on top of the text buffer buf_, which holds the text, caret, selection,
 * undo and limit. Messages, keys and mouse events become buffer operations; each then goes through
 * touched(), which lays out, scrolls and repaints, or through changed(), which does the same and
 * also tells the parent about new text. Layout, hit testing and painting share the cached lines,
 * the scroll offset scrollX_ and the alignment offset, so a click lands on the character drawn
 * under it. The parent may destroy the control while handling a notification, so code that goes on
 * afterwards checks the window first.
 */
#include "platform/window/edit.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/edges.h"
#include "platform/window/classic_look.h"

namespace vt::platform {

namespace {
constexpr std::uintptr_t kCaretTimer = 0x5C03;

// Bytes from 0x80 up count as letters, so accented and multi-byte characters do not split a word.
// The cast matters: where char is signed, such a byte is negative and would fail the last test.
bool isWordChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 0x80;
}
}  // namespace

EditControl::EditControl(WindowHandle self, const CreateInfo& info) : Control(self) {
    const Style s = info.style;
    // Line mode and letter case are set before the text goes in, because insert() applies them. If
    // both case flags are given, Uppercase wins.
    buf_.setMultiline((s & edit_style::Multiline) != 0);
    if (s & edit_style::Uppercase) buf_.setLetterCase(LetterCase::Upper);
    else if (s & edit_style::Lowercase) buf_.setLetterCase(LetterCase::Lower);
    // The creation text goes through the same rules as typed text, except the limit.
    buf_.insert(info.text);
    // The insertion above counts as an edit, so its traces are cleared: the caret goes to the
    // start and the modified mark is dropped. Setting notified_ to the same text keeps the first
    // later call of changed() from reporting the creation text as new.
    buf_.setSelection(0, 0);
    buf_.setModified(false);
    notified_ = buf_.text();
}

// The area inside the frame. These style tests must match those in onPaint(), otherwise the
// background would cover the edge or leave a gap beside it.
Rect EditControl::innerRect() const {
    const Rect r = clientRect();
    const Style ex = GetWindowExStyle(handle());
    if ((style() & style::Border) || (ex & ex_style::ClientEdge)) {
        const int e = scaledEdgeWidth(Edge::Sunken);
        return r.inflatedBy(-e, -e);
    }
    if (ex & ex_style::StaticEdge) {
        const int e = scaledEdgeWidth(Edge::SunkenThin);
        return r.inflatedBy(-e, -e);
    }
    return r;
}

Rect EditControl::viewRect() const { return innerRect(); }

Rect EditControl::textRect() const {
    // The text keeps off the frame as far at every scale.
    const Rect in = viewRect();
    const int m = scaledToDisplay(2);
    // The right side never falls left of the left one, so the width is never negative. With a
    // margin of 2, an area from 0 to 3 gives left 2 and right 2, width 0.
    return Rect{in.left + m, in.top, std::max(in.left + m, in.right - m), in.bottom};
}

// At least 1, even without a font, where 13 is used.
int EditControl::lineHeight() const {
    const FontRef f = font();
    return std::max(1, f ? f->height() : 13);
}

// The text as it is displayed, with both ends clamped to the buffer. A password yields one '*' per
// byte, so offsets in the result still match offsets in the buffer; measuring, hit testing and
// drawing all go through here and therefore agree.
std::string EditControl::shown(std::size_t from, std::size_t to) const {
    const std::string& t = buf_.text();
    from = std::min(from, t.size());
    to = std::clamp(to, from, t.size());
    if (style() & edit_style::Password) return std::string(to - from, '*');
    return t.substr(from, to - from);
}

// Appends the line ranges to out. Here one line spans the whole buffer, so the width has no
// effect.
void EditControl::layOut(std::vector<Line>& out, int width) {
    (void)width;
    out.push_back({0, buf_.text().size()});
}

// Lays out again only when the text was marked stale through linesValid_ or the width differs from
// the last layout. The result always holds at least one line, which lets callers index entry 0.
// The reference points into lines_, whose entries are replaced at the next layout.
const std::vector<EditControl::Line>& EditControl::lines() {
    const int width = textRect().width();
    if (linesValid_ && layoutWidth_ == width) return lines_;
    lines_.clear();
    layoutWidth_ = width;
    linesValid_ = true;
    layOut(lines_, width);
    if (lines_.empty()) lines_.push_back({0, 0});
    return lines_;
}

std::size_t EditControl::lineOf(std::size_t pos) {
    const auto& ls = lines();
    std::size_t found = 0;
    for (std::size_t i = 0; i < ls.size(); ++i) {
        if (ls[i].start <= pos) found = i;
        else break;
    }
    return found;
}

// Pixels from the start of the line to pos, without scrolling or alignment, which callers add
// themselves.
int EditControl::xOf(std::size_t pos) {
    const auto& ls = lines();
    const Line& line = ls[lineOf(pos)];
    const FontRef f = font();
    if (!f) return 0;
    const std::size_t end = std::min(std::max(pos, line.start), line.end);
    return f->textWidth(shown(line.start, end));
}

// The caret position closest to x, which counts from the start of the line. A character's right
// half belongs to the position after it: with extents 0, 7, 14 the first boundary is (0 + 7 + 1) /
// 2 = 4, so x = 3 gives position 0 and x = 4 gives position 1. An x beyond either end gives that
// end of the line.
std::size_t EditControl::nearest(const Line& line, int x) {
    const FontRef f = font();
    if (!f) return line.start;
    const std::vector<int> ext = f->charExtents(shown(line.start, line.end));
    std::size_t best = 0;
    for (std::size_t k = 0; k + 1 < ext.size(); ++k) {
        if (x >= (ext[k] + ext[k + 1] + 1) / 2) best = k + 1;
        else break;
    }
    return line.start + best;
}

std::size_t EditControl::lineAt(Point p) {
    (void)p;
    return 0;
}

// Shift for centered or right-aligned text. With 100 pixels of room and 40 of text it is 30 or 60.
// Text that fills the room gets 0, so alignment does not interfere with scrolling.
int EditControl::lineOffset() {
    const FontRef f = font();
    if (!f) return 0;
    const Rect tr = textRect();
    const int w = f->textWidth(shown(0, buf_.text().size()));
    const Style align = style() & (edit_style::Center | edit_style::Right);
    if (w >= tr.width()) return 0;
    if (align == edit_style::Center) return (tr.width() - w) / 2;
    if (align == edit_style::Right) return tr.width() - w;
    return 0;
}

std::size_t EditControl::positionAt(Point p) {
    const Rect tr = textRect();
    const Line line = lines()[lineAt(p)];
    if (!font()) return line.start;
    // The reverse of the x computed in paintLines(); a change to one needs the same change in the
    // other.
    return nearest(line, p.x - tr.left + scrollX_ - lineOffset());
}

// Scrolls only when the caret is out of view, and then a quarter of the width further, so that
// typing at the edge does not scroll at every character. With width 100, scrollX_ 0 and the caret
// at 150, scrollX_ becomes 150 - 100 + 1 + 25 = 76. Returns false, leaving the scroll alone, when
// there is no room for text.
bool EditControl::scrollToCaretColumn() {
    const int width = textRect().width();
    if (width <= 0) return false;
    const int x = xOf(buf_.caret());
    if (x - scrollX_ < 0) scrollX_ = std::max(0, x - width / 4);
    else if (x - scrollX_ > width - 1) scrollX_ = x - width + 1 + width / 4;
    return true;
}

void EditControl::ensureCaretVisible() {
    if (!scrollToCaretColumn()) return;
    // No empty space left at the end while text is hidden at the start.
    const int width = textRect().width();
    const int x = xOf(buf_.caret());
    const FontRef f = font();
    const int total = f ? f->textWidth(shown(0, buf_.text().size())) : 0;
    // The extra pixel leaves room for a caret behind the last character. With 160 pixels of text
    // in a width of 100 the limit is 61, which puts a caret at 160 in column 99, the last one.
    scrollX_ = std::clamp(scrollX_, 0, std::max(0, total - width + 1));
    if (x - scrollX_ < 0) scrollX_ = x;
}

// Follows a change of text, caret or selection, but sends no EditUpdate or EditChange itself. The
// layout is dropped first, because scrolling to the caret measures with it. The caret is switched
// on so that it can be seen right after it moves.
void EditControl::touched() {
    linesValid_ = false;
    caretOn_ = true;
    if (hasFocus() && GetCaretBlinkTime() > 0) SetTimer(handle(), kCaretTimer, GetCaretBlinkTime());
    ensureCaretVisible();
    syncScrollBar();
    invalidate();
}

// Follows an edit; ok is false when the buffer did not take all of the text. Comparing with
// notified_ means that replacing "a" by "a" reports no change.
void EditControl::changed(bool ok) {
    const WindowHandle self = handle();
    const bool different = buf_.text() != notified_;
    touched();
    if (different) {
        // Updated before the parent is told, so an edit made from within its handler is compared
        // with the current text.
        notified_ = buf_.text();
        notifyParent(notify::EditUpdate);
        if (!IsWindow(self)) return;
        notifyParent(notify::EditChange);
    }
    if (!ok && IsWindow(self)) notifyParent(notify::EditMaxText);
}

// Password text never reaches the clipboard from here.
void EditControl::copy() {
    if (!buf_.hasSelection() || (style() & edit_style::Password)) return;
    SetClipboardText(buf_.selectedText());
}

// Returns false only for an empty clipboard. It does not check for read-only, so callers must. In
// a Number field the other characters are dropped and the digits kept: "1,250 kg" goes in as
// "1250".
bool EditControl::paste() {
    const std::string clip = GetClipboardText();
    if (clip.empty()) return false;
    std::string text = clip;
    if (style() & edit_style::Number) {
        text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; }), text.end());
    }
    const bool ok = buf_.insert(text);
    changed(ok);
    return true;
}

void EditControl::cut() {
    if (readOnly()) return;
    copy();
    if (buf_.deleteSelection()) changed(true);
}

// Selects the word around pos or, when pos is just behind a word, that word. In "ab cd" positions
// 1 and 2 both select "ab". With no word on either side the selection is empty at pos.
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

unsigned EditControl::dialogCode(const MessageRecord*) {
    return dialog_code::WantChars | dialog_code::HasSetSelection | dialog_code::WantArrows;
}

void EditControl::onSize() {
    linesValid_ = false;
    ensureCaretVisible();
    syncScrollBar();
}

void EditControl::onFontChanged() {
    linesValid_ = false;
    touched();
}

// Each helper answers nullopt for a message it does not handle. A plain 0 could not serve for
// that, since it is a valid result of many messages.
LResult EditControl::onOperation(Message m, WParam w, LParam l) {
    if (const std::optional<LResult> r = textOperation(m, w, l)) return *r;
    if (const std::optional<LResult> r = selectionOperation(m, w, l)) return *r;
    return Control::onOperation(m, w, l);
}

// The text, its limit and its undo.
std::optional<LResult> EditControl::textOperation(Message m, WParam w, LParam l) {
    switch (m) {
        case msg::SetText: {
            const char* t = reinterpret_cast<const char*>(l);
            const std::size_t limit = buf_.limit();
            // The limit binds typing and pasting but not a text set by the program, so it is
            // lifted for the insertion and put back after it. insert() is used so that the letter
            // case still applies.
            buf_.setLimit(0);
            buf_.setText("");
            buf_.insert(t ? std::string_view(t) : std::string_view());
            buf_.setLimit(limit);
            buf_.setSelection(0, 0);
            buf_.setModified(false);
            resetScroll();
            touched();
            // Brings notified_ up to date without sending EditUpdate or EditChange, so the next
            // edit is compared with this text.
            notified_ = buf_.text();
            notifyTextSet();
            return 1;
        }
        case msg::GetText: {
            // w is the size of the caller's buffer including the final zero; w = 0 must stop here,
            // or w - 1 would wrap to a huge count. For "hello" and w = 4 the caller gets "hel" and
            // the result 3.
            if (w == 0 || l == 0) return 0;
            const std::string& t = buf_.text();
            const std::size_t n = std::min<std::size_t>(t.size(), w - 1);
            std::memcpy(reinterpret_cast<char*>(l), t.data(), n);
            reinterpret_cast<char*>(l)[n] = '\0';
            return static_cast<LResult>(n);
        }
        case msg::GetTextLength: return static_cast<LResult>(buf_.text().size());
        case msg::EditReplaceSelection: {
            const char* t = reinterpret_cast<const char*>(l);
            changed(buf_.insert(t ? std::string_view(t) : std::string_view()));
            return 0;
        }
        case msg::EditLimitText: buf_.setLimit(static_cast<std::size_t>(w)); return 0;
        case msg::EditGetLimit: return static_cast<LResult>(buf_.limit());
        case msg::EditGetModify: return buf_.modified() ? 1 : 0;
        case msg::EditSetModify: buf_.setModified(w != 0); return 0;
        case msg::Undo:
            if (readOnly() || !buf_.undo()) return 0;
            changed(true);
            return 1;
        default: return std::nullopt;
    }
}

// The selection, the clipboard, the lines and the read-only state.
std::optional<LResult> EditControl::selectionOperation(Message m, WParam w, LParam l) {
    switch (m) {
        case msg::EditGetLineCount: return static_cast<LResult>(lines().size());
        case msg::EditGetFirstVisibleLine: return 0;
        case msg::EditLineScroll: return 1;
        case msg::EditGetSelection:
            return static_cast<LResult>(makeParam(static_cast<unsigned>(buf_.selectionStart()),
                                                  static_cast<unsigned>(buf_.selectionEnd())));
        case msg::EditSetSelection: {
            const std::intptr_t start = static_cast<std::intptr_t>(w);
            const std::intptr_t end = l;
            // A negative start drops the selection and leaves the caret in place; a negative end
            // means the end of the text, so 0 and -1 select everything.
            if (start < 0) buf_.setSelection(buf_.caret(), buf_.caret());
            else buf_.setSelection(static_cast<std::size_t>(start), end < 0 ? std::string::npos : static_cast<std::size_t>(end));
            touched();
            return 0;
        }
        case msg::EditSetReadOnly:
            // The other style bits are kept. The repaint is needed because the background color
            // depends on this state.
            SetWindowStyle(handle(), w ? (style() | edit_style::ReadOnly) : (style() & ~edit_style::ReadOnly));
            invalidate();
            return 1;
        case msg::EditScrollCaret:
            ensureCaretVisible();
            invalidate();
            return 1;
        case msg::Copy: copy(); return 0;
        case msg::Cut: cut(); return 0;
        case msg::Paste:
            if (!readOnly()) paste();
            return 0;
        case msg::Clear:
            if (!readOnly() && buf_.deleteSelection()) changed(true);
            return 0;
        default: return std::nullopt;
    }
}

void EditControl::onKeyDown(const KeyEvent& e) {
    const unsigned k = e.key;
    const bool shift = IsKeyDown(key::Shift);
    const bool ctrl = IsKeyDown(key::Control);
    // Keys other than the four vertical ones reset preferredX_ to -1, as does a mouse press.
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
        // Shift+Delete cuts, and below Ctrl+Insert copies and Shift+Insert pastes. Backspace is
        // handled in onChar(); handling it here too would delete twice.
        case key::Delete:
            if (readOnly()) break;
            if (shift) cut();
            else if (buf_.deleteForward()) changed(true);
            break;
        case key::Insert:
            if (ctrl) copy();
            else if (shift && !readOnly()) paste();
            break;
        default: break;
    }
}

// Only the low byte of w is used. Control characters act as commands or are dropped, and the rest
// is inserted one byte at a time, replacing a selection through the buffer.
void EditControl::onChar(unsigned w) {
    const unsigned c = w & 0xFF;
    switch (c) {
        case 1: buf_.selectAll(); touched(); return;  // Ctrl+A
        case 3: copy(); return;                       // Ctrl+C
        case 22: if (!readOnly()) paste(); return;    // Ctrl+V
        case 24: cut(); return;                       // Ctrl+X
        case 26:                                      // Ctrl+Z
            if (!readOnly() && buf_.undo()) changed(true);
            return;
        case 8:
            if (!readOnly() && buf_.backspace()) changed(true);
            return;
        case 13: return;  // a single line has no line breaks
        default: break;
    }
    if (c < 0x20 || c == 0x7F || readOnly()) return;
    if ((style() & edit_style::Number) && (c < '0' || c > '9')) return;
    const char ch = static_cast<char>(c);
    changed(buf_.insert(std::string_view(&ch, 1)));
}

void EditControl::onFocusIn() {
    caretOn_ = true;
    if (GetCaretBlinkTime() > 0) SetTimer(handle(), kCaretTimer, GetCaretBlinkTime());
    invalidate();
    notifyParent(notify::EditSetFocus);
}

void EditControl::onFocusOut() {
    // Without focus no caret is painted, so blinking would only cause needless repaints. A drag in
    // progress ends as well.
    KillTimer(handle(), kCaretTimer);
    selecting_ = false;
    invalidate();
    notifyParent(notify::EditKillFocus);
}

void EditControl::onTimer(std::uintptr_t id) {
    if (id != kCaretTimer) return;
    caretOn_ = !caretOn_;
    invalidate();
}

void EditControl::press(const MouseEvent& e, bool doubleClick) {
    const WindowHandle self = handle();
    if (!isEnabled()) return;
    if (!hasFocus()) {
        SetFocus(self);
        // Handlers that run during the focus change may destroy this control, after which no
        // member may be touched.
        if (!IsWindow(self)) return;
    }
    // A press taken by the scroll bar must not move the caret or start a selection.
    if (pressScrollBar(e.point)) return;
    preferredX_ = -1;
    const std::size_t pos = positionAt(e.point);
    if (doubleClick) {
        selectWordAt(pos);
        touched();
        return;
    }
    // With Shift the selection extends from its existing anchor, otherwise a new one starts here.
    // The capture keeps mouse moves coming when the pointer leaves the control.
    buf_.moveTo(pos, (e.keys & mouse_keys::Shift) != 0);
    selecting_ = true;
    SetCapture(self);
    touched();
}

void EditControl::onMouseMove(const MouseEvent& e) {
    if (!selecting_) return;
    buf_.moveTo(positionAt(e.point), true);
    // Also scrolls to the caret, so dragging past the edge brings hidden text into view.
    touched();
}

void EditControl::onMouseUp(const MouseEvent&) {
    if (!selecting_) return;
    // Cleared before the capture is released, so the drag is already over when onCaptureLost()
    // runs.
    selecting_ = false;
    ReleaseCapture();
}

void EditControl::onCaptureLost(WindowHandle) { selecting_ = false; }

void EditControl::onDestroy() { KillTimer(handle(), kCaretTimer); }

// Draws one line from x0, which already includes scrolling and alignment, and moves x on by the
// width of each run.
void EditControl::drawLine(DeviceContext& dc, const Line& line, int x0, int y, bool showSelection) {
    const FontRef f = dc.font();
    const int fh = f->height();
    const std::size_t s0 = buf_.selectionStart(), s1 = buf_.selectionEnd();
    const Color textColor = isEnabled() ? sysColor(SysColor::WindowText) : sysColor(SysColor::GrayText);
    // Three runs: before, inside and after the selection.
    std::size_t cuts[4] = {line.start, line.end, line.end, line.end};
    if (showSelection) {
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
    if (showSelection && s0 <= line.end && s1 > line.end && line.end < buf_.text().size())
        dc.fillRect(Rect{x, y, x + f->charWidth(' '), y + fh}, sysColor(SysColor::Highlight));
}

// Centers the line vertically and returns the top left corner of the caret, in the coordinates
// used for drawing.
Point EditControl::paintLines(DeviceContext& dc, bool showSelection) {
    const Rect tr = textRect();
    const int x = tr.left - scrollX_ + lineOffset();
    const int y = tr.top + (tr.height() - dc.font()->height()) / 2;
    drawLine(dc, lines()[0], x, y, showSelection);
    return {x + xOf(buf_.caret()), y};
}

void EditControl::onPaint(DeviceContext& dc) {
    const Rect r = clientRect();
    const bool enabled = isEnabled();
    const Color back = (readOnly() || !enabled) ? sysColor(SysColor::ButtonFace) : sysColor(SysColor::Window);
    const Style ex = GetWindowExStyle(handle());
    if ((style() & style::Border) || (ex & ex_style::ClientEdge)) drawScaledEdge(dc, r, Edge::Sunken);
    else if (ex & ex_style::StaticEdge) drawScaledEdge(dc, r, Edge::SunkenThin);
    dc.fillRect(innerRect(), back);
    const FontRef f = dc.font();
    if (!f) return;
    const bool focused = hasFocus();
    // Without focus the selection stays in the buffer but is not highlighted, unless
    // NoHideSelection is set.
    const bool showSelection = buf_.hasSelection() && (focused || (style() & edit_style::NoHideSelection));

    // The clip, text color and modes set from here on are undone by restore(). The clip keeps
    // scrolled text and the caret off the frame.
    dc.save();
    dc.intersectClipRect(viewRect());
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.setTextAlign(kAlignLeft | kAlignTop);
    const Point caret = paintLines(dc, showSelection);
    if (focused && caretOn_ && caret.x >= 0 && caret.y >= 0 && enabled)
        dc.fillRect(Rect{caret.x, caret.y, caret.x + bevelThickness(), caret.y + f->height()},
                    sysColor(SysColor::WindowText));
    dc.restore();
}

}  // namespace vt::platform
