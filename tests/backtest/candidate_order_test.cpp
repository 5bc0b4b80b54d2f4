// The pre-sort's pieces: the symbol ranks against the comparison they stand for, and the
// day's offers drawn best first against the whole day ordered and walked offer by offer: a
// small portfolio that buys, tests exits and closes through random days crowded with equal
// scores and symbols equal but for case, so that every offer the draw leaves out is one that
// could do nothing where it came.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "backtest/candidate_order.h"
#include "database/stock_entry.h"

namespace vt {
namespace {

// Ranks order symbols as compareTextNoCase does, pair by pair, and share a rank exactly when
// it finds them equal: bytes of every value (zero and above 0x7F among them), lengths 0 to 8
// and now and then 12, and symbols that are prefixes of others.
TEST(SymbolRanks, OrderAsTheComparisonDoes) {
    std::mt19937 rng(13);
    const char alphabet[] = {'A', 'a', 'B', 'b', 'z', 'Z', '_', '.', '0', '\0', '\x7f', '\x80', '\xe9', '\xff'};
    for (int32_t round = 0; round < 40; ++round) {
        const int32_t n = 1 + static_cast<int32_t>(rng() % 300);
        std::vector<std::string> texts;
        for (int32_t i = 0; i < n; ++i) {
            // Often a prefix of an earlier symbol, or that symbol and one byte more.
            if (i > 0 && rng() % 4 == 0) {
                std::string s = texts[rng() % texts.size()];
                if (rng() % 2 && !s.empty()) s.pop_back();
                else if (s.size() < 8) s.push_back(alphabet[rng() % sizeof alphabet]);
                texts.push_back(s);
                continue;
            }
            // Now and then one longer than a table's symbols, ranked by the comparison itself.
            std::string s(round % 8 == 7 && i == 0 ? 12 : rng() % 9, ' ');
            for (char& c : s) c = alphabet[rng() % sizeof alphabet];
            texts.push_back(s);
        }
        std::vector<const char*> symbols;
        std::vector<int32_t> lengths;
        for (const std::string& s : texts) {
            symbols.push_back(s.data());
            lengths.push_back(static_cast<int32_t>(s.size()));
        }
        const std::vector<int32_t> ranks = symbolRanks(symbols, lengths);
        ASSERT_EQ(ranks.size(), texts.size());
        for (size_t a = 0; a < texts.size(); ++a) {
            for (size_t b = 0; b < texts.size(); ++b) {
                const int32_t c = compareTextNoCase(symbols[a], lengths[a], symbols[b], lengths[b]);
                const int32_t r = ranks[a] < ranks[b] ? -1 : ranks[a] > ranks[b] ? 1 : 0;
                ASSERT_EQ(r, c) << "round " << round << ": " << testing::PrintToString(texts[a]) << " vs "
                                << testing::PrintToString(texts[b]);
            }
        }
        // Ranks run from 0 without gaps.
        std::vector<int32_t> used = ranks;
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        EXPECT_EQ(used.back(), static_cast<int32_t>(used.size()) - 1);
    }
}

struct DayShape {
    const char* name;
    int32_t maxOffers;
    int32_t scoreValues; // how many distinct scores the day draws from
    int32_t maxPortfolio;
    int32_t nanEvery;    // a NaN score on every nanEvery-th day, 0 for none
};

void PrintTo(const DayShape& shape, std::ostream* os) { *os << shape.name; }

// What an offer did: tested the exits of the held symbol (closing it or not), or bought.
struct Event {
    int32_t candidate;
    char what; // 'k' kept, 'c' closed, 'b' bought, 'n' not bought
    bool operator==(const Event&) const = default;
};

void PrintTo(const Event& e, std::ostream* os) { *os << e.candidate << e.what; }

// One record as the simulation sees it: its exact symbol (the held position's key) and
// whether it would be bought or, when held, closed at its turn.
struct Record {
    int32_t symbol;
    bool buys;
    bool closes;
};

// Symbols with twins that differ only in case share a rank; others have one of their own.
const char* const kSymbols[] = {"AB", "ab", "Ab", "A", "B", "b", "ABC", "XY", "x", "_Z", "z", "Q", "QQ", "R"};
constexpr int32_t kSymbolCount = sizeof kSymbols / sizeof kSymbols[0];

struct Portfolio {
    std::set<int32_t> held; // exact symbols
    int32_t maxPortfolio = 1;

    bool room() const { return static_cast<int32_t>(held.size()) < maxPortfolio; }

    // The simulation's offer: the exits of a held symbol, else a buy while there is room.
    void make(const Offer& offer, const std::vector<Record>& records, std::vector<Event>& events) {
        const Record& r = records[static_cast<size_t>(offer.candidate)];
        if (held.count(r.symbol)) {
            if (r.closes) held.erase(r.symbol);
            events.push_back({offer.candidate, r.closes ? 'c' : 'k'});
        } else if (room()) {
            if (r.buys) held.insert(r.symbol);
            events.push_back({offer.candidate, r.buys ? 'b' : 'n'});
        }
    }
};

class OfferDrawDays : public ::testing::TestWithParam<DayShape> {};

TEST_P(OfferDrawDays, MakesWhatTheWholeOrderMakesInTheSameOrder) {
    const DayShape shape = GetParam();
    std::mt19937 rng(11);
    std::vector<const char*> texts(kSymbols, kSymbols + kSymbolCount);
    std::vector<int32_t> lengths;
    for (const char* s : texts) lengths.push_back(static_cast<int32_t>(std::string(s).size()));
    const std::vector<int32_t> ranks = symbolRanks(texts, lengths);

    std::vector<double> values = {0.0, -0.0, 35.0, 1e300, -1e300};
    for (int32_t i = static_cast<int32_t>(values.size()); i < shape.scoreValues; ++i) {
        values.push_back(std::uniform_real_distribution<double>(-100.0, 100.0)(rng));
    }
    values.resize(static_cast<size_t>(shape.scoreValues));

    Portfolio whole;
    Portfolio drawn;
    whole.maxPortfolio = drawn.maxPortfolio = shape.maxPortfolio;
    OfferDraw draw;
    int64_t eventCount = 0;
    for (int32_t day = 0; day < 300; ++day) {
        // Records in list order; a symbol appears in several records, so ties come in
        // groups of two and more, also within one exact symbol.
        const int32_t n = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(shape.maxOffers));
        const bool nanDay = shape.nanEvery != 0 && day % shape.nanEvery == shape.nanEvery - 1;
        std::vector<Record> records;
        std::vector<Offer> offers;
        for (int32_t i = 0; i < n; ++i) {
            // Most records are stocks of their own: rank i + kSymbolCount is nobody else's.
            const bool twin = rng() % 3 == 0;
            const int32_t symbol = twin ? static_cast<int32_t>(rng() % kSymbolCount) : kSymbolCount + i;
            const int32_t rank = twin ? ranks[static_cast<size_t>(symbol)] : kSymbolCount + i;
            double score = values[rng() % values.size()];
            if (nanDay && rng() % 8 == 0) score = std::numeric_limits<double>::quiet_NaN();
            records.push_back({symbol, rng() % 4 != 0, rng() % 3 == 0});
            offers.push_back({score, rank, i});
        }
        // Yesterday's positions held by a record of their own today, some of them.
        for (int32_t symbol : std::vector<int32_t>(whole.held.begin(), whole.held.end())) {
            if (symbol < kSymbolCount || rng() % 2 == 0) continue;
            const auto i = static_cast<int32_t>(records.size());
            records.push_back({symbol, false, rng() % 3 == 0});
            offers.push_back({values[rng() % values.size()], symbol, i});
        }
        ASSERT_EQ(whole.held, drawn.held);

        std::vector<Event> expected;
        std::vector<Offer> ordered = offers;
        orderBestFirst(ordered);
        for (const Offer& o : ordered) whole.make(o, records, expected);

        std::vector<Event> got;
        draw.start(offers, [&](const Offer& o) {
            return drawn.held.count(records[static_cast<size_t>(o.candidate)].symbol) != 0;
        });
        for (Offer o; draw.next(drawn.room(), o);) drawn.make(o, records, got);

        ASSERT_EQ(got, expected) << "day " << day;
        eventCount += static_cast<int64_t>(expected.size());
        // Positions of symbols with no record on a day linger; let the portfolio turn over.
        if (day % 7 == 6) {
            whole.held.clear();
            drawn.held.clear();
        }
    }
    EXPECT_GT(eventCount, 300);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, OfferDrawDays,
    ::testing::Values(DayShape{"FewOffersFewScoresFullPortfolio", 30, 3, 2, 0},
                      DayShape{"ManyOffersFewScores", 400, 4, 5, 0},
                      DayShape{"ManyOffersDistinctScores", 400, 400, 10, 0},
                      DayShape{"RoomForEveryOffer", 200, 5, 100000, 0},
                      DayShape{"BuysPastSeveralChunks", 2000, 50, 300, 0},
                      DayShape{"NaNOnSomeDays", 40, 4, 3, 3}),
    [](const ::testing::TestParamInfo<DayShape>& info) { return std::string(info.param.name); });

// With room throughout and nothing held, every offer comes, in exactly the whole order.
TEST(OfferDraw, WithRoomThroughoutGivesTheWholeOrder) {
    std::mt19937 rng(5);
    OfferDraw draw;
    for (int32_t round = 0; round < 200; ++round) {
        const int32_t n = 1 + static_cast<int32_t>(rng() % 300);
        std::vector<Offer> offers;
        for (int32_t i = 0; i < n; ++i) {
            offers.push_back({static_cast<double>(rng() % 4) - 1.5, static_cast<int32_t>(rng() % 6), i});
        }
        std::vector<Offer> ordered = offers;
        orderBestFirst(ordered);
        draw.start(offers, [](const Offer&) { return false; });
        std::vector<int32_t> got;
        for (Offer o; draw.next(true, o);) got.push_back(o.candidate);
        std::vector<int32_t> expected;
        for (const Offer& o : ordered) expected.push_back(o.candidate);
        ASSERT_EQ(got, expected) << "round " << round;
    }
}

} // namespace
} // namespace vt
