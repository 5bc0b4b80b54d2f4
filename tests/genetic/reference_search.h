#pragma once
// A slow, literal twin of the genetic weight search, written line by line from its
// description: every table is ranked whole with the heap steps for every candidate, on one
// thread, in arrays sized to the table. The tests and the benchmark compare the program's
// fast search against it.
#include <array>
#include <cstdint>
#include <vector>

#include "scoring/time_horizon.h"

namespace vt {
class ObjectList;
class PriceSeries;
class StockDatabase;
} // namespace vt

namespace vt::reference {

using Weights = std::array<double, 10>;

struct Random {
    uint32_t state = 1;
    uint32_t next();
};

double quantize(double x);
double w(int32_t i);
double N(int32_t m);

std::vector<int32_t> heapRank(const std::vector<double>& values);
double rankMatch(const std::vector<int32_t>& scoreRanks, const std::vector<int32_t>& gainRanks);

struct Table {
    int32_t offset = 0;
    std::vector<Weights> rows;
    std::vector<double> gain;
    std::vector<double> score;
    std::vector<int32_t> scoreRank;
    std::vector<int32_t> gainRank;
};

// The non-empty tables with their gain ranks.
std::vector<Table> buildTables(const StockDatabase& db, const PriceSeries* reference, ObjectList& list,
                               TimeHorizon horizon);
// A table of given rows and gains with its gain ranks.
Table makeTable(int32_t offset, const std::vector<Weights>& rows, const std::vector<double>& gains);

double evaluate(std::vector<Table>& tables, const Weights& weights);

double mutate(Random& random, double x);
void vary(Random& random, const Weights& parent, Weights& child);
void normalise(Random& random, Weights& weights);

struct Candidate {
    Weights weights{};
    double fitness = 0.0;
};
void sortCandidates(std::vector<Candidate>& slots);

struct Evolved {
    Weights best{};
    double fitness = 0.0;
};
Evolved evolve(const Weights& initial, int32_t generations, std::vector<Table>& tables, Random& random);

struct Outcome {
    bool computed = false;
    Weights best{};
    double fitness = 0.0;
    std::vector<Table> tables;
};
// Run search: resets the random state, builds the tables, evolves from all 1.0 and sets
// weight[horizon] of the list.
Outcome runSearch(const StockDatabase& db, const PriceSeries* reference, ObjectList& list, TimeHorizon horizon,
                  int32_t generations);

} // namespace vt::reference
