#pragma once
// The History.bin layout, in one place. The file has no header: an index area of 76-byte
// records (one per symbol, then a terminator whose first byte is 0 and whose first-bar field
// holds the total bar count), followed by the daily area of 16-byte bars. Every integer is
// little-endian and every field is decoded byte by byte, so nothing depends on the host's
// byte order or on the alignment of the block.
//
// Index record (76 bytes)            Daily bar (16 bytes)
//   0  char[8]  symbol, NUL-ended      0  uint8   day
//   8  char[32] name, NUL-ended        1  uint8   month
//  40  int32    close, cents           2  uint16  year (bits 0-14), wholeUnits (bit 15)
//  44  int32    change, 1/100 %        4  uint16  open   } cents, or whole units
//  48  int32    last day's volume      6  uint16  high   } when the bar's
//  52  int32    average volume         8  uint16  low    } wholeUnits flag
//  56  int32    short-term score*1e4  10  uint16  close  } is set
//  60  int32    long-term score*1e4   12  int32   volume
//  64  8 bytes  reserved (kept as is)
//  72  int32    first bar, in bars from the start of the daily area
#include <cstdint>
#include <cstring>

namespace vt {
namespace history {

constexpr int32_t kIndexRecordSize = 76;
constexpr int32_t kDailyBarSize = 16;

constexpr int32_t kSymbolOffset = 0;
constexpr int32_t kSymbolSize = 8;
constexpr int32_t kNameOffset = 8;
constexpr int32_t kNameSize = 32;
constexpr int32_t kCloseOffset = 40;
constexpr int32_t kChangeOffset = 44;
constexpr int32_t kVolumeOffset = 48;
constexpr int32_t kAverageVolumeOffset = 52;
constexpr int32_t kShortTermScoreOffset = 56;
constexpr int32_t kLongTermScoreOffset = 60;
constexpr int32_t kReservedOffset = 64;
constexpr int32_t kReservedSize = 8;
constexpr int32_t kFirstBarOffset = 72;

constexpr int32_t kBarDayOffset = 0;
constexpr int32_t kBarMonthOffset = 1;
constexpr int32_t kBarYearOffset = 2;
constexpr int32_t kBarOpenOffset = 4;
constexpr int32_t kBarHighOffset = 6;
constexpr int32_t kBarLowOffset = 8;
constexpr int32_t kBarCloseOffset = 10;
constexpr int32_t kBarVolumeOffset = 12;

constexpr uint16_t kWholeUnitsFlag = 0x8000;
constexpr uint16_t kYearMask = 0x7FFF;

inline uint16_t readU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline int32_t readI32(const uint8_t* p) {
    const uint32_t v = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
    return static_cast<int32_t>(v);
}

inline void writeU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void writeI32(uint8_t* p, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Characters before the first NUL of a fixed-size text field; the whole field when there is
// none, so an unterminated field is still read within its bytes.
inline int32_t fieldLength(const uint8_t* field, int32_t size) {
    const void* nul = std::memchr(field, 0, static_cast<size_t>(size));
    return nul ? static_cast<int32_t>(static_cast<const uint8_t*>(nul) - field) : size;
}

// Packed date: year * 65536 + month * 256 + day.
constexpr int32_t packDate(int32_t year, int32_t month, int32_t day) {
    return (year << 16) | (month << 8) | day;
}
constexpr int32_t dateYear(int32_t date) { return date >> 16; }
constexpr int32_t dateMonth(int32_t date) { return (date >> 8) & 0xFF; }
constexpr int32_t dateDay(int32_t date) { return date & 0xFF; }

// One 16-byte bar exactly as stored.
struct DailyBar {
    uint8_t day = 0;
    uint8_t month = 0;
    uint16_t yearWord = 0; // year and the wholeUnits flag
    uint16_t open = 0;
    uint16_t high = 0;
    uint16_t low = 0;
    uint16_t close = 0;
    int32_t volume = 0;

    bool wholeUnits() const { return (yearWord & kWholeUnitsFlag) != 0; }
    int32_t year() const { return yearWord & kYearMask; }
    // (year word AND 0x7FFF) << 16 OR the first word (month * 256 + day).
    int32_t date() const {
        return ((yearWord & kYearMask) << 16) | (int32_t{month} << 8) | int32_t{day};
    }
};

inline DailyBar decodeBar(const uint8_t* p) {
    DailyBar bar;
    bar.day = p[kBarDayOffset];
    bar.month = p[kBarMonthOffset];
    bar.yearWord = readU16(p + kBarYearOffset);
    bar.open = readU16(p + kBarOpenOffset);
    bar.high = readU16(p + kBarHighOffset);
    bar.low = readU16(p + kBarLowOffset);
    bar.close = readU16(p + kBarCloseOffset);
    bar.volume = readI32(p + kBarVolumeOffset);
    return bar;
}

inline void encodeBar(const DailyBar& bar, uint8_t* p) {
    p[kBarDayOffset] = bar.day;
    p[kBarMonthOffset] = bar.month;
    writeU16(p + kBarYearOffset, bar.yearWord);
    writeU16(p + kBarOpenOffset, bar.open);
    writeU16(p + kBarHighOffset, bar.high);
    writeU16(p + kBarLowOffset, bar.low);
    writeU16(p + kBarCloseOffset, bar.close);
    writeI32(p + kBarVolumeOffset, bar.volume);
}

// A view of one index record inside an image; reads and writes go straight to its bytes.
// It stays valid while the image it points into is neither replaced nor resized.
class IndexRecord {
public:
    IndexRecord() = default;
    explicit IndexRecord(uint8_t* bytes) : p_(bytes) {}

    explicit operator bool() const { return p_ != nullptr; }
    uint8_t* bytes() const { return p_; }

    const char* symbolField() const { return reinterpret_cast<const char*>(p_ + kSymbolOffset); }
    int32_t symbolLength() const { return fieldLength(p_ + kSymbolOffset, kSymbolSize); }
    const char* nameField() const { return reinterpret_cast<const char*>(p_ + kNameOffset); }
    int32_t nameLength() const { return fieldLength(p_ + kNameOffset, kNameSize); }
    bool isTerminator() const { return p_[kSymbolOffset] == 0; }
    bool isIndex() const { return p_[kSymbolOffset] == '_'; }
    // Exact, case-sensitive, same length.
    bool symbolEquals(const char* text, int32_t length) const {
        if (length <= 0 || length > kSymbolSize || p_[kSymbolOffset] != static_cast<uint8_t>(text[0])) return false;
        return std::memcmp(symbolField(), text, static_cast<size_t>(length)) == 0 &&
               (length == kSymbolSize || p_[kSymbolOffset + length] == 0);
    }

    int32_t close() const { return readI32(p_ + kCloseOffset); }
    int32_t change() const { return readI32(p_ + kChangeOffset); }
    int32_t volume() const { return readI32(p_ + kVolumeOffset); }
    int32_t averageVolume() const { return readI32(p_ + kAverageVolumeOffset); }
    int32_t shortTermScore() const { return readI32(p_ + kShortTermScoreOffset); }
    int32_t longTermScore() const { return readI32(p_ + kLongTermScoreOffset); }
    int32_t firstBar() const { return readI32(p_ + kFirstBarOffset); }

    // The scoring pass writes its results here; the values are score * 10000, truncated.
    void setShortTermScore(int32_t value) const { writeI32(p_ + kShortTermScoreOffset, value); }
    void setLongTermScore(int32_t value) const { writeI32(p_ + kLongTermScoreOffset, value); }

private:
    uint8_t* p_ = nullptr;
};

} // namespace history
} // namespace vt
