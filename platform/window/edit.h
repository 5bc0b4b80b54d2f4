#pragma once
// Edit controls (class "EDIT"): single-line with caret, mouse and keyboard selection, clipboard,
// letter-case styles, a text limit and change notifications; and multi-line (read-only or not) with
// word wrap (unless it scrolls sideways) and a vertical scroll bar.
#include <string>
#include <vector>

#include "platform/window/control.h"
#include "platform/window/edit_buffer.h"
#include "platform/window/scroll_bar.h"

namespace vt::platform {

class EditControl : public Control {
public:
    EditControl(WindowHandle self, const CreateInfo& info);
    LResult onMessage(Message m, WParam w, LParam l) override;

    const EditBuffer& buffer() const { return buf_; }

protected:
    void onPaint(DeviceContext& dc) override;

private:
    struct Line {
        std::size_t start = 0;
        std::size_t end = 0;  // without the line break
    };

    bool multiline() const { return (style() & edit_style::Multiline) != 0; }
    bool readOnly() const { return (style() & edit_style::ReadOnly) != 0; }
    bool wraps() const;
    Rect innerRect() const;  // inside the border
    Rect barRect() const;
    Rect textRect() const;   // where the text stands
    int lineHeight() const;
    int visibleLines() const;
    std::string shown(std::size_t from, std::size_t to) const;  // password characters hidden
    const std::vector<Line>& lines();
    std::size_t lineOf(std::size_t pos);
    int xOf(std::size_t pos);           // from the start of its line, pixels
    std::size_t positionAt(Point p);    // client point to a caret position
    void ensureCaretVisible();
    void setFirstLine(int line);
    void syncBar();
    void changed(bool ok);              // after the text changed by the user
    void touched();                     // caret moved or text changed: repaint, restart the blink
    void copy();
    bool paste();
    void selectWordAt(std::size_t pos);
    void moveVertically(int lines, bool extend);
    void scrollBy(unsigned code, int pos);

    EditBuffer buf_;
    std::string notified_;  // the text the parent last heard of
    int scrollX_ = 0;
    int firstLine_ = 0;
    bool caretOn_ = true;
    bool selecting_ = false;
    int preferredX_ = -1;
    int wheel_ = 0;
    ScrollBarModel bar_;
    std::vector<Line> lines_;
    bool linesValid_ = false;
    int layoutWidth_ = -1;
};

}  // namespace vt::platform
