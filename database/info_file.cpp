#include "database/info_file.h"

#include <climits>

#include "core/parse_number.h"

namespace vt {
namespace {

constexpr int32_t kSkippedLine = 5;

bool isControl(char c) { return static_cast<unsigned char>(c) < 32; }

// Position just after the line feed at or after pos, or the end of the text.
int32_t nextLineStart(const char* text, int32_t length, int32_t pos) {
    while (pos < length && text[pos] != '\n') ++pos;
    return pos < length ? pos + 1 : length;
}

// Reads the line starting at pos into value (when wanted) and returns where the next line
// starts. A line feed as the first control character means the line has no separator.
int32_t readLine(const char* text, int32_t length, int32_t pos, int32_t line, TextString* value) {
    if (value) value->Clear();
    if (line == kSkippedLine) return nextLineStart(text, length, pos);
    int32_t i = pos;
    while (i < length && !isControl(text[i])) ++i;
    if (i >= length) return length;
    if (text[i] == '\n') return i + 1;
    const int32_t start = i + 1;
    int32_t end = start;
    while (end < length && !isControl(text[end])) ++end;
    if (value) value->AppendBytes(text + start, end - start);
    return nextLineStart(text, length, end);
}

int32_t sizeFromText(const TextString& text) {
    const double value = ParseNumber(text.data(), 0, text.length());
    if (!(value > 0)) return 0;
    // Nothing this large fits one block; the download then fails as short.
    if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(value);
}

} // namespace

void parseInfoFile(const char* text, int32_t length, InfoFile& out) {
    TextString* fields[kInfoFileLines] = {&out.databasePath, nullptr, &out.dataDate, &out.version, nullptr,
                                          &out.sizeText};
    for (TextString* field : fields) {
        if (field) field->Clear();
    }
    int32_t pos = 0;
    if (text && length > 0) {
        for (int32_t line = 1; line <= kInfoFileLines && pos < length; ++line) {
            pos = readLine(text, length, pos, line, fields[line - 1]);
        }
    }
    out.size = sizeFromText(out.sizeText);
}

} // namespace vt
