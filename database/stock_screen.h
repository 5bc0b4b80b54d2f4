#pragma once
// The screening step of the list build, as the owner installs it. The database asks
// keepStock only while screening() is true, and builds the stock's daily series only then.
#include <cstdint>

namespace vt {

class PriceSeries;

class StockScreen {
public:
    virtual ~StockScreen() = default;
    // True while any criterion is switched on.
    virtual bool screening() const = 0;
    // daily: the stock's series, not merged, valid for this call only (it may hold no bars
    // when the image gives the record none). averageVolume: the index record's field.
    virtual bool keepStock(const PriceSeries& daily, int32_t averageVolume) const = 0;
};

} // namespace vt
