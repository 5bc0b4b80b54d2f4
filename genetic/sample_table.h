#pragma once
// The tables the search evaluates weight sets against: at a few offsets back in the
// history, the ten quantized indicator values of every qualifying stock and the quantized
// gain of the ten bars that followed. Built once per search; the indicators are never
// computed again while it evolves. A table holds every qualifying stock, however many: the
// ranking's arrays are sized to the table rather than fixed at 4096 entries.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "genetic/weight_set.h"
#include "scoring/time_horizon.h"

namespace vt {

class ObjectList;
class PriceSeries;
class ProgressSink;
class StockDatabase;

// Bars ahead of the offset whose gain a row records, and the window the indicators get.
constexpr int32_t kGainBars = 10;
constexpr int32_t kTableSpan = 50;
constexpr int32_t kShortTermMinimumBars = 50;
constexpr int32_t kLongTermMinimumBars = 28; // merged bars
// Stands in for a close of exactly 0 as the base of a gain.
constexpr double kZeroCloseBase = 0.0001;

struct SampleTable {
    int32_t offset = 0;
    int32_t rowCount = 0;
    std::vector<double> rows;      // rowCount x 10 values, row after row, list order
    std::vector<double> gain;      // per row
    std::vector<int32_t> gainRank; // per row: 1 for the highest gain

    // Filled by finishTable for the evaluation: the values column after column, each
    // column paddedRows long (zeros after the last row), and for each gain rank r (1 to
    // rowCount) w(the row holding rank r); index 0 is unused.
    int32_t paddedRows = 0;
    std::vector<double> columns;
    std::vector<double> gainWeightByRank;

    double value(int32_t row, int32_t j) const { return rows[static_cast<size_t>(row) * kWeightCount + j]; }
    void addRow(const double* values, double rowGain);
};

// Rows per column block of the evaluation.
constexpr int32_t kRowBlock = 8;

// Gain ranks (heapRank of the gains) and the evaluation's arrays.
void finishTable(SampleTable& table);

// n = span / 10 - 1 with s = 50 short-term and 25 long-term: 4 tables and 1.
int32_t sampleTableCount(TimeHorizon horizon);
// The offset of table i (0-based, in building order): 10 n, 10 (n - 1), ... 10.
int32_t sampleTableOffset(TimeHorizon horizon, int32_t i);
// Not an index ("_" first), enough bars for the horizon, and hasWindow(offset, 10).
bool qualifiesForTable(const PriceSeries& series, TimeHorizon horizon, int32_t offset);
// quantize(close(offset - 10) / base * 100 - 100), base = close(offset) or 0.0001 for 0.
double sampleGain(const PriceSeries& series, int32_t offset);

// Builds the tables of horizon from every record of db, in offset order, with the search
// list's indicators (each given reference as its reference series and weight[horizon]
// 1.0). Status "Building initial tables..." and progress after each table; progress may
// be null. Tables without a row are left out; the rest are finished. With more than one
// thread (0: one per hardware thread) the records are shared out among threads that
// compute with indicators of the same classes, and the rows are joined in database order:
// the tables are the same for every thread count.
// With offsetShift every table moves that many bars into the past (offset a + shift, the
// qualification and the gain taken there too).
std::vector<SampleTable> buildSampleTables(const StockDatabase& db, const PriceSeries* reference,
                                           ObjectList& searchList, TimeHorizon horizon, ProgressSink* progress,
                                           int32_t threads = 1, int32_t offsetShift = 0);

} // namespace vt
