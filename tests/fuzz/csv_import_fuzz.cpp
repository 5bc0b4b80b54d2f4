// Any bytes as a daily CSV file, its first byte choosing the volume divisor; every line through
// the field splitter and every field through the decimal reader as well.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/veltrasco-feed/csv_feed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    const int64_t divisor = (data[0] & 3) == 0 ? 1 : (data[0] & 3) == 1 ? 100 : 1000;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<vt::feed::FeedBar> bars;
    std::vector<std::string> problems;
    const bool ok = vt::feed::readCsvPrices("FUZZ.csv", text, divisor, bars, problems);
    if (ok != problems.empty()) __builtin_trap();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        bool clean = true;
        for (const std::string& field : vt::feed::splitCsvLine(text.substr(start, end - start), &clean)) {
            int64_t millionths = 0;
            (void)vt::feed::parseDecimal(field, millionths);
        }
        start = end + 1;
    }
    return 0;
}
