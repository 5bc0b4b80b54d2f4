/*
 * Turns a face name, style bits and a point size into a system font and measures text with it. The
 * name is resolved by alias or default, then by an installation check, then through the
 * substitution table, and ends at the default face. Font does this on demand: each measuring
 * method goes through systemFont, which builds the font from the resolved face and the scaled
 * height and keeps it until the scale changes. Answers about installed faces are shared by all
 * fonts.
 */
#include "ui/font.h"

#include <cmath>
#include <cstring>
#include <map>

#include "core/ascii_case.h"

namespace vt {
namespace {

// Sorted by the requested part; "*" matches the rest of a name.
const char* const kSubstitutions[] = {
    "Avant Garde[Arial]",      "Bookman[Times New Roman]", "Chicago[FixedSys]",   "Courier[Courier New]",
    "Geneva[MS Sans Serif]",   "Helvetica[Arial]",         "Monaco[Courier New]", "N Helvetic*[Arial]",
    "New York[MS Serif]",      "Palatino[Arial]",          "Symbol[WingDings]",   "Times[Times New Roman]",
    "Zapf Chancery[Script]",   "Zapf Dingbats[WingDings]",
};

// Whether the requested face matches the part of an entry before '['.
bool entryMatches(std::string_view pattern, std::string_view face) {
    size_t i = 0;
    for (; i < pattern.size(); ++i) {
        // The star also matches an empty rest, so "N Helvetic*" takes both "N Helvetic" and "n
        // helvetica".
        if (pattern[i] == '*') return true;
        if (i >= face.size() || AsciiLower(pattern[i]) != AsciiLower(face[i])) return false;
    }
    return i == face.size();
}

}  // namespace

std::string RequestedFace(std::string_view face) {
    if (face.empty()) return kDefaultFace;
    if (face == kDialogFaceAlias) return kDialogFace;
    return std::string(face);
}

std::string SubstituteFace(std::string_view face) {
    if (face.empty()) return {};
    const char first = AsciiLower(face[0]);
    for (const char* entry : kSubstitutions) {
        const std::string_view text(entry);
        // The sorted order ends the search early: "Georgia" stops at "Helvetica". An entry out of
        // order could be missed.
        if (AsciiLower(text[0]) > first) break;
        const size_t open = text.find('[');
        const size_t close = text.find(']', open);
        if (open == std::string_view::npos || close == std::string_view::npos) continue;
        if (entryMatches(text.substr(0, open), face)) return std::string(text.substr(open + 1, close - open - 1));
    }
    return {};
}

bool IsFaceInstalled(std::string_view face) {
    static std::map<std::string, bool> known;
    std::string key(face);
    for (char& c : key) c = AsciiLower(c);
    auto it = known.find(key);
    if (it != known.end()) return it->second;
    const bool installed = platform::isFaceInstalled(face);
    known.emplace(std::move(key), installed);
    return installed;
}

std::string ResolveFace(std::string_view face) {
    const std::string requested = RequestedFace(face);
    if (IsFaceInstalled(requested)) return requested;
    const std::string substitute = SubstituteFace(requested);
    // "Helvetica" becomes "Arial" when only the latter is installed. The default face below is
    // returned without an installation check.
    if (!substitute.empty() && IsFaceInstalled(substitute)) return substitute;
    return kDefaultFace;
}

Font::Font(const char* face, int32_t style, double points, double scale)
    : style_(style), points_(points), scale_(scale) {
    if (face) {
        std::strncpy(face_, face, kMaxFaceLength);
        // strncpy writes no terminator when the name has 63 characters or more.
        face_[kMaxFaceLength] = '\0';
    }
}

Font::~Font() = default;

void Font::setScale(double scale) {
    if (scale == scale_) return;
    scale_ = scale;
    // The height depends on the scale; the resolved face does not, so it is kept.
    system_.reset();
}

const std::string& Font::usedFace() {
    if (!resolved_) {
        usedFace_ = ResolveFace(face_);
        resolved_ = true;
    }
    return usedFace_;
}

int32_t Font::systemHeight() const {
    // At 96 pixels per inch and scale 1, 10 points give 13.33 and so -13. The clamp keeps the cast
    // within int32_t; a size that is not finite gives 0, which systemFont turns into -1.
    const double pixels = platform::logicalPixelsPerInch() * points() * scale_ / 72.0;
    if (!std::isfinite(pixels)) return 0;
    return -static_cast<int32_t>(std::trunc(std::fmin(std::fmax(pixels, -100000.0), 100000.0)));
}

const platform::FontRef& Font::systemFont() {
    if (!system_) {
        platform::FontSpec spec;
        spec.face = usedFace();
        spec.height = systemHeight();
        // A height that cuts to 0 would mean the 12-point default; keep the font tiny instead.
        if (spec.height == 0) spec.height = -1;
        spec.weight = weight();
        spec.italic = (style_ & kItalic) != 0;
        spec.underline = (style_ & kUnderline) != 0;
        spec.strikeOut = (style_ & kStrikeOut) != 0;
        system_ = platform::Font::create(spec);
    }
    return system_;
}

int32_t Font::ascent() {
    const platform::FontRef& f = systemFont();
    return f ? f->ascent() : 0;
}

int32_t Font::descent() {
    const platform::FontRef& f = systemFont();
    return f ? f->descent() : 0;
}

int32_t Font::height() {
    const platform::FontRef& f = systemFont();
    return f ? f->height() : 0;
}

int32_t Font::textWidth(std::string_view text) {
    const platform::FontRef& f = systemFont();
    return f ? f->textWidth(text) : 0;
}

}  // namespace vt
