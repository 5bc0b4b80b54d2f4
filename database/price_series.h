#pragma once
// The computation-ready history of one symbol: bars with real prices, newest first
// (position 0 is the latest day), built on request from the database's packed bars and
// discarded by its user. Every window statistic takes a length n and a start position p and
// walks from p towards older bars; a negative start reads as 0.
#include <cstdint>

#include "core/base_object.h"
#include "core/mem_handle.h"
#include "core/ref_ptr.h"
#include "core/text_string.h"

namespace vt {

struct SeriesBar {
    int32_t date = 0; // year * 65536 + month * 256 + day
    double open = 0.0;
    double high = 0.0;
    double low = 0.0;
    double close = 0.0;
    int32_t volume = 0;
};

class PriceSeries : public BaseObject {
public:
    // From a run of barCount packed 16-byte bars (newest first) exactly as the image holds
    // them. Texts are given with their lengths because image fields need not be
    // NUL-terminated; a null name leaves the name empty.
    PriceSeries(const char* symbol, int32_t symbolLength, const uint8_t* firstBar, int32_t barCount,
                bool mergeThree, const char* name = nullptr, int32_t nameLength = 0);
    // From bars already in memory, newest first; for tests and tools that make series of
    // their own.
    PriceSeries(const char* symbol, const SeriesBar* bars, int32_t count, bool mergeThree = false,
                const char* name = nullptr);
    ~PriceSeries() override;

    const TextString& symbol() const { return *symbol_; }
    const TextString& name() const { return *name_; }
    int32_t count() const { return count_; }

    // Position p; at or beyond count the oldest bar, below 0 the newest. An empty series
    // answers a zero bar.
    const SeriesBar& bar(int32_t p) const;
    // The bars themselves, count() of them, for callers that walk the array.
    const SeriesBar* bars() const { return bars_; }

    double highestPrice() const { return highestPrice_; }
    double lowestPrice() const { return lowestPrice_; }
    int32_t highestVolume() const { return highestVolume_; }

    // Groups of three bars from position 0 become one bar each (date and close of the
    // newest, open of the oldest, highest high, lowest low, summed volume); a trailing group
    // of one or two bars is dropped. Run at most once. The price range is not recomputed:
    // a series built merged has the range of its merged bars, one merged later keeps the
    // range of its daily bars.
    void mergeThreeBars();

    // Mean volume over up to n bars from p; windows whose first volume exceeds twenty
    // million add tenths (integer division) and scale the result back. 0 when p >= count.
    int32_t averageVolume(int32_t n, int32_t p) const;
    // Mean close over up to n bars from p; beyond the end the oldest close (0 when empty).
    double averageClose(int32_t n, int32_t p) const;
    // One step of the exponential average of closes with period n; a previous of exactly 0
    // is seeded with averageClose(n, p + 1). Beyond the end previous is returned unchanged.
    double emaStep(int32_t n, int32_t p, double previous) const;
    // The exponential average run from the oldest bar up to p.
    double emaAt(int32_t n, int32_t p) const;
    // Extremes of the closes over up to n bars from p, starting from 0 and 999999; 0 when
    // p >= count.
    double highestClose(int32_t n, int32_t p) const;
    double lowestClose(int32_t n, int32_t p) const;
    // At least length newer bars before p, and more than length bars from p on.
    bool hasWindow(int32_t p, int32_t length) const;

private:
    bool appendBar(const SeriesBar& bar);
    void lockBars();
    void computeRange();

    NonnullRefPtr<TextString> symbol_;
    NonnullRefPtr<TextString> name_;
    MemHandle barBlock_ = nullptr;
    SeriesBar* bars_ = nullptr;
    double highestPrice_ = 0.0;
    double lowestPrice_ = 0.0;
    int32_t highestVolume_ = 0;
    int32_t count_ = 0;
};

// One packed bar in memory form: prices in cents unless the bar's wholeUnits flag is set.
SeriesBar convertDailyBar(const uint8_t* packed);

} // namespace vt
