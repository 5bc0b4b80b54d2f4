#pragma once
// The ten indicators in list order. List building, the labels and the test vectors all read
// this one table, so the order and the names cannot drift apart.
#include <cstdint>

namespace vt {

enum class IndicatorId : int32_t {
    Matrix = 0,
    MacdX = 1,
    Curvature = 2,
    RelativeStrength = 3,
    Fractal = 4,
    Rsi = 5,
    OnBalanceVolume = 6,
    Stochastic = 7,
    Slope = 8,
    Trend = 9,
};

constexpr int32_t kIndicatorCount = 10;

struct IndicatorInfo {
    IndicatorId id;
    const char* displayName;
    const char* settingsKey;  // short-term weight
    const char* longTermKey;  // settingsKey followed by "L"
    int32_t usesVolume;
};

// Indexed by list position (the IndicatorId value).
extern const IndicatorInfo kIndicatorTable[kIndicatorCount];

inline const IndicatorInfo& indicatorInfo(IndicatorId id) {
    return kIndicatorTable[static_cast<int32_t>(id)];
}

} // namespace vt
