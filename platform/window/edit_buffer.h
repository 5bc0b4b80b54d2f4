#pragma once
// The text, caret and selection of an edit control, without any drawing: what keys and clipboard
// operations do to the text. Positions are byte offsets (the text is 8-bit).
#include <cstddef>
#include <string>
#include <string_view>

namespace vt::platform {

enum class LetterCase { AsTyped, Upper, Lower };

class EditBuffer {
public:
    const std::string& text() const { return text_; }
    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    std::size_t selectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    std::size_t selectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    bool hasSelection() const { return caret_ != anchor_; }
    std::string selectedText() const;

    void setLetterCase(LetterCase c) { case_ = c; }
    // 0: no limit. A smaller limit than the text does not cut the text, it only stops typing.
    void setLimit(std::size_t limit) { limit_ = limit; }
    std::size_t limit() const { return limit_; }
    void setMultiline(bool multiline) { multiline_ = multiline; }

    // Replaces everything; caret at the start, no selection (as setting a window's text does).
    void setText(std::string_view text);
    // Clamped to the text; end == npos means the end of the text. The caret goes to `end`.
    void setSelection(std::size_t start, std::size_t end);
    void selectAll() { setSelection(0, std::string::npos); }

    // Typed or pasted text replacing the selection. Letter case and the limit apply; a single-line
    // buffer keeps only the first line. Returns false when nothing could be inserted because of the
    // limit (the caller notifies that the text is full).
    bool insert(std::string_view typed);
    // Deletes the selection; false when there was none.
    bool deleteSelection();
    bool backspace();      // the selection, else the character before the caret
    bool deleteForward();  // the selection, else the character after the caret

    // Caret movement; with `extend` the anchor stays and the selection grows or shrinks.
    void moveLeft(bool extend, bool byWord);
    void moveRight(bool extend, bool byWord);
    void moveHome(bool extend);  // start of the text (single-line) or of the caret's line
    void moveEnd(bool extend);
    void moveTo(std::size_t position, bool extend);

    // One level of undo, as the classic control offers: the text and selection before the last change.
    bool canUndo() const { return undoValid_; }
    bool undo();

    bool modified() const { return modified_; }
    void setModified(bool m) { modified_ = m; }

private:
    void remember();
    std::string applyCase(std::string_view s) const;
    std::size_t lineStart(std::size_t pos) const;
    std::size_t lineEnd(std::size_t pos) const;

    std::string text_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    std::size_t limit_ = 0;
    LetterCase case_ = LetterCase::AsTyped;
    bool multiline_ = false;
    bool modified_ = false;
    bool undoValid_ = false;
    std::string undoText_;
    std::size_t undoCaret_ = 0;
    std::size_t undoAnchor_ = 0;
};

}  // namespace vt::platform
