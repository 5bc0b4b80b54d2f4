/*
 * Holds one listed stock in memory and gives the listing its sort order and cell texts. The
 * constructors copy the symbol into a fixed array, and the list build fills in the numbers
 * afterwards. Compare and formatCell take the same column numbers, so a column sorts by the value
 * its text is made from. formatCell reuses one text buffer per entry, so a caller must finish with
 * a text before asking that entry for the next.
 */
#include "database/stock_entry.h"

#include <cstring>

#include "core/ascii_case.h"

namespace vt {

namespace {

template <class T>
int32_t compareNumbers(T a, T b) {
    // Values that are neither below nor above each other count as equal, and that includes a NaN
    // on either side; Compare then falls back to the symbol.
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
}

} // namespace

int32_t compareTextNoCase(const char* a, int32_t aLength, const char* b, int32_t bLength) {
    const int32_t shorter = aLength < bLength ? aLength : bLength;
    for (int32_t i = 0; i < shorter; ++i) {
        // Compared as unsigned bytes, so a byte above 127 ranks after the letters even where char
        // is signed.
        const uint8_t x = static_cast<uint8_t>(AsciiUpper(a[i]));
        const uint8_t y = static_cast<uint8_t>(AsciiUpper(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // Reached when one text begins with the other: "AB" against "abc" agrees for two characters,
    // then 2 < 3 gives -1.
    return compareNumbers(aLength, bLength);
}

StockEntry::StockEntry(const char* symbolText, int32_t length, const char* nameText, int32_t nameLength)
    : name(AdoptRef(nameText ? new TextString(nameText, nameLength) : new TextString())),
      cellText(AdoptRef(new TextString())) {
    // The array has 9 zeroed bytes, so stopping at 8 characters leaves the terminator in place.
    // symbolLength grows with each copied character and stays 0 for a null or empty symbol.
    if (length > 8) length = 8;
    for (int32_t i = 0; i < length && symbolText && symbolText[i]; ++i) {
        symbol[i] = symbolText[i];
        symbolLength = i + 1;
    }
}

StockEntry::StockEntry(const char* symbolText, const char* nameText)
    : StockEntry(symbolText, symbolText ? static_cast<int32_t>(std::strlen(symbolText)) : 0, nameText,
                 nameText ? static_cast<int32_t>(std::strlen(nameText)) : 0) {}

StockEntry::~StockEntry() = default;

int32_t StockEntry::Compare(const BaseObject* other, intptr_t context) const {
    // The cast is unchecked: the objects sorted together must all be StockEntry.
    const auto* o = static_cast<const StockEntry*>(other);
    int32_t r = 0;
    switch (context) {
    case kColumnName: r = compareTextNoCase(name->data(), name->length(), o->name->data(), o->name->length()); break;
    case kColumnClose: r = compareNumbers(lastClose, o->lastClose); break;
    case kColumnChange: r = compareNumbers(changePercent, o->changePercent); break;
    case kColumnVolume: r = compareNumbers(dayVolume, o->dayVolume); break;
    case kColumnAverageVolume: r = compareNumbers(meanVolume, o->meanVolume); break;
    case kColumnShortTerm: r = compareNumbers(shortTermScore, o->shortTermScore); break;
    case kColumnLongTerm: r = compareNumbers(longTermScore, o->longTermScore); break;
    // kColumnSymbol comes here too: r stays 0 and the symbol comparison below does the whole work,
    // as it does for an unknown key.
    default: break;
    }
    if (r != 0) return r;
    return compareTextNoCase(symbol, symbolLength, o->symbol, o->symbolLength);
}

const TextString& StockEntry::formatCell(int32_t column) {
    TextString& text = *cellText;
    // Cleared first, so an unknown column gives an empty text and not that of the previous call.
    text.Clear();
    switch (column) {
    case kColumnSymbol: text.AppendBytes(symbol, symbolLength); break;
    case kColumnName: text.Append(*name); break;
    case kColumnClose: text.AppendReal(lastClose, 2); break;
    case kColumnChange:
        text.AppendReal(changePercent, 2);
        text.AppendChar('%');
        break;
    case kColumnVolume: text.AppendInt(dayVolume); break;
    case kColumnAverageVolume: text.AppendInt(meanVolume); break;
    case kColumnShortTerm: text.AppendReal(shortTermScore, 2); break;
    case kColumnLongTerm: text.AppendReal(longTermScore, 2); break;
    default: break;
    }
    return text;
}

bool StockEntry::cellIsNegative(int32_t column) const {
    // Tests the stored value, not the text, so -0.001 is negative although two cut decimals show
    // none of it. Zero is not negative.
    switch (column) {
    case kColumnChange: return changePercent < 0.0;
    case kColumnShortTerm: return shortTermScore < 0.0;
    case kColumnLongTerm: return longTermScore < 0.0;
    default: return false;
    }
}

} // namespace vt
