/*
 * Converts text between code page 1252 and UTF-8, one character at a time, with a Unicode code
 * point as the step between. Bytes outside 0x80..0x9F equal their code points, so one 32-entry
 * table serves both directions: indexed one way, searched the other. Going to UTF-8 cannot fail;
 * coming back, the decoder has to cope with malformed input and with characters that have no 8-bit
 * form.
 */
#include "platform/gdi/code_page.h"

namespace vt::platform {

namespace {

// 0x80..0x9F of code page 1252; 0xFFFD where the code page defines nothing.
constexpr char32_t kHigh[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// Picks the shortest form by range and spreads the bits six at a time from the top: 0x20AC becomes
// E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

char32_t ansiToUnicode(unsigned char c) {
    if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80];
    return c;
}

bool unicodeToAnsi(char32_t cp, unsigned char& out) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        out = static_cast<unsigned char>(cp);
        return true;
    }
    // U+FFFD fills the table's undefined slots, so the search would wrongly answer 0x81 for it.
    if (cp == 0xFFFD) return false;
    // Code points 0x80..0x9F also arrive here; the table does not hold them, so they are refused.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) {
            out = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    return false;
}

std::string ansiToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const char32_t cp = ansiToUnicode(static_cast<unsigned char>(ch));
        appendUtf8(out, cp);
    }
    return out;
}

std::string utf8ToAnsi(std::string_view s, char replacement) {
    std::string out;
    // Sufficient for the whole result: each step consumes at least one byte and appends at most
    // one.
    out.reserve(s.size());
    std::size_t i = 0;
    auto bad = [&] {
        if (replacement) out += replacement;
    };
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        int len = 0;
        char32_t cp = 0;
        if (b < 0x80) { len = 1; cp = b; }
        else if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; }
        else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; }
        else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; }
        else { bad(); ++i; continue; }
        // Also the distance to skip when the sequence breaks off, so the byte that broke it is
        // looked at again as a possible lead byte. E2 82 41 gives one replacement and then "A".
        int good = 1;  // the lead byte and the continuation bytes seen so far
        for (; good < len && i + static_cast<std::size_t>(good) < s.size(); ++good) {
            const unsigned char c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(good)]);
            if ((c & 0xC0) != 0x80) break;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (good < len) {
            // A sequence cut short (also by the end of the text) counts as one bad character;
            // what follows starts afresh.
            bad();
            i += static_cast<std::size_t>(good);
            continue;
        }
        bool ok = true;
        // Overlong forms, surrogates and values past U+10FFFF are malformed.
        static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        // Only the lead byte is skipped here, so the continuation bytes left behind are rejected
        // one by one: the surrogate ED A0 80 yields three replacements.
        if (!ok) { bad(); ++i; continue; }
        unsigned char a = 0;
        if (unicodeToAnsi(cp, a)) out += static_cast<char>(a);
        else bad();
        i += static_cast<std::size_t>(len);
    }
    return out;
}

}  // namespace vt::platform
