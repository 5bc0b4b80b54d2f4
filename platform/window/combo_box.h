#pragma once
// Drop-down list combo boxes (class "COMBOBOX"): a selection field with a button, and a pop-up list
// (a top-level pop-up window of its own) that opens below it. As with the classic control, the height
// given at creation is the height of the field and the open list together; the window itself takes
// the field's height. Keyboard: arrows, Page Up/Down, Home, End and first letters change the
// selection while closed; F4 or Alt+Down opens, Enter chooses, Escape closes. User changes notify
// ComboSelectionChange; opening and closing notify ComboDropDown and ComboCloseUp.
#include <optional>
#include <string>
#include <vector>

#include "platform/window/control.h"
#include "platform/window/list_items.h"

namespace vt::platform {

class ComboBoxControl : public Control {
public:
    ComboBoxControl(WindowHandle self, const CreateInfo& info);

    WindowHandle popup() const { return popup_; }

protected:
    void onPaint(DeviceContext& dc) override;
    void onCreate() override { fitHeight(); }
    void onFontChanged() override { fitHeight(); }
    void onMouseDown(const MouseEvent& e) override;
    void onDoubleClick(const MouseEvent& e) override { onMouseDown(e); }
    void onKeyDown(const KeyEvent& e) override;
    bool onSysKeyDown(const KeyEvent& e) override;
    void onChar(unsigned c) override;
    void onFocusIn() override { invalidate(); }
    void onFocusOut() override;
    void onEnable(bool enabled) override;
    void onDestroy() override;
    unsigned dialogCode(const MessageRecord* message) override;
    LResult onOperation(Message m, WParam w, LParam l) override;

private:
    std::optional<LResult> textOperation(Message m, WParam w, LParam l);
    std::optional<LResult> itemOperation(Message m, WParam w, LParam l);
    std::optional<LResult> listOperation(Message m, WParam w, LParam l);
    bool ownerDraw() const;
    bool storesText() const;
    int fieldItemHeight();
    int listItemHeight();
    int fieldHeight();
    void fitHeight();
    Rect buttonRect() const;
    LResult insert(int index, LParam textOrData);
    void select(int index, bool notifyChange);
    void open();
    void close(int chosen);
    int droppedChoice();  // the item the open list highlights
    void moveSelection(unsigned k, bool dropped);

    ListItems items_;
    int sel_ = -1;
    int dropSel_ = -1;
    bool dropped_ = false;
    WindowHandle popup_;
    int listHeight_ = 0;       // field and open list together, as given at creation
    int fieldItemHeight_ = 0;
    int listItemHeight_ = 0;
    bool measuredField_ = false;
    bool measuredList_ = false;
};

}  // namespace vt::platform
