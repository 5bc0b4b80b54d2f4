/*
 * Keeps the text in HandleArray's block, with count_ as the length and one byte more behind it for
 * the closing zero. Constructors that copy and the Append methods end in AppendBytes, which grows
 * the block through setLength and then copies. Clear, Truncate and CutAtLast go through setLength
 * too, so the terminator moves with the length. Growth that fails is not reported: the text keeps
 * its old length. Numbers are written digit by digit in appendDigits, which reads digitFlag_, so
 * its callers set that flag first.
 */
#include "core/text_string.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/ascii_case.h"
#include "core/byte_utils.h"
#include "core/parse_number.h"
#include "core/truncate_int32.h"

namespace vt {

// The base is built with one element, which is the terminator; count_ then goes back to 0 because
// lengths leave it out.
TextString::TextString() : HandleArray(1, 1, 128) { count_ = 0; }

TextString::TextString(const char* text) : HandleArray(1, 1, StringLength(text) + 2) {
    initFrom(text, StringLength(text));
}

TextString::TextString(const char* buffer, int32_t n) : HandleArray(1, 1, 128) { initFrom(buffer, n); }

// A null buffer stays null instead of being offset by start, so initFrom still recognises it and
// leaves the string empty.
TextString::TextString(const char* buffer, int32_t start, int32_t n) : HandleArray(1, 1, 0) {
    initFrom(buffer ? buffer + start : nullptr, n);
}

// A negative n counts as 0, which still leaves the one byte for the terminator.
TextString::TextString(int32_t n) : HandleArray(1, std::max(n, 0) + 1, 0) { count_ = std::max(n, 0); }

void TextString::initFrom(const char* buffer, int32_t n) {
    count_ = 0;
    if (buffer && n > 0) AppendBytes(buffer, n);
}

// The block is zero-filled at construction and the terminator is rewritten on every change.
void TextString::setLength(int32_t n) {
    ResizeTo(n);
    // The zero is written only when the resize reached n; otherwise bytes()[n] could lie outside
    // the block.
    if (count_ == n) bytes()[n] = 0;
}

void TextString::Append(const char* text) { AppendBytes(text, StringLength(text)); }

void TextString::AppendBytes(const char* buffer, int32_t n) {
    if (!buffer || n <= 0 || !handle_) return;
    // The bytes may come from this very string, whose block can move when it grows.
    const char* own = bytes();
    const bool inside = buffer >= own && buffer <= own + count_;
    const int64_t offset = buffer - own;
    const int32_t oldLength = count_;
    // Added in 64 bits so that the sum cannot wrap; the limit of INT32_MAX - 1 leaves room for the
    // terminator.
    if (int64_t{oldLength} + n > INT32_MAX - 1) return;
    setLength(oldLength + n);
    if (count_ != oldLength + n) return;
    const char* source = inside ? bytes() + offset : buffer;
    std::memmove(bytes() + oldLength, source, static_cast<size_t>(n));
}

void TextString::Clear() { setLength(0); }

void TextString::RemoveRange(int32_t start, int32_t n) {
    if (start < 0 || start >= count_ || n <= 0) return;
    // Clamped by subtraction, so a huge n cannot overflow start + n. With length 5, start 3 and n
    // 10, two characters go.
    RemoveElements(start, std::min(n, count_ - start));
}

void TextString::Truncate(int32_t n) {
    if (n <= 0) return;
    setLength(std::max(count_ - n, 0));
}

// "a.b.c" cut at '.' becomes "a.b", or "a.b." with keepChar.
void TextString::CutAtLast(char ch, bool keepChar) {
    for (int32_t i = count_ - 1; i >= 0; --i) {
        if (bytes()[i] == ch) {
            setLength(keepChar ? i + 1 : i);
            return;
        }
    }
}

bool TextString::Equals(const char* text) const { return StringsEqual(data(), text, false); }

bool TextString::EqualsNoCase(const char* text) const { return StringsEqual(data(), text, true); }

namespace {

// The caller has checked that n characters are there on both sides; neither branch stops at a zero
// byte.
bool matchesAt(const char* s, const char* text, int32_t n, bool noCase) {
    if (!noCase) return std::memcmp(s, text, static_cast<size_t>(n)) == 0;
    for (int32_t i = 0; i < n; ++i) {
        if (AsciiLower(s[i]) != AsciiLower(text[i])) return false;
    }
    return true;
}

} // namespace

bool TextString::StartsWith(const char* text, bool noCase) const {
    const int32_t n = StringLength(text);
    if (count_ < n) return false;
    return n == 0 || matchesAt(data(), text, n, noCase);
}

bool TextString::EndsWith(const char* text, bool noCase) const {
    const int32_t n = StringLength(text);
    if (count_ < n) return false;
    return n == 0 || matchesAt(data() + (count_ - n), text, n, noCase);
}

int32_t TextString::FindChar(char ch, int32_t from) const {
    for (int32_t i = std::max(from, 0); i < count_; ++i) {
        if (bytes()[i] == ch) return i;
    }
    return -1;
}

int32_t TextString::Find(const char* text, bool noCase, int32_t from) const {
    const int32_t n = StringLength(text);
    // A text longer than the string makes count_ - n negative, so the loop never starts. An empty
    // text matches at once, even at the very end.
    for (int32_t i = std::max(from, 0); i <= count_ - n; ++i) {
        if (matchesAt(data() + i, text, n, noCase)) return i;
    }
    return -1;
}

int32_t TextString::ReplaceChar(char from, char to) {
    int32_t replaced = 0;
    for (int32_t i = 0; i < count_; ++i) {
        if (bytes()[i] == from) {
            bytes()[i] = to;
            ++replaced;
        }
    }
    return replaced;
}

void TextString::ToLowerAt(int32_t pos) {
    if (pos >= 0 && pos < count_) bytes()[pos] = AsciiLower(bytes()[pos]);
}

void TextString::ToUpperAt(int32_t pos) {
    if (pos >= 0 && pos < count_) bytes()[pos] = AsciiUpper(bytes()[pos]);
}

double TextString::ToNumber() const { return ParseNumber(data(), 0, count_); }

double TextString::ToNumber(int32_t start, int32_t n) const {
    // start may equal the length: it then points at the terminator and reads as 0. n needs no
    // clamp because ParseNumber stops at the end of the text.
    if (start < 0 || start > count_) return 0.0;
    return ParseNumber(data(), start, n);
}

// Writes value's digits from firstDivisor down to 10 and then the last digit, each digit
// counted by subtraction; zeros are skipped while the digit flag is set.
void TextString::appendDigits(uint32_t value, uint32_t firstDivisor) {
    // value must be below ten times firstDivisor, or a digit would run past '9'. 305 from
    // 1000000000 skips the leading zeros, writes 3 and clears the flag, so the 0 at divisor 10 is
    // kept; the 5 follows outside the loop, which is also why 0 prints as "0".
    for (uint32_t divisor = firstDivisor; divisor >= 10; divisor /= 10) {
        char digit = '0';
        while (value >= divisor) {
            value -= divisor;
            ++digit;
        }
        if (digit != '0' || !digitFlag_) {
            AppendChar(digit);
            digitFlag_ = 0;
        }
    }
    AppendChar(static_cast<char>('0' + value));
}

void TextString::AppendInt(int32_t value) {
    digitFlag_ = 1;
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        AppendChar('-');
        // Negated as unsigned, so INT32_MIN gives 2147483648 without overflow.
        magnitude = 0u - magnitude;
    }
    appendDigits(magnitude, 1000000000u);
}

void TextString::AppendReal(double value, int32_t decimals) {
    int32_t integerPart;
    const bool cut = value >= -900000.0 && value <= 900000.0;
    if (cut) {
        // The range test keeps value * 1000 within 900000000, which fits in 32 bits. -0.5 becomes
        // -500, then -50, and value is -0.5 again with integer part 0.
        int32_t t = static_cast<int32_t>(value * 1000.0);
        t /= 10;
        value = t * 0.01;
        integerPart = t / 100;
    } else {
        integerPart = truncateToInt32(value);
    }
    // AppendInt(0) writes no sign, so -0.5 gets its minus here. -0.004 was already cut to 0 and
    // prints without one.
    if (integerPart == 0 && value < 0) AppendChar('-');
    AppendInt(truncateToInt32(value));
    if (decimals <= 0) return;

    decimals = std::min(decimals, 6);
    // Far outside the cut range the integer part may have saturated; the fraction is still
    // that of the value itself.
    double fraction = std::fabs(value - (cut ? static_cast<double>(integerPart) : std::trunc(value)));
    // NaN, or an infinity minus itself, must not reach the unsigned conversion below; the decimals
    // then print as zeros.
    if (!(fraction == fraction)) fraction = 0.0;
    uint32_t limit = 1;
    for (int32_t i = 0; i < decimals; ++i) {
        fraction *= 10.0;
        limit *= 10;
    }
    AppendChar('.');
    // Zeros after the point count: with 2 decimals a fraction of 5 must come out as "05".
    digitFlag_ = 0;
    // The small bias absorbs representation error (0.23 * 1000 = 229.99999...); it must
    // not carry a fraction like .9999999 over into an extra digit.
    uint32_t v = static_cast<uint32_t>(fraction + 0.00001);
    v = std::min(v, limit - 1);
    appendDigits(v, limit / 10);
}

int16_t TextString::Write(ByteSink& stream) const {
    // The first nonzero status ends the write and is returned. The terminator is not written.
    if (int16_t status = stream.putInt32(count_)) return status;
    return count_ > 0 ? stream.putBytes(data(), count_) : int16_t{0};
}

} // namespace vt
