#pragma once
// The one check an image from outside passes before anything reads it: a downloaded or
// loaded History.bin is untrusted. After it passes, every record's run of bars lies inside
// the daily area, so lookups need no bounds tests of their own.
#include <cstdint>
#include <string>

namespace vt {

enum class ImageFault {
    None = 0,
    NotByteBlock,        // the block's elements are not single bytes
    TruncatedIndex,      // the image ends inside the index area
    NoTerminator,        // the index records run to the end without a terminator
    DailyAreaNotWholeBars, // the daily area is not a whole number of 16-byte bars
    BarsOutOfRange,      // a first-bar value is negative or past the daily area
    DecreasingFirstBars, // a first-bar value is below the one before it
};

struct ImageCheck {
    ImageFault fault = ImageFault::None;
    int32_t indexRecordCount = 0; // N + 1, terminator included
    int32_t totalBars = 0;        // the terminator's first-bar value
    std::string reason;           // empty when the image is sound

    bool ok() const { return fault == ImageFault::None; }
};

// Short name of a fault, e.g. "truncated index".
const char* imageFaultName(ImageFault fault);

ImageCheck checkHistoryImage(const uint8_t* bytes, int64_t size);

} // namespace vt
