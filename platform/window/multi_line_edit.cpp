/*
 * Splits the edit text into lines, wrapped or not, and moves, scrolls and paints by line index.
 * Layout yields ranges of text offsets; caret moves, hit tests and painting work on those ranges.
 * Keys, wheel, scroll messages and the scroll bar all move the view through setFirstLine, which
 * clamps, updates the bar and repaints. The bar lives inside the control: timer and mouse events
 * are offered to it first, and what it declines goes on to EditControl.
 */
#include "platform/window/multi_line_edit.h"

#include <algorithm>

#include "platform/window/classic_look.h"

namespace vt::platform {

namespace {
constexpr std::uintptr_t kRepeatTimer = 0x5C04;
constexpr int kWheelLines = 3;
}  // namespace

// The bar's callback holds this, so the control must stay at its address as long as bar_ can call
// back.
MultiLineEditControl::MultiLineEditControl(WindowHandle self, const CreateInfo& info)
    : EditControl(self, info), bar_(self, kRepeatTimer, [this](unsigned code, int pos) { scrollBy(code, pos); }) {}

bool MultiLineEditControl::wraps() const {
    return !(style() & edit_style::AutoHScroll) && !(style() & style::HScroll);
}

// An empty rectangle means "no bar", and the other methods test for that instead of the style. In
// a control narrower than the bar, the left edge stops at the inner edge.
Rect MultiLineEditControl::barRect() const {
    if (!(style() & style::VScroll)) return {};
    const Rect in = innerRect();
    const int w = GetSystemMetric(SystemMetric::ScrollBarWidth);
    return Rect{std::max(in.left, in.right - w), in.top, in.right, in.bottom};
}

Rect MultiLineEditControl::viewRect() const {
    Rect in = innerRect();
    const Rect b = barRect();
    if (!b.isEmpty()) in.right = b.left;
    return in;
}

Rect MultiLineEditControl::textRect() const {
    const Rect in = viewRect();
    const int m = scaledToDisplay(2), v = scaledToDisplay(1);
    return Rect{in.left + m, in.top + v, std::max(in.left + m, in.right - m), in.bottom - v};
}

// Counts whole lines only, and at least 1, so that paging still moves in a control lower than one
// line.
int MultiLineEditControl::visibleLines() const { return std::max(1, textRect().height() / lineHeight()); }

// Pushes at least one line, {0, 0} for an empty text; the clamps to size() - 1 elsewhere rely on
// that. Line breaks belong to no range, while the spaces at a wrap stay in the line before it.
void MultiLineEditControl::layOut(std::vector<Line>& out, int width) {
    const std::string& t = buf_.text();
    const std::size_t n = t.size();
    const FontRef f = font();
    std::size_t pos = 0;
    for (;;) {
        std::size_t pe = pos;
        while (pe < n && t[pe] != '\r' && t[pe] != '\n') ++pe;
        if (!wraps() || !f || pe == pos) {
            out.push_back({pos, pe});
        } else {
            std::size_t s = pos;
            while (s < pe) {
                const std::string piece = shown(s, pe);
                std::size_t fit = static_cast<std::size_t>(std::max(0, f->fitCount(piece, width)));
                if (fit >= piece.size()) {
                    out.push_back({s, pe});
                    break;
                }
                // A width too small for one character still takes one, as otherwise s would not
                // advance and the loop would not end.
                if (fit == 0) fit = 1;
                std::size_t b = s + fit;
                // Goes back to the start of the word that does not fit. "one two three" with 6
                // fitting has b inside "two", so k ends at 4 and the line is {0, 4}. A word with
                // no space before it on the line is cut at b.
                std::size_t k = b;
                if (t[b] != ' ')
                    while (k > s && t[k - 1] != ' ') --k;
                std::size_t next;
                if (k > s) {
                    next = k;
                    while (next < pe && t[next] == ' ') ++next;  // spaces stay at the end of the line
                } else {
                    k = b;
                    next = b;
                }
                out.push_back({s, next});
                s = next;
            }
        }
        if (pe >= n) break;
        // CR LF counts as one break, a lone CR or LF also as one.
        pos = (t[pe] == '\r' && pe + 1 < n && t[pe + 1] == '\n') ? pe + 2 : pe + 1;
        // A text ending in a break gets an empty last line for the caret: "ab\r\n" gives {0, 2}
        // and {4, 4}.
        if (pos >= n) {
            out.push_back({n, n});
            break;
        }
    }
}

std::size_t MultiLineEditControl::lineAt(Point p) {
    const Rect tr = textRect();
    // Division truncates towards zero, so 5 pixels above the text with 16-pixel lines would give
    // row 0; the extra -1 makes it the line above the view.
    const int row = (p.y - tr.top) / lineHeight() + (p.y < tr.top ? -1 : 0);
    return static_cast<std::size_t>(std::clamp(firstLine_ + row, 0, static_cast<int>(lines().size()) - 1));
}

void MultiLineEditControl::setFirstLine(int line) {
    // Keeps the last page full: 10 lines with 4 visible scroll to 6 at most.
    const int maxFirst = std::max(0, static_cast<int>(lines().size()) - visibleLines());
    line = std::clamp(line, 0, maxFirst);
    if (line == firstLine_) return;
    firstLine_ = line;
    syncScrollBar();
    invalidate();
}

void MultiLineEditControl::syncScrollBar() {
    if (barRect().isEmpty()) return;
    ScrollBarModel& model = bar_.model();
    model.setRect(barRect());
    model.setRange(0, std::max(0, static_cast<int>(lines().size()) - 1), visibleLines());
    model.setPosition(firstLine_);
}

void MultiLineEditControl::scrollBy(unsigned code, int pos) {
    const std::optional<int> first =
        ScrollTarget(code, pos, firstLine_, visibleLines(), static_cast<int>(lines().size()));
    if (first) setFirstLine(*first);
}

void MultiLineEditControl::ensureCaretVisible() {
    const int line = static_cast<int>(lineOf(buf_.caret()));
    if (line < firstLine_) setFirstLine(line);
    else if (line >= firstLine_ + visibleLines()) setFirstLine(line - visibleLines() + 1);
    if (wraps()) {
        scrollX_ = 0;
        return;
    }
    scrollToCaretColumn();
}

void MultiLineEditControl::resetScroll() {
    EditControl::resetScroll();
    firstLine_ = 0;
}

void MultiLineEditControl::moveVertically(int delta, bool extend) {
    const auto& ls = lines();
    const int line = static_cast<int>(lineOf(buf_.caret()));
    // A negative preferredX_ means no column is remembered yet. It is put back after touched(), so
    // a run of vertical moves through a short line returns to the original column.
    if (preferredX_ < 0) preferredX_ = xOf(buf_.caret());
    const int target = std::clamp(line + delta, 0, static_cast<int>(ls.size()) - 1);
    const std::size_t pos = nearest(ls[static_cast<std::size_t>(target)], preferredX_);
    const int keep = preferredX_;
    buf_.moveTo(pos, extend);
    touched();
    preferredX_ = keep;
}

unsigned MultiLineEditControl::dialogCode(const MessageRecord* message) {
    unsigned code = EditControl::dialogCode(message);
    // Claims only the Return key press, leaving other keys to the base's answer; message may be
    // null.
    if ((style() & edit_style::WantReturn) && message && message->message == msg::KeyDown &&
        message->wparam == key::Return)
        code |= dialog_code::WantAllKeys;
    return code;
}

LResult MultiLineEditControl::onOperation(Message m, WParam w, LParam l) {
    switch (m) {
        case msg::EditGetFirstVisibleLine: return firstLine_;
        case msg::EditLineScroll:
            setFirstLine(firstLine_ + static_cast<int>(l));
            return 1;
        default: return EditControl::onOperation(m, w, l);
    }
}

void MultiLineEditControl::onKeyDown(const KeyEvent& e) {
    const bool shift = IsKeyDown(key::Shift);
    switch (e.key) {
        case key::Up: moveVertically(-1, shift); break;
        case key::Down: moveVertically(1, shift); break;
        case key::PageUp: moveVertically(-visibleLines(), shift); break;
        case key::PageDown: moveVertically(visibleLines(), shift); break;
        default: EditControl::onKeyDown(e); break;
    }
}

void MultiLineEditControl::onChar(unsigned c) {
    if ((c & 0xFF) != 13) {
        EditControl::onChar(c);
        return;
    }
    // Without WantReturn, or when read-only, Return is dropped here and does not reach the base.
    if (!readOnly() && (style() & edit_style::WantReturn)) changed(buf_.insert("\r\n"));
}

void MultiLineEditControl::onTimer(std::uintptr_t id) {
    if (!bar_.timer(id)) EditControl::onTimer(id);
}

bool MultiLineEditControl::pressScrollBar(Point p) {
    // Brings the model up to date first, so the press is judged against the current geometry and
    // line count.
    syncScrollBar();
    if (barRect().isEmpty() || !barRect().contains(p)) return false;
    bar_.press(p, true);
    return true;
}

void MultiLineEditControl::onMouseMove(const MouseEvent& e) {
    if (!bar_.drag(e.point)) EditControl::onMouseMove(e);
}

void MultiLineEditControl::onMouseUp(const MouseEvent& e) {
    if (!bar_.release(true)) EditControl::onMouseUp(e);
}

void MultiLineEditControl::onCaptureLost(WindowHandle next) {
    EditControl::onCaptureLost(next);
    bar_.cancel();
}

bool MultiLineEditControl::onWheel(int delta) {
    wheel_ += delta;
    // Keeps the remainder for wheels that send parts of a notch: three deltas of 40 make one
    // notch, 3 lines. A positive delta scrolls towards the top.
    const int notches = wheel_ / 120;
    wheel_ -= notches * 120;
    if (notches) setFirstLine(firstLine_ - notches * kWheelLines);
    return true;
}

void MultiLineEditControl::onDestroy() {
    EditControl::onDestroy();
    bar_.stop();
}

// Answers the caret's position, or {-1, -1} when its line is not among those painted. Runs to the
// bottom of the view, so a partly visible last line is drawn too.
Point MultiLineEditControl::paintLines(DeviceContext& dc, bool showSelection) {
    const Rect tr = textRect();
    const int bottom = viewRect().bottom;
    const auto& ls = lines();
    const int lh = lineHeight();
    const std::size_t caretLine = lineOf(buf_.caret());
    Point caret{-1, -1};
    int y = tr.top;
    for (std::size_t i = static_cast<std::size_t>(firstLine_); i < ls.size() && y < bottom; ++i, y += lh) {
        drawLine(dc, ls[i], tr.left - scrollX_, y, showSelection);
        if (i == caretLine) caret = {tr.left - scrollX_ + xOf(buf_.caret()), y};
    }
    return caret;
}

void MultiLineEditControl::onPaint(DeviceContext& dc) {
    EditControl::onPaint(dc);
    // Beside the text's clip, so painting it last changes no text pixel.
    syncScrollBar();
    if (!barRect().isEmpty()) bar_.model().paint(dc, isEnabled());
}

}  // namespace vt::platform
