#pragma once
// Everything the simulation reads of the market, gathered before the first simulated day:
// for every record of the database and every position at which it is a candidate, the bar's
// close, open and date, the 26-bar average volume and the stock's composite score; and the
// market score at every position.
//
// None of these depends on the portfolio, and a stock's series is the same on every
// simulated day, so each series is built once and scored at all positions in one go
// (PositionScorer), on several threads. The table is the same whatever the number of threads.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "scoring/time_horizon.h"

namespace vt {

class ScoringModel;
class StockDatabase;

// A stock needs more than position + 16 bars to be a candidate at a position.
constexpr int32_t kCandidateSpareBars = 16;
// Bars of the average volume a candidate carries.
constexpr int32_t kCandidateVolumeBars = 26;

// No member initializers: the table's days are allocated as they are and every slot is
// written by the thread that fills its record, rather than all cleared first on one thread.
// The score is kept apart (DayTable::scores, and above the entry's in DayTable::above): a
// day reads the bar only of the candidates whose score passes.
struct StockDay {
    double close;
    double open;
    int32_t date;
    int32_t meanVolume;
};

struct BacktestStock {
    char symbol[9] = {};
    int32_t symbolLength = 0;
    std::string name;
};

// One slot per database record, in database order; a record that is never a candidate
// (an index, a short series, a record without a series) has last -1. The days are stored
// day by day, so that a simulated day reads one contiguous row.
struct DayTable {
    int32_t steps = 0;
    std::vector<BacktestStock> stocks;
    std::vector<int32_t> last;  // by record: the oldest position at which it is a candidate
    std::unique_ptr<StockDay[]> days; // steps rows of stocks.size() records
    std::unique_ptr<double[]> scores; // the composite scores, laid out as days
    std::vector<double> market; // the market score by position, 0 .. steps - 1
    std::vector<char> nanScore; // by position: a candidate there has a NaN score
    // By position, a bit per record (record r is bit r % 64 of word r / 64): a candidate
    // there scores above scoreFloor. A day's buyers are found from these few words.
    double scoreFloor = 0.0;
    size_t aboveWords = 0;
    std::vector<uint64_t> above;

    int32_t recordCount() const { return static_cast<int32_t>(stocks.size()); }
    const StockDay* row(int32_t position) const { return days.get() + size_t(position) * stocks.size(); }
    const double* scoreRow(int32_t position) const { return scores.get() + size_t(position) * stocks.size(); }
    const uint64_t* aboveRow(int32_t position) const { return above.data() + size_t(position) * aboveWords; }
};

// 0 means one thread per hardware thread.
int32_t resolveThreadCount(int32_t requested);

// Positions 0 .. steps - 1 of every series of db (merged into three-bar form for the
// long-term horizon), scored with model's list and reference series of horizon; the bits of
// `above` mark scores above scoreFloor (none for the default).
void buildDayTable(const StockDatabase& db, const ScoringModel& model, TimeHorizon horizon, int32_t steps,
                   int32_t threads, DayTable& table,
                   double scoreFloor = std::numeric_limits<double>::infinity());

} // namespace vt
