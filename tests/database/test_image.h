/*
 * Builds a history image in memory from test records: one fixed-size index record per symbol, a
 * terminator record, then the bars of all symbols back to back. makeBar fills one bar, simpleBars
 * makes a run of them, stock wraps a run in a record, and packImage turns a list of records into
 * bytes. bytesOf copies the contents of a memory block into the same kind of byte vector.
 */
#pragma once
// Hand-made History.bin images for the database tests: records with explicit fields and
// bars, packed through the layout header, plus a few helpers around the image block.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/mem_handle.h"
#include "database/history_format.h"
#include "tests/database/adopt_image.h"

namespace vt::dbtest {

struct TestRecord {
    std::string symbol;
    std::string name;
    int32_t close = 0;
    int32_t change = 0;
    int32_t volume = 0;
    int32_t averageVolume = 0;
    int32_t shortTerm = 0;
    int32_t longTerm = 0;
    std::vector<history::DailyBar> bars; // newest first
    uint8_t reserved[8] = {};
};

inline history::DailyBar makeBar(int32_t date, uint16_t open, uint16_t high, uint16_t low, uint16_t close,
                                 int32_t volume, bool wholeUnits = false) {
    history::DailyBar bar;
    bar.day = static_cast<uint8_t>(history::dateDay(date));
    bar.month = static_cast<uint8_t>(history::dateMonth(date));
    // Year and whole-units flag share one word. The flag only marks the bar; the price words are
    // stored as passed, without rescaling.
    bar.yearWord = static_cast<uint16_t>(history::dateYear(date) | (wholeUnits ? history::kWholeUnitsFlag : 0));
    bar.open = open;
    bar.high = high;
    bar.low = low;
    bar.close = close;
    bar.volume = volume;
    return bar;
}

// n bars of one symbol, newest first, on consecutive days of one month, each close word
// base + i.
inline std::vector<history::DailyBar> simpleBars(int32_t n, uint16_t base = 1000, int32_t volume = 5000) {
    std::vector<history::DailyBar> bars;
    for (int32_t i = 0; i < n; ++i) {
        const auto c = static_cast<uint16_t>(base + i);
        // Dates are distinct and descending for n up to 28: i = 0 is 28 October 2008, i = 27 is 1
        // October.
        bars.push_back(makeBar(history::packDate(2008, 10, 28 - (i % 28)), c, static_cast<uint16_t>(c + 5),
                               static_cast<uint16_t>(c - 5), c, volume + i));
    }
    return bars;
}

// The close of 1000 equals the newest close word from simpleBars; fields not set here stay zero.
inline TestRecord stock(const std::string& symbol, const std::string& name, int32_t bars = 3) {
    TestRecord record;
    record.symbol = symbol;
    record.name = name;
    record.close = 1000;
    record.bars = simpleBars(bars);
    return record;
}

// The records, the terminator (its reserved bytes and name as given) and the bars.
inline std::vector<uint8_t> packImage(const std::vector<TestRecord>& records) {
    using namespace history;
    // Counting the bars first lets the image be allocated once, so p stays valid throughout.
    size_t bars = 0;
    for (const TestRecord& r : records) bars += r.bars.size();
    const size_t indexBytes = (records.size() + 1) * kIndexRecordSize;
    std::vector<uint8_t> image(indexBytes + bars * kDailyBarSize, 0);
    int32_t first = 0;
    uint8_t* p = image.data();
    for (const TestRecord& r : records) {
        // Longer text is cut to the field width; shorter text is padded by the zero fill.
        std::memcpy(p + kSymbolOffset, r.symbol.data(), std::min<size_t>(r.symbol.size(), kSymbolSize));
        std::memcpy(p + kNameOffset, r.name.data(), std::min<size_t>(r.name.size(), kNameSize));
        writeI32(p + kCloseOffset, r.close);
        writeI32(p + kChangeOffset, r.change);
        writeI32(p + kVolumeOffset, r.volume);
        writeI32(p + kAverageVolumeOffset, r.averageVolume);
        writeI32(p + kShortTermScoreOffset, r.shortTerm);
        writeI32(p + kLongTermScoreOffset, r.longTerm);
        std::memcpy(p + kReservedOffset, r.reserved, kReservedSize);
        // Written before the loop below advances first: records with 3 and 2 bars get 0 and 3, and
        // the terminator gets 5.
        writeI32(p + kFirstBarOffset, first);
        for (const DailyBar& bar : r.bars) encodeBar(bar, image.data() + indexBytes + size_t(first++) * kDailyBarSize);
        p += kIndexRecordSize;
    }
    // With the total here, the last record's bar count is also the next first-bar value minus its
    // own.
    writeI32(p + kFirstBarOffset, first);
    return image;
}

using vt::testing::blockOf;

inline std::vector<uint8_t> bytesOf(MemHandle block) {
    if (!block) return {};
    // Count is used as a byte length, so the block must hold one-byte elements.
    const auto* p = static_cast<const uint8_t*>(mem::ElementAt(block, 0, false));
    return std::vector<uint8_t>(p, p + mem::Count(block));
}

} // namespace vt::dbtest
