#pragma once
// The score ranks of the leading rows of a table (the rows rankMatch weighs), found without
// sorting every row. A row's rank is one more than the number of rows with a higher score,
// plus its place among rows of exactly its score; only that place depends on the heap
// steps, so where a leading row ties exactly the caller takes that row's rank from the heap
// steps instead, unless every place of the tie weighs the same in what the caller makes of
// the ranks.
#include <cstdint>
#include <utility>
#include <vector>

namespace vt {

// Working arrays of one evaluating thread; they grow to the largest table.
struct RankScratch {
    std::vector<double> scores;
    std::vector<int32_t> buckets;      // per row
    std::vector<int32_t> bucketStarts; // per bucket, then one past the last
    std::vector<int32_t> bucketFill;
    std::vector<double> bucketScores;  // the scores grouped by bucket
    std::vector<uint64_t> keys;
    std::vector<uint64_t> sortedKeys;
    std::vector<std::pair<double, int32_t>> group;
    std::vector<int32_t> leadingRanks;
    // After NeedsHeapSteps with the other leading ranks written: the leading rows whose ranks
    // only the heap steps can give, and the first rank of the highest of their ties. Empty
    // when the heap steps must rank every row.
    std::vector<int32_t> tiedRows;
    int32_t tiedFromRank = 1;
    std::vector<int32_t> order;
    std::vector<int32_t> ranks;
    // How the tables were ranked.
    int64_t bucketRankings = 0;
    int64_t radixRankings = 0;
    int64_t heapRankings = 0;
};

enum class RankOutcome {
    Ranked,         // ranks written
    NeedsHeapSteps, // a leading row ties exactly with another (see tiedRows), or a score is not a number
    Skewed,         // the scores crowd into few buckets; another method is cheaper
};

// Buckets of equal width between the lowest and the highest score: the rows of higher
// buckets all score higher, and a leading row is compared only with the rows of its own
// bucket.
//
// weightByRank (ranks 1 .. count; may be null) is what a rank weighs for the caller: a
// leading row that ties exactly is given the first rank of its tie when every rank the tie
// spans weighs the same bits, as the heap steps' choice among them then changes nothing.
RankOutcome bucketLeadingRanks(const double* scores, int32_t count, int32_t leading, int32_t* ranks,
                               RankScratch& scratch, const double* weightByRank);
// A radix sort of all rows, whatever the spread of the scores (never Skewed).
RankOutcome radixLeadingRanks(const double* scores, int32_t count, int32_t leading, int32_t* ranks,
                              RankScratch& scratch, const double* weightByRank);

inline RankOutcome bucketLeadingRanks(const double* scores, int32_t count, int32_t leading, int32_t* ranks,
                                      RankScratch& scratch) {
    return bucketLeadingRanks(scores, count, leading, ranks, scratch, nullptr);
}
inline RankOutcome radixLeadingRanks(const double* scores, int32_t count, int32_t leading, int32_t* ranks,
                                     RankScratch& scratch) {
    return radixLeadingRanks(scores, count, leading, ranks, scratch, nullptr);
}

// The ranks of rows 0 .. leading-1 of count scores as heapRank gives them (up to ties that
// weigh the same, as above): buckets, or the radix sort where the scores are skewed. False
// when only the heap steps can rank them: all of them, or those of scratch.tiedRows.
bool leadingScoreRanks(const double* scores, int32_t count, int32_t leading, int32_t* ranks, RankScratch& scratch,
                       const double* weightByRank = nullptr);

} // namespace vt
