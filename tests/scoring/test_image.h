#pragma once
// Hand-made History.bin images for the scoring-pass tests.
#include <cstdint>
#include <string>
#include <vector>

#include "core/mem_handle.h"
#include "database/history_format.h"
#include "tests/database/adopt_image.h"
#include "tests/database/test_image.h"
#include "tests/scoring/test_series.h"

namespace vt::testing {

struct ImageStock {
    std::string symbol;
    std::vector<Bar> bars; // newest first; prices in cents when below 655.36
    int32_t shortTermField = 0;
    int32_t longTermField = 0;
};

inline uint16_t cents(double price) { return static_cast<uint16_t>(price * 100.0 + 0.5); }

// Packed by the database tests' packer: a symbol of at most 7 characters, the name "N", the
// two score fields, and the bars dated one a day by position (28-day months).
inline std::vector<uint8_t> imageBytes(const std::vector<ImageStock>& stocks) {
    std::vector<dbtest::TestRecord> records;
    for (const ImageStock& s : stocks) {
        dbtest::TestRecord record;
        record.symbol = s.symbol.substr(0, 7);
        record.name = "N";
        record.shortTerm = s.shortTermField;
        record.longTerm = s.longTermField;
        int32_t day = 0;
        for (const Bar& b : s.bars) {
            history::DailyBar bar;
            bar.day = static_cast<uint8_t>(1 + day % 28);
            bar.month = static_cast<uint8_t>(1 + (day / 28) % 12);
            bar.yearWord = static_cast<uint16_t>(2008 - day / 336);
            bar.open = cents(b.open);
            bar.close = cents(b.close);
            bar.high = b.open > b.close ? bar.open : bar.close;
            bar.low = b.open > b.close ? bar.close : bar.open;
            bar.volume = b.volume;
            record.bars.push_back(bar);
            ++day;
        }
        records.push_back(std::move(record));
    }
    return dbtest::packImage(records);
}

// The image in a movable block, as the database adopts it.
inline MemHandle imageBlock(const std::vector<ImageStock>& stocks) { return blockOf(imageBytes(stocks)); }

} // namespace vt::testing
