// The day-by-day simulation's shortcuts. What it works out once before its first day: records
// grouped by symbol (exact and but for case) from one sort, and the table's days on which some
// candidate's score is NaN, which send the whole day through the list's insertion order. Then
// whole runs against the literal reference on a small market crowded with what a day's
// gathering of offers must get right: symbols held twice over, spellings equal but for case,
// equal walks (equal scores), stocks that become candidates only part way, zero closes that
// make scores NaN, and settings where the market or the entry filters turn most stocks away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "backtest/backtest_simulation.h"
#include "backtest/backtest_trade.h"
#include "backtest/candidate_order.h"
#include "backtest/day_table.h"
#include "core/object_list.h"
#include "core/object_map.h"
#include "core/ref_ptr.h"
#include "database/stock_database.h"
#include "scoring/scoring_model.h"
#include "tests/backtest/backtest_fixture.h"
#include "tests/backtest/reference_backtest.h"

namespace vt {
namespace {

using testing::randomWalk;

// Spellings of a few symbols in every mix of case, with bytes of every kind (zero and above
// 0x7F among them), lengths 0 to 8 and now and then 12, where ranks fall back to the
// comparison itself.
TEST(SymbolGroups, ClassesAreTheExactSymbolsWithinTheRanks) {
    // A fixed seed makes each failure repeatable.
    std::mt19937 rng(29);
    // The '\0' means a symbol cannot be read as a C string, which is why lengths travel with the
    // pointers. '_' sorts between 'Z' and 'a', so folding to upper or to lower case would place it
    // differently. The brace list adds no terminator, so sizeof gives exactly the number of
    // choices.
    const char alphabet[] = {'A', 'a', 'B', 'b', 'z', 'Z', '_', '.', '0', '\0', '\x7f', '\x80', '\xe9', '\xff'};
    for (int32_t round = 0; round < 40; ++round) {
        std::vector<std::string> bases(1 + rng() % 12);
        for (std::string& base : bases) {
            // Rounds 7, 15, 23, 31 and 39 make their first base 12 bytes long; the other bases
            // have 0 to 8 bytes.
            base.assign(round % 8 == 7 && &base == &bases[0] ? 12 : rng() % 9, ' ');
            for (char& c : base) c = alphabet[rng() % sizeof alphabet];
        }
        std::vector<std::string> texts;
        const int32_t n = 1 + static_cast<int32_t>(rng() % 200);
        for (int32_t i = 0; i < n; ++i) {
            // Up to 200 texts come from at most 12 bases, so exact repeats and twins that differ
            // only in case both turn up often.
            std::string s = bases[rng() % bases.size()];
            for (char& c : s) {
                // About a third of the letters change case. Bytes outside A-Z and a-z stay as they
                // are, including those above 0x7F.
                if (rng() % 3 != 0) continue;
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
                else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            }
            texts.push_back(s);
        }
        // Pointers are taken only once texts is complete: a later push_back could reallocate the
        // vector and move the characters of short strings. Texts has to stay unchanged while
        // symbols is in use.
        std::vector<const char*> symbols;
        std::vector<int32_t> lengths;
        for (const std::string& s : texts) {
            symbols.push_back(s.data());
            lengths.push_back(static_cast<int32_t>(s.size()));
        }
        SCOPED_TRACE("round " + std::to_string(round));
        const SymbolGroups groups = symbolGroups(symbols, lengths);
        // The grouping has to give the same ranks as the function that computes ranks alone.
        EXPECT_EQ(groups.rank, symbolRanks(symbols, lengths));
        ASSERT_EQ(groups.cls.size(), texts.size());

        std::map<std::string, int32_t> classOf;
        std::map<int32_t, int32_t> members;
        for (size_t i = 0; i < texts.size(); ++i) {
            // emplace leaves an existing entry alone, so a repeated text is compared with the
            // class of its first occurrence. If "AB" came first with class 3 and again with class
            // 4, the assertion would report it as split.
            const auto found = classOf.emplace(texts[i], groups.cls[i]);
            ASSERT_EQ(found.first->second, groups.cls[i]) << ::testing::PrintToString(texts[i]) << " split";
            ++members[groups.rank[i]];
        }
        // One class per distinct symbol, numbered without gaps.
        std::vector<int32_t> used;
        // The map holds each distinct text once, so a class number appearing twice here means that
        // two different texts were merged.
        for (const auto& [text, cls] : classOf) used.push_back(cls);
        std::sort(used.begin(), used.end());
        // unique only drops neighbours, hence the sort before it.
        EXPECT_EQ(std::unique(used.begin(), used.end()), used.end()) << "two symbols share a class";
        EXPECT_EQ(groups.classCount, static_cast<int32_t>(classOf.size()));
        // Each round has at least one text, so back() has an element to read.
        EXPECT_EQ(used.back(), groups.classCount - 1);
        // Ranks index rankShared directly, so its size must equal the number of distinct ranks;
        // the loop below relies on that.
        ASSERT_EQ(groups.rankShared.size(), members.size());
        for (const auto& [rank, count] : members) {
            // Sharing counts records, not spellings: "AB" twice is one class but still a shared
            // rank, and so is "AB" beside "ab", which are two classes.
            EXPECT_EQ(groups.rankShared[static_cast<size_t>(rank)], count > 1 ? 1 : 0) << "rank " << rank;
        }
    }
}

// The random rounds always have at least one symbol, so empty input is covered here.
TEST(SymbolGroups, NoSymbolsNoGroups) {
    const SymbolGroups groups = symbolGroups({}, {});
    EXPECT_TRUE(groups.rank.empty());
    EXPECT_TRUE(groups.cls.empty());
    EXPECT_EQ(groups.classCount, 0);
}


// Zero closes make a stock's score NaN on some days; a short stock is a candidate on the
// newest days only, so its NaN days reach only those.
TEST(DayTableNanScore, MarksExactlyTheDaysWithANanCandidate) {
    const RefPtr<StockDatabase> db = testing::databaseOf({
        testing::handMadeStock("AAA", 20, randomWalk(1, 60)), testing::handMadeStock("ZRO", 20, randomWalk(3, 60, 30)),
        testing::handMadeStock("BBB", 20, randomWalk(2, 60)), testing::handMadeStock("SHT", 0, randomWalk(4, 30, 20)),
        testing::handMadeStock("_SPX", 20, randomWalk(5, 60)),
    });
    ASSERT_NE(db, nullptr);
    ScoringModel model(nullptr);
    model.rebuildReferenceSeries(*db);
    constexpr int32_t kSteps = 40;
    for (const int32_t threads : {1, 3}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        DayTable table;
        buildDayTable(*db, model, ShortTerm, kSteps, threads, table);
        // The loop below indexes nanScore by position, so a wrong size has to stop the test here.
        ASSERT_EQ(table.nanScore.size(), static_cast<size_t>(kSteps));
        int32_t marked = 0;
        for (int32_t k = 0; k < kSteps; ++k) {
            bool nan = false;
            for (int32_t r = 0; r < table.recordCount(); ++r) {
                // A record is a candidate at positions 0 to last[r]: with last 9 it counts for
                // positions 0 to 9 and not for 10. The test on last comes first, so a score beyond
                // a record's last position is never looked at.
                if (table.last[static_cast<size_t>(r)] >= k && std::isnan(table.scoreRow(k)[r])) nan = true;
            }
            // Checks both directions: a NaN day left unmarked fails, and so does a marked day
            // without a NaN candidate.
            EXPECT_EQ(table.nanScore[static_cast<size_t>(k)] != 0, nan) << "position " << k;
            marked += nan ? 1 : 0;
        }
        // Together these bounds require both kinds of day, so a table that gave every position the
        // same mark could not pass.
        EXPECT_GT(marked, 0) << "no NaN day shows little";
        EXPECT_LT(marked, kSteps);
    }
    // Rebuilt for no days, the table keeps none of the last build's NaN days.
    DayTable table;
    // The same table object goes into both builds without being cleared, so the second build has
    // to replace what the first left.
    buildDayTable(*db, model, ShortTerm, kSteps, 1, table);
    buildDayTable(*db, model, ShortTerm, 0, 1, table);
    EXPECT_TRUE(table.nanScore.empty());
}

// The bits of a day mark exactly its candidates scoring above the floor, whatever the threads
// (records in takes of whole words), and none without a floor.
TEST(DayTableAbove, BitsMarkTheCandidatesAboveTheFloor) {
    const RefPtr<StockDatabase> db = testing::generatedDatabase(150, 90, 5);
    ASSERT_NE(db, nullptr);
    ScoringModel model(nullptr);
    model.rebuildReferenceSeries(*db);
    constexpr int32_t kSteps = 40;
    // Infinity stands for a build without a floor: no score is greater than it, so the check below
    // expects every bit to be clear.
    for (const double floor : {-1e300, 0.0, 35.0, std::numeric_limits<double>::infinity()}) {
        for (const int32_t threads : {1, 4}) {
            SCOPED_TRACE("floor " + std::to_string(floor) + " threads " + std::to_string(threads));
            DayTable table;
            // Leaves the last argument out, so the default floor is what gets tested.
            if (std::isinf(floor)) {
                buildDayTable(*db, model, ShortTerm, kSteps, threads, table);
            } else {
                buildDayTable(*db, model, ShortTerm, kSteps, threads, table, floor);
            }
            // The row length is rounded up to whole words: 150 records would need (150 + 63) / 64
            // = 3 words.
            ASSERT_EQ(table.aboveWords, (static_cast<size_t>(table.recordCount()) + 63) / 64);
            int32_t marked = 0;
            for (int32_t k = 0; k < kSteps; ++k) {
                const uint64_t* bits = table.aboveRow(k);
                for (int32_t r = 0; r < table.recordCount(); ++r) {
                    // Any comparison with NaN is false, so a candidate whose score is NaN is
                    // expected to stay unmarked even at the floor of -1e300.
                    const bool want = table.last[static_cast<size_t>(r)] >= k && table.scoreRow(k)[r] > floor;
                    // Record r sits in word r / 64 at bit r % 64, so record 70 is bit 6 of word 1.
                    // The shift binds tighter than &, so it is done first.
                    const bool got = (bits[r / 64] >> (r % 64) & 1) != 0;
                    // Stops at the first wrong bit instead of printing a failure for each record
                    // and day.
                    ASSERT_EQ(got, want) << "record " << r << " position " << k;
                    marked += got ? 1 : 0;
                }
                // No bits past the last record.
                const int32_t tail = table.recordCount() % 64;
                // With a tail of 0 the last word is full of real records and has nothing to check.
                // With 150 records the tail is 22, and the upper 42 bits of the last word must be
                // clear.
                if (tail != 0) {
                    EXPECT_EQ(bits[table.aboveWords - 1] >> tail, 0u);
                }
            }
            if (floor == 0.0) {
                // Guards against a test that passes because nothing was ever above the floor.
                EXPECT_GT(marked, 0);
            }
        }
    }
}

// The draw with the day split by the caller, the buyers asked for only once an offer finds
// room, makes what the whole day's order makes: random days of records with twins equal but
// for case, equal scores, held positions that close or stay, and portfolios of 1 to many.
TEST(OfferDrawSplit, MakesWhatTheWholeOrderMakesAndAsksForBuyersOnlyWithRoom) {
    std::mt19937 rng(17);
    // "AB", "ab" and "Ab" are three symbols that tie in rank, as "B" and "b" are two. The rest
    // have a rank to themselves.
    const char* const names[] = {"AB", "ab", "Ab", "A", "B", "b", "XY", "x", "Q"};
    constexpr int32_t kNames = sizeof names / sizeof names[0];
    std::vector<const char*> texts(names, names + kNames);
    std::vector<int32_t> lengths;
    for (const char* n : texts) lengths.push_back(static_cast<int32_t>(std::strlen(n)));
    const std::vector<int32_t> ranks = symbolRanks(texts, lengths);
    // 0.0 and -0.0 compare equal although their bits differ, so they have to tie as scores. With
    // seven values for up to 300 offers, ties are common. None of them is NaN.
    const double values[] = {0.0, -0.0, 35.0, 1e300, -1e300, 7.5, -2.25};
    // symbol is the exact identity, so "AB" and "ab" can be held side by side. buys says whether
    // the offer is taken when there is room, and closes whether a position already held is sold.
    struct Record {
        int32_t symbol;
        bool buys;
        bool closes;
    };
    // One draw serves all 800 days, so each startSplit has to discard what the day before left
    // unread.
    OfferDraw draw;
    int32_t daysWithoutAsking = 0;
    // One place is soon full, while 100000 never is: at most 300 records a day over nine days
    // between clearings make 2700 positions.
    for (const int32_t maxPortfolio : {1, 3, 20, 100000}) {
        // Two portfolios advance side by side, one fed by the full order and one by the draw. A
        // difference on one day would carry over into the next.
        std::set<int32_t> wholeHeld;
        std::set<int32_t> drawnHeld;
        for (int32_t day = 0; day < 200; ++day) {
            SCOPED_TRACE("portfolio " + std::to_string(maxPortfolio) + " day " + std::to_string(day));
            const int32_t n = 1 + static_cast<int32_t>(rng() % 300);
            std::vector<Record> records;
            std::vector<Offer> offers;
            for (int32_t i = 0; i < n; ++i) {
                const bool twin = rng() % 4 == 0;
                // Lone records are numbered from kNames up, past the ranks of the nine names, so
                // they share neither symbol nor rank with a twin or with each other.
                const int32_t symbol = twin ? static_cast<int32_t>(rng() % kNames) : kNames + i;
                records.push_back({symbol, rng() % 4 != 0, rng() % 3 == 0});
                offers.push_back({values[rng() % 7], twin ? ranks[static_cast<size_t>(symbol)] : kNames + i, i});
            }
            using Events = std::vector<std::pair<int32_t, char>>;
            // Plays one offer and logs its effect: 'c' closed, 'k' kept, 'b' bought, 'n' not
            // bought despite room. An offer that is not held and finds no room logs nothing, which
            // is why the draw may leave it out.
            auto make = [&](std::set<int32_t>& held, const Offer& o, Events& events) {
                const Record& r = records[static_cast<size_t>(o.candidate)];
                // Held is tested before room, so a full portfolio can still close a position and
                // free its place for a later offer on the same day.
                if (held.count(r.symbol)) {
                    if (r.closes) held.erase(r.symbol);
                    events.push_back({o.candidate, r.closes ? 'c' : 'k'});
                } else if (static_cast<int32_t>(held.size()) < maxPortfolio) {
                    if (r.buys) held.insert(r.symbol);
                    events.push_back({o.candidate, r.buys ? 'b' : 'n'});
                }
            };
            Events expected;
            std::vector<Offer> ordered = offers;
            // The reference order sorts all the day's offers at once, whether or not there is room
            // for them.
            orderBestFirst(ordered);
            for (const Offer& o : ordered) make(wholeHeld, o, expected);

            // Held offers and ranks seen twice go first, now and then a lone one too.
            std::map<int32_t, int32_t> seen;
            // Counted by rank rather than by symbol, so twins that differ only in case go to the
            // first group as well. A second record of a symbol bought earlier in the day meets a
            // held position and has an effect even without room.
            for (const Offer& o : offers) ++seen[o.symbolRank];
            std::vector<Offer> always;
            std::vector<Offer> buyers;
            for (const Offer& o : offers) {
                // Looks at the positions held at the start of the day, before any offer is played.
                const bool held = drawnHeld.count(records[static_cast<size_t>(o.candidate)].symbol) != 0;
                (held || seen[o.symbolRank] > 1 || rng() % 16 == 0 ? always : buyers).push_back(o);
            }
            // The buyers are handed over in random order, so the draw has to put them in order
            // itself.
            std::shuffle(buyers.begin(), buyers.end(), rng);
            int32_t asked = 0;
            // The callback appends to the list it is given and counts its calls, so both a
            // needless request and a repeated one show up below.
            draw.startSplit(always, [&](std::vector<Offer>& out) {
                ++asked;
                out.insert(out.end(), buyers.begin(), buyers.end());
            });
            Events got;
            bool room = false;
            for (Offer o;;) {
                // Worked out again before every offer, because the one just played may have closed
                // a position or filled the last place.
                const bool roomNow = static_cast<int32_t>(drawnHeld.size()) < maxPortfolio;
                // Remembers whether there was room at any moment of the day, not only at its end.
                room = room || roomNow;
                if (!draw.next(roomNow, o)) break;
                make(drawnHeld, o, got);
            }
            // The whole sequence of effects must agree, including the order in which they happen.
            ASSERT_EQ(got, expected);
            EXPECT_LE(asked, 1);
            // With one place held and kept all day, for example, no buyer could have an effect, so
            // none may be asked for.
            if (!room) {
                EXPECT_EQ(asked, 0) << "buyers asked for without room";
            }
            daysWithoutAsking += asked == 0 ? 1 : 0;
            // Emptying both portfolios every ninth day makes the small ones fill up again, so days
            // with and without room keep alternating.
            if (day % 9 == 8) {
                wholeHeld.clear();
                drawnHeld.clear();
            }
        }
    }
    // Makes sure that days without a request did occur; otherwise the check on them would never
    // have run.
    EXPECT_GT(daysWithoutAsking, 0);
}

// Bytes rather than values are compared, so rounding that differs in the last place shows, and NaN
// results can still be matched.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The three "BBB" records have seeds 1, 6 and 7, so records under one symbol still walk
// differently. The first of them repeats the walk of the first "AAA" (seed 1), which gives equal
// scores under different symbols.
RefPtr<StockDatabase> crowdedMarket() {
    const char* const spellings[] = {"AAA", "aaa", "AAA", "Aaa", "BBB", "BBB", "BBB", "ccc", "DD", "dd", "DD"};
    std::vector<feed::FeedRecord> records;
    for (int32_t i = 0; i < 36; ++i) {
        const std::string symbol = i < 11 ? spellings[i] : "S" + std::to_string(i);
        // Every fifth a copy of an earlier walk; every seventh a newcomer; two with zero closes.
        const uint32_t seed = i % 5 == 4 ? static_cast<uint32_t>(i - 3) : static_cast<uint32_t>(i + 1);
        const bool newcomer = i % 7 == 6;
        const int32_t zeroAt = i == 9 || i == 20 ? 70 : -10;
        // Fifty bars are fewer than the 75 days of the run, so these stocks join only part way
        // through it.
        const int32_t days = newcomer ? 50 : 100;
        records.push_back(testing::handMadeStock(symbol, newcomer ? 0 : 20, randomWalk(seed, days, zeroAt)));
    }
    records.push_back(testing::handMadeStock("_SPX", 20, randomWalk(99, 100)));
    return testing::databaseOf(records);
}

void expectSameTrade(const BacktestTrade& t, const reference::ReferenceTrade& r) {
    EXPECT_EQ(t.symbol->c_str(), r.symbol);
    EXPECT_TRUE(sameBits(t.buyPrice, r.buyPrice));
    EXPECT_TRUE(sameBits(t.price, r.price)) << r.symbol << " " << t.price << " vs " << r.price;
    EXPECT_TRUE(sameBits(t.stopPrice, r.stopPrice));
    EXPECT_EQ(t.buyDate, r.buyDate) << r.symbol;
    EXPECT_EQ(t.sellDate, r.sellDate) << r.symbol;
}

// Each case is a name and a change to the default settings; the name also becomes the end of the
// test's name.
struct CrowdCase {
    const char* name;
    void (*edit)(BacktestSettings&);
};

void PrintTo(const CrowdCase& c, std::ostream* os) { *os << c.name; }

class CrowdedMarket : public ::testing::TestWithParam<CrowdCase> {};

TEST_P(CrowdedMarket, TradesAsTheReferenceDoes) {
    const RefPtr<StockDatabase> db = crowdedMarket();
    ASSERT_NE(db, nullptr);
    ScoringModel model(nullptr);
    model.rebuildReferenceSeries(*db);
    BacktestSettings s;
    s.days = 75;
    GetParam().edit(s);
    // Computed once outside the thread loop, so both thread counts are held to one and the same
    // outcome.
    const reference::ReferenceOutcome expected = reference::referenceBacktest(s, *db, model);
    EXPECT_GT(expected.results.tradesOpened, 1) << "a case that hardly trades shows little";
    for (const int32_t threads : {1, 3}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        BacktestSimulation sim;
        sim.setThreadCount(threads);
        sim.run(s, *db, model);
        // The count has to match before the loop, which reads the simulation's positions by the
        // reference's indexes.
        ASSERT_EQ(sim.openPositions().count(), static_cast<int32_t>(expected.open.size()));
        for (size_t i = 0; i < expected.open.size(); ++i) {
            expectSameTrade(*static_cast<const BacktestTrade*>(sim.openPositions().At(static_cast<int32_t>(i))),
                            expected.open[i]);
        }
        ASSERT_EQ(sim.closedTrades().count(), static_cast<int32_t>(expected.closed.size()));
        for (size_t i = 0; i < expected.closed.size(); ++i) {
            expectSameTrade(*sim.closedTrades().AtAs<BacktestTrade>(static_cast<int32_t>(i)), expected.closed[i]);
        }
        EXPECT_EQ(sim.results().tradesOpened, expected.results.tradesOpened);
        // Floating-point addition depends on order, so equal bits here also mean that threads did
        // not change how the gain was summed.
        EXPECT_TRUE(sameBits(sim.results().totalPortfolioGain, expected.results.totalPortfolioGain));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, CrowdedMarket,
    ::testing::Values(
        CrowdCase{"FewPlacesAnyScore", [](BacktestSettings& s) {
                      s.maxPortfolio = 1;
                      s.stockScoreMin = -1e300;
                      s.marketScoreMin = -1e300;
                  }},
        CrowdCase{"ThreePlacesMarketAboveZero", [](BacktestSettings& s) {
                      s.maxPortfolio = 3;
                      // marketScoreMin is not set here, so the market rule stays at its default,
                      // unlike in the other cases.
                      s.stockScoreMin = 0;
                  }},
        CrowdCase{"PriceAndVolumeFilters", [](BacktestSettings& s) {
                      s.maxPortfolio = 8;
                      s.stockScoreMin = -5;
                      s.marketScoreMin = -1e300;
                      s.priceAboveOn = 1;
                      s.priceAbove = 19;
                      s.priceBelowOn = 1;
                      s.priceBelow = 23;
                      s.volumeAboveOn = 1;
                      s.volumeAbove = 120000;
                  }},
        CrowdCase{"EveryStockStopLossAndGain", [](BacktestSettings& s) {
                      // More places than stocks, so the stop and gain rules decide how long a
                      // position lasts, not a lack of room.
                      s.maxPortfolio = 40;
                      s.stockScoreMin = -1e300;
                      s.marketScoreMin = -1e300;
                      s.trailingStopOn = 0;
                      s.stopLossOn = 1;
                      s.stopLossPercent = 2;
                      s.sellAtGainOn = 1;
                      s.sellAtGainPercent = 3;
                  }},
        CrowdCase{"SellRulesOnScores", [](BacktestSettings& s) {
                      s.maxPortfolio = 5;
                      s.stockScoreMin = 2;
                      s.marketScoreMin = -1e300;
                      s.sellStockScoreOn = 1;
                      s.sellStockScoreMin = 0;
                      s.sellMarketScoreOn = 1;
                      s.sellMarketScoreMin = -3;
                  }},
        CrowdCase{"LongTerm", [](BacktestSettings& s) {
                      s.longTermModel = 1;
                      s.maxPortfolio = 4;
                      s.stockScoreMin = -1e300;
                      s.marketScoreMin = -1e300;
                  }},
        CrowdCase{"Unsorted", [](BacktestSettings& s) {
                      // Turns the ordering by score off while places stay scarce, so the order in
                      // which offers arrive shows in the trades.
                      s.preSort = 0;
                      s.maxPortfolio = 3;
                      s.stockScoreMin = 0;
                      s.marketScoreMin = -1e300;
                  }}),
    [](const ::testing::TestParamInfo<CrowdCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vt
