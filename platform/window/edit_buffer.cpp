/*
 * Applies typing, deletion, caret movement and undo to an 8-bit string, where the caret and an
 * anchor mark the two ends of the selection. An insertion or deletion that goes through first
 * calls remember(), which keeps the old text and selection for undo(), and afterwards leaves caret
 * and anchor together. The movement methods end in moveTo(), which clamps the target and takes the
 * anchor along unless the selection is being extended. In a multi-line buffer a CR LF pair is
 * stepped over and deleted as one character.
 */
#include "platform/window/edit_buffer.h"

#include <algorithm>
#include <cctype>

namespace vt::platform {
namespace {

// Bytes from 0x80 up count as letters, so an accented letter does not split a word. The cast
// matters because std::isalnum is undefined for negative values.
bool isWordChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0x80;
}

// Letters of the 8-bit code page change case in the Latin-1 range as well.
char toUpper(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    // In Latin-1 the capitals stand 32 below, as 0xE9 to 0xC9. 0xF7 is the division sign, and 0xDF
    // and 0xFF have no capital there, so they stay.
    if ((u >= 0xE0 && u <= 0xFE && u != 0xF7)) return static_cast<char>(u - 32);
    return c;
}
char toLower(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
    // 0xD7 is the multiplication sign, not a letter.
    if ((u >= 0xC0 && u <= 0xDE && u != 0xD7)) return static_cast<char>(u + 32);
    return c;
}

}  // namespace

std::string EditBuffer::selectedText() const {
    return text_.substr(selectionStart(), selectionEnd() - selectionStart());
}

void EditBuffer::setText(std::string_view text) {
    text_.assign(text.data(), text.size());
    caret_ = anchor_ = 0;
    undoValid_ = false;
    modified_ = false;
}

void EditBuffer::setSelection(std::size_t start, std::size_t end) {
    const std::size_t n = text_.size();
    // The start may lie after the end: (5, 2) puts the anchor at 5 and the caret at 2, a selection
    // made backwards.
    anchor_ = std::min(start, n);
    caret_ = std::min(end, n);
}

// Must run before text_ changes and only once a change is certain, since it overwrites the single
// undo level and marks the text modified.
void EditBuffer::remember() {
    undoText_ = text_;
    undoCaret_ = caret_;
    undoAnchor_ = anchor_;
    undoValid_ = true;
    modified_ = true;
}

std::string EditBuffer::applyCase(std::string_view s) const {
    std::string out(s);
    if (case_ == LetterCase::Upper)
        for (char& c : out) c = toUpper(c);
    else if (case_ == LetterCase::Lower)
        for (char& c : out) c = toLower(c);
    return out;
}

bool EditBuffer::insert(std::string_view typed) {
    std::string piece = applyCase(typed);
    if (!multiline_) {
        const std::size_t br = piece.find_first_of("\r\n");
        if (br != std::string::npos) piece.resize(br);
    }
    // Zero bytes would cut the text short wherever it is handed on as a C string.
    piece.erase(std::remove(piece.begin(), piece.end(), '\0'), piece.end());
    const std::size_t selLength = selectionEnd() - selectionStart();
    bool truncated = false;
    if (limit_ > 0) {
        // Replaced text frees its room: with limit 10, 9 bytes of text and 3 selected, 6 are kept
        // and 4 may be inserted.
        const std::size_t kept = text_.size() - selLength;
        const std::size_t room = kept >= limit_ ? 0 : limit_ - kept;
        if (piece.size() > room) {
            // Do not split a line break pair.
            std::size_t cut = room;
            // With room for 3, "ab\r\n" would end in a lone CR, so only "ab" goes in.
            if (cut > 0 && piece[cut - 1] == '\r' && cut < piece.size() && piece[cut] == '\n') --cut;
            piece.resize(cut);
            truncated = true;
        }
    }
    // When nothing fits, the selection and the undo state stay as they were.
    if (piece.empty() && truncated) return false;
    // An empty piece with a selection goes on and deletes that selection.
    if (piece.empty() && selLength == 0) return true;
    remember();
    const std::size_t start = selectionStart();
    text_.replace(start, selLength, piece);
    caret_ = anchor_ = start + piece.size();
    // Also false when only the part that fitted was inserted, so false does not mean the text is
    // unchanged.
    return !truncated;
}

bool EditBuffer::deleteSelection() {
    if (!hasSelection()) return false;
    remember();
    const std::size_t start = selectionStart();
    text_.erase(start, selectionEnd() - start);
    caret_ = anchor_ = start;
    return true;
}

bool EditBuffer::backspace() {
    if (hasSelection()) return deleteSelection();
    if (caret_ == 0) return false;
    remember();
    std::size_t from = caret_ - 1;
    // For "a\r\n" with the caret at 3, `from` goes from 2 to 1 and both bytes are erased.
    if (multiline_ && from > 0 && text_[from] == '\n' && text_[from - 1] == '\r') --from;
    text_.erase(from, caret_ - from);
    caret_ = anchor_ = from;
    return true;
}

bool EditBuffer::deleteForward() {
    if (hasSelection()) return deleteSelection();
    if (caret_ >= text_.size()) return false;
    remember();
    std::size_t count = 1;
    if (multiline_ && text_[caret_] == '\r' && caret_ + 1 < text_.size() && text_[caret_ + 1] == '\n') count = 2;
    text_.erase(caret_, count);
    anchor_ = caret_;
    return true;
}

void EditBuffer::moveTo(std::size_t position, bool extend) {
    caret_ = std::min(position, text_.size());
    if (!extend) anchor_ = caret_;
}

void EditBuffer::moveLeft(bool extend, bool byWord) {
    // Without shift an existing selection collapses to its start, as the classic control does.
    if (!extend && hasSelection() && !byWord) {
        moveTo(selectionStart(), false);
        return;
    }
    std::size_t p = caret_;
    if (p == 0) {
        moveTo(0, extend);
        return;
    }
    // Skips separators, then the word before them: in "ab, cd" the caret goes from 4 to 0.
    if (byWord) {
        while (p > 0 && !isWordChar(text_[p - 1])) --p;
        while (p > 0 && isWordChar(text_[p - 1])) --p;
    } else {
        --p;
        if (multiline_ && p > 0 && text_[p] == '\n' && text_[p - 1] == '\r') --p;
    }
    moveTo(p, extend);
}

void EditBuffer::moveRight(bool extend, bool byWord) {
    if (!extend && hasSelection() && !byWord) {
        moveTo(selectionEnd(), false);
        return;
    }
    std::size_t p = caret_;
    const std::size_t n = text_.size();
    if (p >= n) {
        moveTo(n, extend);
        return;
    }
    // Skips the rest of the word, then the separators, so the caret lands on the next word: from 0
    // to 4 in "ab, cd".
    if (byWord) {
        while (p < n && isWordChar(text_[p])) ++p;
        while (p < n && !isWordChar(text_[p])) ++p;
    } else {
        if (multiline_ && text_[p] == '\r' && p + 1 < n && text_[p + 1] == '\n') ++p;
        ++p;
    }
    moveTo(p, extend);
}

std::size_t EditBuffer::lineStart(std::size_t pos) const {
    if (!multiline_) return 0;
    while (pos > 0 && text_[pos - 1] != '\n') --pos;
    return pos;
}

// Stops before the CR or LF, so the End key never puts the caret behind the line break.
std::size_t EditBuffer::lineEnd(std::size_t pos) const {
    if (!multiline_) return text_.size();
    while (pos < text_.size() && text_[pos] != '\n' && text_[pos] != '\r') ++pos;
    return pos;
}

void EditBuffer::moveHome(bool extend) { moveTo(lineStart(caret_), extend); }
void EditBuffer::moveEnd(bool extend) { moveTo(lineEnd(caret_), extend); }

// Swaps the current state with the remembered one, so a second undo brings the change back.
bool EditBuffer::undo() {
    if (!undoValid_) return false;
    std::string t = undoText_;
    const std::size_t c = undoCaret_, a = undoAnchor_;
    undoText_ = text_;
    undoCaret_ = caret_;
    undoAnchor_ = anchor_;
    text_ = std::move(t);
    caret_ = std::min(c, text_.size());
    anchor_ = std::min(a, text_.size());
    modified_ = true;
    return true;
}

}  // namespace vt::platform
