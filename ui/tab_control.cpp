/*
 * Keeps two parallel lists, labels and pages, in which one index names both a header and its page.
 * SelectTab makes the page a child and takes the former one out of the tree, while both stay in
 * the page list. Header positions are not stored: HeaderRect measures them anew, and painting and
 * hit testing both go through it, so they agree. The first page is selected only once the control
 * is visible on an existing host window.
 */
#include "ui/tab_control.h"

#include "ui/layout.h"

#include <algorithm>

#include "core/ref_ptr.h"
#include "platform/gdi/color.h"
#include "ui/font.h"
#include "ui/layout.h"
#include "ui/picture.h"

namespace vt {

TabLabel::TabLabel(const char* text, Picture* picture) : TextString(text ? text : ""), picture_(picture) {}

TabLabel::~TabLabel() = default;

TabControl::TabControl()
    : headerFont_(MakeRef<Font>(kDialogFace, 0, 10)), pages_(MakeRef<ObjectList>()), tabs_(MakeRef<ObjectList>()) {
    SetKind(kKindTabControl);
    SetBackColour(platform::sysColor(platform::SysColor::ButtonFace));
}

TabControl::~TabControl() = default;

Window* TabControl::AddTab(const char* label, Window* page, const char* pictureName) {
    RefPtr<Picture> picture;
    if (pictureName) {
        picture = AdoptRef(new Picture(pictureName));
        // A picture that did not load is dropped, so HeaderRect reserves no width for it.
        if (!picture->isLoaded()) picture.reset();
    }
    tabs_->Append(MakeRef<TabLabel>(label, picture.get()).get());
    if (page) {
        pages_->Append(page);
    } else {
        const NonnullRefPtr<Window> made = MakeRef<Window>();
        made->SetLayout(MakeRef<FillLayout>().get());
        // With these flags the plain page's Redraw and Paint return at once, so it never covers
        // what the control has painted.
        made->SetStyleFlags(kPaintingSuspended | kNoBackground);
        pages_->Append(made.get());
        page = made.get();  // the page list keeps it
    }
    page->SetBounds(static_cast<int32_t>(pageRect_.x), static_cast<int32_t>(pageRect_.y),
                    static_cast<int32_t>(pageRect_.width), static_cast<int32_t>(pageRect_.height));
    return page;
}

// While nothing is selected, -1 is replaced by selected_, which is -1 as well, and the range check
// answers null.
Window* TabControl::PageAt(int32_t index) const {
    if (index == -1) index = selected_;
    if (index < 0 || index >= pages_->count()) return nullptr;
    return pages_->AtAs<Window>(index);
}

const char* TabControl::tabLabel(int32_t index) const {
    if (index < 0 || index >= tabs_->count()) return "";
    return tabs_->AtAs<TabLabel>(index)->data();
}

// The qualified call passes over any OnCommand override in this object's own class and goes
// straight to the owner or parent.
intptr_t TabControl::raise(int32_t command, void* source) { return Window::OnCommand(command, controlId(), source); }

void TabControl::SelectTab(int32_t index, bool setFocus) {
    if (index == selected_ || index < 0 || index >= pages_->count()) return;
    // The hook and the command handler below may drop the last reference to this control; keep
    // holds it until the method ends.
    const RefPtr<TabControl> keep(this);
    const int32_t previous = selected_;
    // RemoveChild leaves the old page 0 by 0. It stays in pages_, so LayoutPages below gives it
    // its bounds again.
    if (Window* old = PageAt(previous)) RemoveChild(old, true);
    selected_ = index;
    Window* page = pages_->AtAs<Window>(index);
    const RefPtr<Window> keepPage(page);
    page->SetBounds(static_cast<int32_t>(pageRect_.x), static_cast<int32_t>(pageRect_.y),
                    static_cast<int32_t>(pageRect_.width), static_cast<int32_t>(pageRect_.height));
    AddChild(page);
    LayoutPages();
    Invalidate();
    // Raised only after selected_, the child and the layout are in place, so a handler that asks
    // for PageAt(-1) gets the new page.
    OnTabChanged(previous);
    raise(kCommandPageShown, page);
    if (setFocus) focusItem_ = -1;
}

// Adds up the widths of the headers to the left. At scale 1, texts 40 and 30 wide without pictures
// give headers 52 and 42 wide at x 0 and 53; once a tab other than the first is selected, the
// whole row moves 4 to the right.
Bounds TabControl::HeaderRect(int32_t index) const {
    if (index < 0 || index >= tabs_->count()) return {};
    int32_t x = headerX_ + (selected_ > 0 ? Scaled(kSelectedShift) : 0);
    for (int32_t i = 0; i < tabs_->count(); ++i) {
        const TabLabel* tab = tabs_->AtAs<TabLabel>(i);
        int32_t w = headerFont_->textWidth(std::string_view(tab->data(), static_cast<size_t>(tab->length()))) +
                    Scaled(kHeaderPadding);
        if (tab->picture()) w += tab->picture()->width() + 2;
        if (i == index) return {x, headerY_, w, Scaled(kHeaderHeight)};
        x += w + kHeaderGap;
    }
    return {};
}

int32_t TabControl::TabAt(int32_t x, int32_t y) const {
    for (int32_t i = 0; i < tabs_->count(); ++i) {
        const Bounds r = HeaderRect(i);
        // Right and bottom edges are exclusive, so a point in the gap between two headers hits
        // neither.
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return i;
    }
    return -1;
}

// At scale 1, 400 by 300 gives (8, 32, 384, 258). Only the top is scaled; the side and bottom
// margins stay fixed, and a control too small for them gets a page of size 0.
Bounds TabControl::PageBoundsFor(int32_t width, int32_t height) {
    const int32_t top = Scaled(32);
    return {8, top, std::max(0, width - 16), std::max(0, height - top - 10)};
}

void TabControl::LayoutPages() {
    const Bounds page = PageBoundsFor(width(), height());
    pageRect_ = {static_cast<double>(page.x), static_cast<double>(page.y), static_cast<double>(page.width),
                 static_cast<double>(page.height)};
    for (int32_t i = 0; i < pages_->count(); ++i) pages_->AtAs<Window>(i)->SetBounds(page.x, page.y, page.width, page.height);
    // Relayout walks the children, so of the pages it reaches only the selected one.
    Relayout();
}

void TabControl::FirstShow() {
    if (selected_ < 0 && pages_->count() > 0) SelectTab(0, false);
}

void TabControl::OnTabChanged(int32_t) {}

void TabControl::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
    Window::SetBounds(x, y, width, height);
    // Must follow the base call, because LayoutPages reads the new width and height.
    LayoutPages();
}

// Attaching and showing may come in either order, so both try FirstShow; it does nothing once a
// tab is selected.
void TabControl::Attach(Window* parent) {
    Window::Attach(parent);
    if (platform::IsWindow(hostHandle()) && IsVisible()) FirstShow();
}

void TabControl::Show() {
    Window::Show();
    if (platform::IsWindow(hostHandle())) FirstShow();
}

void TabControl::OnMouseDown(int32_t x, int32_t y) {
    const int32_t index = TabAt(x, y);
    if (index < 0 || index == selected_) return;
    SelectTab(index, true);
    // For a new tab the page-shown command has already gone out from SelectTab. A click on the
    // selected tab raises neither.
    raise(kCommandTabClicked, this);
}

void TabControl::drawHeader(Canvas& canvas, int32_t index, bool selected) {
    const Bounds r = HeaderRect(index);
    const TabLabel* tab = tabs_->AtAs<TabLabel>(index);
    double textX = r.x + Scaled(kLabelInset);
    if (selected) {
        canvas.setBackColour(platform::sysColor(platform::SysColor::Highlight));
        canvas.setBackgroundPicture(nullptr);
        // Reaches down to row Scaled(30) - 1, where Paint drew the frame's top line, and so opens
        // the tab towards its page.
        canvas.fillRect(r.x - 2, 2, r.width + 4, Scaled(30) - 2);
        canvas.setTextColour(platform::sysColor(platform::SysColor::HighlightText));
    } else {
        canvas.setTextColour(kLightLine);
        canvas.drawLine(r.x + 1, r.y, r.x + r.width - 2, r.y);
        canvas.drawLine(r.x, r.y + 1, r.x, r.y + r.height - 1);
        canvas.setTextColour(kDarkLine);
        canvas.drawLine(r.x + r.width - 1, r.y + 1, r.x + r.width - 1, r.y + r.height - 1);
        canvas.setTextColour(platform::sysColor(platform::SysColor::MenuText));
    }
    if (Picture* picture = tab->picture()) {
        picture->Draw(canvas, textX, r.y + (r.height - picture->height()) / 2);
        textX += picture->width() + 2;
    }
    canvas.drawText(std::string_view(tab->data(), static_cast<size_t>(tab->length())), textX,
                    r.y + Scaled(kLabelBaseline));
}

void TabControl::Paint(Canvas& canvas) {
    Window::Paint(canvas);
    canvas.setFont(headerFont_.get());
    canvas.setPenWidth(1);
    // The page area's frame: light top and left, dark right and bottom.
    const int32_t top = Scaled(30) - 1;
    const double bottom = std::max(top, height() - 3);
    const double right = std::max(2, width() - 3);
    canvas.setTextColour(kLightLine);
    canvas.drawLine(2, top, right, top);
    canvas.drawLine(2, top, 2, bottom);
    canvas.setTextColour(kDarkLine);
    canvas.drawLine(right, top + 1, right, bottom);
    canvas.drawLine(3, bottom, right, bottom);

    // Rebuilt on each paint, so headerArea() tells the state of the last painting.
    headerArea_ = {};
    for (int32_t i = 0; i < tabs_->count(); ++i) {
        const Bounds r = HeaderRect(i);
        platform::Rect area = platform::Rect::fromSize(headerArea_.x, headerArea_.y, headerArea_.width, headerArea_.height);
        area = area.united(platform::Rect::fromSize(r.x, r.y, r.width, r.height));
        headerArea_ = {area.left, area.top, area.width(), area.height()};
        if (i != selected_) drawHeader(canvas, i, false);
    }
    // The selected tab last, raised over its neighbours and open towards its page.
    if (selected_ >= 0 && selected_ < tabs_->count()) drawHeader(canvas, selected_, true);
}

}  // namespace vt
