#pragma once
// Fonts: a face name, a pixel height and a style, turned into FreeType glyphs from a file that
// fontconfig picks. Text is 8-bit in the Windows ANSI code page (see code_page.h).
//
// Height, as the system font interface takes it:
//   height < 0   character height: the em square is |height| pixels (what point sizes convert to:
//                -(pixelsPerInch * points / 72));
//   height > 0   cell height: ascent + descent come to about height pixels;
//   height == 0  the default, 12 points at 96 pixels per inch (-16).
// Sizes are rounded to whole pixels per em so that hinting keeps the glyphs crisp.
//
// Faces the program names map to metric-compatible stand-ins:
//   Arial -> Liberation Sans, Times New Roman -> Liberation Serif, Courier New -> Liberation Mono,
//   MS Sans Serif (and Microsoft Sans Serif, MS Shell Dlg) -> Liberation Sans, MS Serif -> Liberation Serif.
// Any other name goes to fontconfig as it is.
//
// Fonts are immutable and shared (FontRef); their glyph caches fill on use. Single-threaded use only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vt::platform {

enum FontWeight : int { kWeightNormal = 400, kWeightBold = 700 };

struct FontSpec {
    std::string face;  // empty: "Times New Roman"
    int height = 0;    // see above
    int weight = kWeightNormal;  // 100..900; 600 and above draw bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// Measurements in pixels, as the system reports them for a selected font.
struct TextMetrics {
    int height = 0;            // ascent + descent
    int ascent = 0;            // baseline to the top of the cell
    int descent = 0;           // baseline to the bottom of the cell
    int internalLeading = 0;   // height - pixels per em
    int externalLeading = 0;   // extra line gap the font recommends
    int averageCharWidth = 0;  // the font's own average (OS/2 table), else the width of 'x'
    int maxCharWidth = 0;
    int weight = kWeightNormal;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int pixelsPerEm = 0;
};

class Font;
using FontRef = std::shared_ptr<const Font>;

class Font {
public:
    // The font for a description; shared with earlier requests for the same description.
    // Null only when no font file at all can be loaded.
    static FontRef create(const FontSpec& spec);
    // A font from a given file, ignoring the face name (tests pin their files this way).
    // Null when the file cannot be loaded.
    static FontRef createFromFile(const std::string& path, const FontSpec& spec);
    // The font a device context uses until one is selected: MS Sans Serif, 8 points (-11).
    static FontRef defaultFont();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontSpec& spec() const;
    const std::string& family() const;  // family of the file in use, e.g. "Liberation Sans"
    const std::string& file() const;    // path of the file in use
    const TextMetrics& metrics() const;
    int height() const { return metrics().height; }
    int ascent() const { return metrics().ascent; }
    int descent() const { return metrics().descent; }

    // Advance of one character in pixels. Control characters (below 0x20) have none and draw
    // nothing; bytes the code page leaves undefined draw the font's missing-glyph box.
    int charWidth(unsigned char c) const;
    // Sum of the advances; no kerning, so widths add up across any split of the text.
    int textWidth(std::string_view text) const;
    // n + 1 values for n characters: extents[k] is the width of the first k characters
    // (extents[0] = 0, extents[n] = textWidth(text)).
    std::vector<int> charExtents(std::string_view text) const;
    // How many leading characters fit in maxWidth pixels.
    int fitCount(std::string_view text, int maxWidth) const;

    // Underline and strike-out bars: top offset from the baseline (positive = below) and thickness.
    int underlineOffset() const;
    int underlineThickness() const;
    int strikeOutOffset() const;   // negative: above the baseline
    int strikeOutThickness() const;

    struct Impl;
    const Impl& impl() const { return *impl_; }

private:
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// True when the face is present: either its stand-in (table above) or a font file whose family is
// that name. fontconfig always offers some file; its family is checked, so "Helvetica" or
// "WingDings" answer false unless such a family is really installed.
bool isFaceInstalled(std::string_view face);

// The family fontconfig would use for a face name (after the stand-in table), e.g. "Liberation Sans".
std::string resolvedFamily(std::string_view face);

// Logical pixels per inch of the display (96 unless set); the toolkit converts points with it.
int logicalPixelsPerInch();
void setLogicalPixelsPerInch(int dpi);

}  // namespace vt::platform
