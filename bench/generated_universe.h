#pragma once
// The generated universe the benchmarks share: 5000 stocks of 500 daily bars (seed 7) and the
// _SPX reference series in both forms, built once per process.
#include <vector>

namespace vt {

class PriceSeries;
class ScoringModel;
class StockDatabase;

struct BenchUniverse {
    StockDatabase* db = nullptr;
    ScoringModel* model = nullptr;
};

BenchUniverse& benchUniverse();
// Every stock's daily series, indices left out; built on first use.
const std::vector<PriceSeries*>& benchDailySeries();

} // namespace vt
