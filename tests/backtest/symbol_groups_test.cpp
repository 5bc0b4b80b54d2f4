// What the simulation works out once before its first day: records grouped by symbol (exact
// and but for case) from one sort, and the table's days on which some candidate's score is
// NaN, which send the whole day through the list's insertion order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "backtest/candidate_order.h"
#include "backtest/day_table.h"
#include "core/ref_ptr.h"
#include "database/stock_database.h"
#include "scoring/scoring_model.h"
#include "tests/backtest/backtest_fixture.h"

namespace vt {
namespace {

// Spellings of a few symbols in every mix of case, with bytes of every kind (zero and above
// 0x7F among them), lengths 0 to 8 and now and then 12, where ranks fall back to the
// comparison itself.
TEST(SymbolGroups, ClassesAreTheExactSymbolsWithinTheRanks) {
    std::mt19937 rng(29);
    const char alphabet[] = {'A', 'a', 'B', 'b', 'z', 'Z', '_', '.', '0', '\0', '\x7f', '\x80', '\xe9', '\xff'};
    for (int32_t round = 0; round < 40; ++round) {
        std::vector<std::string> bases(1 + rng() % 12);
        for (std::string& base : bases) {
            base.assign(round % 8 == 7 && &base == &bases[0] ? 12 : rng() % 9, ' ');
            for (char& c : base) c = alphabet[rng() % sizeof alphabet];
        }
        std::vector<std::string> texts;
        const int32_t n = 1 + static_cast<int32_t>(rng() % 200);
        for (int32_t i = 0; i < n; ++i) {
            std::string s = bases[rng() % bases.size()];
            for (char& c : s) {
                if (rng() % 3 != 0) continue;
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
                else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            }
            texts.push_back(s);
        }
        std::vector<const char*> symbols;
        std::vector<int32_t> lengths;
        for (const std::string& s : texts) {
            symbols.push_back(s.data());
            lengths.push_back(static_cast<int32_t>(s.size()));
        }
        SCOPED_TRACE("round " + std::to_string(round));
        const SymbolGroups groups = symbolGroups(symbols, lengths);
        EXPECT_EQ(groups.rank, symbolRanks(symbols, lengths));
        ASSERT_EQ(groups.cls.size(), texts.size());

        std::map<std::string, int32_t> classOf;
        std::map<int32_t, int32_t> members;
        for (size_t i = 0; i < texts.size(); ++i) {
            const auto found = classOf.emplace(texts[i], groups.cls[i]);
            ASSERT_EQ(found.first->second, groups.cls[i]) << ::testing::PrintToString(texts[i]) << " split";
            ++members[groups.rank[i]];
        }
        // One class per distinct symbol, numbered without gaps.
        std::vector<int32_t> used;
        for (const auto& [text, cls] : classOf) used.push_back(cls);
        std::sort(used.begin(), used.end());
        EXPECT_EQ(std::unique(used.begin(), used.end()), used.end()) << "two symbols share a class";
        EXPECT_EQ(groups.classCount, static_cast<int32_t>(classOf.size()));
        EXPECT_EQ(used.back(), groups.classCount - 1);
        ASSERT_EQ(groups.rankShared.size(), members.size());
        for (const auto& [rank, count] : members) {
            EXPECT_EQ(groups.rankShared[static_cast<size_t>(rank)], count > 1 ? 1 : 0) << "rank " << rank;
        }
    }
}

TEST(SymbolGroups, NoSymbolsNoGroups) {
    const SymbolGroups groups = symbolGroups({}, {});
    EXPECT_TRUE(groups.rank.empty());
    EXPECT_TRUE(groups.cls.empty());
    EXPECT_EQ(groups.classCount, 0);
}

std::vector<testing::DayBar> walk(uint32_t seed, int32_t days, int32_t zeroFrom) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> move(-0.04, 0.04);
    std::vector<testing::DayBar> bars;
    double close = 20.0;
    for (int32_t i = 0; i < days; ++i) {
        const double open = std::round(close * (1.0 + move(rng)) * 100.0) / 100.0;
        close = std::round(close * (1.0 + move(rng)) * 100.0) / 100.0;
        const bool zero = i == zeroFrom || i == zeroFrom + 1;
        bars.push_back({zero ? 0.0 : open, zero ? 0.0 : close, 100000 + static_cast<int32_t>(rng() % 50000)});
    }
    return bars;
}

// Zero closes make a stock's score NaN on some days; a short stock is a candidate on the
// newest days only, so its NaN days reach only those.
TEST(DayTableNanScore, MarksExactlyTheDaysWithANanCandidate) {
    StockDatabase* db = testing::databaseOf({
        testing::handMadeStock("AAA", 20, walk(1, 60, -10)), testing::handMadeStock("ZRO", 20, walk(3, 60, 30)),
        testing::handMadeStock("BBB", 20, walk(2, 60, -10)), testing::handMadeStock("SHT", 0, walk(4, 30, 20)),
        testing::handMadeStock("_SPX", 20, walk(5, 60, -10)),
    });
    ASSERT_NE(db, nullptr);
    ScoringModel model(nullptr);
    model.rebuildReferenceSeries(*db);
    constexpr int32_t kSteps = 40;
    for (const int32_t threads : {1, 3}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        DayTable table;
        buildDayTable(*db, model, ShortTerm, kSteps, threads, table);
        ASSERT_EQ(table.nanScore.size(), static_cast<size_t>(kSteps));
        int32_t marked = 0;
        for (int32_t k = 0; k < kSteps; ++k) {
            bool nan = false;
            for (int32_t r = 0; r < table.recordCount(); ++r) {
                if (table.last[static_cast<size_t>(r)] >= k && std::isnan(table.scoreRow(k)[r])) nan = true;
            }
            EXPECT_EQ(table.nanScore[static_cast<size_t>(k)] != 0, nan) << "position " << k;
            marked += nan ? 1 : 0;
        }
        EXPECT_GT(marked, 0) << "no NaN day shows little";
        EXPECT_LT(marked, kSteps);
    }
    // A table rebuilt without the NaN stock forgets its days.
    DayTable table;
    buildDayTable(*db, model, ShortTerm, kSteps, 1, table);
    buildDayTable(*db, model, ShortTerm, 0, 1, table);
    EXPECT_TRUE(table.nanScore.empty());
    Release(db);
}

} // namespace
} // namespace vt
