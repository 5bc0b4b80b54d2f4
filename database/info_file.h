#pragma once
// Info.txt, the data server's description of what it offers: six lines, each a label, one
// separator (the first character below 32, usually a TAB) and the value up to the end of
// the line. Lines are used by position:
//   1 the database file's path on the server
//   2 not used
//   3 the date of the offered data, yyyymmdd
//   4 the current program version; a trailing "m" makes the update mandatory
//   5 skipped whole
//   6 the size of the database file in bytes
// A value ends at a line feed, at any other character below 32 (so CR LF and LF endings
// read alike) or at the end of the text. A line without a separator, and a missing line,
// give an empty value.
#include <cstdint>

#include "core/text_string.h"

namespace vt {

struct InfoFile {
    TextString databasePath;
    TextString dataDate;
    TextString version;
    TextString sizeText;
    // sizeText through ParseNumber, cut to an integer: 0 when it is not a positive number,
    // INT32_MAX when it is larger (no block holds that much, so such a download fails).
    int32_t size = 0;
};

inline constexpr int32_t kInfoFileLines = 6;

// Reads length bytes of text (NUL bytes included: they end a value like any control
// character). The fields of out are replaced.
void parseInfoFile(const char* text, int32_t length, InfoFile& out);

} // namespace vt
