// The search's random numbers, the quantization and the two tables of seven-digit constants.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "genetic/genetic_random.h"
#include "genetic/rank_tables.h"
#include "tests/genetic/reference_search.h"

namespace vt {
namespace {

TEST(GeneticRandomTest, FirstDrawsAfterAReset) {
    GeneticRandom random;
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(random.nextRandom(), 1015568748u);
        EXPECT_EQ(random.nextRandom(), 1586005467u);
        EXPECT_EQ(random.nextRandom(), 18219390u);
        EXPECT_EQ(random.nextRandom(), 879966917u);
        random.reset();
        EXPECT_EQ(random.state(), 1u);
    }
}

TEST(GeneticRandomTest, DrawsAreThe31LowBitsOfTheState) {
    GeneticRandom random;
    reference::Random twin;
    for (int i = 0; i < 10000; ++i) {
        const uint32_t draw = random.nextRandom();
        ASSERT_EQ(draw, twin.next()) << i;
        ASSERT_EQ(draw, random.state() & 0x7FFFFFFFu);
    }
}

TEST(QuantizeTest, MultiplesOf1Over8192WithTheHalfAddedBeforeTruncating) {
    struct Case {
        double x;
        double expected;
    };
    const Case cases[] = {
        {0.3, 2458.0 / 8192},
        {-0.3, -2457.0 / 8192},
        {0.0, 0.0},
        {1.0, 1.0},
        {-1.0, -8191.0 / 8192},
        // Exactly half a step: up for positive values, toward zero for negative ones.
        {0.5 / 8192, 1.0 / 8192},
        {-0.5 / 8192, 0.0},
        {1.5 / 8192, 2.0 / 8192},
        {-1.5 / 8192, -1.0 / 8192},
        {-2.5 / 8192, -2.0 / 8192},
        {0.49 / 8192, 0.0},
        {-0.51 / 8192, 0.0},
        {-0.6 / 8192 - 1.0 / 8192, -1.0 / 8192},
        {123.456, 1011352.0 / 8192},
        // Beyond 32 bits the truncation saturates; NaN counts as 0.
        {1e12, 2147483647.0 / 8192},
        {-1e12, -2147483648.0 / 8192},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quantize(c.x), c.expected) << c.x;
        EXPECT_EQ(quantize(c.x), reference::quantize(c.x)) << c.x;
    }
}

TEST(RankTablesTest, WeightsAndNormsAtKnownRanksAndWhereTheWeightsEnd) {
    EXPECT_EQ(rankWeight(0), 1.0);
    EXPECT_EQ(rankWeight(1), 0.9512294);
    EXPECT_EQ(rankWeight(2), 0.9048374);
    EXPECT_EQ(rankWeight(20), 0.3678794);
    EXPECT_GT(rankWeight(620), 0.0);
    EXPECT_EQ(rankWeight(621), 0.0);
    EXPECT_EQ(rankWeight(5000), 0.0);
    EXPECT_EQ(rankNorm(0), 1.0);
    EXPECT_EQ(rankNorm(1), 1.904837);
    EXPECT_EQ(rankNorm(2), 2.723568);
    EXPECT_EQ(rankNorm(143), 10.50833);
    EXPECT_EQ(rankNorm(4094), 10.50833);
}

// Every entry against the twin, which rounds by printing seven digits and reading them back.
TEST(RankTablesTest, EveryEntryIsTheSevenDigitDecimal) {
    for (int32_t i = 0; i < 700; ++i) ASSERT_EQ(rankWeight(i), reference::w(i)) << "w(" << i << ")";
    for (int32_t m = 0; m < 200; ++m) ASSERT_EQ(rankNorm(m), reference::N(m)) << "N(" << m << ")";
    // Seven digits, not more: the stored double is the one the decimal gives.
    EXPECT_EQ(rankWeight(620), 3.442477e-14);
    EXPECT_NE(rankWeight(1), std::exp(-1.0 / 20));
}

} // namespace
} // namespace vt
