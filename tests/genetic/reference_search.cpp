/*
 * Searches for ten indicator weights whose scores rank price series as their gains do, in plain
 * steps whose results the tests compare with the engine's. Quantized indicator values and gains
 * fill one table per offset, candidates are scored against those tables, and the fittest set goes
 * back into the indicators. One generator serves the whole search, so an added, dropped or
 * reordered draw changes what follows.
 */
#include "core/ref_ptr.h"
#include "tests/genetic/reference_search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/object_list.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "scoring/indicator.h"

namespace vt::reference {

namespace {

const double M = 2147483647.0;

// Casting NaN or an out-of-range double to int32_t is undefined in C++, so NaN becomes 0 and the
// rest saturate first.
int32_t trunc32(double x) {
    if (!(x == x)) return 0;
    if (x >= 2147483647.0) return 2147483647;
    if (x <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(x);
}

double rounded7(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.7g", x);
    return std::strtod(text, nullptr);
}

struct Constants {
    double w[621];
    double N[143];
    Constants() {
        for (int i = 0; i < 621; ++i) w[i] = rounded7(std::exp(-i / 20.0));
        for (int m = 0; m < 143; ++m) {
            double sum = 0.0;
            // Terms are summed unrounded and only the total is cut to seven digits. Since w(k)
            // squared is about exp(-k/10), N[m] is what rankMatch sums when m + 1 rows agree
            // fully.
            for (int k = 0; k <= m; ++k) sum += std::exp(-k / 10.0);
            N[m] = rounded7(sum);
        }
    }
};

const Constants& constants() {
    static const Constants c;
    return c;
}

} // namespace

// The state wraps modulo 2^32 and keeps its top bit; only the returned draw loses it. State 1
// gives 1664525 + 1013904223 = 1015568748.
uint32_t Random::next() {
    state = state * 1664525u + 1013904223u;
    return state & 0x7FFFFFFFu;
}

double quantize(double x) {
    return trunc32(x * 8192 + 0.5) / 8192.0;
}

double w(int32_t i) {
    return i < 621 ? constants().w[i] : 0.0;
}

double N(int32_t m) {
    return m < 143 ? constants().N[m] : 10.50833;
}

// Rank 1 is the highest value. Positions count from zero with children 2a and 2a + 1, so position
// 0 is its own first child; the smallest value rises there and is swapped to the end. Those swaps
// also reorder ties: four equal values rank 4, 1, 2, 3. Another layout or a non-strict comparison
// would change tied ranks.
std::vector<int32_t> heapRank(const std::vector<double>& values) {
    const int32_t count = static_cast<int32_t>(values.size());
    std::vector<int32_t> order(values.size());
    for (int32_t i = 0; i < count; ++i) order[i] = i;
    auto value = [&](int32_t position) { return values[position]; };
    auto sift = [&](int32_t a, int32_t b) {
        while (2 * a < b) {
            int32_t child = 2 * a;
            if (child < b - 1 && value(order[child]) - value(order[child + 1]) > 0) child = child + 1;
            if (value(order[a]) - value(order[child]) > 0) {
                std::swap(order[a], order[child]);
                a = child;
            } else {
                break;
            }
        }
    };
    for (int32_t m = count / 2; m >= 0; --m) sift(m, count);
    for (int32_t m = count - 1; m >= 0; --m) {
        std::swap(order[m], order[0]);
        sift(0, m);
    }
    std::vector<int32_t> rank(values.size());
    for (int32_t i = 0; i < count; ++i) rank[order[i]] = i + 1;
    return rank;
}

// Pairs row k with the row whose gain rank equals k's score rank, and weighs both by row position.
// Full agreement gives about 0; two rows in opposite order give 1 - 2 * 0.9512294 / 1.904837,
// about 0.00125. At least one row is needed, as N is read at count - 1.
double rankMatch(const std::vector<int32_t>& scoreRanks, const std::vector<int32_t>& gainRanks) {
    const int32_t count = static_cast<int32_t>(scoreRanks.size());
    std::vector<int32_t> where(static_cast<size_t>(count) + 1);
    for (int32_t i = 0; i < count; ++i) where[gainRanks[i]] = i;
    double S = 0.0;
    for (int32_t k = 0; k < std::min(count, 621); ++k) S += w(k) * w(where[scoreRanks[k]]);
    return 1 - S / N(count - 1);
}

Table makeTable(int32_t offset, const std::vector<Weights>& rows, const std::vector<double>& gains) {
    Table table;
    table.offset = offset;
    table.rows = rows;
    table.gain = gains;
    table.gainRank = heapRank(table.gain);
    return table;
}

std::vector<Table> buildTables(const StockDatabase& db, const PriceSeries* reference, ObjectList& list,
                               TimeHorizon horizon) {
    // ShortTerm gives offsets 40, 30, 20 and 10; otherwise n is 1 and 10 is the only offset.
    const int32_t s = horizon == ShortTerm ? 50 : 25;
    const int32_t n = s / 10 - 1;
    std::vector<Table> tables;
    for (int32_t a = 10 * n; a >= 10; a -= 10) {
        for (int32_t j = 0; j < list.count(); ++j) {
            Indicator* indicator = list.AtAs<Indicator>(j);
            indicator->setReferenceSeries(reference);
            // Clears weights left by an earlier runSearch, which would otherwise scale the
            // products below.
            indicator->setWeight(horizon, 1.0);
        }
        Table table;
        table.offset = a;
        int32_t cursor = 0;
        while (RefPtr<PriceSeries> series = AdoptRef(db.seriesAt(cursor, horizon == LongTerm))) {
            const bool skip = series->symbol().StartsWith("_") ||
                              series->count() < (horizon == ShortTerm ? 50 : 28) || !series->hasWindow(a, 10);
            if (!skip) {
                Weights row{};
                for (int32_t j = 0; j < 10; ++j) {
                    Indicator* indicator = list.AtAs<Indicator>(j);
                    indicator->compute(*series, a, 10);
                    row[j] = quantize(indicator->weight(horizon) * indicator->value());
                }
                double base = series->bars()[a].close;
                if (base == 0) base = 0.0001;
                table.rows.push_back(row);
                // Percent change from bar a to bar a - 10: closes of 50 and 55 give 10. Offsets
                // stop at 10, so the index stays at or above 0.
                table.gain.push_back(quantize(series->bars()[a - 10].close / base * 100 - 100));
            }
        }
        tables.push_back(std::move(table));
    }
    std::vector<Table> kept;
    for (Table& table : tables) {
        // rankMatch cannot take a table without rows.
        if (table.rows.empty()) continue;
        table.gainRank = heapRank(table.gain);
        kept.push_back(std::move(table));
    }
    return kept;
}

// Fitness is 1 minus the mean mismatch, so higher is better. Each call overwrites the tables'
// scores and score ranks.
double evaluate(std::vector<Table>& tables, const Weights& weights) {
    double sum = 0.0;
    for (Table& table : tables) {
        table.score.assign(table.rows.size(), 0.0);
        for (size_t i = 0; i < table.rows.size(); ++i) {
            double score = 0.0;
            for (int j = 0; j < 10; ++j) score += table.rows[i][j] * weights[j];
            table.score[i] = score;
        }
        table.scoreRank = heapRank(table.score);
        sum += rankMatch(table.scoreRank, table.gainRank);
    }
    return 1 - sum / static_cast<double>(tables.size());
}

// A nonzero weight usually moves by at most 0.05; if r1 is below an eighth of M, or the weight is
// zero, a fresh value up to 1 replaces it, negative when r4 is below a fifth of M. This takes two
// draws, or three when a nonzero weight is replaced.
double mutate(Random& random, double x) {
    if (x != 0) {
        const uint32_t r1 = random.next();
        if (r1 >= 0.125 * M) {
            const uint32_t r2 = random.next();
            return x + (r2 * (1 / M) - 0.5) * 0.1;
        }
    }
    const uint32_t r3 = random.next();
    const double g = r3 * (1 / M);
    const uint32_t r4 = random.next();
    return r4 < 0.2 * M ? -g : g;
}

// An even draw leaves the weight the child slot already holds, not the parent's.
void vary(Random& random, const Weights& parent, Weights& child) {
    for (int i = 0; i < 10; ++i) {
        const uint32_t r = random.next();
        if (r % 2 == 1) child[i] = mutate(random, parent[i]);
    }
}

// Scales the largest magnitude to 1, so 0.5 and -2 become 0.25 and -1. Only all-zero weights use
// draws.
void normalise(Random& random, Weights& weights) {
    for (;;) {
        double m = 0.0;
        for (double x : weights) {
            if (std::fabs(x) > m) m = std::fabs(x);
        }
        if (m > 0) {
            for (double& x : weights) x = x * (1 / m);
            return;
        }
        for (double& x : weights) x = random.next() * (1 / M);
    }
}

void sortCandidates(std::vector<Candidate>& slots) {
    const int32_t count = static_cast<int32_t>(slots.size());
    auto sift = [&](int32_t a, int32_t b) {
        while (2 * a < b) {
            int32_t child = 2 * a;
            if (child < b - 1 && slots[child].fitness > slots[child + 1].fitness) child = child + 1;
            if (slots[a].fitness > slots[child].fitness) {
                std::swap(slots[a], slots[child]);
                a = child;
            } else {
                break;
            }
        }
    };
    for (int32_t m = count / 2; m >= 0; --m) sift(m, count);
    for (int32_t m = count - 1; m >= 0; --m) {
        std::swap(slots[m], slots[0]);
        sift(0, m);
    }
}

// Slots 0 to 7 are parents, and parent j fills slots 8 + 7j to 14 + 7j, ending at 63. Parents keep
// their fitness and are sorted along with the children, so only 56 sets are evaluated per
// generation. With zero generations nothing is sorted and the initial weights return.
Evolved evolve(const Weights& initial, int32_t generations, std::vector<Table>& tables, Random& random) {
    std::vector<Candidate> slots(64, Candidate{initial, 0.0});
    int32_t generation = 0;
    for (int s = 1; s <= 7; ++s) vary(random, slots[0].weights, slots[s].weights);
    for (int s = 0; s <= 7; ++s) slots[s].fitness = evaluate(tables, slots[s].weights);
    while (generation < generations) {
        for (int j = 0; j <= 7; ++j) {
            for (int k = 0; k <= 6; ++k) vary(random, slots[j].weights, slots[8 + 7 * j + k].weights);
        }
        for (int s = 8; s <= 63; ++s) slots[s].fitness = evaluate(tables, slots[s].weights);
        sortCandidates(slots);
        for (int s = 0; s <= 7; ++s) normalise(random, slots[s].weights);
        generation = generation + 1;
    }
    return {slots[0].weights, slots[0].fitness};
}

Outcome runSearch(const StockDatabase& db, const PriceSeries* reference, ObjectList& list, TimeHorizon horizon,
                  int32_t generations) {
    Outcome outcome;
    Random random;
    random.state = 1;
    outcome.tables = buildTables(db, reference, list, horizon);
    // Without tables the mean in evaluate would divide by zero; the indicators then keep the
    // weight 1.0 from buildTables.
    if (outcome.tables.empty()) return outcome;
    Weights initial;
    initial.fill(1.0);
    const Evolved evolved = evolve(initial, generations, outcome.tables, random);
    outcome.computed = true;
    outcome.best = evolved.best;
    outcome.fitness = evolved.fitness;
    for (int32_t i = 0; i < 10; ++i) list.AtAs<Indicator>(i)->setWeight(horizon, evolved.best[i]);
    return outcome;
}

} // namespace vt::reference
