#pragma once
// Push, default push, check box, three-state, radio and owner-drawn buttons (class "BUTTON").
// Group boxes share the class but are their own control (group_box.h).
#include "platform/window/control.h"

namespace vt::platform {

class ButtonControl : public Control {
public:
    ButtonControl(WindowHandle self, const CreateInfo& info);

protected:
    void onPaint(DeviceContext& dc) override;
    void onMouseDown(const MouseEvent& e) override;
    void onDoubleClick(const MouseEvent& e) override;
    void onMouseMove(const MouseEvent& e) override;
    void onMouseLeave() override;
    void onMouseUp(const MouseEvent& e) override;
    void onCaptureLost(WindowHandle next) override;
    void onKeyDown(const KeyEvent& e) override;
    void onKeyUp(const KeyEvent& e) override;
    void onFocusIn() override;
    void onFocusOut() override;
    void onEnable(bool enabled) override;
    unsigned dialogCode(const MessageRecord* message) override;
    LResult onOperation(Message m, WParam w, LParam l) override;

private:
    Style type() const { return style() & button_style::TypeMask; }
    bool isPush() const;
    bool isCheck() const;
    bool isRadio() const;
    void setPushed(bool pushed);
    // What a completed click does: auto buttons change their check, then the parent hears of it.
    void click();
    void paintPush(DeviceContext& dc, const Rect& r);
    void paintCheckOrRadio(DeviceContext& dc, const Rect& r);
    void paintOwnerDrawn(DeviceContext& dc, const Rect& r, unsigned action);

    int check_ = Unchecked;
    bool pushed_ = false;     // drawn pressed
    bool tracking_ = false;   // the mouse was pressed on the button and is captured
    bool spaceDown_ = false;
    bool hot_ = false;
    unsigned pendingAction_ = 0;  // item_action bits for the next owner draw
};

}  // namespace vt::platform
