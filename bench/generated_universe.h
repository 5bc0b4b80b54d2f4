#pragma once
// The generated universe the benchmarks share: 5000 stocks of 500 daily bars (seed 7) and the
// _SPX reference series in both forms, built once per process.
#include <cstdint>
#include <vector>

#include "core/ref_ptr.h"

namespace vt {

class PriceSeries;
class ScoringModel;
class StockDatabase;

struct BenchUniverse {
    RefPtr<StockDatabase> db;
    RefPtr<ScoringModel> model;
};

BenchUniverse& benchUniverse();
// Another size of the same market (seed 7), built on first use and kept.
BenchUniverse& benchUniverse(int32_t stocks, int32_t bars);
// Every stock's daily series, indices left out; built on first use and held for the life of the
// process.
const std::vector<PriceSeries*>& benchDailySeries();

} // namespace vt
