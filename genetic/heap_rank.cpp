/*
 * Ranks values by running the shared heap steps on row positions, and measures how far a score
 * ranking lies from the gain ranking, with leading rows weighing most.
 */
#include "genetic/heap_rank.h"

#include <utility>

#include "genetic/rank_tables.h"

namespace vt {

void heapRank(const double* values, int32_t count, int32_t* order, int32_t* rank) {
    for (int32_t i = 0; i < count; ++i) order[i] = i;
    // A difference rather than a comparison, as the ranking has always been written.
    heapSortDescending(
        count, [&](int32_t a, int32_t b) { return values[order[a]] - values[order[b]] > 0; },
        [&](int32_t a, int32_t b) { std::swap(order[a], order[b]); });
    for (int32_t i = 0; i < count; ++i) rank[order[i]] = i + 1;
}

double rankMatch(const int32_t* scoreRanks, const int32_t* gainRanks, int32_t count, int32_t* where) {
    // Inverts the 1-based gain ranks, which is why where needs count + 1 entries. Identical
    // rankings sum w(k) squared, about N(count - 1), and so give about 0.
    for (int32_t i = 0; i < count; ++i) where[gainRanks[i]] = i;
    const int32_t rows = count < kWeightedRows ? count : kWeightedRows;
    double sum = 0.0;
    for (int32_t k = 0; k < rows; ++k) sum += rankWeight(k) * rankWeight(where[scoreRanks[k]]);
    return 1.0 - sum / rankNorm(count - 1);
}

} // namespace vt
