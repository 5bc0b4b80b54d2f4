#pragma once
// A growable 8-bit string. The block always holds one element more than the length, a
// zero byte, so data() is a valid zero-terminated string at all times (until the next
// change). Positions are 0-based; lengths exclude the terminator.
#include <cstdint>

#include "core/handle_array.h"

namespace vt {

class TextString : public HandleArray {
public:
    TextString();                                              // empty, growth 128
    explicit TextString(const char* text);                     // copy; growth = length + 2
    TextString(const char* buffer, int32_t n);                 // n bytes; growth 128
    TextString(const char* buffer, int32_t start, int32_t n);  // n bytes at buffer + start; growth 0
    explicit TextString(int32_t n);                            // n zero bytes; growth 0

    int32_t length() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    const char* data() const { return bytes(); }
    const char* c_str() const { return bytes(); }
    // Writable characters, for filling a string made with TextString(n).
    char* mutableData() { return bytes(); }
    char At(int32_t index) const { return bytes()[index]; }

    void Append(const char* text);
    void Append(const TextString& text) { AppendBytes(text.data(), text.length()); }
    void AppendBytes(const char* buffer, int32_t n);
    void AppendChar(char ch) { AppendBytes(&ch, 1); }
    void Clear();
    void RemoveRange(int32_t start, int32_t n);
    // Removes the last n characters.
    void Truncate(int32_t n);
    // Cuts after the last ch, and ch itself too unless keepChar; nothing when ch is absent.
    void CutAtLast(char ch, bool keepChar);

    bool Equals(const char* text) const;
    bool Equals(const TextString& text) const { return Equals(text.data()); }
    bool EqualsNoCase(const char* text) const;
    bool EqualsNoCase(const TextString& text) const { return EqualsNoCase(text.data()); }
    bool StartsWith(const char* text, bool noCase = false) const;
    bool EndsWith(const char* text, bool noCase = false) const;

    // -1 when absent or when from is at or past the end.
    int32_t FindChar(char ch, int32_t from = 0) const;
    // First start at or after from where text matches, -1 if none.
    int32_t Find(const char* text, bool noCase = false, int32_t from = 0) const;
    // Returns the number replaced.
    int32_t ReplaceChar(char from, char to);
    // ASCII letters only; positions outside the string are ignored.
    void ToLowerAt(int32_t pos);
    void ToUpperAt(int32_t pos);

    double ToNumber() const;
    double ToNumber(int32_t start, int32_t n) const;

    // Decimal form without leading zeros.
    void AppendInt(int32_t value);
    // Fixed decimals (at most 6). Values within +-900000 are first cut, not rounded, to
    // hundredths, so 2.999 with 2 decimals gives 2.99 and 1.2345 with 3 gives 1.230.
    void AppendReal(double value, int32_t decimals);

    // length (32-bit), then the characters.
    int16_t Write(ByteSink& stream) const override;

private:
    void initFrom(const char* buffer, int32_t n);
    void setLength(int32_t n);
    void appendDigits(uint32_t value, uint32_t firstDivisor);

    // Set while leading zeros are being suppressed.
    int16_t digitFlag_ = 0;
};

} // namespace vt
