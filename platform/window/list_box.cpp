#include "platform/window/list_box.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/edges.h"
#include "platform/window/classic_look.h"

namespace vt::platform {

namespace {
constexpr std::uintptr_t kRepeatTimer = 0x5C02;
constexpr int kWheelLines = 3;
}  // namespace

ListBoxControl::ListBoxControl(WindowHandle self, const CreateInfo& info)
    : Control(self), bar_(self, kRepeatTimer, [this](unsigned code, int pos) { scrollBy(code, pos); }) {
    (void)info;
}

bool ListBoxControl::ownerDraw() const {
    return (style() & (list_style::OwnerDrawFixed | list_style::OwnerDrawVariable)) != 0;
}

// Owner-drawn lists without HasStrings keep only item data. Insertion, the meaning of
// ListAddItemData and first-letter search all depend on this answer.
bool ListBoxControl::storesText() const { return !ownerDraw() || (style() & list_style::HasStrings); }

bool ListBoxControl::hasBorder() const {
    // The name before :: is looked up only among namespaces and types, so style::Border is found
    // although style() is a method.
    return (style() & style::Border) || (GetWindowExStyle(handle()) & (ex_style::ClientEdge | ex_style::StaticEdge));
}

Rect ListBoxControl::innerRect() const {
    const Rect r = clientRect();
    const int thin = scaledEdgeWidth(Edge::SunkenThin);
    if (combo_ || (GetWindowExStyle(handle()) & ex_style::StaticEdge)) return r.inflatedBy(-thin, -thin);
    const int e = scaledEdgeWidth(Edge::Sunken);
    return hasBorder() ? r.inflatedBy(-e, -e) : r;
}

Rect ListBoxControl::barRect() const {
    // Without a vertical scroll style the rectangle is empty. Callers test isEmpty() to learn
    // whether there is a bar to lay out, hit or paint.
    if (!(style() & style::VScroll)) return {};
    const Rect in = innerRect();
    const int w = GetSystemMetric(SystemMetric::ScrollBarWidth);
    return Rect{std::max(in.left, in.right - w), in.top, in.right, in.bottom};
}

Rect ListBoxControl::listRect() const {
    Rect in = innerRect();
    const Rect b = barRect();
    if (!b.isEmpty()) in.right = b.left;
    return in;
}

// Returns the cached height, or works it out on first use from the font and, for owner drawing,
// from the parent. It can therefore send a message, which is why it and the geometry methods built
// on it are not const.
int ListBoxControl::itemHeight() {
    if (itemHeight_ > 0) return itemHeight_;
    const FontRef f = font();
    int h = f ? f->height() : 13;
    if (ownerDraw() && !measured_) {
        // Set before sending, so that a nested call made while the parent handles MeasureItem does
        // not ask again.
        measured_ = true;
        // Fixed-height owner-drawn lists ask their parent once, when the height is first needed.
        MeasureItemInfo mi;
        mi.controlType = combo_ ? ControlType::ComboBox : ControlType::ListBox;
        mi.controlId = combo_ ? GetDlgCtrlID(combo_) : id();
        mi.itemId = 0;
        mi.itemWidth = listRect().width();
        // Filled in beforehand, so a parent that leaves it untouched gets the font height. An
        // answer of 300 is cut to 255, and zero or less is ignored.
        mi.itemHeight = h;
        const WindowHandle target = notifyTarget();
        if (target) SendMessage(target, msg::MeasureItem, static_cast<WParam>(mi.controlId), reinterpret_cast<LParam>(&mi));
        if (mi.itemHeight > 0) h = std::min(mi.itemHeight, 255);
    }
    // At least 1, because visibleCount and itemAt divide by this value.
    itemHeight_ = std::max(1, h);
    return itemHeight_;
}

int ListBoxControl::visibleCount() {
    // A list 100 pixels high with 13-pixel rows gives 7. The minimum of 1 keeps paging and
    // scrolling moving when not even one row fits.
    return std::max(1, listRect().height() / itemHeight());
}

WindowHandle ListBoxControl::notifyTarget() const {
    if (combo_) {
        const WindowHandle p = GetParent(combo_);
        return p ? p : GetOwnerWindow(combo_);
    }
    return Control::notifyTarget();
}

void ListBoxControl::notify(unsigned code) {
    // A pop-up list sends no list notifications; it reports to the combo box with the combo_popup
    // messages instead.
    if (combo_) return;
    notifyParent(code);
}

int ListBoxControl::itemAt(Point p) {
    const Rect lr = listRect();
    if (!lr.contains(p)) return -1;
    // With top_ 5, the list starting at y 2 and rows of 13, a point at y 30 gives 5 + 28 / 13 = 7.
    // A partly visible last row can be hit too.
    const int index = top_ + (p.y - lr.top) / itemHeight();
    return index < static_cast<int>(items_.size()) ? index : -1;
}

Rect ListBoxControl::itemRect(int index) {
    const Rect lr = listRect();
    // Rows above top_ get a y above the list, so the result may lie outside the visible area and
    // invalidateItem has to clip it.
    const int y = lr.top + (index - top_) * itemHeight();
    return Rect{lr.left, y, lr.right, y + itemHeight()};
}

void ListBoxControl::invalidateItem(int index, bool selectionChange) {
    // Callers pass sel_ and caret_ unchecked, so -1 and indexes past the end must be ignored here.
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    // Remembered by index until onPaint, which then reports the item to an owner-drawing parent as
    // a selection change rather than a full redraw.
    if (selectionChange) selectionRedraw_.insert(index);
    const Rect r = itemRect(index).intersection(listRect());
    if (!r.isEmpty()) InvalidateRect(handle(), r, false);
}

void ListBoxControl::syncBar() {
    const int count = static_cast<int>(items_.size());
    const int visible = visibleCount();
    bar_.model().setRange(0, std::max(0, count - 1), visible);
    bar_.model().setPosition(top_);
    bar_.model().setRect(barRect());
}

void ListBoxControl::setTop(int top) {
    const int count = static_cast<int>(items_.size());
    // The last page stays full: 10 items with 4 visible allow a top row of at most 6. When
    // everything fits the limit is 0.
    const int maxTop = std::max(0, count - visibleCount());
    top = std::clamp(top, 0, maxTop);
    if (top == top_) return;
    top_ = top;
    syncBar();
    invalidate();
}

void ListBoxControl::ensureVisible(int index) {
    if (index < 0) return;
    const int visible = visibleCount();
    // Scrolls by the least amount needed. With 4 rows visible, index 9 below the view sets the top
    // to 9 - 4 + 1 = 6, making it the last whole row.
    if (index < top_) setTop(index);
    else if (index >= top_ + visible) setTop(index - visible + 1);
}

void ListBoxControl::setSelection(int index, bool notifyChange, bool scroll) {
    const int count = static_cast<int>(items_.size());
    // Any index out of range clears the selection. The caret then stays where it was and takes
    // over the focus rectangle.
    if (index < -1 || index >= count) index = -1;
    if (index != sel_) {
        invalidateItem(sel_, true);
        // With nothing selected the focus rectangle is on the caret row, so that row must be
        // repainted when a selection takes it away.
        invalidateItem(caret_, true);
        sel_ = index;
        if (index >= 0) caret_ = index;
        invalidateItem(sel_, true);
        if (scroll) ensureVisible(sel_);
        // Sent last, so a parent that queries the list from its handler already sees the new
        // selection.
        if (notifyChange) notify(notify::ListSelectionChange);
    } else if (scroll) {
        ensureVisible(sel_);
    }
}

LResult ListBoxControl::insert(int index, LParam textOrData) {
    const int count = static_cast<int>(items_.size());
    // The returned index can differ from the requested one, since a sorted list picks its own
    // place. The shifts below must use the actual position.
    index = insertListItem(items_, index, textOrData, storesText(), (style() & list_style::Sort) != 0);
    if (index < 0) return ListError;
    // Keeps the same item selected: with item 3 selected, inserting at 1 moves the selection to 4.
    // An unselected list stays at -1 because index is never negative here.
    if (sel_ >= index) ++sel_;
    // The count is from before the insertion, so the first item added to an empty list leaves the
    // caret at 0.
    if (caret_ >= index && count > 0) ++caret_;
    syncBar();
    invalidate();
    return index;
}

// The index must already be checked against the item count. Deleting the selected item clears the
// selection without notifying; deleting an earlier one moves it down by one.
void ListBoxControl::deleteItem(int index) {
    items_.erase(items_.begin() + index);
    if (sel_ == index) sel_ = -1;
    else if (sel_ > index) --sel_;
    if (caret_ >= static_cast<int>(items_.size())) caret_ = std::max(0, static_cast<int>(items_.size()) - 1);
    // Fewer items can lower the highest allowed top row, so the current one is clamped again.
    setTop(top_);
    syncBar();
    invalidate();
}

void ListBoxControl::scrollBy(unsigned code, int pos) {
    const std::optional<int> top = ScrollTarget(code, pos, top_, visibleCount(), static_cast<int>(items_.size()));
    if (top) setTop(*top);
}

void ListBoxControl::moveByKey(unsigned k) {
    const int count = static_cast<int>(items_.size());
    if (count == 0) return;
    // One row less than a page, so a row of the old view stays in sight: with 5 visible, Page Down
    // from 2 goes to 6.
    const int page = std::max(1, visibleCount() - 1);
    int from = sel_ >= 0 ? sel_ : -1;
    int to = from;
    switch (k) {
        case key::Up: to = from < 0 ? 0 : from - 1; break;
        case key::Down: to = from < 0 ? 0 : from + 1; break;
        case key::PageUp: to = from < 0 ? 0 : from - page; break;
        case key::PageDown: to = from < 0 ? std::min(page, count - 1) : from + page; break;
        case key::Home: to = 0; break;
        case key::End: to = count - 1; break;
        default: return;
    }
    to = std::clamp(to, 0, count - 1);
    // At either end the clamped target equals sel_, so the parent is not notified, but the item is
    // still scrolled into view.
    setSelection(to, to != sel_, true);
}

unsigned ListBoxControl::dialogCode(const MessageRecord*) { return dialog_code::WantArrows | dialog_code::WantChars; }

void ListBoxControl::onSize() {
    syncBar();
    setTop(top_);
}

LResult ListBoxControl::onOperation(Message m, WParam w, LParam l) {
    if (const std::optional<LResult> r = itemOperation(m, w, l)) return *r;
    if (const std::optional<LResult> r = viewOperation(m, w, l)) return *r;
    return Control::onOperation(m, w, l);
}

// Adding, removing and reading items.
std::optional<LResult> ListBoxControl::itemOperation(Message m, WParam w, LParam l) {
    const int count = static_cast<int>(items_.size());
    const int index = static_cast<int>(static_cast<std::intptr_t>(w));
    const bool valid = index >= 0 && index < count;
    switch (m) {
        case msg::ListAddString: return insert(-1, l);
        case msg::ListAddItemData: {
            const LResult r = insert(-1, storesText() ? 0 : l);
            if (r >= 0) items_[static_cast<std::size_t>(r)].data = l;
            return r;
        }
        case msg::ListInsertString: return insert(index, l);
        case msg::ListDeleteString:
            if (!valid) return ListError;
            deleteItem(index);
            return static_cast<LResult>(items_.size());
        case msg::ListResetContent:
            items_.clear();
            sel_ = -1;
            caret_ = 0;
            top_ = 0;
            syncBar();
            invalidate();
            return 0;
        case msg::ListGetCount: return count;
        case msg::ListGetText: {
            if (!valid || l == 0) return ListError;
            const std::string& t = items_[static_cast<std::size_t>(index)].text;
            std::memcpy(reinterpret_cast<char*>(l), t.c_str(), t.size() + 1);
            return static_cast<LResult>(t.size());
        }
        case msg::ListGetTextLength:
            return valid ? static_cast<LResult>(items_[static_cast<std::size_t>(index)].text.size()) : ListError;
        case msg::ListSetItemData:
            if (!valid) return ListError;
            items_[static_cast<std::size_t>(index)].data = l;
            return 0;
        case msg::ListGetItemData: return valid ? items_[static_cast<std::size_t>(index)].data : ListError;
        default: return std::nullopt;
    }
}

// Finding, selection, scrolling and geometry.
std::optional<LResult> ListBoxControl::viewOperation(Message m, WParam w, LParam l) {
    const int count = static_cast<int>(items_.size());
    const int index = static_cast<int>(static_cast<std::intptr_t>(w));
    switch (m) {
        case msg::ListSetCurSel:
            setSelection(index, false, true);
            return (index >= 0 && index < count) ? index : ListError;
        case msg::ListGetCurSel: return sel_;
        case msg::ListSetSel: return (style() & list_style::MultipleSelection) ? 0 : ListError;
        case msg::ListSetTopIndex:
            if (index < 0 || (index >= count && count > 0)) return ListError;
            setTop(index);
            return 0;
        case msg::ListGetTopIndex: return top_;
        case msg::ListSetItemHeight:
            if (l <= 0 || l > 255) return ListError;
            itemHeight_ = static_cast<int>(l);
            measured_ = true;
            syncBar();
            setTop(top_);
            invalidate();
            return 0;
        case msg::ListGetItemHeight: return itemHeight();
        case msg::ListGetItemRect:
            if (index < 0 || index >= count || l == 0) return ListError;
            *reinterpret_cast<Rect*>(l) = itemRect(index);
            return 0;
        case msg::ListItemFromPoint: return itemAt(pointFromParam(l));
        case msg::ListFindString: {
            if (count == 0 || l == 0) return ListError;
            const int found = findListPrefix(items_, index, reinterpret_cast<const char*>(l));
            return found >= 0 ? found : ListError;
        }
        default: return std::nullopt;
    }
}

void ListBoxControl::onKeyDown(const KeyEvent& e) {
    if (!combo_) moveByKey(e.key);
}

void ListBoxControl::onChar(unsigned c) {
    if (combo_ || !storesText() || c < 0x20) return;
    const char prefix = static_cast<char>(c);
    const int i = findListPrefix(items_, sel_, std::string_view(&prefix, 1));
    if (i >= 0) setSelection(i, i != sel_, true);
}

void ListBoxControl::onFocusIn() { invalidateItem(sel_ >= 0 ? sel_ : caret_, false); }

void ListBoxControl::onFocusOut() { invalidateItem(sel_ >= 0 ? sel_ : caret_, false); }

void ListBoxControl::onMouseDown(const MouseEvent& e) { press(e.point, false); }

void ListBoxControl::onDoubleClick(const MouseEvent& e) { press(e.point, true); }

void ListBoxControl::press(Point p, bool doubleClick) {
    const WindowHandle self = handle();
    if (combo_) {
        if (!clientRect().contains(p)) {
            SendMessage(combo_, combo_popup::Cancel);
            return;
        }
    } else {
        if (!isEnabled()) return;
        SetFocus(self);
        if (!IsWindow(self)) return;
    }
    syncBar();
    if (!barRect().isEmpty() && barRect().contains(p)) {
        bar_.press(p, !combo_);
        return;
    }
    const int hit = itemAt(p);
    if (combo_) {
        comboArmed_ = true;
        if (hit >= 0) setSelection(hit, false, false);
        return;
    }
    if (hit >= 0) setSelection(hit, hit != sel_, false);
    if (doubleClick && hit >= 0) {
        notify(notify::ListDoubleClick);
        return;
    }
    SetCapture(self);
    tracking_ = true;
}

void ListBoxControl::onMouseMove(const MouseEvent& e) {
    const Point p = e.point;
    if (bar_.drag(p)) return;
    if (combo_) {
        const int hit = itemAt(p);
        if (hit >= 0) {
            comboArmed_ = true;
            setSelection(hit, false, false);
        }
        return;
    }
    if (!tracking_) return;
    // Dragging past the ends scrolls a row at a time.
    const Rect lr = listRect();
    int hit;
    if (p.y < lr.top) {
        setTop(top_ - 1);
        hit = top_;
    } else if (p.y >= lr.bottom) {
        setTop(top_ + 1);
        hit = std::min(static_cast<int>(items_.size()) - 1, top_ + visibleCount() - 1);
    } else {
        hit = itemAt({std::clamp(p.x, lr.left, lr.right - 1), p.y});
    }
    if (hit >= 0 && hit != sel_) setSelection(hit, true, false);
}

void ListBoxControl::onMouseUp(const MouseEvent& e) {
    if (bar_.release(!combo_)) return;
    if (combo_) {
        const int hit = itemAt(e.point);
        if (comboArmed_ && hit >= 0) SendMessage(combo_, combo_popup::Chose, static_cast<WParam>(hit));
        return;
    }
    if (tracking_) {
        tracking_ = false;
        ReleaseCapture();
    }
}

void ListBoxControl::onCaptureLost(WindowHandle next) {
    if (combo_) {
        if (next != handle() && IsWindow(combo_)) SendMessage(combo_, combo_popup::Cancel);
        return;
    }
    tracking_ = false;
    bar_.cancel();
}

void ListBoxControl::onTimer(std::uintptr_t id) {
    bar_.timer(id);
}

bool ListBoxControl::onWheel(int delta) {
    if (items_.empty()) return false;
    wheel_ += delta;
    const int notches = wheel_ / 120;
    if (notches == 0) return true;
    wheel_ -= notches * 120;
    setTop(top_ - notches * kWheelLines);
    return true;
}

void ListBoxControl::onDestroy() { bar_.stop(); }

void ListBoxControl::drawItem(DeviceContext& dc, int index, const Rect& r, unsigned action) {
    const bool selected = index == sel_;
    const bool focused = !combo_ && hasFocus() && index == (sel_ >= 0 ? sel_ : caret_);
    const ListItem& item = items_[static_cast<std::size_t>(index)];
    if (ownerDraw()) {
        DrawItemInfo info;
        info.controlType = combo_ ? ControlType::ComboBox : ControlType::ListBox;
        info.controlId = combo_ ? GetDlgCtrlID(combo_) : id();
        info.itemId = index;
        info.itemAction = action;
        if (selected) info.itemState |= item_state::Selected;
        if (focused) info.itemState |= item_state::Focus;
        if (!isEnabled()) info.itemState |= item_state::Disabled;
        info.item = combo_ ? combo_ : handle();
        info.dc = &dc;
        info.rect = r;
        info.itemData = item.data;
        const int depth = dc.save();
        SendMessage(notifyTarget(), msg::DrawItem, static_cast<WParam>(info.controlId), reinterpret_cast<LParam>(&info));
        dc.restore(depth);
        return;
    }
    const Color back = selected ? sysColor(SysColor::Highlight) : sysColor(SysColor::Window);
    dc.fillRect(r, back);
    const Color textColor = !isEnabled() ? sysColor(SysColor::GrayText)
                            : selected   ? sysColor(SysColor::HighlightText)
                                         : sysColor(SysColor::WindowText);
    dc.setBackgroundMode(BackgroundMode::Transparent);
    dc.setTextColor(textColor);
    dc.drawText(Rect{r.left + scaledToDisplay(2), r.top, r.right - scaledToDisplay(1), r.bottom}, item.text,
                kTextSingleLine | kTextVCenter | kTextNoPrefix);
    if (focused) drawScaledFocusRect(dc, r);
}

void ListBoxControl::onPaint(DeviceContext& dc) {
    const Rect r = clientRect();
    if (combo_) drawScaledFrame(dc, r, sysColor(SysColor::WindowFrame));
    else if (GetWindowExStyle(handle()) & ex_style::StaticEdge) drawScaledEdge(dc, r, Edge::SunkenThin);
    else if (hasBorder()) drawScaledEdge(dc, r, Edge::Sunken);
    syncBar();
    if (!barRect().isEmpty()) bar_.model().paint(dc, isEnabled());

    const Rect lr = listRect();
    if (lr.isEmpty()) return;
    const int h = itemHeight();
    const int count = static_cast<int>(items_.size());
    dc.save();
    dc.intersectClipRect(lr);
    int y = lr.top;
    for (int i = top_; i < count && y < lr.bottom; ++i, y += h) {
        const Rect ir{lr.left, y, lr.right, y + h};
        if (!dc.rectVisible(ir)) continue;
        const unsigned action = selectionRedraw_.count(i) ? item_action::Select : item_action::DrawEntire;
        drawItem(dc, i, ir, action);
        if (!IsWindow(handle())) return;
    }
    if (y < lr.bottom) {
        dc.fillRect(Rect{lr.left, y, lr.right, lr.bottom}, sysColor(SysColor::Window));
        if (count == 0 && hasFocus() && !combo_) drawScaledFocusRect(dc, Rect{lr.left, lr.top, lr.right, lr.top + h});
    }
    dc.restore();
    selectionRedraw_.clear();
}

}  // namespace vt::platform
