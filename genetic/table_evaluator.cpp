/*
 * Turns a weight set into one fitness number: evaluateFitness runs evaluateTable on each table,
 * which fills the scratch with tableScores, ranks only the leading rows where it can and matches
 * those ranks against the table's gain ranks. Tables must have been through finishTable, which
 * fills the columns and gain weights read here. Each table overwrites the scratch, so concurrent
 * evaluations need one each.
 */
#include "genetic/table_evaluator.h"

#include <cstring>

#include "genetic/heap_rank.h"
#include "genetic/rank_tables.h"

namespace vt {

namespace {

// Two rows per lane pair, eight rows per block; each lane adds its ten products in list
// order from 0, exactly as one row alone would.
typedef double Pair __attribute__((vector_size(2 * sizeof(double))));

// Copying the bytes lets p have any alignment; dereferencing a Pair pointer would require that of
// the vector type.
inline Pair load(const double* p) {
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store(double* p, Pair v) {
    std::memcpy(p, &v, sizeof v);
}

// Buffers only grow, so tables of different sizes can share one scratch. Only the size of scores
// is tested, so order and ranks must keep pace with it.
void ensureSize(RankScratch& scratch, int32_t paddedRows) {
    const size_t n = static_cast<size_t>(paddedRows);
    if (scratch.scores.size() < n) {
        scratch.scores.resize(n);
        scratch.order.resize(n);
        scratch.ranks.resize(n);
    }
    if (scratch.leadingRanks.size() < static_cast<size_t>(kWeightedRows)) scratch.leadingRanks.resize(kWeightedRows);
}

} // namespace

void tableScores(const SampleTable& table, const WeightSet& weights, double* scores) {
    const size_t padded = static_cast<size_t>(table.paddedRows);
    const double* columns = table.columns.data();
    Pair w[kWeightCount];
    for (int32_t j = 0; j < kWeightCount; ++j) w[j] = Pair{weights.weight[j], weights.weight[j]};
    // paddedRows must be a multiple of kRowBlock, or the last block would run past both arrays: 13
    // rows need 16, which makes two blocks.
    for (size_t i = 0; i < padded; i += kRowBlock) {
        Pair s0 = {0.0, 0.0}, s1 = s0, s2 = s0, s3 = s0;
        for (int32_t j = 0; j < kWeightCount; ++j) {
            const double* c = columns + j * padded + i;
            s0 = s0 + load(c) * w[j];
            s1 = s1 + load(c + 2) * w[j];
            s2 = s2 + load(c + 4) * w[j];
            s3 = s3 + load(c + 6) * w[j];
        }
        store(scores + i, s0);
        store(scores + i + 2, s1);
        store(scores + i + 4, s2);
        store(scores + i + 6, s3);
    }
}

double evaluateTable(const SampleTable& table, const WeightSet& weights, RankScratch& scratch) {
    const int32_t n = table.rowCount;
    ensureSize(scratch, table.paddedRows);
    double* scores = scratch.scores.data();
    tableScores(table, weights, scores);

    const int32_t leading = n < kWeightedRows ? n : kWeightedRows;
    const int32_t* ranks = scratch.leadingRanks.data();
    const double* gainWeight = table.gainWeightByRank.data();
    // Only a rank's gain weight counts below, so a tie over ranks of one weight needs no heap steps.
    if (!leadingScoreRanks(scores, n, leading, scratch.leadingRanks.data(), scratch, gainWeight)) {
        // Without listed ties the full ranking replaces leadingRanks; otherwise only the tied
        // entries are overwritten.
        if (scratch.tiedRows.empty()) {
            heapRank(scores, n, scratch.order.data(), scratch.ranks.data());
            ranks = scratch.ranks.data();
        } else {
            // Only the ties' places come from the heap steps, which stop once they are placed.
            heapRankFrom(scores, n, scratch.tiedFromRank, scratch.order.data(), scratch.ranks.data());
            for (const int32_t row : scratch.tiedRows) {
                scratch.leadingRanks[static_cast<size_t>(row)] = scratch.ranks[static_cast<size_t>(row)];
            }
        }
        ++scratch.heapRankings;
    }

    const double* w = rankWeightTable();
    double sum = 0.0;
    // If row 0 has score rank 3, it adds w[0] times the weight of the row whose gain rank is 3.
    for (int32_t k = 0; k < leading; ++k) sum += w[k] * gainWeight[ranks[k]];
    return 1.0 - sum / rankNorm(n - 1);
}

// A lower match gives a higher fitness: tables matching at 0.2 and 0.4 average 0.3 and return 0.7.
// Each table counts equally, whatever its row count.
double evaluateFitness(const std::vector<SampleTable>& tables, const WeightSet& weights, RankScratch& scratch) {
    if (tables.empty()) return 0.0;
    double sum = 0.0;
    for (const SampleTable& table : tables) sum += evaluateTable(table, weights, scratch);
    return 1.0 - sum / static_cast<double>(tables.size());
}

} // namespace vt
