#pragma once
// The back-test told step by step, without any of the engine's shortcuts:
// on every simulated day every record's series is built again with seriesAt, scored with
// compositeScore at the day's position, turned into a StockEntry candidate and sorted with
// ObjectList::Sort; positions live in a plain vector; the statistics are recounted after
// every change. Slow on purpose; the engine must agree with it bit for bit.
#include <cstdint>
#include <string>
#include <vector>

#include "backtest/backtest_settings.h"

namespace vt {
class ScoringModel;
class StockDatabase;
} // namespace vt

namespace vt::reference {

struct ReferenceTrade {
    std::string symbol;
    std::string name;
    double buyPrice = 0.0;
    double price = 0.0;
    double stopPrice = 0.0;
    int32_t buyDate = 0;
    int32_t sellDate = 0;
};

struct ReferenceOutcome {
    std::vector<ReferenceTrade> open;   // in the order opened
    std::vector<ReferenceTrade> closed; // in the order closed
    BacktestResults results;
    std::vector<BacktestResults> repaints; // the figures at every repaint, the last one included
    std::vector<std::string> messages;     // status texts in order
};

ReferenceOutcome referenceBacktest(const BacktestSettings& settings, const StockDatabase& db, const ScoringModel& model);

} // namespace vt::reference
