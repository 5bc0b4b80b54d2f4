#pragma once
// One listed stock: the numbers of its index record in memory form, its texts, and the
// comparison and cell texts the listing sorts and paints by.
#include <cstdint>

#include "core/base_object.h"
#include "core/ref_ptr.h"
#include "core/text_string.h"

namespace vt {

// The listing's columns; also the sort keys of StockEntry::Compare.
enum StockColumn : int32_t {
    kColumnSymbol = 0,
    kColumnName = 1,
    kColumnClose = 2,
    kColumnChange = 3,
    kColumnVolume = 4,
    kColumnAverageVolume = 5,
    kColumnShortTerm = 6,
    kColumnLongTerm = 7,
    kColumnCount = 8,
};

class StockEntry : public BaseObject {
public:
    // symbolLength characters of symbol (at most 8; stops early at a NUL); a null name
    // leaves the name empty.
    StockEntry(const char* symbol, int32_t symbolLength, const char* name, int32_t nameLength);
    StockEntry(const char* symbol, const char* name = nullptr);
    ~StockEntry() override;

    // Sort key 0 to 7 (the column), ties by symbol. Texts compare without regard to case as
    // unsigned bytes, a proper prefix ranking below; keys 2 to 7 compare the numbers.
    int32_t Compare(const BaseObject* other, intptr_t context) const override;

    // The column's text in cellText, valid until the next call on this entry: symbol, name,
    // close with two decimals, change with two decimals and "%", the volumes whole, the
    // scores with two decimals (cut, not rounded). Other columns give an empty text.
    const TextString& formatCell(int32_t column);
    // Columns 3, 6 and 7 are coloured by sign: true when the value itself is below 0, even
    // when its text reads 0.00.
    bool cellIsNegative(int32_t column) const;

    double shortTermScore = 0.0;
    double longTermScore = 0.0;
    double lastClose = 0.0;
    double changePercent = 0.0;
    int32_t dayVolume = 0;
    int32_t meanVolume = 0;
    int32_t barDate = 0;
    char symbol[9] = {}; // zero-filled; room for 8 characters and a terminator
    int32_t symbolLength = 0;
    RefPtr<TextString> name;
    RefPtr<TextString> cellText;
};

// The entries' text order: a-z as A-Z, unsigned bytes, first difference decides, a proper
// prefix ranks below. Negative, 0 or positive.
int32_t compareTextNoCase(const char* a, int32_t aLength, const char* b, int32_t bLength);

} // namespace vt
