// Text on a device context: drawing glyphs on a baseline, and the DrawText layout.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/device_context.h"
#include "platform/gdi/font_impl.h"
#include "platform/gdi/painter.h"

namespace vt::platform {

namespace {

// Far outside any bitmap, yet safe to add widths and heights to without overflow.
constexpr long long kTextCoordLimit = 1 << 24;

int clampTextCoord(long long v) { return static_cast<int>(std::clamp(v, -kTextCoordLimit, kTextCoordLimit)); }

// Draws glyphs with the pen starting at (x, baseline), device coordinates.
void drawGlyphs(detail::Painter& p, const Font& font, int x, int baseline, std::string_view text, Color c) {
    const Rect clip = p.clip().bounds();
    const Font::Impl& impl = font.impl();
    for (char ch : text) {
        const Glyph& g = impl.glyph(static_cast<unsigned char>(ch));
        if (!g.coverage.empty()) {
            const int gx = x + g.left;
            const int gy = baseline - g.top;
            if (gx < clip.right && gx + g.width > clip.left && gy < clip.bottom && gy + g.rows > clip.top) {
                const int r0 = std::max(0, clip.top - gy), r1 = std::min(g.rows, clip.bottom - gy);
                for (int r = r0; r < r1; ++r)
                    p.blendRow(gy + r, gx, g.coverage.data() + static_cast<std::size_t>(r) * g.width, g.width, c);
            }
        }
        x += g.advance;
        if (x > clip.right + 1024) break;  // the rest cannot show
    }
}

void drawDecorations(detail::Painter& p, const Font& font, int x, int baseline, int width, Color c) {
    const TextMetrics& m = font.metrics();
    if (m.underline) {
        const int top = baseline + font.underlineOffset();
        p.rect({x, top, x + width, top + font.underlineThickness()}, c);
    }
    if (m.strikeOut) {
        const int top = baseline + font.strikeOutOffset();
        p.rect({x, top, x + width, top + font.strikeOutThickness()}, c);
    }
}

}  // namespace

int DeviceContext::textOut(int x, int y, std::string_view text) {
    const FontRef& f = font();
    if (!f) return 0;
    const int width = f->textWidth(text);
    const TextMetrics& m = f->metrics();
    const long long dx = static_cast<long long>(x) + state_.origin.x, dy = static_cast<long long>(y) + state_.origin.y;
    long long left = dx;
    switch (state_.textAlign & kAlignHorizontalMask) {
    case kAlignRight: left = dx - width; break;
    case kAlignCenter: left = dx - width / 2; break;
    default: break;
    }
    long long baseline = dy + m.ascent;
    switch (state_.textAlign & kAlignVerticalMask) {
    case kAlignBaseline: baseline = dy; break;
    case kAlignBottom: baseline = dy - m.descent; break;
    default: break;
    }
    // Text that starts far outside any bitmap shows nothing; leaving it out keeps the glyph
    // arithmetic below inside int.
    if (left < -kTextCoordLimit || left > kTextCoordLimit || baseline < -kTextCoordLimit ||
        baseline > kTextCoordLimit)
        return width;
    drawTextRun(static_cast<int>(left), static_cast<int>(baseline), std::min(width, 1 << 26), text);
    return width;
}

void DeviceContext::drawTextRun(int left, int baseline, int width, std::string_view text) {
    const FontRef& f = font();
    const TextMetrics& m = f->metrics();
    detail::Painter p(*target_, clip());
    if (state_.backgroundMode == BackgroundMode::Opaque)
        p.rect({left, baseline - m.ascent, left + width, baseline + m.descent}, state_.backColor);
    drawGlyphs(p, *f, left, baseline, text, state_.textColor);
    drawDecorations(p, *f, left, baseline, width, state_.textColor);
}

Size DeviceContext::textExtent(std::string_view text) const {
    const FontRef& f = font();
    if (!f) return {};
    return {f->textWidth(text), f->height()};
}

std::vector<int> DeviceContext::charExtents(std::string_view text) const {
    const FontRef& f = font();
    if (!f) return std::vector<int>(text.size() + 1, 0);
    return f->charExtents(text);
}

TextMetrics DeviceContext::textMetrics() const {
    const FontRef& f = font();
    return f ? f->metrics() : TextMetrics{};
}

namespace {

struct Line {
    std::string text;
    int mnemonic = -1;  // index into text of the underlined character
    int width = 0;
};

// Removes '&' prefixes: "&&" becomes "&", "&x" marks x. Answers the marked index or -1.
std::string stripPrefixes(std::string_view in, std::vector<int>& marks) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '&') {
            if (i + 1 >= in.size()) break;  // a lone trailing '&' shows nothing
            ++i;
            if (in[i] != '&') marks.push_back(static_cast<int>(out.size()));
        }
        out += in[i];
    }
    return out;
}

// Breaks `para` (no line ends) into lines at most maxWidth wide: at spaces, or inside a word
// that does not fit on a line by itself. Every line takes at least one character.
void wrapParagraph(const Font& f, std::string_view para, std::size_t offset, int maxWidth,
                   std::vector<std::pair<std::size_t, std::size_t>>& out) {
    std::size_t pos = 0;
    if (para.empty()) {
        out.push_back({offset, 0});
        return;
    }
    while (pos < para.size()) {
        std::string_view rest = para.substr(pos);
        std::size_t fit = static_cast<std::size_t>(f.fitCount(rest, maxWidth));
        std::size_t take;
        if (fit >= rest.size()) {
            take = rest.size();
        } else {
            // Last space at or before the first character that does not fit (leading spaces of a
            // paragraph belong to its first word).
            std::size_t lead = 0;
            while (lead < rest.size() && rest[lead] == ' ') ++lead;
            take = 0;
            for (std::size_t i = fit; i > lead; --i)
                if (rest[i] == ' ') { take = i; break; }
            if (take == 0) take = std::max<std::size_t>(fit, 1);
        }
        std::size_t len = take;
        while (len > 0 && rest[len - 1] == ' ') --len;  // trailing spaces do not count
        out.push_back({offset + pos, len});
        pos += take;
        while (pos < para.size() && para[pos] == ' ') ++pos;  // nor do the spaces at the break
    }
}

}  // namespace

int DeviceContext::drawText(Rect& r, std::string_view input, unsigned flags) {
    const FontRef& fr = font();
    if (!fr) return 0;
    const Font& f = *fr;
    const int lineHeight = f.height();
    // A box far outside any bitmap is brought near enough to measure in int.
    r = {clampTextCoord(r.left), clampTextCoord(r.top), clampTextCoord(r.right), clampTextCoord(r.bottom)};
    if (input.empty()) {
        if (flags & kTextCalcRect) {
            r.right = r.left;
            r.bottom = r.top;
        }
        return 0;
    }

    std::vector<int> marks;
    std::string text = (flags & kTextNoPrefix) ? std::string(input) : stripPrefixes(input, marks);
    const bool underlineMarks = !(flags & kTextNoPrefix) && !(flags & kTextHidePrefix);

    // Lines as (start, length) into text.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    if (flags & kTextSingleLine) {
        spans.push_back({0, text.size()});
    } else {
        std::size_t start = 0;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
            std::string_view para(text.data() + start, i - start);
            if (flags & kTextWordBreak) wrapParagraph(f, para, start, std::max(1, r.width()), spans);
            else spans.push_back({start, para.size()});
            if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }

    std::vector<Line> lines;
    lines.reserve(spans.size());
    int widest = 0;
    std::size_t nextMark = 0;  // marks and spans both run in text order
    for (const auto& [start, len] : spans) {
        Line line;
        line.text = text.substr(start, len);
        while (nextMark < marks.size() && marks[nextMark] < static_cast<int>(start)) ++nextMark;
        if (nextMark < marks.size() && marks[nextMark] < static_cast<int>(start + len))
            line.mnemonic = marks[nextMark] - static_cast<int>(start);
        line.width = f.textWidth(line.text);
        if ((flags & kTextSingleLine) && (flags & kTextEndEllipsis) && line.width > r.width()) {
            const int dots = f.textWidth("...");
            const int keep = f.fitCount(line.text, std::max(0, r.width() - dots));
            line.text = line.text.substr(0, static_cast<std::size_t>(keep)) + "...";
            if (line.mnemonic >= keep) line.mnemonic = -1;
            line.width = f.textWidth(line.text);
        }
        widest = std::max(widest, line.width);
        lines.push_back(std::move(line));
    }
    const int total = lineHeight * static_cast<int>(lines.size());

    if (flags & kTextCalcRect) {
        if (!(flags & kTextWordBreak) || widest > r.width()) r.right = clampTextCoord(static_cast<long long>(r.left) + widest);
        r.bottom = clampTextCoord(static_cast<long long>(r.top) + total);
        return total;
    }

    int top = r.top;
    if (flags & kTextSingleLine) {
        if (flags & kTextBottom) top = r.bottom - lineHeight;
        else if (flags & kTextVCenter) top = r.top + (r.height() - lineHeight) / 2;
    }

    const DcState before = state_;
    if (!(flags & kTextNoClip)) intersectClipRect(r);
    const unsigned align = state_.textAlign;
    state_.textAlign = kAlignLeft | kAlignTop;
    for (const Line& line : lines) {
        long long wide = r.left;
        if (flags & kTextRight) wide = static_cast<long long>(r.right) - line.width;
        else if (flags & kTextCenter) wide = r.left + (static_cast<long long>(r.width()) - line.width) / 2;
        const int x = clampTextCoord(wide);
        textOut(x, top, line.text);
        if (underlineMarks && line.mnemonic >= 0) {
            const std::vector<int> ext = f.charExtents(line.text);
            const int baseline = top + f.ascent() + f.underlineOffset();
            const auto m = static_cast<std::size_t>(line.mnemonic);
            fillRect({x + ext[m], baseline, x + ext[m + 1], baseline + f.underlineThickness()}, state_.textColor);
        }
        top += lineHeight;
    }
    state_.textAlign = align;
    setState(before);
    return total;
}

}  // namespace vt::platform
