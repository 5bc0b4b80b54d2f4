#pragma once
// Single-line edit controls (class "EDIT"): caret, mouse and keyboard selection, clipboard,
// letter-case styles, a text limit and change notifications. The multi-line edit
// (multi_line_edit.h) builds on this one and changes how the text is laid out and scrolled.
#include <optional>
#include <string>
#include <vector>

#include "platform/window/control.h"
#include "platform/window/edit_buffer.h"

namespace vt::platform {

class EditControl : public Control {
public:
    EditControl(WindowHandle self, const CreateInfo& info);

    const EditBuffer& buffer() const { return buf_; }

protected:
    struct Line {
        std::size_t start = 0;
        std::size_t end = 0;  // without the line break
    };

    void onPaint(DeviceContext& dc) override;
    void onMouseDown(const MouseEvent& e) override { press(e, false); }
    void onDoubleClick(const MouseEvent& e) override { press(e, true); }
    void onMouseMove(const MouseEvent& e) override;
    void onMouseUp(const MouseEvent& e) override;
    void onCaptureLost(WindowHandle next) override;
    void onKeyDown(const KeyEvent& e) override;
    void onChar(unsigned c) override;
    void onFocusIn() override;
    void onFocusOut() override;
    void onTimer(std::uintptr_t id) override;
    void onDestroy() override;
    void onSize() override;
    void onFontChanged() override;
    unsigned dialogCode(const MessageRecord* message) override;
    LResult onOperation(Message m, WParam w, LParam l) override;

    // What the multi-line edit does differently.
    virtual void layOut(std::vector<Line>& out, int width);
    virtual Rect viewRect() const;  // inside the border, less any scroll bar
    virtual Rect textRect() const;  // where the text stands
    virtual std::size_t lineAt(Point p);
    virtual int lineOffset();       // where the text starts in its line, for the alignment
    virtual void ensureCaretVisible();
    virtual void resetScroll() { scrollX_ = 0; }
    virtual void notifyTextSet() { notifyParent(notify::EditChange); }
    virtual void syncScrollBar() {}
    // A press the scroll bar took.
    virtual bool pressScrollBar(Point p) { (void)p; return false; }
    // Draws the lines in view; the caret's top-left, or -1s when it is out of view.
    virtual Point paintLines(DeviceContext& dc, bool showSelection);

    bool readOnly() const { return (style() & edit_style::ReadOnly) != 0; }
    Rect innerRect() const;  // inside the border
    int lineHeight() const;
    std::string shown(std::size_t from, std::size_t to) const;  // password characters hidden
    const std::vector<Line>& lines();
    std::size_t lineOf(std::size_t pos);
    int xOf(std::size_t pos);  // from the start of its line, pixels
    // The position in a line nearest to x pixels from its start.
    std::size_t nearest(const Line& line, int x);
    // Scrolls sideways to keep the caret in view; false when there is no room for text.
    bool scrollToCaretColumn();
    void touched();  // caret moved or text changed: repaint, restart the blink
    void changed(bool ok);  // after the text changed by the user
    void drawLine(DeviceContext& dc, const Line& line, int x, int y, bool showSelection);

    EditBuffer buf_;
    int scrollX_ = 0;
    int preferredX_ = -1;  // the column vertical moves aim for

private:
    std::optional<LResult> textOperation(Message m, WParam w, LParam l);
    std::optional<LResult> selectionOperation(Message m, WParam w, LParam l);
    std::size_t positionAt(Point p);  // client point to a caret position
    void press(const MouseEvent& e, bool doubleClick);
    void copy();
    bool paste();
    void cut();
    void selectWordAt(std::size_t pos);

    std::string notified_;  // the text the parent last heard of
    bool caretOn_ = true;
    bool selecting_ = false;
    std::vector<Line> lines_;
    bool linesValid_ = false;
    int layoutWidth_ = -1;
};

}  // namespace vt::platform
