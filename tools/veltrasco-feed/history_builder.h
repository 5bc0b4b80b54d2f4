#pragma once
// Packs feed records into a History.bin image: the index area (one record per symbol in the
// given order, then the terminator) and the daily area (each symbol's bars newest first).
// The record fields are derived from the bars: close and change from the two newest closes
// (in cents, so exact), the newest volume, and the mean volume of up to 50 newest days.
// Scores and the reserved bytes are left 0.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/veltrasco-feed/feed_record.h"

namespace vt::feed {

constexpr int32_t kAverageVolumeDays = 50;

// Records sorted bytewise by symbol, which puts the "_" indices after the stocks.
void sortRecords(std::vector<FeedRecord>& records);

// False, with a reason, when a record cannot be stored (symbol or name too long, empty
// symbol, a price beyond 65535 whole units, a date that does not pack, an image past 2 GB).
bool buildHistoryImage(const std::vector<FeedRecord>& records, std::vector<uint8_t>& image, std::string& error);

// The image's bars as stored: cents, or whole units when any price exceeds 655.35.
void encodeFeedBar(const FeedBar& bar, uint8_t* out);

} // namespace vt::feed
