#pragma once
// The pre-sort of a day's candidates: the order ObjectList::Sort gives StockEntry
// candidates sorted reversed by key 6 (score highest first, ties by symbol without regard
// to case, descending too), without the quadratic insertion sort.
//
// Sort inserts every entry, in list order, before the first placed entry that ranks at or
// below it, or just after that entry when the two compare equal. For scores that compare
// as a total order this is a descending sort in which a group of equal entries e1, e2, ...,
// en ends up as e1, en, ..., e2; a day with a NaN score (equal to every score) is ordered by
// the insertion itself.
#include <cstdint>
#include <vector>

namespace vt {

struct Offer {
    double score = 0.0;
    int32_t symbolRank = 0; // equal ranks for symbols equal without regard to case
    int32_t candidate = 0;  // whose offer it is, for the caller
};

// Ranks of symbols in the order compareTextNoCase gives them; symbols that compare equal
// share a rank.
std::vector<int32_t> symbolRanks(const std::vector<const char*>& symbols, const std::vector<int32_t>& lengths);

// offers in list order, rearranged into the sorted order.
void orderBestFirst(std::vector<Offer>& offers);

} // namespace vt
