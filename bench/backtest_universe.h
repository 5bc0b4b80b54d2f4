#pragma once
// The generated universe the back-test benchmarks share: 5000 stocks of 500 daily bars and
// the _SPX reference series in both forms, built once per process.
#include <vector>

namespace vt {

class PriceSeries;
class ScoringModel;
class StockDatabase;

struct BenchUniverse {
    StockDatabase* db = nullptr;
    ScoringModel* model = nullptr;
    std::vector<PriceSeries*> daily; // every stock's daily series, indices left out
};

BenchUniverse& benchUniverse();

} // namespace vt
