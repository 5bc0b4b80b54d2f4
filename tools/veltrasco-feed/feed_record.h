#pragma once
// One symbol's history as the feed tools gather it, before it is packed into an image.
#include <cstdint>
#include <string>
#include <vector>

namespace vt::feed {

// One trading day, prices in cents (exact: the stored form truncates to cents, or to whole
// units when a price of the bar exceeds 655.35).
struct FeedBar {
    int32_t date = 0; // year * 65536 + month * 256 + day
    int32_t open = 0;
    int32_t high = 0;
    int32_t low = 0;
    int32_t close = 0;
    int32_t volume = 0;
};

struct FeedRecord {
    std::string symbol; // 1 to 7 characters; "_" first for a market index
    std::string name;   // at most 31 characters
    std::vector<FeedBar> bars; // oldest first
};

// Highest price a bar can store: 65535 whole units.
constexpr int64_t kMaxPriceCents = 6553500;
// Above this a bar is stored in whole units.
constexpr int32_t kMaxCentsPrice = 65535;

} // namespace vt::feed
