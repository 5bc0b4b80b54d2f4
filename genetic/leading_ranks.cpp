#include "genetic/leading_ranks.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vt {

namespace {

void grow(std::vector<int32_t>& v, size_t n) {
    if (v.size() < n) v.resize(n);
}

// A key that sorts ascending as the score descends. The score rounded to float keeps the
// order (rounding never reverses two values) and fits the sort in four byte passes;
// scores that meet in one float are put in order afterwards by their exact values. Both
// zeros become the same key, as they compare equal.
uint32_t descendingKey(double score) {
    const float rounded = static_cast<float>(score) + 0.0f;
    const uint32_t bits = std::bit_cast<uint32_t>(rounded);
    const uint32_t ascending = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
    return ~ascending;
}

// Whether ranks first .. last all weigh the same bits.
bool sameWeight(const double* weightByRank, int32_t first, int32_t last) {
    if (!weightByRank) return false;
    const uint64_t w = std::bit_cast<uint64_t>(weightByRank[first]);
    for (int32_t r = first + 1; r <= last; ++r) {
        if (std::bit_cast<uint64_t>(weightByRank[r]) != w) return false;
    }
    return true;
}

// A leading row whose rank within its tie only the heap steps decide: the rest are still
// ranked, and the steps need only run until the tie's ranks are placed.
void holdForHeapSteps(RankScratch& scratch, int32_t row, int32_t firstRank) {
    if (scratch.tiedRows.empty() || firstRank < scratch.tiedFromRank) scratch.tiedFromRank = firstRank;
    scratch.tiedRows.push_back(row);
}

} // namespace

RankOutcome bucketLeadingRanks(const double* scores, int32_t count, int32_t leading, int32_t* ranks,
                               RankScratch& scratch, const double* weightByRank) {
    scratch.tiedRows.clear();
    if (count <= 0) return RankOutcome::Ranked;
    // Four running extremes, so that no comparison waits for the one before.
    double low[4] = {scores[0], scores[0], scores[0], scores[0]};
    double high[4] = {scores[0], scores[0], scores[0], scores[0]};
    bool defined = true;
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        for (int32_t l = 0; l < 4; ++l) {
            const double s = scores[i + l];
            defined = defined && s == s;
            low[l] = s < low[l] ? s : low[l];
            high[l] = s > high[l] ? s : high[l];
        }
    }
    for (; i < count; ++i) {
        const double s = scores[i];
        defined = defined && s == s;
        low[0] = s < low[0] ? s : low[0];
        high[0] = s > high[0] ? s : high[0];
    }
    const double lowest = std::min(std::min(low[0], low[1]), std::min(low[2], low[3]));
    const double highest = std::max(std::max(high[0], high[1]), std::max(high[2], high[3]));
    if (!defined) return RankOutcome::NeedsHeapSteps;
    if (count == 1) {
        if (leading > 0) ranks[0] = 1;
        return RankOutcome::Ranked;
    }
    if (!(highest > lowest)) return RankOutcome::NeedsHeapSteps; // all equal

    // One or two rows per bucket. (s - lowest) * scale never decreases as s grows, so a
    // higher bucket always means a higher score; rows of one bucket are compared exactly.
    const int32_t bucketCount = static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(count)) / 2 + 1);
    const double scale = bucketCount / (highest - lowest);
    if (!std::isfinite(scale) || !(scale > 0.0)) return RankOutcome::Skewed;
    const double top = bucketCount - 1;

    const size_t n = static_cast<size_t>(count);
    grow(scratch.buckets, n);
    grow(scratch.bucketStarts, static_cast<size_t>(bucketCount) + 1);
    if (scratch.bucketScores.size() < n) scratch.bucketScores.resize(n);
    int32_t* bucket = scratch.buckets.data();
    int32_t* start = scratch.bucketStarts.data();
    std::fill(start, start + bucketCount + 1, 0);
    for (i = 0; i < count; ++i) {
        double position = (scores[i] - lowest) * scale;
        if (position > top) position = top;
        const int32_t b = static_cast<int32_t>(position);
        bucket[i] = b;
        ++start[b + 1];
    }
    // Comparing a leading row with its bucket costs the bucket's size: crowded buckets
    // mean a lopsided spread of scores, which the radix sort handles at a fixed cost.
    int64_t comparisons = 0;
    for (int32_t k = 0; k < leading; ++k) comparisons += start[bucket[k] + 1];
    if (comparisons > 4 * int64_t{count} + 1024) return RankOutcome::Skewed;

    int32_t below = 0;
    for (int32_t b = 1; b <= bucketCount; ++b) {
        below += start[b];
        start[b] = below;
    }
    // Bucket b holds [start[b], start[b + 1]) of the grouped scores.
    double* grouped = scratch.bucketScores.data();
    grow(scratch.bucketFill, static_cast<size_t>(bucketCount));
    int32_t* fill = scratch.bucketFill.data();
    std::copy(start, start + bucketCount, fill);
    for (i = 0; i < count; ++i) grouped[fill[bucket[i]]++] = scores[i];

    for (int32_t k = 0; k < leading; ++k) {
        const int32_t b = bucket[k];
        const double s = scores[k];
        int32_t higher = count - start[b + 1];
        int32_t equal = 0;
        for (int32_t p = start[b]; p < start[b + 1]; ++p) {
            higher += grouped[p] > s;
            equal += grouped[p] == s;
        }
        ranks[k] = higher + 1;
        if (equal > 1 && !sameWeight(weightByRank, higher + 1, higher + equal)) {
            holdForHeapSteps(scratch, k, higher + 1);
        }
    }
    return scratch.tiedRows.empty() ? RankOutcome::Ranked : RankOutcome::NeedsHeapSteps;
}

RankOutcome radixLeadingRanks(const double* scores, int32_t count, int32_t leading, int32_t* ranks,
                              RankScratch& scratch, const double* weightByRank) {
    scratch.tiedRows.clear();
    if (count <= 0) return RankOutcome::Ranked;
    const size_t n = static_cast<size_t>(count);
    if (scratch.keys.size() < n) {
        scratch.keys.resize(n);
        scratch.sortedKeys.resize(n);
    }
    uint64_t* keys = scratch.keys.data();
    uint64_t* other = scratch.sortedKeys.data();

    uint32_t histogram[4][256] = {};
    bool defined = true;
    for (int32_t i = 0; i < count; ++i) {
        const double s = scores[i];
        defined = defined && s == s;
        const uint32_t key = descendingKey(s);
        keys[i] = (uint64_t{key} << 32) | static_cast<uint32_t>(i);
        ++histogram[0][key & 0xFF];
        ++histogram[1][(key >> 8) & 0xFF];
        ++histogram[2][(key >> 16) & 0xFF];
        ++histogram[3][key >> 24];
    }
    if (!defined) return RankOutcome::NeedsHeapSteps;

    // Least significant byte first; a byte that all keys share leaves the order as it is.
    for (int32_t pass = 0; pass < 4; ++pass) {
        const int32_t shift = 32 + 8 * pass;
        uint32_t* counts = histogram[pass];
        if (counts[(keys[0] >> shift) & 0xFF] == static_cast<uint32_t>(count)) continue;
        uint32_t offset = 0;
        for (int32_t d = 0; d < 256; ++d) {
            const uint32_t c = counts[d];
            counts[d] = offset;
            offset += c;
        }
        for (int32_t i = 0; i < count; ++i) {
            const uint64_t k = keys[i];
            other[counts[(k >> shift) & 0xFF]++] = k;
        }
        std::swap(keys, other);
    }

    for (int32_t i = 0; i < count;) {
        const uint32_t key = static_cast<uint32_t>(keys[i] >> 32);
        int32_t end = i + 1;
        while (end < count && static_cast<uint32_t>(keys[end] >> 32) == key) ++end;
        if (end - i == 1) {
            const int32_t row = static_cast<int32_t>(static_cast<uint32_t>(keys[i]));
            if (row < leading) ranks[row] = i + 1;
        } else {
            // Rows that met in one float: order them by their exact scores.
            auto& group = scratch.group;
            group.clear();
            for (int32_t p = i; p < end; ++p) {
                const int32_t row = static_cast<int32_t>(static_cast<uint32_t>(keys[p]));
                group.emplace_back(scores[row], row);
            }
            std::sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            // Each run of exactly equal scores takes the ranks from its first on.
            for (size_t g = 0; g < group.size();) {
                size_t last = g + 1;
                bool leadingRow = group[g].second < leading;
                while (last < group.size() && group[last].first == group[g].first) {
                    leadingRow = leadingRow || group[last].second < leading;
                    ++last;
                }
                const int32_t first = i + static_cast<int32_t>(g) + 1;
                const bool held = last - g > 1 && leadingRow &&
                                  !sameWeight(weightByRank, first, i + static_cast<int32_t>(last));
                for (size_t p = g; p < last; ++p) {
                    if (group[p].second >= leading) continue;
                    ranks[group[p].second] = first;
                    if (held) holdForHeapSteps(scratch, group[p].second, first);
                }
                g = last;
            }
        }
        i = end;
    }
    return scratch.tiedRows.empty() ? RankOutcome::Ranked : RankOutcome::NeedsHeapSteps;
}

bool leadingScoreRanks(const double* scores, int32_t count, int32_t leading, int32_t* ranks, RankScratch& scratch,
                       const double* weightByRank) {
    switch (bucketLeadingRanks(scores, count, leading, ranks, scratch, weightByRank)) {
    case RankOutcome::Ranked: ++scratch.bucketRankings; return true;
    case RankOutcome::NeedsHeapSteps: return false;
    case RankOutcome::Skewed: break;
    }
    if (radixLeadingRanks(scores, count, leading, ranks, scratch, weightByRank) == RankOutcome::Ranked) {
        ++scratch.radixRankings;
        return true;
    }
    return false;
}

} // namespace vt
