#pragma once
// Plausible invented company names and unique ticker symbols for generated markets.
#include <cstdint>
#include <set>
#include <string>

#include "tools/veltrasco-feed/feed_random.h"

namespace vt::feed {

constexpr int32_t kSectorCount = 11;

struct SectorInfo {
    const char* name;
    const char* nouns[6];
    double volatility; // idiosyncratic daily volatility scale
    bool technology;   // part of the technology-heavy index
};

const SectorInfo& sectorInfo(int32_t sector);

class CompanyNamer {
public:
    // A name of at most 31 characters, unique among the names this namer gave.
    std::string name(FeedRandom& random, int32_t sector);
    // A symbol of 1 to 5 capital letters drawn from the name, unique among the symbols
    // this namer gave.
    std::string symbol(FeedRandom& random, const std::string& name);

private:
    std::set<std::string> names_;
    std::set<std::string> symbols_;
};

} // namespace vt::feed
