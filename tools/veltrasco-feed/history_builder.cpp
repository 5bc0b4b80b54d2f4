/*
 * Packs records into one zero-filled buffer in two passes: the first checks every record and
 * counts the bars, the second writes. The count fixes where the daily area begins, so the caller's
 * image stays untouched until every record has passed. One running bar number ties the two areas
 * together, being stored in each index record and also placing the bars. Records keep the caller's
 * order; sorting is a separate step.
 */
#include "tools/veltrasco-feed/history_builder.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "database/history_format.h"

namespace vt::feed {

using namespace history;

void sortRecords(std::vector<FeedRecord>& records) {
    std::sort(records.begin(), records.end(),
              [](const FeedRecord& a, const FeedRecord& b) { return a.symbol < b.symbol; });
}

void encodeFeedBar(const FeedBar& bar, uint8_t* out) {
    // One flag covers all four prices, so a single high one moves the whole bar to whole units: a
    // high of 70000 cents and a low of 65010 are stored as 700 and 650.
    const bool whole = std::max({bar.open, bar.high, bar.low, bar.close}) > kMaxCentsPrice;
    auto word = [whole](int32_t cents) {
        const int32_t v = whole ? cents / 100 : cents;
        return static_cast<uint16_t>(std::clamp(v, 0, 65535));
    };
    DailyBar packed;
    packed.day = static_cast<uint8_t>(dateDay(bar.date));
    packed.month = static_cast<uint8_t>(dateMonth(bar.date));
    packed.yearWord = static_cast<uint16_t>((dateYear(bar.date) & kYearMask) | (whole ? kWholeUnitsFlag : 0));
    packed.open = word(bar.open);
    packed.high = word(bar.high);
    packed.low = word(bar.low);
    packed.close = word(bar.close);
    packed.volume = bar.volume;
    encodeBar(packed, out);
}

namespace {

bool checkRecord(const FeedRecord& record, std::string& error) {
    // A symbol as wide as the field is refused so that a zero byte remains after the text, and an
    // empty one because its field would look like the terminator's.
    if (record.symbol.empty() || record.symbol.size() >= kSymbolSize ||
        record.symbol.find('\0') != std::string::npos) {
        error = "symbol \"" + record.symbol + "\" must have 1 to 7 characters";
        return false;
    }
    if (record.name.size() >= kNameSize || record.name.find('\0') != std::string::npos) {
        error = record.symbol + ": name longer than 31 characters";
        return false;
    }
    for (const FeedBar& bar : record.bars) {
        const int32_t y = dateYear(bar.date), m = dateMonth(bar.date), d = dateDay(bar.date);
        if (y < 1 || y > kYearMask || m < 1 || m > 12 || d < 1 || d > 31) {
            error = record.symbol + ": date " + std::to_string(bar.date) + " does not pack";
            return false;
        }
        for (int32_t price : {bar.open, bar.high, bar.low, bar.close}) {
            if (price < 0 || price > kMaxPriceCents) {
                error = record.symbol + ": price of " + std::to_string(price) + " cents cannot be stored";
                return false;
            }
        }
    }
    return true;
}

// Writes no terminator and checks no length: it relies on checkRecord having bounded the text and
// on the zero-filled image.
void putText(uint8_t* field, const std::string& text) {
    std::memcpy(field, text.data(), text.size());
}

// Hundredths of a percent, truncated towards zero: closes of 2000 then 2050 give 50 * 10000 / 2000
// = 250, or 2.50%. The product needs 64 bits, and a rise from 1 cent to a very high price needs
// the clamp.
int32_t changeHundredths(const std::vector<FeedBar>& bars) {
    if (bars.size() < 2) return 0;
    const int64_t c0 = bars[bars.size() - 1].close;
    const int64_t c1 = bars[bars.size() - 2].close;
    if (c1 <= 0) return 0;
    const int64_t change = (c0 - c1) * 10000 / c1;
    return static_cast<int32_t>(std::clamp<int64_t>(change, INT32_MIN, INT32_MAX));
}

// Divides by the days found, so a stock with 10 bars gets the mean of 10.
int32_t averageVolume(const std::vector<FeedBar>& bars) {
    int64_t sum = 0;
    int64_t k = 0;
    for (auto it = bars.rbegin(); it != bars.rend() && k < kAverageVolumeDays; ++it, ++k) sum += it->volume;
    return k > 0 ? static_cast<int32_t>(sum / k) : 0;
}

} // namespace

bool buildHistoryImage(const std::vector<FeedRecord>& records, std::vector<uint8_t>& image, std::string& error) {
    int64_t totalBars = 0;
    for (const FeedRecord& record : records) {
        if (!checkRecord(record, error)) return false;
        totalBars += static_cast<int64_t>(record.bars.size());
    }
    const int64_t indexBytes = (static_cast<int64_t>(records.size()) + 1) * kIndexRecordSize;
    const int64_t size = indexBytes + totalBars * kDailyBarSize;
    if (size > INT32_MAX) {
        error = "the image would exceed 2 GB";
        return false;
    }
    image.assign(static_cast<size_t>(size), 0);
    uint8_t* index = image.data();
    uint8_t* daily = image.data() + indexBytes;
    int32_t firstBar = 0;
    for (const FeedRecord& record : records) {
        putText(index + kSymbolOffset, record.symbol);
        putText(index + kNameOffset, record.name);
        if (!record.bars.empty()) {
            const FeedBar& latest = record.bars.back();
            writeI32(index + kCloseOffset, latest.close);
            writeI32(index + kChangeOffset, changeHundredths(record.bars));
            writeI32(index + kVolumeOffset, latest.volume);
            writeI32(index + kAverageVolumeOffset, averageVolume(record.bars));
        }
        // Records with 3 and 2 bars get 0 and 3, and the terminator 5, so a record's bar count is
        // the next number less its own. A record without bars has the same number as the next.
        writeI32(index + kFirstBarOffset, firstBar);
        for (auto it = record.bars.rbegin(); it != record.bars.rend(); ++it) {
            encodeFeedBar(*it, daily + int64_t{firstBar} * kDailyBarSize);
            ++firstBar;
        }
        index += kIndexRecordSize;
    }
    writeI32(index + kFirstBarOffset, firstBar); // the terminator: first byte 0, total bars
    error.clear();
    return true;
}

} // namespace vt::feed
