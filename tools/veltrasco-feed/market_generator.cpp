/*
 * Simulates a market in stages that share one random generator: plans for all stocks, market
 * returns, sector returns, then the bars of one stock after another. The order of the draws is
 * part of the result, so an added, removed or moved draw changes everything generated after it.
 * While a stock is simulated it also adds to per-day index sums, and the indices are built from
 * those sums at the end without further draws. Each day's price continues from the previous close
 * as rounded to cents.
 */
#include "tools/veltrasco-feed/market_generator.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "tools/veltrasco-feed/company_names.h"
#include "tools/veltrasco-feed/feed_calendar.h"
#include "tools/veltrasco-feed/feed_random.h"
#include "tools/veltrasco-feed/history_builder.h"

namespace vt::feed {

namespace {

constexpr double kMinPrice = 0.05;
// 60000.0 is 6000000 cents, below kMaxPriceCents, so a price held to this limit passes the image
// builder's check.
constexpr double kMaxPrice = 60000.0;

// One GARCH(1,1) variance with an extra weight on falls (the leverage effect).
struct Garch {
    double omega = 0.0, alpha = 0.0, leverage = 0.0, beta = 0.0, variance = 0.0;

    static Garch withLongRun(double volatility, double alpha, double leverage, double beta) {
        Garch g;
        g.alpha = alpha;
        g.leverage = leverage;
        g.beta = beta;
        // Chosen so that the variance settles at volatility squared; leverage counts half because
        // only about half the shocks are falls. For 0.05, 0.07 and 0.90 the factor is 1 - 0.05 -
        // 0.035 - 0.90 = 0.015. It must stay positive, or the variance has no such level to return
        // to.
        g.omega = volatility * volatility * (1.0 - alpha - 0.5 * leverage - beta);
        g.variance = volatility * volatility;
        return g;
    }
    double volatility() const { return std::sqrt(variance); }
    // Sets the variance for the next day, so a caller must read volatility() for the current day
    // first.
    void update(double shock) {
        variance = omega + alpha * shock * shock + (shock < 0.0 ? leverage * shock * shock : 0.0) + beta * variance;
    }
};

struct StockPlan {
    int32_t sector = 0;
    std::string name;
    std::string symbol;
    int32_t start = 0; // first day index of its history
    double startPrice = 0.0;
    double marketBeta = 1.0;
    double sectorLoading = 1.0;
    double drift = 0.0;
    double volatility = 0.02;
    double garchAlpha = 0.07;
    double garchBeta = 0.9;
    double baseVolume = 1e6;
    double shares = 1e8;
    bool dowMember = false;
};

// Index bar pieces summed over the stocks of one day.
struct IndexDay {
    double weight = 0.0, open = 0.0, high = 0.0, low = 0.0, close = 0.0;
    int64_t volume = 0;
};

int32_t toCents(double price) { return static_cast<int32_t>(std::floor(price * 100.0 + 0.5)); }

int32_t clampVolume(double v) {
    // Written as a negated test so that NaN also gives 0; the next line keeps values beyond
    // int32_t out of the cast.
    if (!(v > 0.0)) return 0;
    return v >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(v);
}

// One draw picks the price band, with shares of 3%, 69%, 22%, 3.5% and 2.5%. No band starts a
// stock between 640 and 660, around the 655.35 limit for bars in cents, though later moves may
// cross it.
double startPrice(FeedRandom& random, int32_t index) {
    if (index == 0) return random.uniform(700.0, 900.0); // at least one stock in whole units
    const double u = random.uniform();
    if (u < 0.03) return random.uniform(0.5, 5.0);
    if (u < 0.72) return random.uniform(5.0, 80.0);
    if (u < 0.94) return random.uniform(80.0, 300.0);
    if (u < 0.975) return random.uniform(300.0, 640.0);
    return random.uniform(660.0, 1200.0);
}

std::vector<StockPlan> planStocks(FeedRandom& random, int32_t stocks, int32_t days) {
    CompanyNamer namer;
    std::vector<StockPlan> plans(static_cast<size_t>(std::max(stocks, 0)));
    for (int32_t i = 0; i < stocks; ++i) {
        StockPlan& p = plans[static_cast<size_t>(i)];
        p.sector = static_cast<int32_t>(random.below(kSectorCount));
        p.name = namer.name(random, p.sector);
        p.symbol = namer.symbol(random, p.name);
        // Stock 1 is always young, and the short circuit then skips the chance() draw. With 300
        // days and a length of 12 the history starts at day 288; a length beyond the period starts
        // at day 0.
        const bool young = i == 1 || random.chance(0.03);
        const int32_t length = young ? 10 + static_cast<int32_t>(random.below(40)) : days;
        p.start = std::max(0, days - std::min(length, days));
        p.startPrice = startPrice(random, i);
        p.marketBeta = random.uniform(0.5, 1.6);
        p.sectorLoading = random.uniform(0.4, 1.2);
        p.drift = random.uniform(-0.0004, 0.0009);
        p.volatility = sectorInfo(p.sector).volatility * random.uniform(0.5, 1.3) * (p.startPrice < 5.0 ? 1.6 : 1.0);
        p.garchAlpha = random.uniform(0.04, 0.10);
        // The upper bound keeps garchAlpha + garchBeta at or below about 0.95, so omega stays
        // positive.
        p.garchBeta = random.uniform(0.84, 0.95 - p.garchAlpha);
        // Skewed towards small issues: most trade a few hundred thousand shares a day.
        const double u = random.uniform();
        // With u = 0.3 the volume is 20000 + 25000000 * 0.0081 = 222500; only u near 1 comes close
        // to 25 million.
        p.baseVolume = 20000.0 + 25000000.0 * u * u * u * u;
        p.shares = p.baseVolume * random.uniform(60.0, 250.0);
    }
    // The Dow: the 30 largest stocks that trade over the whole period.
    std::vector<int32_t> order;
    for (int32_t i = 0; i < stocks; ++i) {
        if (plans[static_cast<size_t>(i)].start == 0) order.push_back(i);
    }
    // Stable, so that stocks of equal value keep their plan order and the same 30 are picked with
    // every library.
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const StockPlan& x = plans[static_cast<size_t>(a)];
        const StockPlan& y = plans[static_cast<size_t>(b)];
        return x.shares * x.startPrice > y.shares * y.startPrice;
    });
    for (size_t k = 0; k < order.size() && k < 30; ++k) plans[static_cast<size_t>(order[k])].dowMember = true;
    return plans;
}

// The bar of one stock on one day and its contribution to the indices.
void simulateStock(FeedRandom& random, const StockPlan& plan, const std::vector<int32_t>& dates,
                   const std::vector<double>& marketReturn, const std::vector<double>& marketVolatility,
                   const std::vector<std::vector<double>>& sectorReturn, FeedRecord& record,
                   std::vector<IndexDay>& all, std::vector<IndexDay>& tech, std::vector<IndexDay>& dow) {
    const int32_t days = static_cast<int32_t>(dates.size());
    Garch garch = Garch::withLongRun(plan.volatility, plan.garchAlpha, 0.0, plan.garchBeta);
    const bool technology = sectorInfo(plan.sector).technology;
    record.bars.reserve(static_cast<size_t>(days - plan.start));
    double price = toCents(plan.startPrice) * 0.01;
    for (int32_t t = plan.start; t < days; ++t) {
        FeedBar bar;
        bar.date = dates[static_cast<size_t>(t)];
        const double prev = price;
        double open, close, high, low, move;
        // Read before garch.update below: today's shock raises tomorrow's volatility, not today's.
        const double own = garch.volatility();
        // Independent parts add as squares: own 0.02 with a market part of 0.011 gives about
        // 0.0228. The sector's part is not included. The result scales the open's noise, the day's
        // range and the volume.
        const double total = std::sqrt(own * own + plan.marketBeta * plan.marketBeta *
                                                       marketVolatility[static_cast<size_t>(t)] *
                                                       marketVolatility[static_cast<size_t>(t)]);
        if (t == plan.start) {
            // The first day: a quiet session around the listing price.
            open = close = prev;
            move = 0.0;
        } else {
            double shock = own * random.normal();
            // The news part stays in shock, so it also reaches garch.update and the following days
            // remain more volatile.
            if (random.chance(0.003)) shock += own * 5.0 * random.normal(); // news
            move = plan.drift + plan.marketBeta * marketReturn[static_cast<size_t>(t)] +
                   plan.sectorLoading * sectorReturn[static_cast<size_t>(plan.sector)][static_cast<size_t>(t)] + shock;
            // Limits a day to a fall of 60% or a doubling. The variance still gets the unlimited
            // shock.
            move = std::clamp(move, -0.6, 1.0);
            garch.update(shock);
            close = std::clamp(prev * (1.0 + move), kMinPrice, kMaxPrice);
            open = std::clamp(prev * (1.0 + 0.3 * move + 0.25 * total * random.normal()), kMinPrice, kMaxPrice);
        }
        high = std::min(std::max(open, close) * (1.0 + 0.6 * total * std::fabs(random.normal())), kMaxPrice);
        // A large deviate could push the low to zero or below, so it stops at half the lower of
        // open and close.
        low = std::max(std::min(open, close) * (1.0 - 0.6 * total * std::fabs(random.normal())),
                       0.5 * std::min(open, close));
        bar.open = toCents(open);
        bar.close = toCents(close);
        bar.high = std::max({toCents(high), bar.open, bar.close});
        bar.low = std::max(1, std::min({toCents(low), bar.open, bar.close}));
        // A move of twice the expected size gives 1 + 2.5 * 2 = 6 times the volume. The division
        // needs total above 0, which a positive variance ensures.
        const double excitement = 1.0 + 2.5 * std::fabs(move) / total;
        const double clustering = 0.6 + 0.4 * own / plan.volatility;
        bar.volume = clampVolume(plan.baseVolume * random.uniform(0.55, 1.45) * excitement * clustering);
        record.bars.push_back(bar);
        // Continuing from the rounded close keeps tomorrow's prev equal to the stored bar, so the
        // index ratios match the stored prices.
        price = bar.close * 0.01;

        // A stock's first day has no earlier close to compare with, so it joins the index without
        // moving it; its volume counts at once.
        if (t > plan.start) {
            // Value at yesterday's close. With values of 300 and 100, a 10% rise in the first
            // gives a close sum of 430 over a weight of 400, a ratio of 1.075.
            const double weight = plan.shares * prev;
            auto add = [&](IndexDay& day) {
                day.weight += weight;
                day.open += weight * (bar.open * 0.01) / prev;
                day.high += weight * (bar.high * 0.01) / prev;
                day.low += weight * (bar.low * 0.01) / prev;
                day.close += weight * (bar.close * 0.01) / prev;
            };
            add(all[static_cast<size_t>(t)]);
            if (technology) add(tech[static_cast<size_t>(t)]);
        }
        all[static_cast<size_t>(t)].volume += bar.volume;
        if (technology) tech[static_cast<size_t>(t)].volume += bar.volume;
        if (plan.dowMember) {
            IndexDay& day = dow[static_cast<size_t>(t)];
            // Price-weighted: today's price sums over yesterday's, so the ratios read as above.
            day.weight += prev;
            day.open += bar.open * 0.01;
            day.high += bar.high * 0.01;
            day.low += bar.low * 0.01;
            day.close += bar.close * 0.01;
            day.volume += bar.volume;
        }
    }
}

// An index from its daily sums; ratios against the previous level, the extremes pulled in
// towards the body because constituents do not all peak at the same moment.
FeedRecord makeIndex(const char* symbol, const char* name, double level, const std::vector<int32_t>& dates,
                     const std::vector<IndexDay>& sums) {
    // Volumes in the units that keep the busiest day near a billion, as index feeds quote them.
    int64_t busiest = 0;
    for (const IndexDay& day : sums) busiest = std::max(busiest, day.volume);
    // One divisor serves the whole history, so days stay comparable: a busiest day of 25000000000
    // gives 100 and is stored as 250000000.
    int64_t volumeDivisor = 1;
    while (busiest / volumeDivisor > 1000000000) volumeDivisor *= 10;
    FeedRecord record;
    record.symbol = symbol;
    record.name = name;
    for (size_t t = 0; t < dates.size(); ++t) {
        const IndexDay& s = sums[t];
        double open = level, close = level, high = level, low = level;
        if (t > 0 && s.weight > 0.0) {
            open = level * (s.open / s.weight);
            close = level * (s.close / s.weight);
            const double top = std::max(open, close), bottom = std::min(open, close);
            // Keeps 35% of the reach beyond the body: a top of 100 and a summed high of 102 give
            // 100.7.
            high = top + 0.35 * (level * (s.high / s.weight) - top);
            low = bottom - 0.35 * (bottom - level * (s.low / s.weight));
        }
        FeedBar bar;
        bar.date = dates[t];
        bar.open = toCents(std::clamp(open, kMinPrice, kMaxPrice));
        bar.close = toCents(std::clamp(close, kMinPrice, kMaxPrice));
        bar.high = std::max({toCents(std::clamp(high, kMinPrice, kMaxPrice)), bar.open, bar.close});
        bar.low = std::max(1, std::min({toCents(std::clamp(low, kMinPrice, kMaxPrice)), bar.open, bar.close}));
        bar.volume = clampVolume(static_cast<double>(s.volume / volumeDivisor));
        record.bars.push_back(bar);
        level = bar.close * 0.01;
    }
    return record;
}

} // namespace

std::vector<FeedRecord> generateMarket(const MarketOptions& options, const GenerateProgress& progress) {
    FeedRandom random(options.seed);
    const std::vector<int32_t> dates = tradingDays(options.endDate, std::max(options.bars, 1));
    const int32_t days = static_cast<int32_t>(dates.size());
    const int32_t stocks = std::max(options.stocks, 0);

    std::vector<StockPlan> plans = planStocks(random, stocks, days);

    // The common factors, one value per day (day 0 has no return).
    std::vector<double> marketReturn(static_cast<size_t>(days), 0.0);
    // Day 0 keeps this starting value, which simulateStock still reads for the first day's range.
    std::vector<double> marketVolatility(static_cast<size_t>(days), 0.011);
    Garch market = Garch::withLongRun(0.011, 0.05, 0.07, 0.90);
    for (int32_t t = 1; t < days; ++t) {
        marketVolatility[static_cast<size_t>(t)] = market.volatility();
        const double shock = market.volatility() * random.normal();
        marketReturn[static_cast<size_t>(t)] = 0.0003 + shock;
        market.update(shock);
    }
    std::vector<std::vector<double>> sectorReturn(kSectorCount, std::vector<double>(static_cast<size_t>(days), 0.0));
    for (int32_t s = 0; s < kSectorCount; ++s) {
        Garch sector = Garch::withLongRun(0.007, 0.06, 0.0, 0.90);
        for (int32_t t = 1; t < days; ++t) {
            const double shock = sector.volatility() * random.normal();
            sectorReturn[static_cast<size_t>(s)][static_cast<size_t>(t)] = shock;
            sector.update(shock);
        }
    }

    std::vector<IndexDay> all(static_cast<size_t>(days)), tech(static_cast<size_t>(days)),
        dow(static_cast<size_t>(days));
    std::vector<FeedRecord> records(static_cast<size_t>(stocks));
    // Runs in plan order, since records[i] must match plans[i] and the draws must keep their
    // sequence; sorting has to wait until after the loop.
    for (int32_t i = 0; i < stocks; ++i) {
        const StockPlan& plan = plans[static_cast<size_t>(i)];
        FeedRecord& record = records[static_cast<size_t>(i)];
        record.symbol = plan.symbol;
        record.name = plan.name;
        simulateStock(random, plan, dates, marketReturn, marketVolatility, sectorReturn, record, all, tech, dow);
        if (progress) progress(i + 1, stocks);
    }
    // The indices are added after the sort and are already in bytewise order among themselves.
    sortRecords(records);
    records.push_back(makeIndex("_DJI", "Dow Jones", 11000.0, dates, dow));
    records.push_back(makeIndex("_IXIC", "NASDAQ", 2300.0, dates, tech));
    records.push_back(makeIndex("_SPX", "S&P-500", 1400.0, dates, all));
    return records;
}

bool generateMarketImage(const MarketOptions& options, std::vector<uint8_t>& image, std::string& error,
                         const GenerateProgress& progress) {
    // Refused before the market is made: each record holds at most options.bars bars, and a
    // market too large to store would first take many gigabytes of memory.
    const int64_t records = int64_t{std::max(options.stocks, 0)} + 3;
    // Counts three index records and the terminator, and takes young stocks at full length, so it
    // can exceed the real size. buildHistoryImage checks the exact size again.
    const int64_t largest = (records + 1) * history::kIndexRecordSize +
                            records * int64_t{std::max(options.bars, 0)} * history::kDailyBarSize;
    if (largest > INT32_MAX) {
        error = "the image would exceed 2 GB: fewer stocks or bars are needed";
        return false;
    }
    return buildHistoryImage(generateMarket(options, progress), image, error);
}

} // namespace vt::feed
