#pragma once
// List boxes (class "LISTBOX"): single selection, strings and item data, owner-drawn items of a fixed
// height (MeasureItem once, then DrawItem per item, to the parent), a vertical scroll bar,
// keyboard (arrows, Page Up/Down, Home, End, first letters), wheel and mouse. Selection changes
// made by the user notify the parent (ListSelectionChange), as do double clicks (ListDoubleClick);
// changes made by messages do not.
//
// Owner-drawn lists without list_style::HasStrings keep the lparam of ListAddString and
// ListInsertString as item data and no text, as the classic control does.
//
// The same control serves as the pop-up list of a drop-down combo box (attachToCombo): it then takes
// no focus, tracks the mouse with its selection, and reports the choice to the combo box.
#include <set>
#include <string>
#include <vector>

#include <optional>

#include "platform/window/control.h"
#include "platform/window/control_scroll_bar.h"
#include "platform/window/list_items.h"

namespace vt::platform {

// Between a combo box and its pop-up list (sent to the combo box).
namespace combo_popup {
inline constexpr Message Chose = 0x03F0;   // wparam: the chosen index
inline constexpr Message Cancel = 0x03F1;  // closed without a choice
}  // namespace combo_popup

class ListBoxControl : public Control {
public:
    ListBoxControl(WindowHandle self, const CreateInfo& info);

    // Pop-up mode for a combo box: owner drawing is asked of the combo box's parent in its name.
    void attachToCombo(WindowHandle combo) { combo_ = combo; }

protected:
    void onPaint(DeviceContext& dc) override;
    void onMouseDown(const MouseEvent& e) override;
    void onDoubleClick(const MouseEvent& e) override;
    void onMouseMove(const MouseEvent& e) override;
    void onMouseUp(const MouseEvent& e) override;
    void onCaptureLost(WindowHandle next) override;
    bool onWheel(int delta) override;
    void onKeyDown(const KeyEvent& e) override;
    void onChar(unsigned c) override;
    void onFocusIn() override;
    void onFocusOut() override;
    void onTimer(std::uintptr_t id) override;
    void onDestroy() override;
    void onSize() override;
    unsigned dialogCode(const MessageRecord* message) override;
    LResult onOperation(Message m, WParam w, LParam l) override;
    WindowHandle notifyTarget() const override;

private:
    std::optional<LResult> itemOperation(Message m, WParam w, LParam l);
    std::optional<LResult> viewOperation(Message m, WParam w, LParam l);
    void press(Point p, bool doubleClick);
    bool ownerDraw() const;
    bool storesText() const;
    bool hasBorder() const;
    Rect innerRect() const;  // inside the border
    Rect listRect() const;   // the items' area: inside the border, left of the scroll bar
    Rect barRect() const;
    int itemHeight();
    int visibleCount();      // whole items that fit
    int itemAt(Point p);     // -1 outside the items
    Rect itemRect(int index);
    void invalidateItem(int index, bool selectionChange);
    void setSelection(int index, bool notify, bool scroll);
    void ensureVisible(int index);
    void setTop(int top);
    void syncBar();
    void scrollBy(unsigned code, int pos);
    LResult insert(int index, LParam textOrData);
    void deleteItem(int index);
    void drawItem(DeviceContext& dc, int index, const Rect& r, unsigned action);
    void moveByKey(unsigned k);
    void notify(unsigned code);

    ListItems items_;
    int sel_ = -1;
    int caret_ = 0;
    int top_ = 0;
    int itemHeight_ = 0;
    bool measured_ = false;
    bool tracking_ = false;
    int wheel_ = 0;
    ControlScrollBar bar_;
    WindowHandle combo_;
    bool comboArmed_ = false;
    std::set<int> selectionRedraw_;
};

}  // namespace vt::platform
