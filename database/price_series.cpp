#include "database/price_series.h"

#include <climits>
#include <cstring>

#include "database/history_format.h"

namespace vt {

namespace {

constexpr int32_t kBarGrowth = 32;
constexpr int32_t kDivideDownVolume = 20000000;
constexpr double kLowestCloseStart = 999999.0;

// A word of 12345 becomes 123.45 in cents or 12345.0 in whole units. Cents in 16 bits end at
// 655.35, so dearer prices need the flag.
double priceOf(uint16_t word, bool wholeUnits) {
    return wholeUnits ? static_cast<double>(word) : word * 0.01;
}

// Summed volumes saturate rather than wrap: three big index days can pass 2^31.
int32_t addVolumes(int32_t a, int32_t b) {
    // The first operand is widened before the addition, so the sum itself cannot overflow:
    // 1,500,000,000 twice gives 3,000,000,000 here and is then cut to 2,147,483,647.
    const int64_t sum = int64_t{a} + b;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(sum);
}

// Has static lifetime because bar() returns a reference and an empty series has no element to
// refer to.
const SeriesBar kEmptyBar{};

} // namespace

namespace {

inline SeriesBar convertBar(const uint8_t* packed) {
    const history::DailyBar raw = history::decodeBar(packed);
    const bool whole = raw.wholeUnits();
    SeriesBar bar;
    bar.date = raw.date();
    bar.open = priceOf(raw.open, whole);
    bar.high = priceOf(raw.high, whole);
    bar.low = priceOf(raw.low, whole);
    bar.close = priceOf(raw.close, whole);
    bar.volume = raw.volume;
    return bar;
}

} // namespace

SeriesBar convertDailyBar(const uint8_t* packed) { return convertBar(packed); }

PriceSeries::PriceSeries(const char* symbol, int32_t symbolLength, const uint8_t* firstBar, int32_t barCount,
                         bool mergeThree, const char* name, int32_t nameLength)
    : symbol_(MakeRef<TextString>(symbol, symbolLength)),
      name_(name ? MakeRef<TextString>(name, nameLength) : MakeRef<TextString>()) {
    // The run's length is known, so the block is made that size at once (still growing 32
    // bars at a time should anyone append) and the bars are converted straight into it.
    if (!firstBar || barCount < 0) barCount = 0;
    barBlock_ = mem::Alloc(sizeof(SeriesBar), barCount, kBarGrowth, false);
    if (barBlock_) {
        auto* out = static_cast<SeriesBar*>(mem::Lock(barBlock_));
        for (int32_t i = 0; i < barCount; ++i) out[i] = convertBar(firstBar + int64_t{i} * history::kDailyBarSize);
    }
    lockBars();
    if (mergeThree) mergeThreeBars();
    computeRange();
}

PriceSeries::PriceSeries(const char* symbol, const SeriesBar* bars, int32_t count, bool mergeThree,
                         const char* name)
    : symbol_(MakeRef<TextString>(symbol ? symbol : "")),
      name_(name ? MakeRef<TextString>(name) : MakeRef<TextString>()) {
    barBlock_ = mem::Alloc(sizeof(SeriesBar), 0, kBarGrowth, false);
    for (int32_t i = 0; i < count && bars; ++i) {
        if (!appendBar(bars[i])) break;
    }
    lockBars();
    if (mergeThree) mergeThreeBars();
    computeRange();
}

PriceSeries::~PriceSeries() { mem::FreeLocked(barBlock_); }

bool PriceSeries::appendBar(const SeriesBar& bar) {
    if (!barBlock_) return false;
    void* slot = mem::Append(barBlock_, 1, false);
    if (!slot) return false;
    std::memcpy(slot, &bar, sizeof bar);
    return true;
}

// Appending holds one lock on the block already; a series that appended nothing takes it here.
void PriceSeries::lockBars() {
    if (!barBlock_) return;
    count_ = mem::Count(barBlock_);
    if (mem::LockCount(barBlock_) == 0) mem::Lock(barBlock_);
    bars_ = static_cast<SeriesBar*>(mem::ElementAt(barBlock_, 0, false));
}

// Starts from the newest bar's open and then looks only at lows and highs, so no other open or
// close affects the range. An empty series keeps the zeros set in the class.
void PriceSeries::computeRange() {
    if (count_ <= 0) return;
    highestPrice_ = bars_[0].open;
    lowestPrice_ = bars_[0].open;
    highestVolume_ = bars_[0].volume;
    // The tests in their order (low, then high, against each extreme), written as selects so
    // the loop runs without branches.
    double lowest = lowestPrice_, highest = highestPrice_;
    int32_t volume = highestVolume_;
    for (int32_t i = 0; i < count_; ++i) {
        const SeriesBar& b = bars_[i];
        lowest = b.low < lowest ? b.low : lowest;
        lowest = b.high < lowest ? b.high : lowest;
        highest = b.low > highest ? b.low : highest;
        highest = b.high > highest ? b.high : highest;
        volume = b.volume > volume ? b.volume : volume;
    }
    lowestPrice_ = lowest;
    highestPrice_ = highest;
    highestVolume_ = volume;
}

const SeriesBar& PriceSeries::bar(int32_t p) const {
    if (count_ <= 0) return kEmptyBar;
    if (p >= count_) p = count_ - 1;
    if (p < 0) p = 0;
    return bars_[p];
}

void PriceSeries::mergeThreeBars() {
    const int32_t groups = count_ / 3;
    for (int32_t g = 0; g < groups; ++g) {
        const SeriesBar* group = bars_ + int64_t{g} * 3;
        // Field by field into place (group g lies at or after bar g): a whole bar built
        // aside and copied in stalls on every group. The extremes as selects, since prices
        // go up and down at random and branches would miss.
        int32_t volume = group[0].volume;
        double high = group[0].high;
        double low = group[0].low;
        for (int32_t j = 1; j < 3; ++j) {
            volume = addVolumes(volume, group[j].volume);
            high = group[j].high > high ? group[j].high : high;
            low = group[j].low < low ? group[j].low : low;
        }
        const int32_t date = group[0].date;
        const double close = group[0].close;
        const double open = group[2].open;
        SeriesBar& merged = bars_[g];
        merged.date = date;
        merged.open = open;
        merged.high = high;
        merged.low = low;
        merged.close = close;
        merged.volume = volume;
    }
    count_ = groups;
}

int32_t PriceSeries::averageVolume(int32_t n, int32_t p) const {
    if (p < 0) p = 0;
    if (p >= count_) return 0;
    // The first bar decides for the whole window. Volumes 30,000,005 and 19 add 3,000,000 and 1,
    // the mean is 1,500,000 and the answer 15,000,000, where the plain mean would be 15,000,012.
    const bool dividedDown = bars_[p].volume > kDivideDownVolume;
    // A 64-bit sum: a small first volume followed by large ones would overflow 32 bits.
    int64_t sum = 0;
    int32_t k = 0;
    for (; k < n && p + k < count_; ++k) {
        const int32_t v = bars_[p + k].volume;
        sum += dividedDown ? v / 10 : v;
    }
    // Reached with k at 0 when n is zero or negative. Otherwise the divisor is the number of bars
    // found, not n, so a window cut short by the oldest bar still gives a true mean.
    if (k == 0) return 0;
    const int64_t mean = sum / k;
    return static_cast<int32_t>(dividedDown ? mean * 10 : mean);
}

double PriceSeries::averageClose(int32_t n, int32_t p) const {
    // emaStep relies on this fallback: at the oldest bar it asks for the average one position
    // further on and gets the oldest close as its seed.
    if (p >= count_) return count_ > 0 ? bars_[count_ - 1].close : 0.0;
    if (p < 0) p = 0;
    double sum = 0.0;
    int32_t k = 0;
    for (; k < n && p + k < count_; ++k) sum += bars_[p + k].close;
    return k > 0 ? sum / k : 0.0;
}

double PriceSeries::emaStep(int32_t n, int32_t p, double previous) const {
    if (previous == 0.0) previous = averageClose(n, p + 1);
    // The newer close weighs 2 / (n + 1): with n = 9, previous 10 and close 11 the result is 10.2.
    // Because 0 marks an unseeded average, a caller must not pass 0 as a genuine earlier value.
    if (p < count_ && p >= 0) return previous + (bars_[p].close - previous) * 2.0 / (n + 1);
    return previous;
}

double PriceSeries::emaAt(int32_t n, int32_t p) const {
    if (count_ <= 0) return 0.0;
    int32_t last = p < 0 ? 0 : p;
    if (last > count_ - 1) last = count_ - 1;
    double value = 0.0;
    // The starting 0 makes the first step seed itself. Closes 13, 12, 10 (newest first) with n = 3
    // give 10, then 11, then 12 at position 0. Each call walks all bars older than p, so for many
    // positions it is cheaper to carry the value along with emaStep.
    for (int32_t q = count_ - 1; q >= last; --q) value = emaStep(n, q, value);
    return value;
}

double PriceSeries::highestClose(int32_t n, int32_t p) const {
    if (p >= count_) return 0.0;
    if (p < 0) p = 0;
    double best = 0.0;
    for (int32_t k = 0; k < n && p + k < count_; ++k) {
        if (bars_[p + k].close > best) best = bars_[p + k].close;
    }
    return best;
}

double PriceSeries::lowestClose(int32_t n, int32_t p) const {
    if (p >= count_) return 0.0;
    if (p < 0) p = 0;
    // This start value is also the answer when n is not positive or no close in the window lies
    // below it.
    double best = kLowestCloseStart;
    for (int32_t k = 0; k < n && p + k < count_; ++k) {
        if (bars_[p + k].close < best) best = bars_[p + k].close;
    }
    return best;
}

bool PriceSeries::hasWindow(int32_t p, int32_t length) const {
    // With 20 bars and a length of 5, positions 5 to 14 pass. The 64-bit sum keeps a large p from
    // wrapping into a false yes.
    return p >= length && int64_t{p} + length < count_;
}

} // namespace vt
