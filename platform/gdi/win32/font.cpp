// Fonts through GDI: the system picks the face (its own substitutes for missing names), and
// GetGlyphOutlineW's 65-level grey bitmaps fill the same glyph cache the FreeType build fills.
#include "platform/gdi/font.h"

#include <windows.h>

#include <algorithm>
#include <mutex>

#include "core/ascii_case.h"
#include "platform/gdi/code_page.h"
#include "platform/gdi/font_impl.h"

namespace vt::platform {

namespace {

// Maps byte by byte through ansiToUnicode, so the result has exactly as many UTF-16 units as the
// input has bytes.
std::wstring wide(std::string_view text) {
    std::wstring out;
    for (char c : text) out += static_cast<wchar_t>(ansiToUnicode(static_cast<unsigned char>(c)));
    return out;
}

// Takes a null-terminated string and writes one byte for each UTF-16 unit. The '?' set before the
// call is what comes out when unicodeToAnsi stores nothing for a character.
std::string narrow(const wchar_t* text) {
    std::string out;
    for (; *text; ++text) {
        unsigned char c = '?';
        unicodeToAnsi(*text, c);
        out += static_cast<char>(c);
    }
    return out;
}

// A negative lfHeight asks GDI for the em height, a positive one for the whole cell including
// internal leading; this is therefore 16 pixels per em.
constexpr int kDefaultHeight = -16;
constexpr int kMaxPixelsPerEm = 1000;
// A FIXED holds its fraction first and its whole part second, so {0, 1} is 1.0 and {0, 0} is 0.
// GetGlyphOutlineW has to be given a matrix even when nothing is transformed.
const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

}  // namespace

// Owns the device context and the font selected into it for as long as the Impl lives, because
// glyph() goes on measuring and drawing through them. Any handle may still be null when loadFont
// gives up half way, hence the separate tests. The order matters: GDI does not delete a font that
// is still selected, so the earlier one goes back first.
struct Font::Impl::Face {
    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ previous = nullptr;
    ~Face() {
        if (dc && previous) ::SelectObject(dc, previous);
        if (font) ::DeleteObject(font);
        if (dc) ::DeleteDC(dc);
    }
};

// Constructor and destructor are defined here because destroying the owned Face needs its complete
// type, which only exists from this point on.
Font::Impl::Impl() = default;
Font::Impl::~Impl() = default;

// Fills the cache slot on first use and returns it directly afterwards. The slot is set before GDI
// is asked, so a glyph that fails is remembered with whatever was found and is not tried again.
const Glyph& Font::Impl::glyph(unsigned char c) const {
    std::unique_ptr<Glyph>& slot = glyphs[c];
    if (slot) return *slot;
    slot = std::make_unique<Glyph>();
    Glyph& g = *slot;
    if (c < 0x20) return g;  // control characters take no room and show nothing
    const UINT ch = static_cast<UINT>(ansiToUnicode(c));
    GLYPHMETRICS gm{};
    // With no buffer this call only fills the metrics and returns the number of bytes the bitmap
    // needs.
    const DWORD size = ::GetGlyphOutlineW(face->dc, ch, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &kIdentity);
    // No outline bitmap is to be had, so only the advance is sought, as the sum of the ABC widths.
    // A and C may be negative: 1 + 7 - 1 gives 7.
    if (size == GDI_ERROR) {
        ABC abc{};
        if (::GetCharABCWidthsW(face->dc, ch, ch, &abc)) g.advance = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
        return g;
    }
    // Set before the blank test, so that a space still moves the pen although it has no bitmap.
    g.advance = gm.gmCellIncX;
    if (size == 0 || gm.gmBlackBoxX == 0 || gm.gmBlackBoxY == 0) return g;  // a blank
    std::vector<std::uint8_t> bits(size);
    if (::GetGlyphOutlineW(face->dc, ch, GGO_GRAY8_BITMAP, &gm, size, bits.data(), &kIdentity) == GDI_ERROR) return g;
    // The origin is the upper left corner of the black box relative to the pen position on the
    // baseline, with y counted upwards.
    g.left = gm.gmptGlyphOrigin.x;
    g.top = gm.gmptGlyphOrigin.y;
    g.width = static_cast<int>(gm.gmBlackBoxX);
    g.rows = static_cast<int>(gm.gmBlackBoxY);
    // A box 5 pixels wide has rows of (5 + 3) & ~3 = 8 bytes; the coverage built below is packed
    // to 5.
    const std::size_t pitch = (gm.gmBlackBoxX + 3) & ~3u;  // rows are padded to whole words
    if (pitch * g.rows > bits.size()) return g;
    g.coverage.assign(static_cast<std::size_t>(g.width) * g.rows, 0);
    // Scales GDI's levels 0 to 64 up to 0 to 255: 32 becomes 32 * 255 / 64 = 127 and 64 becomes
    // 255. The cap at 64 keeps the result within a byte.
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x)
            g.coverage[static_cast<std::size_t>(y) * g.width + x] =
                static_cast<std::uint8_t>(std::min(64, static_cast<int>(bits[y * pitch + x])) * 255 / 64);
    return g;
}

namespace {

// Returns null when the context, the font or its metrics cannot be had; the Face destructor then
// releases what was already created. The callers hold fontMutex while this runs.
std::unique_ptr<Font::Impl> loadFont(const FontSpec& spec) {
    auto impl = std::make_unique<Font::Impl>();
    impl->face = std::make_unique<Font::Impl::Face>();
    Font::Impl::Face& face = *impl->face;
    face.dc = ::CreateCompatibleDC(nullptr);
    if (!face.dc) return nullptr;
    LOGFONTW lf{};
    const int height = spec.height == 0 ? kDefaultHeight : spec.height;
    // Clamped on both sides because the sign carries meaning: -5000 becomes -1000 and stays an em
    // height.
    lf.lfHeight = std::clamp(height, -kMaxPixelsPerEm, kMaxPixelsPerEm);
    lf.lfWeight = spec.weight;
    lf.lfItalic = spec.italic ? TRUE : FALSE;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfQuality = ANTIALIASED_QUALITY;
    const std::wstring name = wide(spec.face.empty() ? std::string_view("Times New Roman") : spec.face);
    // Copies at most 31 characters; the zeroed structure supplies the terminator. Longer names are
    // cut off.
    std::copy_n(name.c_str(), std::min<std::size_t>(name.size(), LF_FACESIZE - 1), lf.lfFaceName);
    face.font = ::CreateFontIndirectW(&lf);
    if (!face.font) return nullptr;
    face.previous = ::SelectObject(face.dc, face.font);
    TEXTMETRICW tm{};
    if (!::GetTextMetricsW(face.dc, &tm)) return nullptr;
    TextMetrics& m = impl->metrics;
    m.height = tm.tmHeight;
    m.ascent = tm.tmAscent;
    m.descent = tm.tmDescent;
    m.internalLeading = tm.tmInternalLeading;
    m.externalLeading = tm.tmExternalLeading;
    m.averageCharWidth = tm.tmAveCharWidth;
    m.maxCharWidth = tm.tmMaxCharWidth;
    // Weight and the style flags repeat the request and not what GDI picked. Underline and
    // strike-out are not passed to GDI at all, only recorded here.
    m.weight = spec.weight;
    m.italic = spec.italic;
    m.underline = spec.underline;
    m.strikeOut = spec.strikeOut;
    // The cell height without the internal leading is the em: 18 - 2 gives 16.
    m.pixelsPerEm = tm.tmHeight - tm.tmInternalLeading;
    wchar_t family[LF_FACESIZE] = {};
    ::GetTextFaceW(face.dc, LF_FACESIZE, family);
    impl->family = narrow(family);
    impl->spec = spec;
    OUTLINETEXTMETRICW otm{};
    otm.otmSize = sizeof otm;
    // Succeeds only for outline fonts such as TrueType; others take the estimate in the else
    // branch.
    if (::GetOutlineTextMetricsW(face.dc, sizeof otm, &otm)) {
        impl->underlineThickness = std::max(1, static_cast<int>(otm.otmsUnderscoreSize));
        // GDI counts positions upwards from the baseline while the offset here grows downwards,
        // hence the minus. Position -2 with thickness 1 gives 2 - 0 = 2.
        int under = -otm.otmsUnderscorePosition - impl->underlineThickness / 2;
        // Keeps the line within the descent where possible, but the minimum of 1 below wins:
        // descent 1 and thickness 1 give 0, which is raised to 1.
        under = std::min(under, m.descent - impl->underlineThickness);
        impl->underlineOffset = std::max(1, under);
        impl->strikeThickness = std::max(1, static_cast<int>(otm.otmsStrikeoutSize));
        impl->strikeOffset = -otm.otmsStrikeoutPosition;
    } else {
        // Without outline metrics the strike line goes a third of the ascent above the baseline:
        // ascent 13 gives -4.
        impl->strikeOffset = -std::max(1, m.ascent / 3);
    }
    return impl;
}

// Being called at all means that a matching font exists, so it sets the flag behind found and
// returns 0 to end the enumeration.
int CALLBACK onFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

}  // namespace

FontRef Font::create(const FontSpec& spec) {
    // Held from lookup to keepFont, so two threads asking for the same font cannot both load it.
    std::lock_guard<std::mutex> lock(fontMutex());
    // The face name is lower-cased for the key, so requests that differ only in ASCII case share
    // one font.
    const std::string key = fontCacheKey("face:" + LowerCased(spec.face), spec);
    if (FontRef known = cachedFont(key)) return known;
    std::unique_ptr<Impl> impl = loadFont(spec);
    // A failed load is not cached; the next request tries again.
    if (!impl) return nullptr;
    FontRef font(new Font(std::move(impl)));
    keepFont(key, font);
    return font;
}

// The file is added for this process only; the face it holds is then asked for by name.
FontRef Font::createFromFile(const std::string& path, const FontSpec& spec) {
    std::lock_guard<std::mutex> lock(fontMutex());
    std::wstring widePath(path.begin(), path.end());
    if (::AddFontResourceExW(widePath.c_str(), FR_PRIVATE, nullptr) == 0) return nullptr;
    // The "file:" prefix keeps these entries apart from those of create, even when the spec is the
    // same.
    const std::string key = fontCacheKey("file:" + path, spec);
    if (FontRef known = cachedFont(key)) return known;
    // loadFont knows nothing of the path: spec.face has to name the face inside the file for that
    // face to be picked.
    std::unique_ptr<Impl> impl = loadFont(spec);
    if (!impl) return nullptr;
    impl->file = path;
    FontRef font(new Font(std::move(impl)));
    keepFont(key, font);
    return font;
}

bool isFaceInstalled(std::string_view face) {
    if (face.empty()) return false;
    LOGFONTW lf{};
    // DEFAULT_CHARSET makes the enumeration match the name in every character set.
    lf.lfCharSet = DEFAULT_CHARSET;
    const std::wstring name = wide(face);
    std::copy_n(name.c_str(), std::min<std::size_t>(name.size(), LF_FACESIZE - 1), lf.lfFaceName);
    HDC dc = ::CreateCompatibleDC(nullptr);
    bool found = false;
    ::EnumFontFamiliesExW(dc, &lf, onFamily, reinterpret_cast<LPARAM>(&found), 0);
    ::DeleteDC(dc);
    return found;
}

// Creates the font at the default height, or takes it from the cache, and reports the family GDI
// settled on; empty when no font could be made.
std::string resolvedFamily(std::string_view face) {
    const FontRef font = Font::create({std::string(face), kDefaultHeight});
    return font ? font->family() : std::string();
}

}  // namespace vt::platform
