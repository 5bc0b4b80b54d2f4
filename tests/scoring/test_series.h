#pragma once
// Small hand-made series for the scoring tests.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/base_object.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "tests/scoring/reference_indicators.h"

namespace vt::testing {

using SeriesPtr = RefPtr<PriceSeries>;

// One bar, newest first in a list. high and low default to the larger and smaller of open
// and close.
struct Bar {
    double open;
    double close;
    int32_t volume = 1000;
};

inline std::vector<SeriesBar> seriesBars(const std::vector<Bar>& bars) {
    std::vector<SeriesBar> out;
    int32_t date = (2008 << 16) | (12 << 8) | 31;
    for (const Bar& b : bars) {
        SeriesBar s;
        s.date = date--;
        s.open = b.open;
        s.close = b.close;
        s.high = b.open > b.close ? b.open : b.close;
        s.low = b.open < b.close ? b.open : b.close;
        s.volume = b.volume;
        out.push_back(s);
    }
    return out;
}

inline SeriesPtr makeSeries(const std::vector<Bar>& bars, bool mergeThree = false) {
    const std::vector<SeriesBar> s = seriesBars(bars);
    return AdoptRef(new PriceSeries("TEST", s.data(), static_cast<int32_t>(s.size()), mergeThree));
}

// Bars opening and closing at the same price.
inline std::vector<Bar> closes(std::initializer_list<double> values, int32_t volume = 1000) {
    std::vector<Bar> bars;
    for (double v : values) bars.push_back({v, v, volume});
    return bars;
}

inline std::vector<Bar> flat(int32_t count, double price, int32_t volume = 1000) {
    return std::vector<Bar>(static_cast<size_t>(count), Bar{price, price, volume});
}

// The same bars for the plain reference implementation.
inline reference::Bars referenceBars(const PriceSeries& series) {
    reference::Bars out;
    for (int32_t i = 0; i < series.count(); ++i) {
        const SeriesBar& s = series.bars()[i];
        out.push_back({s.open, s.high, s.low, s.close, s.volume});
    }
    return out;
}

// A deterministic random walk in cents, as the database would convert it.
inline std::vector<Bar> randomWalk(uint32_t seed, int32_t count, int32_t startCents = 2500) {
    std::vector<Bar> bars;
    uint32_t state = seed * 2654435761u + 12345u;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    int32_t cents = startCents;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t openCents = cents;
        const int32_t move = static_cast<int32_t>(next() % 201) - 100;
        cents = openCents + move;
        if (cents < 50) cents = 50 + (next() % 50);
        if (cents > 65000) cents = 65000 - (next() % 50);
        // Some bars close where they opened, and some carry no volume.
        if (next() % 9 == 0) cents = openCents;
        const int32_t volume = next() % 11 == 0 ? 0 : static_cast<int32_t>(next() % 3000000);
        bars.push_back({openCents * 0.01, cents * 0.01, volume});
    }
    return bars;
}

} // namespace vt::testing
