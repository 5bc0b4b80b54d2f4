/*
 * Sets up an indicator's display name, volume flag and settings key, with a compute that does
 * nothing unless a subclass overrides it.
 */
#include "scoring/indicator.h"

namespace vt {

Indicator::Indicator() : displayName_(MakeRef<TextString>()) {}

Indicator::Indicator(IndicatorId id) : Indicator() {
    const IndicatorInfo& info = indicatorInfo(id);
    setDisplayName(info.displayName);
    usesVolume_ = info.usesVolume;
}

Indicator::~Indicator() = default;

void Indicator::compute(const PriceSeries&, int32_t, int32_t) {}

void Indicator::setDisplayName(const char* text) {
    displayName_->Clear();
    displayName_->Append(text);
}

void Indicator::setSettingsKey(const char* key) {
    for (char& ch : settingsKey_) ch = 0;
    if (!key) return;
    // Stops after 15 characters, so the last byte stays zero and the key is terminated.
    for (int32_t i = 0; i < kSettingsKeySize - 1 && key[i] != 0; ++i) settingsKey_[i] = key[i];
}

} // namespace vt
