#pragma once
// The two scoring models; the value doubles as the index of an indicator's weight pair.
#include <cstdint>

namespace vt {

enum TimeHorizon : int32_t {
    ShortTerm = 0, // daily bars
    LongTerm = 1,  // three-bar merged bars
};

} // namespace vt
