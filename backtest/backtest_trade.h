#pragma once
// One simulated position, open or closed.
#include <cstdint>

#include "core/base_object.h"
#include "core/ref_ptr.h"
#include "core/text_string.h"

namespace vt {

class BacktestTrade : public BaseObject {
public:
    // symbolLength characters of symbol; a null name leaves it empty.
    BacktestTrade(const char* symbol, int32_t symbolLength, const char* name, int32_t nameLength);

    // The details order as Sort places trades: negative when this trade was bought before
    // other, positive otherwise, never 0, so a trade sorted in later goes before those
    // bought on the same day. The context is not used.
    int32_t Compare(const BaseObject* other, intptr_t context) const override;

    // price / buyPrice * 100 - 100 in percent; 0 when buyPrice is 0.
    double gain() const;
    // stopPrice / buyPrice * 100 - 100 in percent; 0 when buyPrice is 0.
    double stopLevel() const;
    // A gain of 0 or more.
    bool isWinner() const { return gain() >= 0.0; }
    bool isOpen() const { return sellDate == 0; }

    const NonnullRefPtr<TextString> symbol;
    const NonnullRefPtr<TextString> name;
    double buyPrice = 0.0;
    double price = 0.0;     // the latest price while open, the exit price once closed
    double stopPrice = 0.0; // the trailing stop; 0 unless the trailing stop is on
    int32_t buyDate = 0;    // packed dates
    int32_t sellDate = 0;   // 0 while open
};

} // namespace vt
