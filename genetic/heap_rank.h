#pragma once
// The ranking of the search: a heap sort whose exact steps decide how equal values rank,
// and the weighted comparison of two rankings.
#include <cstdint>

namespace vt {

// The heap steps on positions 0 .. count-1 of some sequence. greater(a, b) says whether the
// item at position a is larger than the one at b; swap(a, b) exchanges two items. The tree
// keeps the smallest item at the root (the root's children are positions 0 and 1, every
// other position a has children 2a and 2a + 1), and the extraction leaves the items in
// descending order. Both the ranking of rows and the sorting of the population use it.
template <class Greater, class Swap>
void heapSortDescending(int32_t count, Greater greater, Swap swap) {
    auto sift = [&](int32_t a, int32_t b) {
        while (2 * a < b) {
            int32_t child = 2 * a;
            if (child < b - 1 && greater(child, child + 1)) child = child + 1;
            if (!greater(a, child)) break;
            swap(a, child);
            a = child;
        }
    };
    for (int32_t m = count / 2; m >= 0; --m) sift(m, count);
    for (int32_t m = count - 1; m >= 0; --m) {
        swap(m, 0);
        sift(0, m);
    }
}

// rank[i] = 1 for the highest value, up to count, with ties ranked as the heap steps leave
// them. order is scratch of count entries (afterwards the positions by descending value).
void heapRank(const double* values, int32_t count, int32_t* order, int32_t* rank);

// The same steps, stopped once ranks count down to fromRank are placed: the extraction places
// the lowest value first, and a place once filled is never touched again, so those ranks are
// heapRank's. rank is written only for the rows holding them.
void heapRankFrom(const double* values, int32_t count, int32_t fromRank, int32_t* order, int32_t* rank);

// 1 - sum / rankNorm(count - 1), the sum over the first min(count, 621) rows k of
// rankWeight(k) * rankWeight(the row whose gain rank is the score rank of k). where is scratch
// of count + 1 entries.
double rankMatch(const int32_t* scoreRanks, const int32_t* gainRanks, int32_t count, int32_t* where);

} // namespace vt
