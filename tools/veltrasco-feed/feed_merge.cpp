/*
 * Merges two history images by symbol. Each image is checked, its records are gathered in one
 * sorted map, and a new image is laid out from that: index records, a terminator, then the bars.
 * The added image is collected second, so its records replace old ones of the same symbol. A
 * separate function picks the date to publish with the result.
 */
#include "tools/veltrasco-feed/feed_merge.h"

#include <climits>
#include <map>

#include "database/history_format.h"
#include "database/image_check.h"
#include "tools/veltrasco-feed/feed_calendar.h"

namespace vt::feed {
namespace {

// Points into an image without owning it, so the image must stay unchanged while the map is in
// use.
struct RecordBytes {
    const uint8_t* record = nullptr;
    const uint8_t* bars = nullptr;
    int64_t barCount = 0;
};

bool collect(const std::vector<uint8_t>& image, const char* what, std::map<std::string, RecordBytes>& out,
             std::string& error) {
    using namespace history;
    const ImageCheck check = checkHistoryImage(image.data(), static_cast<int64_t>(image.size()));
    if (!check.ok()) {
        error = std::string("the ") + what + " History.bin fails its check: " + check.reason;
        return false;
    }
    const uint8_t* daily = image.data() + int64_t{check.indexRecordCount} * kIndexRecordSize;
    // A record's bar count is the next record's first bar less its own, so the last index record
    // only closes the list: first bars 0, 300, 550 mean counts of 300 and 250.
    for (int32_t k = 0; k + 1 < check.indexRecordCount; ++k) {
        const uint8_t* record = image.data() + int64_t{k} * kIndexRecordSize;
        const int32_t first = readI32(record + kFirstBarOffset);
        const int32_t next = readI32(record + kIndexRecordSize + kFirstBarOffset);
        const std::string symbol(reinterpret_cast<const char*>(record), size_t(fieldLength(record, kSymbolSize)));
        out[symbol] = RecordBytes{record, daily + int64_t{first} * kDailyBarSize, int64_t{next} - first};
    }
    return true;
}

} // namespace

bool mergeHistoryImages(const std::vector<uint8_t>& old, const std::vector<uint8_t>& added,
                        std::vector<uint8_t>& merged, std::string& error) {
    using namespace history;
    std::map<std::string, RecordBytes> records; // bytewise by symbol, as the builder sorts
    if (!collect(old, "existing", records, error) || !collect(added, "new", records, error)) return false;
    int64_t totalBars = 0;
    for (const auto& [symbol, bytes] : records) totalBars += bytes.barCount;
    const int64_t size = int64_t(records.size() + 1) * kIndexRecordSize + totalBars * kDailyBarSize;
    if (totalBars > INT32_MAX || size > INT32_MAX) {
        error = "the merged History.bin would pass 2 GB";
        return false;
    }
    // merged must be neither old nor added, because the map still points into both.
    merged.assign(static_cast<size_t>(size), 0);
    uint8_t* index = merged.data();
    uint8_t* daily = merged.data() + int64_t(records.size() + 1) * kIndexRecordSize;
    int32_t firstBar = 0;
    for (const auto& [symbol, bytes] : records) {
        std::copy(bytes.record, bytes.record + kIndexRecordSize, index);
        writeI32(index + kFirstBarOffset, firstBar);
        std::copy(bytes.bars, bytes.bars + bytes.barCount * kDailyBarSize, daily + int64_t{firstBar} * kDailyBarSize);
        firstBar += static_cast<int32_t>(bytes.barCount);
        index += kIndexRecordSize;
    }
    writeI32(index + kFirstBarOffset, firstBar); // the terminator
    error.clear();
    return true;
}

// Packed dates compare in calendar order. When no bar is newer, the old date moves on by one day,
// as from 2008-10-31 to 2008-11-01, so the result is later than oldDate.
int32_t nextFeedDate(int32_t newestBar, int32_t oldDate) {
    if (newestBar > oldDate) return newestBar;
    return civilFromDays(daysFromCivil(history::dateYear(oldDate), history::dateMonth(oldDate),
                                       history::dateDay(oldDate)) +
                         1);
}

} // namespace vt::feed
