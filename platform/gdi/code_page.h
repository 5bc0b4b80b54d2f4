#pragma once
// The program's text is 8-bit, Windows ANSI code page 1252 (Latin-1 plus the printable characters
// that code page puts at 0x80..0x9F). Conversions to and from Unicode for glyphs, the clipboard and
// typed text.
#include <string>
#include <string_view>

namespace vt::platform {

// Unicode code point of an 8-bit character. Bytes the code page leaves undefined map to U+FFFD.
char32_t ansiToUnicode(unsigned char c);
// 8-bit character for a code point; false when the code page has none.
bool unicodeToAnsi(char32_t cp, unsigned char& out);

std::string ansiToUtf8(std::string_view text);
// Malformed sequences and characters outside the code page become `replacement`; with
// replacement 0 they are dropped.
std::string utf8ToAnsi(std::string_view utf8, char replacement = '?');

}  // namespace vt::platform
