/*
 * Validates the byte layout of a history image in one forward pass over the index and a second
 * over the first-bar values. The first pass finds the terminator, which fixes where the daily area
 * starts and how many bars it can hold; the second needs that bar count as its upper limit. The
 * first broken rule ends the check with a fault and a readable reason, so the counts are filled in
 * only when every rule held. The image is only read.
 */
#include "database/image_check.h"

#include "database/history_format.h"

namespace vt {

const char* imageFaultName(ImageFault fault) {
    switch (fault) {
    case ImageFault::None: return "sound";
    case ImageFault::NotByteBlock: return "not a byte block";
    case ImageFault::TruncatedIndex: return "truncated index";
    case ImageFault::NoTerminator: return "no terminator";
    case ImageFault::DailyAreaNotWholeBars: return "daily area not whole bars";
    case ImageFault::BarsOutOfRange: return "bars out of range";
    case ImageFault::DecreasingFirstBars: return "decreasing first-bar values";
    }
    return "unknown fault";
}

namespace {

// Leaves both counts at 0, so a failed result carries no partial figures.
ImageCheck fail(ImageFault fault, std::string detail) {
    ImageCheck check;
    check.fault = fault;
    check.reason = imageFaultName(fault);
    if (!detail.empty()) check.reason += ": " + detail;
    return check;
}

// The caller must already know that the whole record lies inside the image. Symbol bytes outside
// printable ASCII become '?', which keeps the reason text printable whatever the image holds.
std::string recordLabel(const uint8_t* bytes, int32_t index) {
    history::IndexRecord record(const_cast<uint8_t*>(bytes + int64_t{index} * history::kIndexRecordSize));
    std::string label = "record " + std::to_string(index);
    if (record.isTerminator()) return label + " (terminator)";
    std::string symbol;
    for (int32_t i = 0; i < record.symbolLength(); ++i) {
        const char ch = record.symbolField()[i];
        symbol += (ch >= 32 && ch < 127) ? ch : '?';
    }
    return label + " (" + symbol + ")";
}

} // namespace

ImageCheck checkHistoryImage(const uint8_t* bytes, int64_t size) {
    using namespace history;
    if (!bytes || size <= 0) return fail(ImageFault::TruncatedIndex, "the image is empty");

    // The index area: records until one whose first byte is 0.
    int64_t records = 0;
    for (;;) {
        const int64_t offset = records * kIndexRecordSize;
        // Landing exactly on the end means whole records without a terminator: 152 bytes with two
        // ordinary records stop here, while 160 bytes fail the next test, inside record 2.
        if (offset >= size) {
            return fail(ImageFault::NoTerminator,
                        std::to_string(records) + " records fill the image and none is a terminator");
        }
        if (offset + kIndexRecordSize > size) {
            return fail(ImageFault::TruncatedIndex, "the image ends inside record " + std::to_string(records) +
                                                        " at byte " + std::to_string(size));
        }
        ++records;
        if (bytes[offset] == 0) break;
    }
    // Keeps the narrowing casts of the record number and count below lossless.
    if (records > INT32_MAX) return fail(ImageFault::TruncatedIndex, "too many records");

    const int64_t dailyStart = records * kIndexRecordSize;
    const int64_t dailySize = size - dailyStart;
    if (dailySize % kDailyBarSize != 0) {
        return fail(ImageFault::DailyAreaNotWholeBars, "the daily area holds " + std::to_string(dailySize) +
                                                           " bytes, not a multiple of 16");
    }
    const int64_t dailyBars = dailySize / kDailyBarSize;

    // First-bar values, the terminator's total included, rise and stay inside the daily area.
    int64_t previous = 0;
    for (int64_t k = 0; k < records; ++k) {
        const IndexRecord record(const_cast<uint8_t*>(bytes + k * kIndexRecordSize));
        const int64_t first = record.firstBar();
        const int32_t index = static_cast<int32_t>(k);
        // A value equal to dailyBars is allowed, being one past the last bar. With 200 bytes and
        // two records, the daily area starts at 152 and holds 3 bars, so a terminator value of 3
        // passes and 4 fails.
        if (first < 0 || first > dailyBars) {
            return fail(ImageFault::BarsOutOfRange, recordLabel(bytes, index) + " starts at bar " +
                                                        std::to_string(first) + ", the daily area holds " +
                                                        std::to_string(dailyBars) + " bars");
        }
        // Equal neighbours pass and describe a record without bars.
        if (first < previous) {
            return fail(ImageFault::DecreasingFirstBars, recordLabel(bytes, index) + " starts at bar " +
                                                             std::to_string(first) + ", before bar " +
                                                             std::to_string(previous) + " of the record before it");
        }
        previous = first;
    }

    ImageCheck check;
    check.indexRecordCount = static_cast<int32_t>(records);
    // After the loop, previous holds the terminator's value, which may be below dailyBars.
    check.totalBars = static_cast<int32_t>(previous);
    return check;
}

} // namespace vt
