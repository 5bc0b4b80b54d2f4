/*
 * Keeps a strip of parts at the bottom of the parent, paints them and lets the grip resize the
 * top-level window. Messages fill the list of parts; their rectangles are not stored but worked
 * out from the client area when needed, so painting, queries and repaints agree. A message goes to
 * the layout handler, then to the text handler, and then to the general handling. The mouse
 * handlers share one drag state: the press records the starting pointer and window, and moves
 * measure from there.
 */
#include "platform/window/status_bar.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/edges.h"
#include "platform/window/classic_look.h"

namespace vt::platform {

// Starts with one part, whose default right edge of -1 lets it fill the bar. The list stays
// non-empty later, because StatusSetParts refuses a count of 0.
StatusBarControl::StatusBarControl(WindowHandle self, const CreateInfo& info) : Control(self) {
    parts_.resize(1);
    parts_[0].text = info.text;
}

int StatusBarControl::barHeight() const {
    const FontRef f = font();
    const int fontHeight = f ? f->height() : 13;
    // The minimum applies to the inside, and the borders come on top: a font height of 13 gives 17
    // + 4 = 21, and a minimum of 30 gives 34.
    return std::max(minHeight_, fontHeight + 4) + 2 * kBorderY;
}

void StatusBarControl::place() {
    // Moving the bar can bring a Size back, and onSize calls place again; the flag ends that loop.
    if (placing_) return;
    const WindowHandle p = parent();
    if (!p) return;
    placing_ = true;
    const Rect pc = GetClientRect(p);
    const int h = barHeight();
    MoveWindow(handle(), Rect{0, pc.bottom - h, pc.right, pc.bottom});
    placing_ = false;
    invalidate();
}

Rect StatusBarControl::gripRect() const {
    if (!(style() & status_style::SizeGrip)) return {};
    const Rect c = clientRect();
    // The grip is a square as wide as the bar is high, cut to the bar's width if that is smaller.
    return Rect{std::max(c.left, c.right - c.height()), c.top, c.right, c.bottom};
}

// The index must be below the number of parts; callers check it. Each part starts kBetween after
// the edge of the one before: edges 100, 200 and -1 give 0 to 100, 102 to 200, and 202 to the end.
// An edge left of the part's own start gives zero width, which painting skips.
Rect StatusBarControl::partRect(std::size_t i) const {
    const Rect c = clientRect();
    // Edges far past the bar stay where they can still be added to: such parts lie off-screen.
    const int far = 1 << 24;
    int left = kBorderX;
    for (std::size_t k = 0; k < i; ++k) {
        const int r = parts_[k].right < 0 ? c.right : std::min(parts_[k].right, far);
        left = r + kBetween;
    }
    int right = parts_[i].right < 0 ? c.right : std::min(parts_[i].right, far);
    // Only an open-ended part makes room for the grip. One with a fixed edge may run under it,
    // which is why onPaint draws the grip last.
    if (parts_[i].right < 0 && !gripRect().isEmpty()) right = gripRect().left;
    return Rect{left, kBorderY, std::max(left, right), std::max(kBorderY, c.bottom - kBorderY + 1)};
}

LResult StatusBarControl::onOperation(Message m, WParam w, LParam l) {
    // An empty optional means the message was not handled; a result of 0 is still an answer and
    // ends the search.
    if (const std::optional<LResult> r = layoutOperation(m, w, l)) return *r;
    if (const std::optional<LResult> r = textOperation(m, w, l)) return *r;
    switch (m) {
        case msg::HitTest: return hit_test::Client;
        case msg::SetCursor:
            if (!gripRect().isEmpty() && gripRect().contains(ScreenToClient(handle(), GetCursorPos()))) {
                SetCursorShape(CursorShape::SizeAll);
                return 1;
            }
            return Control::onOperation(m, w, l);
        default: return Control::onOperation(m, w, l);
    }
}

// The parts, the bar's height and the geometry it reports.
std::optional<LResult> StatusBarControl::layoutOperation(Message m, WParam w, LParam l) {
    const std::size_t part = static_cast<std::size_t>(w & status_text::PartMask);
    switch (m) {
        case msg::StatusSetParts: {
            const std::size_t n = std::min<std::size_t>(w, 32);
            const int* edges = reinterpret_cast<const int*>(l);
            if (n == 0 || !edges) return 0;
            // Parts that remain keep their text and flags; those past the new count are dropped.
            parts_.resize(n);
            for (std::size_t i = 0; i < n; ++i) parts_[i].right = edges[i];
            invalidate();
            return 1;
        }
        case msg::StatusGetParts: {
            int* out = reinterpret_cast<int*>(l);
            // Copies no more edges than the caller asked for or the bar has. The result is the
            // full count, so a null pointer can be used to ask for it first.
            for (std::size_t i = 0; out && i < std::min<std::size_t>(w, parts_.size()); ++i) out[i] = parts_[i].right;
            return static_cast<LResult>(parts_.size());
        }
        case msg::StatusSetMinHeight:
            minHeight_ = std::clamp(static_cast<int>(w), 0, 1000);
            place();
            return 0;
        case msg::StatusGetBorders: {
            int* out = reinterpret_cast<int*>(l);
            if (!out) return 0;
            out[0] = kBorderX;
            out[1] = kBorderY;
            out[2] = kBetween;
            return 1;
        }
        case msg::StatusGetRect:
            if (part >= parts_.size() || !l) return 0;
            *reinterpret_cast<Rect*>(l) = partRect(part);
            return 1;
        default: return std::nullopt;
    }
}

// The parts' texts; the window text is the first part's.
std::optional<LResult> StatusBarControl::textOperation(Message m, WParam w, LParam l) {
    const std::size_t part = static_cast<std::size_t>(w & status_text::PartMask);
    switch (m) {
        case msg::StatusSetText: {
            if (part >= parts_.size()) return 0;
            Part& p = parts_[part];
            p.flags = static_cast<unsigned>(w) & ~status_text::PartMask;
            // A part holds either a text, copied here, or the owner's value, kept as it came and
            // handed back as itemData when drawing. Setting one clears the other.
            if (p.flags & status_text::OwnerDraw) {
                p.data = l;
                p.text.clear();
            } else {
                p.text = l ? std::string(reinterpret_cast<const char*>(l)) : std::string();
                p.data = 0;
            }
            InvalidateRect(handle(), partRect(part));
            return 1;
        }
        case msg::StatusGetText:
            if (part >= parts_.size()) return 0;
            // The buffer must have room for the text and its final zero, one more than
            // StatusGetTextLength reports.
            if (l) std::memcpy(reinterpret_cast<char*>(l), parts_[part].text.c_str(), parts_[part].text.size() + 1);
            return static_cast<LResult>(parts_[part].text.size());
        case msg::StatusGetTextLength:
            return part < parts_.size() ? static_cast<LResult>(parts_[part].text.size()) : 0;
        case msg::SetText:
            if (parts_.empty()) parts_.resize(1);
            parts_[0].text = l ? std::string(reinterpret_cast<const char*>(l)) : std::string();
            parts_[0].flags &= ~status_text::OwnerDraw;
            DefWindowProc(handle(), m, w, l);
            invalidate();
            return 1;
        default: return std::nullopt;
    }
}

// The size grip resizes the top-level window.
void StatusBarControl::onMouseDown(const MouseEvent& e) {
    if (gripRect().isEmpty() || !gripRect().contains(e.point)) return;
    sizing_ = true;
    // Screen coordinates are needed because the bar moves along with the window it resizes, which
    // would shift client coordinates during the drag.
    sizeStart_ = GetCursorPos();
    windowStart_ = GetWindowRect(GetTopLevel(handle()));
    SetCapture(handle());
}

void StatusBarControl::onMouseMove(const MouseEvent&) {
    if (!sizing_) return;
    const WindowHandle top = GetTopLevel(handle());
    const Point now = GetCursorPos();
    MinMaxInfo mm;
    SendMessage(top, msg::GetMinMaxInfo, 0, reinterpret_cast<LParam>(&mm));
    // Measured from the start of the drag, not from the last move, so nothing adds up. From a
    // width of 400, 50 to the right gives 450; 150 to the left gives 250, raised to the minimum if
    // that is 300.
    const int w = std::max(mm.minTrackSize.width, windowStart_.width() + now.x - sizeStart_.x);
    const int h = std::max(mm.minTrackSize.height, windowStart_.height() + now.y - sizeStart_.y);
    MoveWindow(top, Rect::fromSize(windowStart_.left, windowStart_.top, std::max(1, w), std::max(1, h)));
}

void StatusBarControl::onMouseUp(const MouseEvent&) {
    if (!sizing_) return;
    sizing_ = false;
    ReleaseCapture();
}

void StatusBarControl::onPaint(DeviceContext& dc) {
    const Rect c = clientRect();
    dc.fillRect(c, sysColor(SysColor::ButtonFace));
    const WindowHandle target = notifyTarget();
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const Part& p = parts_[i];
        const Rect r = partRect(i);
        if (r.isEmpty()) continue;
        Rect inner = r;
        if (!(p.flags & status_text::NoBorders))
            inner = drawScaledEdge(dc, r, (p.flags & status_text::PopOut) ? Edge::RaisedThin : Edge::SunkenThin);
        if (p.flags & status_text::OwnerDraw) {
            DrawItemInfo info;
            info.controlType = ControlType::StatusBar;
            info.controlId = id();
            info.itemId = static_cast<int>(i);
            info.itemAction = item_action::DrawEntire;
            info.item = handle();
            info.dc = &dc;
            info.rect = inner;
            info.itemData = p.data;
            const int depth = dc.save();
            dc.intersectClipRect(inner);
            if (target) SendMessage(target, msg::DrawItem, static_cast<WParam>(id()), reinterpret_cast<LParam>(&info));
            dc.restore(depth);
            // The receiver of DrawItem may have destroyed the bar, so its members must not be
            // touched again.
            if (!IsWindow(handle())) return;
            continue;
        }
        dc.save();
        dc.intersectClipRect(inner);
        const int margin = scaledToDisplay(2);
        drawControlText(dc, Rect{inner.left + margin, inner.top, inner.right - margin, inner.bottom}, p.text,
                        kTextSingleLine | kTextVCenter | kTextNoPrefix, isEnabled(), sysColor(SysColor::ButtonText));
        dc.restore();
    }
    const Rect g = gripRect();
    if (!g.isEmpty()) {
        // Three pairs of diagonal strokes in the corner. Each pixel of the 96-dpi pattern becomes a
        // block between the scaled positions of its edges: whole pixels, so the strokes stay crisp.
        const auto block = [&](int x, int y, Color c) {
            const Rect b = Rect{g.right - scaledToDisplay(x + 1), g.bottom - scaledToDisplay(y + 1),
                                g.right - scaledToDisplay(x), g.bottom - scaledToDisplay(y)}
                               .intersection(g);
            if (!b.isEmpty()) dc.fillRect(b, c);
        };
        for (int k = 0; k < 3; ++k) {
            // The strokes have 3, 7 and 11 steps, and x + y stays at off + 1 along each: (1,3),
            // (2,2), (3,1) for the first. In the lowest row drawn that puts shadow at 2 and 3 and
            // highlight at 4, leaves 5 free, and starts the next stroke at 6.
            const int off = 3 + k * 4;
            for (int d = 0; d < off; ++d) {
                // Counted from the corner: one block in from the right, one up from the bottom.
                const int x = 1 + d, y = 1 + (off - 1 - d);
                block(x, y, sysColor(SysColor::ButtonShadow));
                block(x - 1, y, sysColor(SysColor::ButtonShadow));
                block(x + 1, y, sysColor(SysColor::ButtonHighlight));
            }
        }
    }
}

}  // namespace vt::platform
