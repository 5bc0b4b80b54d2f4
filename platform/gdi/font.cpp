#include "platform/gdi/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <map>
#include <mutex>

#include "core/ascii_case.h"
#include "platform/gdi/code_page.h"
#include "platform/gdi/font_impl.h"

namespace vt::platform {

namespace {

// Lives until the process ends: faces in the font cache are released by static destructors.
FT_Library freetype() {
    // Set up once and remembered, even when it fails: a null library makes every later loadFont
    // answer null.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
        // The classic interpreter also runs the fonts' horizontal instructions, which keeps stem
        // edges sharper at dialog sizes than the vertical-only default.
        FT_UInt version = TT_INTERPRETER_VERSION_35;
        // The result is not checked; if FreeType refuses the property, it keeps its default
        // interpreter.
        FT_Property_Set(l, "truetype", "interpreter-version", &version);
        return l;
    }();
    return lib;
}

bool fontconfigReady() {
    static const bool ok = [] {
        if (FcInit() != FcTrue) return false;
        // Matches are copied out, so the configuration can go at exit; without this the
        // library's parsed configuration shows up as leaked.
        std::atexit(FcFini);
        return true;
    }();
    return ok;
}

// Faces the program asks for by their Windows names, and the metric-compatible families here.
struct StandIn {
    // Lower case, because standInFamily compares it with a lower-cased request.
    const char* face;
    const char* family;
};
constexpr StandIn kStandIns[] = {
    {"arial", "Liberation Sans"},
    {"times new roman", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"ms sans serif", "Liberation Sans"},
    {"microsoft sans serif", "Liberation Sans"},
    {"ms shell dlg", "Liberation Sans"},
    {"ms shell dlg 2", "Liberation Sans"},
    {"ms serif", "Liberation Serif"},
};

// An empty face counts as Times New Roman and so gives Liberation Serif. A name outside the table
// comes back with its case unchanged, for fontconfig to look up.
std::string standInFamily(std::string_view face) {
    const std::string key = LowerCased(face.empty() ? std::string_view("Times New Roman") : face);
    for (const StandIn& s : kStandIns)
        if (key == s.face) return s.family;
    return std::string(face);
}

struct Match {
    bool found = false;
    std::string file;
    int index = 0;
    std::vector<std::string> families;  // all names the matched file answers to
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};

// Remembers results per family and style, misses included, so fontconfig is asked once for each.
// Bold "Liberation Sans" has the key "liberation sans|br". The static map has no lock of its own:
// callers must hold fontMutex.
Match matchFamily(const std::string& family, bool bold, bool italic) {
    static std::map<std::string, Match> cache;
    const std::string key = LowerCased(family) + (bold ? "|b" : "|n") + (italic ? "i" : "r");
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    Match m;
    if (fontconfigReady()) {
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
        // Both substitutions must come before FcFontMatch, which expects a completed pattern. The
        // match is the nearest font, not necessarily the family asked for, hence the names, weight
        // and slant read back below.
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(nullptr, pat, &result);
        if (found) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
                m.found = true;
                // The string belongs to the pattern, so it is copied before FcPatternDestroy.
                m.file = reinterpret_cast<const char*>(file);
                FcPatternGetInteger(found, FC_INDEX, 0, &m.index);
                FcPatternGetInteger(found, FC_WEIGHT, 0, &m.weight);
                FcPatternGetInteger(found, FC_SLANT, 0, &m.slant);
                FcChar8* name = nullptr;
                for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch; ++i)
                    if (name) m.families.emplace_back(reinterpret_cast<const char*>(name));
            }
            FcPatternDestroy(found);
        }
        FcPatternDestroy(pat);
    }
    cache[key] = m;
    return m;
}

bool answersTo(const Match& m, const std::string& family) {
    const std::string want = LowerCased(family);
    for (const std::string& f : m.families)
        if (LowerCased(f) == want) return true;
    return false;
}

// Converts font units to pixels, to the nearest or upwards. With 2048 units per em at 16 pixels,
// 1854 units are 14.48: 15 upwards, 14 to the nearest. The 1e-6 keeps floating-point noise above a
// whole number from adding a pixel.
int scaled(long units, int ppem, int upem, bool up) {
    const double v = static_cast<double>(units) * ppem / upem;
    return static_cast<int>(up ? std::ceil(v - 1e-6) : std::lround(v));
}

constexpr int kDefaultPixelsPerEm = 16;
constexpr int kMaxPixelsPerEm = 1000;

}  // namespace

// Owns the FreeType face, so that an early return from loadFont releases it too.
struct Font::Impl::Face {
    FT_Face ft = nullptr;
    ~Face() {
        if (ft) FT_Done_Face(ft);
    }
};

Font::Impl::Impl() = default;
Font::Impl::~Impl() = default;

// Renders a character on first use and keeps it in its slot. The slot is filled before loading, so
// a failure leaves an empty glyph that is not tried again. Size, slant and syntheticBold must
// therefore be final before the first call.
const Glyph& Font::Impl::glyph(unsigned char c) const {
    std::unique_ptr<Glyph>& slot = glyphs[c];
    if (slot) return *slot;
    slot = std::make_unique<Glyph>();
    Glyph& g = *slot;
    // Control characters take no room and show nothing, rather than the missing-glyph box.
    if (c < 0x20) return g;
    FT_Face ft = face->ft;
    const FT_UInt index = FT_Get_Char_Index(ft, ansiToUnicode(c));
    if (FT_Load_Glyph(ft, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return g;
    FT_GlyphSlot s = ft->glyph;
    // Advances are in 1/64 pixel; adding 32 rounds to the nearest, so 500 (7.81 pixels) becomes 8.
    g.advance = static_cast<int>((s->advance.x + 32) >> 6);
    if (s->format == FT_GLYPH_FORMAT_OUTLINE && syntheticBold) {
        // 64 units are one pixel, sideways only. This must precede rendering, which replaces the
        // outline with a bitmap; the advance grows by the same pixel.
        FT_Outline_EmboldenXY(&s->outline, 64, 0);
        g.advance += 1;
    }
    if (FT_Render_Glyph(s, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& b = s->bitmap;
    // A blank character such as the space ends here with its advance set and no coverage.
    if (b.width == 0 || b.rows == 0 || !b.buffer) return g;
    g.left = s->bitmap_left;
    g.top = s->bitmap_top;
    g.width = static_cast<int>(b.width);
    g.rows = static_cast<int>(b.rows);
    g.coverage.assign(static_cast<std::size_t>(g.width) * g.rows, 0);
    for (int y = 0; y < g.rows; ++y) {
        // With a negative pitch the bottom row comes first in memory, so rows are read in reverse:
        // of 10 rows, y = 0 reads the last, row 9.
        const unsigned char* src = b.pitch >= 0 ? b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch
                                                : b.buffer + static_cast<std::ptrdiff_t>(g.rows - 1 - y) * -b.pitch;
        std::uint8_t* dst = g.coverage.data() + static_cast<std::size_t>(y) * g.width;
        if (b.pixel_mode == FT_PIXEL_MODE_GRAY) {
            // Stretches the grey levels to 0..255; with 256 levels the values stay as they are.
            const int levels = b.num_grays > 1 ? b.num_grays - 1 : 255;
            for (int x = 0; x < g.width; ++x) dst[x] = static_cast<std::uint8_t>(src[x] * 255 / levels);
        } else if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
            // One bit per pixel, highest bit first: x = 10 tests 0x20 in byte 1.
            for (int x = 0; x < g.width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
    }
    return g;
}

namespace {

// Opens the file, fixes the pixel size and derives all metrics from it; null on failure. boldFile
// and italicFile tell what the file already provides, so only the lacking style is synthesised.
std::unique_ptr<Font::Impl> loadFont(const std::string& file, int faceIndex, const FontSpec& spec,
                                     const std::string& family, bool boldFile, bool italicFile) {
    FT_Library lib = freetype();
    if (!lib || file.empty()) return nullptr;
    auto impl = std::make_unique<Font::Impl>();
    impl->face = std::make_unique<Font::Impl::Face>();
    if (FT_New_Face(lib, file.c_str(), faceIndex, &impl->face->ft) != 0) {
        // Keeps the destructor from releasing a face that was never opened.
        impl->face->ft = nullptr;
        return nullptr;
    }
    FT_Face ft = impl->face->ft;
    // Bitmap-only fonts are refused, and a zero em would be a divisor below.
    if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0) return nullptr;
    FT_Select_Charmap(ft, FT_ENCODING_UNICODE);

    const int upem = ft->units_per_EM;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
    // The system sizes cells from the OS/2 table's Windows ascent and descent.
    long winAscent = ft->ascender, winDescent = -ft->descender;
    // FreeType marks an absent OS/2 table with version 0xFFFF. Without usable values the face's
    // general ascender and descender stay in force.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    if (winAscent + winDescent <= 0) {
        winAscent = upem * 9 / 10;
        winDescent = upem - winAscent;
    }

    int ppem = kDefaultPixelsPerEm;
    TextMetrics& m = impl->metrics;
    // A negative height gives the em size (-12 is 12 pixels per em), a positive one the whole
    // cell, and 0 keeps the default of 16.
    if (spec.height < 0) {
        ppem = std::min(-static_cast<long>(spec.height), static_cast<long>(kMaxPixelsPerEm));
    } else if (spec.height > 0) {
        const int h = std::min(spec.height, kMaxPixelsPerEm);
        // For a cell of 20 with ascent 1854, descent 434 and an em of 2048, 20 * 2048 / 2288 gives
        // 18 pixels per em.
        ppem = std::max(1, static_cast<int>(std::lround(static_cast<double>(h) * upem / (winAscent + winDescent))));
    }
    if (FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(ppem)) != 0) return nullptr;

    if (spec.height > 0) {
        const int h = std::min(spec.height, kMaxPixelsPerEm);
        m.ascent = static_cast<int>(std::lround(static_cast<double>(h) * winAscent / (winAscent + winDescent)));
        // Taken as the remainder, so the two always add up to the requested cell: 20 splits into
        // 16 and 4.
        m.descent = h - m.ascent;
    } else {
        m.ascent = scaled(winAscent, ppem, upem, true);
        m.descent = scaled(winDescent, ppem, upem, true);
    }
    m.height = m.ascent + m.descent;
    m.pixelsPerEm = ppem;
    m.internalLeading = std::max(0, m.height - ppem);
    if (hhea) {
        // The line gap counts only as far as the Windows cell does not already exceed the hhea
        // height. Descender is normally negative, so subtracting it adds its depth.
        const long gap = hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
        m.externalLeading = std::max(0, scaled(gap, ppem, upem, false));
    }
    m.weight = spec.weight;
    m.italic = spec.italic;
    m.underline = spec.underline;
    m.strikeOut = spec.strikeOut;
    m.maxCharWidth = scaled(ft->max_advance_width, ppem, upem, true);

    impl->spec = spec;
    impl->file = file;
    impl->family = family.empty() && ft->family_name ? ft->family_name : family;
    const bool wantBold = spec.weight >= 600;
    impl->syntheticBold = wantBold && !boldFile;
    impl->syntheticItalic = spec.italic && !italicFile;
    if (impl->syntheticItalic) {
        // 0x3333 is 0.2 in 16.16 fixed point: a point 10 pixels above the baseline moves 2 to the
        // right. The face applies this to glyphs loaded from now on.
        FT_Matrix shear{0x10000, 0x3333, 0, 0x10000};  // about 11 degrees
        FT_Set_Transform(ft, &shear, nullptr);
    }
    if (impl->syntheticBold) m.maxCharWidth += 1;

    m.averageCharWidth = os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0
                             ? scaled(os2->xAvgCharWidth, ppem, upem, false) + (impl->syntheticBold ? 1 : 0)
                             : 0;
    // Needs the size, slant and syntheticBold set above, since glyph() keeps what it renders here.
    if (m.averageCharWidth <= 0) m.averageCharWidth = std::max(1, impl->glyph('x').advance);

    impl->underlineThickness = std::max(1, scaled(ft->underline_thickness, ppem, upem, false));
    // Font units count upwards, so the sign is flipped to give pixels below the baseline. The line
    // is held within the descent, but at least 1 pixel down even if the descent is too small for
    // that.
    int under = scaled(-ft->underline_position, ppem, upem, false) - impl->underlineThickness / 2;
    under = std::min(under, m.descent - impl->underlineThickness);
    impl->underlineOffset = std::max(1, under);
    if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        impl->strikeThickness = std::max(1, scaled(os2->yStrikeoutSize, ppem, upem, false));
        // Negative means above the baseline; without OS/2 values a third of the ascent is used, so
        // 15 gives -5.
        impl->strikeOffset = -scaled(os2->yStrikeoutPosition, ppem, upem, false);
    } else {
        impl->strikeThickness = impl->underlineThickness;
        impl->strikeOffset = -std::max(1, m.ascent / 3);
    }
    return impl;
}

}  // namespace

// Holds the lock throughout, covering both caches and the FreeType calls. A null result is not
// kept, so a later request tries loading again.
FontRef Font::create(const FontSpec& spec) {
    std::lock_guard<std::mutex> lock(fontMutex());
    const std::string key = fontCacheKey("face:" + LowerCased(spec.face), spec);
    if (FontRef known = cachedFont(key)) return known;

    const std::string family = standInFamily(spec.face);
    const bool bold = spec.weight >= 600;
    Match m = matchFamily(family, bold, spec.italic);
    std::unique_ptr<Impl> impl;
    if (m.found)
        impl = loadFont(m.file, m.index, spec, m.families.empty() ? std::string() : m.families.front(),
                        m.weight >= FC_WEIGHT_DEMIBOLD, m.slant != FC_SLANT_ROMAN);
    if (!impl) {
        // The file fontconfig named would not load: any sans face will do rather than no text.
        m = matchFamily("sans-serif", bold, spec.italic);
        if (m.found)
            impl = loadFont(m.file, m.index, spec, m.families.empty() ? std::string() : m.families.front(),
                            m.weight >= FC_WEIGHT_DEMIBOLD, m.slant != FC_SLANT_ROMAN);
    }
    if (!impl) return nullptr;
    FontRef font(new Font(std::move(impl)));
    keepFont(key, font);
    return font;
}

// The "file:" prefix keeps paths apart from face names in the shared cache. The path keeps its
// case in the key and is lower-cased only to look for style words; the family name comes from the
// face itself.
FontRef Font::createFromFile(const std::string& path, const FontSpec& spec) {
    std::lock_guard<std::mutex> lock(fontMutex());
    const std::string key = fontCacheKey("file:" + path, spec);
    if (FontRef known = cachedFont(key)) return known;
    // The file's own style is what it is; only a bold request on a regular file is synthesised.
    const std::string lowerPath = LowerCased(path);
    const bool boldFile = lowerPath.find("bold") != std::string::npos;
    const bool italicFile = lowerPath.find("italic") != std::string::npos || lowerPath.find("oblique") != std::string::npos;
    std::unique_ptr<Impl> impl = loadFont(path, 0, spec, std::string(), boldFile, italicFile);
    if (!impl) return nullptr;
    FontRef font(new Font(std::move(impl)));
    keepFont(key, font);
    return font;
}

bool isFaceInstalled(std::string_view face) {
    if (face.empty()) return false;
    std::lock_guard<std::mutex> lock(fontMutex());
    const std::string family = standInFamily(face);
    const Match m = matchFamily(family, false, false);
    return m.found && answersTo(m, family);
}

// Unlike isFaceInstalled, accepts whatever family fontconfig finds nearest, and treats an empty
// face as Times New Roman; empty when nothing matched.
std::string resolvedFamily(std::string_view face) {
    std::lock_guard<std::mutex> lock(fontMutex());
    const Match m = matchFamily(standInFamily(face), false, false);
    return m.found && !m.families.empty() ? m.families.front() : std::string();
}

}  // namespace vt::platform
