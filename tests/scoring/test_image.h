#pragma once
// Hand-made History.bin images for the scoring-pass tests.
#include <cstdint>
#include <string>
#include <vector>

#include "core/mem_handle.h"
#include "database/history_format.h"
#include "tests/scoring/test_series.h"

namespace vt::testing {

struct ImageStock {
    std::string symbol;
    std::vector<Bar> bars; // newest first; prices in cents when below 655.36
    int32_t shortTermField = 0;
    int32_t longTermField = 0;
};

inline uint16_t cents(double price) { return static_cast<uint16_t>(price * 100.0 + 0.5); }

inline std::vector<uint8_t> imageBytes(const std::vector<ImageStock>& stocks) {
    using namespace history;
    const int32_t records = static_cast<int32_t>(stocks.size()) + 1;
    int32_t totalBars = 0;
    for (const ImageStock& s : stocks) totalBars += static_cast<int32_t>(s.bars.size());
    std::vector<uint8_t> image(static_cast<size_t>(records * kIndexRecordSize + totalBars * kDailyBarSize), 0);
    int32_t firstBar = 0;
    for (size_t k = 0; k < stocks.size(); ++k) {
        const ImageStock& s = stocks[k];
        uint8_t* record = image.data() + k * kIndexRecordSize;
        for (size_t i = 0; i < s.symbol.size() && i < 7; ++i) record[kSymbolOffset + i] = static_cast<uint8_t>(s.symbol[i]);
        record[kNameOffset] = 'N';
        writeI32(record + kShortTermScoreOffset, s.shortTermField);
        writeI32(record + kLongTermScoreOffset, s.longTermField);
        writeI32(record + kFirstBarOffset, firstBar);
        int32_t day = 0;
        for (const Bar& b : s.bars) {
            DailyBar bar;
            bar.day = static_cast<uint8_t>(1 + day % 28);
            bar.month = static_cast<uint8_t>(1 + (day / 28) % 12);
            bar.yearWord = static_cast<uint16_t>(2008 - day / 336);
            bar.open = cents(b.open);
            bar.close = cents(b.close);
            bar.high = b.open > b.close ? bar.open : bar.close;
            bar.low = b.open > b.close ? bar.close : bar.open;
            bar.volume = b.volume;
            encodeBar(bar, image.data() + records * kIndexRecordSize + (firstBar + day) * kDailyBarSize);
            ++day;
        }
        firstBar += static_cast<int32_t>(s.bars.size());
    }
    writeI32(image.data() + (records - 1) * kIndexRecordSize + kFirstBarOffset, firstBar);
    return image;
}

// The image in a movable block, as the database adopts it.
inline MemHandle imageBlock(const std::vector<ImageStock>& stocks) {
    const std::vector<uint8_t> bytes = imageBytes(stocks);
    MemHandle block = mem::Alloc(1, static_cast<int32_t>(bytes.size()), 0, false);
    auto* p = static_cast<uint8_t*>(mem::Lock(block));
    for (size_t i = 0; i < bytes.size(); ++i) p[i] = bytes[i];
    mem::Unlock(block);
    return block;
}

} // namespace vt::testing
