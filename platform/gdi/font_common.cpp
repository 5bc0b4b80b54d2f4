// What a Font is once loaded, for both systems: the metrics, the widths from the glyph cache,
// and the cache of fonts made. Loading faces and filling glyphs is the system's part.
#include <map>

#include "platform/gdi/font_impl.h"

namespace vt::platform {

namespace {

std::map<std::string, FontRef>& fontCache() {
    // Entries are owning references, so a font stays loaded here after its last user lets go,
    // until keepFont drops it.
    static std::map<std::string, FontRef> cache;
    return cache;
}

int gPixelsPerInch = 96;

}  // namespace

std::mutex& fontMutex() {
    static std::mutex m;
    return m;
}

// Bold italic at -16 with prefix "Arial" gives "Arial|-16|700|i". The bars keep height and weight
// digits from running together. A new FontSpec field must be added here too, or requests differing
// only in it would share one font.
std::string fontCacheKey(const std::string& prefix, const FontSpec& s) {
    return prefix + "|" + std::to_string(s.height) + "|" + std::to_string(s.weight) + "|" +
           (s.italic ? "i" : "") + (s.underline ? "u" : "") + (s.strikeOut ? "s" : "");
}

FontRef cachedFont(const std::string& key) {
    auto& cache = fontCache();
    const auto it = cache.find(key);
    return it == cache.end() ? nullptr : it->second;
}

// Keeps the cache from growing without bound when callers make many sizes: fonts nobody holds
// any more are dropped first.
void keepFont(const std::string& key, const FontRef& font) {
    auto& cache = fontCache();
    constexpr std::size_t kLimit = 96;
    if (cache.size() >= kLimit) {
        for (auto it = cache.begin(); it != cache.end();) {
            // A count of 1 means the cache's own reference is the last. Fonts still held elsewhere
            // stay, so the map can pass kLimit when they are all in use.
            if (it->second.use_count() == 1) it = cache.erase(it);
            else ++it;
        }
    }
    cache[key] = font;
}

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because font.h only declares Impl, and unique_ptr needs the complete type to delete
// it.
Font::~Font() = default;

FontRef Font::defaultFont() {
    // Created on the first call and held from then on, so its count cannot fall to 1 and keepFont
    // never drops it.
    static const FontRef font = create({"MS Sans Serif", -11});
    return font;
}

const FontSpec& Font::spec() const { return impl_->spec; }
const std::string& Font::family() const { return impl_->family; }
const std::string& Font::file() const { return impl_->file; }
const TextMetrics& Font::metrics() const { return impl_->metrics; }

int Font::charWidth(unsigned char c) const { return impl_->glyph(c).advance; }

int Font::textWidth(std::string_view text) const {
    int w = 0;
    for (char c : text) w += impl_->glyph(static_cast<unsigned char>(c)).advance;
    return w;
}

std::vector<int> Font::charExtents(std::string_view text) const {
    std::vector<int> out;
    out.reserve(text.size() + 1);
    int w = 0;
    // The leading zero lets drawText take character m's edges as ext[m] and ext[m + 1], even for
    // the last one.
    out.push_back(0);
    for (char c : text) {
        w += impl_->glyph(static_cast<unsigned char>(c)).advance;
        out.push_back(w);
    }
    return out;
}

int Font::fitCount(std::string_view text, int maxWidth) const {
    int w = 0, n = 0;
    for (char c : text) {
        w += impl_->glyph(static_cast<unsigned char>(c)).advance;
        // An exact fit counts: advances 7, 7, 7 give 2 for a maxWidth of 14 or 20, and 3 for 21.
        if (w > maxWidth) break;
        ++n;
    }
    return n;
}

int Font::underlineOffset() const { return impl_->underlineOffset; }
int Font::underlineThickness() const { return impl_->underlineThickness; }
int Font::strikeOutOffset() const { return impl_->strikeOffset; }
int Font::strikeOutThickness() const { return impl_->strikeThickness; }

int logicalPixelsPerInch() { return gPixelsPerInch; }
void setLogicalPixelsPerInch(int dpi) {
    // Values outside 48..480 are ignored, not clamped, and the earlier setting stays.
    if (dpi >= 48 && dpi <= 480) gPixelsPerInch = dpi;
}

}  // namespace vt::platform
