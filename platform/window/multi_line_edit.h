#pragma once
// Multi-line edit controls (class "EDIT" with the multi-line style), in this program the read-only
// viewers of longer texts: word wrap (unless the edit scrolls sideways), a vertical scroll bar, the
// wheel, and vertical caret moves that keep their column.
#include "platform/window/control_scroll_bar.h"
#include "platform/window/edit.h"

namespace vt::platform {

class MultiLineEditControl : public EditControl {
public:
    MultiLineEditControl(WindowHandle self, const CreateInfo& info);

protected:
    void onPaint(DeviceContext& dc) override;
    void onMouseMove(const MouseEvent& e) override;
    void onMouseUp(const MouseEvent& e) override;
    void onCaptureLost(WindowHandle next) override;
    bool onWheel(int delta) override;
    void onKeyDown(const KeyEvent& e) override;
    void onChar(unsigned c) override;
    void onTimer(std::uintptr_t id) override;
    void onDestroy() override;
    unsigned dialogCode(const MessageRecord* message) override;
    LResult onOperation(Message m, WParam w, LParam l) override;

    void layOut(std::vector<Line>& out, int width) override;
    Rect viewRect() const override;
    Rect textRect() const override;
    std::size_t lineAt(Point p) override;
    int lineOffset() override { return 0; }
    void ensureCaretVisible() override;
    void resetScroll() override;
    void notifyTextSet() override {}  // as the classic control: only single lines announce it
    void syncScrollBar() override;
    bool pressScrollBar(Point p) override;
    Point paintLines(DeviceContext& dc, bool showSelection) override;

private:
    bool wraps() const;
    Rect barRect() const;
    int visibleLines() const;
    void setFirstLine(int line);
    void moveVertically(int lines, bool extend);
    void scrollBy(unsigned code, int pos);

    int firstLine_ = 0;
    int wheel_ = 0;
    ControlScrollBar bar_;
};

}  // namespace vt::platform
