#pragma once
// Scoring a weight set against the sample tables, fast: the scores of all rows in one
// vectorised pass, then only the score ranks of the rows that rankMatch weighs (the first
// 621), and where a tie makes the heap steps matter, the steps run as far as that tie's
// ranks. Results are identical to ranking every row with heapRank.
#include <cstdint>
#include <vector>

#include "genetic/leading_ranks.h"
#include "genetic/sample_table.h"
#include "genetic/weight_set.h"

namespace vt {

// score(i) = sum over j in list order of value(i, j) * weight j, from 0, for every row
// (paddedRows of them; the padding scores are meaningless).
void tableScores(const SampleTable& table, const WeightSet& weights, double* scores);

// rankMatch of the weight set's score ranks against the table's gain ranks.
double evaluateTable(const SampleTable& table, const WeightSet& weights, RankScratch& scratch);

// 1 - (sum of the tables' rankMatch) / (number of tables); 0 without tables.
double evaluateFitness(const std::vector<SampleTable>& tables, const WeightSet& weights, RankScratch& scratch);

} // namespace vt
