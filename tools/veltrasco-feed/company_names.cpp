/*
 * Makes up company names and symbols that do not repeat within one CompanyNamer. A name joins a
 * prefix, a noun of the sector and perhaps a legal suffix, all drawn from the caller's random
 * source; a symbol is cut from the words of a given name. Both methods try likely forms first and
 * record each result in a set, names_ or symbols_, whose insert tells whether it was still free.
 * When the likely forms are taken, names get a number and symbols get random letters.
 */
#include "tools/veltrasco-feed/company_names.h"

#include <vector>

namespace vt::feed {

namespace {

// Each sector needs all six nouns, since name() draws an index below 6.
const SectorInfo kSectors[kSectorCount] = {
    {"Technology", {"Systems", "Software", "Networks", "Data", "Digital", "Computing"}, 0.024, true},
    {"Semiconductors", {"Semiconductor", "Microdevices", "Silicon", "Circuits", "Photonics", "Devices"}, 0.030, true},
    {"Healthcare", {"Pharmaceuticals", "Therapeutics", "Biosciences", "Medical", "Health", "Diagnostics"}, 0.026, true},
    {"Energy", {"Energy", "Petroleum", "Oil & Gas", "Resources", "Drilling", "Pipeline"}, 0.022, false},
    {"Financials", {"Bancorp", "Financial", "Capital", "Insurance", "Trust", "Savings"}, 0.016, false},
    {"Industrials", {"Industries", "Manufacturing", "Machinery", "Aerospace", "Engineering", "Tool"}, 0.018, false},
    {"Consumer", {"Foods", "Brands", "Apparel", "Retail", "Restaurants", "Home Goods"}, 0.018, false},
    {"Utilities", {"Power", "Utilities", "Water", "Electric", "Gas & Light", "Energy Services"}, 0.011, false},
    {"Materials", {"Chemical", "Steel", "Mining", "Materials", "Paper", "Minerals"}, 0.022, false},
    {"Communications", {"Communications", "Media", "Wireless", "Broadcasting", "Telecom", "Publishing"}, 0.021, true},
    {"Transport", {"Freight", "Logistics", "Airlines", "Shipping", "Rail", "Motor Lines"}, 0.020, false},
};

const char* const kPrefixes[] = {
    "Amber", "Apex", "Arbor", "Arden", "Ashford", "Aurora", "Bayside", "Beacon", "Birch", "Blue Ridge",
    "Brightwater", "Brookfield", "Calder", "Cardinal", "Cedar", "Clearwater", "Coastal", "Cobalt", "Copper",
    "Crescent", "Crestline", "Dunmore", "Eastfield", "Elmstead", "Emberly", "Evergreen", "Fairhaven", "Falcon",
    "Fernwood", "Foxhall", "Frontier", "Garnet", "Glenmoor", "Granite", "Greystone", "Halcyon", "Harbor",
    "Hawthorne", "Heritage", "Highland", "Hollis", "Ironbridge", "Juniper", "Kestrel", "Keystone", "Lakemont",
    "Larkspur", "Linden", "Lodestar", "Lumen", "Maple", "Marlow", "Meridian", "Midvale", "Monarch", "Northgate",
    "Oakmont", "Orchard", "Osprey", "Palisade", "Pembrook", "Pinecrest", "Prairie", "Quarry", "Radiant",
    "Ravenwood", "Redfern", "Ridgeway", "Rivermark", "Rockport", "Saffron", "Sagebrush", "Seabright",
    "Silverline", "Skyview", "Southport", "Stonegate", "Sunbury", "Tamarack", "Thornbury", "Tidewater",
    "Timberline", "Trident", "Upland", "Valewood", "Verity", "Westbrook", "Whitmore", "Willow", "Windward",
    "Wyncote", "Yarrow", "Zenith",
};

// Inc and Corp fill two of the ten slots each, so they come up more often than the others; the
// empty entry gives a name without a suffix.
const char* const kSuffixes[] = {"Inc", "Corp", "Co", "Group", "Holdings", "Ltd", "Corporation", "Inc", "Corp", ""};

constexpr int32_t kPrefixCount = sizeof kPrefixes / sizeof kPrefixes[0];
constexpr int32_t kSuffixCount = sizeof kSuffixes / sizeof kSuffixes[0];
constexpr size_t kMaxName = 31;

// Splits at anything but an ASCII letter and upper-cases the rest: "Oil & Gas" gives OIL and GAS.
// The added space closes the last word.
std::vector<std::string> letterWords(const std::string& name) {
    std::vector<std::string> words;
    std::string word;
    for (char ch : name + " ") {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        if (ch >= 'A' && ch <= 'Z') {
            word += ch;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

} // namespace

// Maps any number to a table index, negatives included: with a count of 11, 11 gives 0, and -1
// leaves remainder -1, which becomes 10.
const SectorInfo& sectorInfo(int32_t sector) { return kSectors[((sector % kSectorCount) + kSectorCount) % kSectorCount]; }

std::string CompanyNamer::name(FeedRandom& random, int32_t sector) {
    const SectorInfo& info = sectorInfo(sector);
    std::string result;
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::string text = kPrefixes[random.below(kPrefixCount)];
        text += ' ';
        text += info.nouns[random.below(6)];
        const std::string suffix = kSuffixes[random.below(kSuffixCount)];
        // A suffix that would pass the limit is dropped whole: Brightwater Pharmaceuticals has 27
        // characters, so Inc makes 31 and stays, while Corp would make 32.
        if (!suffix.empty() && text.size() + 1 + suffix.size() <= kMaxName) text += ' ' + suffix;
        if (text.size() > kMaxName) text.resize(kMaxName);
        if (names_.insert(text).second) return text;
        result = text;
    }
    // Crowded: number the name.
    for (int32_t n = 2;; ++n) {
        std::string base = result;
        const std::string tag = " " + std::to_string(n);
        // Shortens the name, not the number: a 31-character name is cut to 29 to take " 2".
        if (base.size() + tag.size() > kMaxName) base.resize(kMaxName - tag.size());
        if (names_.insert(base + tag).second) return base + tag;
    }
}

std::string CompanyNamer::symbol(FeedRandom& random, const std::string& name) {
    std::vector<std::string> words = letterWords(name);
    if (words.empty()) words.push_back("X");
    const std::string& a = words[0];
    // A name of one word leaves b empty; substr(0, n) accepts that and just gives shorter
    // candidates.
    const std::string b = words.size() > 1 ? words[1] : std::string();
    std::vector<std::string> candidates;
    // A few old names hold the short symbols.
    if (random.chance(0.02)) candidates.push_back(a.substr(0, 1));
    if (random.chance(0.06)) candidates.push_back(a.substr(0, 1) + b.substr(0, 1));
    // The order is the preference. Amber Systems tries AMB, ASY, AMBE, AMSY, ASYS, AMBS, AMBER and
    // AMSYS, unless a one- or two-letter form added above was still free.
    candidates.push_back(a.substr(0, 3));
    candidates.push_back(a.substr(0, 1) + b.substr(0, 2));
    candidates.push_back(a.substr(0, 4));
    candidates.push_back(a.substr(0, 2) + b.substr(0, 2));
    candidates.push_back(a.substr(0, 1) + b.substr(0, 3));
    candidates.push_back(a.substr(0, 3) + b.substr(0, 1));
    candidates.push_back(a.substr(0, 5));
    candidates.push_back(a.substr(0, 2) + b.substr(0, 3));
    for (const std::string& candidate : candidates) {
        if (candidate.empty() || candidate.size() > 5) continue;
        if (symbols_.insert(candidate).second) return candidate;
    }
    // Last resort: the first letter plus random ones, 3 to 5 in all, drawn anew on each clash. The
    // loop can end only while some symbol with that first letter is free.
    for (;;) {
        std::string text = a.substr(0, 1);
        const uint32_t length = 3 + random.below(3);
        while (text.size() < length) text += static_cast<char>('A' + random.below(26));
        if (symbols_.insert(text).second) return text;
    }
}

} // namespace vt::feed
