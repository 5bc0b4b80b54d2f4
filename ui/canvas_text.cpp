// Word-wrapped text: lines break after the last space that fits, a word wider than the
// whole line is split, and every line takes at least one character.
#include <algorithm>
#include <cmath>

#include "ui/canvas.h"
#include "ui/font.h"

namespace vt {
namespace {

// The unsigned comparison keeps bytes from 0x80 up out of the breakable set, where a signed char
// would count as negative; control characters count as breakable along with the space.
bool isBreakable(char c) { return static_cast<unsigned char>(c) < static_cast<unsigned char>('!'); }

}  // namespace

WrappedLine Canvas::NextWrappedLine(std::string_view text, const std::vector<int32_t>& extents, size_t pos,
                                    double available) {
    // extents holds one value more than the characters it measures, so this bound keeps extents[i
    // + 1] readable.
    const size_t n = std::min(text.size(), extents.empty() ? 0 : extents.size() - 1);
    WrappedLine line{pos, n, n};
    for (size_t i = pos;; ++i) {
        if (i >= n) return {pos, n, n};
        const char c = text[i];
        if (c == '\r') {
            line.end = i;
            line.next = i + 1;
            if (line.next < n && text[line.next] == '\n') ++line.next;
            return line;
        }
        if (c == '\n') return {pos, i, i + 1};
        // Line breaks are tested before this width check, so they never push a line over the
        // limit.
        if (extents[i + 1] - extents[pos] <= available) continue;
        // The search starts at the overflowing character itself, so a space that just misses still
        // ends the line. With 10-pixel characters, "ab cd" in 40 pixels overflows at d and breaks
        // after the space: end and next are 3.
        for (size_t k = i + 1; k-- > pos;) {
            if (!isBreakable(text[k])) continue;
            line.end = line.next = k + 1;
            while (line.next < n && text[line.next] == ' ') ++line.next;
            return line;
        }
        // Taking one character even when none fits keeps the caller's loop moving, also for a
        // negative width.
        line.end = line.next = (i > pos) ? i : pos + 1;
        return line;
    }
}

double Canvas::drawWrappedText(std::string_view text, CanvasRect& rect, int32_t flags, int32_t lineSpacing,
                               bool measureOnly) {
    const size_t tab = text.find('\t');
    if (tab != std::string_view::npos) text = text.substr(0, tab);
    // Text that starts with a tab counts as empty too; drawing then returns before the frame is
    // reached.
    if (text.empty()) {
        if (measureOnly) rect.height = 0;
        return 0;
    }
    if (measureOnly) {
        const double needed = wrap(text, rect, flags, lineSpacing, false, 0);
        rect.height = needed;
        return needed;
    }
    if (!dc_) return 0;
    double shift = 0;
    // A measuring pass finds the free height: 100 minus 40 shifts by 30 centred or 60 at the
    // bottom. Text taller than the rectangle gives a negative shift and starts above it.
    if (flags & (kWrapVCentre | kWrapBottom)) {
        const double freeHeight = rect.height - wrap(text, rect, flags, lineSpacing, false, 0);
        shift = (flags & kWrapVCentre) ? std::trunc(freeHeight / 2) : freeHeight;
    }
    wrap(text, rect, flags, lineSpacing, true, shift);
    // Only the style bits are passed on, because kWrapVCentre shares bit 27 with kFrameFlat.
    if (flags & kFrameStyleMask) drawFrame(rect.x, rect.y, rect.width, rect.height, flags & kFrameStyleMask);
    return 0;
}

double Canvas::wrap(std::string_view text, const CanvasRect& rect, int32_t flags, int32_t lineSpacing, bool draw,
                    double shift) {
    const std::vector<int32_t> extents = partialWidths(text);
    const double a = ascent();
    const double d = descent();
    // Both halves of lineSpacing are signed pixels: 0x00020003 puts 3 before and 2 after each
    // line, and a half of 0xFFFF means -1.
    const double before = static_cast<int16_t>(lineSpacing & 0xFFFF);
    const double after = static_cast<int16_t>((lineSpacing >> 16) & 0xFFFF);

    const bool framed = (flags & kFrameStyleMask) != 0;
    double available = std::trunc(rect.width - 2);
    double startX = rect.x + 1;
    double baseline = rect.y + a;
    if (framed) {
        available -= 4;
        startX += 2;
        baseline += 2;
    }
    baseline += shift;
    const double bottom = rect.y + rect.height;
    const size_t n = text.size();

    size_t pos = 0;
    while (pos < n) {
        baseline += before;
        // Only a line whose top is below the rectangle is dropped; one that starts inside is drawn
        // whole. Measuring counts every line.
        if (draw && baseline - a > bottom) break;

        const WrappedLine line = NextWrappedLine(text, extents, pos, available);
        const size_t lineStart = line.start;
        const size_t lineEnd = line.end;
        const size_t next = line.next;

        if (draw) {
            // Trailing spaces are left out so that they do not push centred or right-aligned text
            // to the left.
            size_t drawnEnd = lineEnd;
            while (drawnEnd > lineStart && isBreakable(text[drawnEnd - 1])) --drawnEnd;
            const double width = extents[drawnEnd] - extents[lineStart];
            double x = startX;
            if (flags & kWrapCentre) x += std::trunc((available - width) / 2);
            else if (flags & kWrapRight) x += available - width;
            if (drawnEnd > lineStart) drawText(text.substr(lineStart, drawnEnd - lineStart), x, baseline);
        }
        baseline += d + a + after;
        pos = next;
    }
    // The result is the line heights plus one extra descent: two unframed lines with ascent 12 and
    // descent 3 and no spacing need 33.
    return baseline - a - rect.y + d;
}

}  // namespace vt
