#include "genetic/heap_rank.h"

#include <vector>

#include "genetic/rank_tables.h"

namespace vt {

void heapRank(const double* values, int32_t count, int32_t* order, int32_t* rank) {
    heapRankFrom(values, count, 1, order, rank);
}

void heapRankFrom(const double* values, int32_t count, int32_t fromRank, int32_t* order, int32_t* rank) {
    if (count <= 0) return;
    const int32_t stop = fromRank < 1 ? 0 : fromRank - 1;
    // The steps of heapSortDescending, each value kept beside its position and the sifted
    // item held out of the array until its place is found: the same comparisons, so the
    // same order, without a load through order[] per comparison.
    std::vector<double> v(values, values + count);
    for (int32_t i = 0; i < count; ++i) order[i] = i;
    // x (from position xi) is logically at position a, from where it sinks below b.
    auto sift = [&](int32_t a, int32_t b, double x, int32_t xi) {
        while (2 * a < b) {
            int32_t child = 2 * a;
            // The child is a itself only at the root, where position 0 holds x.
            double c = child == a ? x : v[child];
            // A difference rather than a comparison, as the ranking has always been written.
            if (child < b - 1) {
                // Chosen without a branch: which child is smaller is a coin toss.
                const double right = v[child + 1];
                const bool toRight = c - right > 0;
                child += toRight;
                c = toRight ? right : c;
            }
            if (!(x - c > 0)) break;
            v[a] = c;
            order[a] = order[child];
            a = child;
        }
        v[a] = x;
        order[a] = xi;
    };
    for (int32_t m = count / 2; m >= 0; --m) sift(m, count, v[m], order[m]);
    for (int32_t m = count - 1; m >= stop; --m) {
        const double x = v[m];
        const int32_t xi = order[m];
        v[m] = v[0];
        order[m] = order[0];
        sift(0, m, x, xi);
    }
    for (int32_t i = stop; i < count; ++i) rank[order[i]] = i + 1;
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
