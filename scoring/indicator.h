#pragma once
// The indicator base: one technical measure computed on a price series at a position, with
// a weight per time horizon. The ten concrete indicators each add only their compute.
#include <cstdint>

#include "core/base_object.h"
#include "core/ref_ptr.h"
#include "core/text_string.h"
#include "scoring/indicator_table.h"
#include "scoring/time_horizon.h"

namespace vt {

class PriceSeries;

// The window every scorer passes to compute.
constexpr int32_t kScoringWindow = 10;

class Indicator : public BaseObject {
public:
    static constexpr int32_t kSettingsKeySize = 16;

    Indicator();
    // Display name and volume flag from the table entry of id.
    explicit Indicator(IndicatorId id);
    ~Indicator() override;

    // Computes the measure on series at position (0 = newest bar) and stores it in
    // value. The window argument is the scorer's 10; most indicators use fixed lengths.
    // The base class does nothing.
    virtual void compute(const PriceSeries& series, int32_t position, int32_t window);

    const TextString& displayName() const { return *displayName_; }
    void setDisplayName(const char* text);

    // The _SPX series of the horizon being scored; not owned, null until the scorer sets it.
    const PriceSeries* referenceSeries() const { return referenceSeries_; }
    void setReferenceSeries(const PriceSeries* series) { referenceSeries_ = series; }

    int32_t usesVolume() const { return usesVolume_; }
    void setUsesVolume(int32_t flag) { usesVolume_ = flag; }

    double value() const { return value_; }
    void setValue(double value) { value_ = value; }

    double weight(TimeHorizon horizon) const { return weight_[horizon]; }
    void setWeight(TimeHorizon horizon, double weight) { weight_[horizon] = weight; }
    // weight[horizon] * value.
    double weightedValue(TimeHorizon horizon) const { return weight_[horizon] * value_; }

    // Settings value name of the short-term weight; the long-term one appends "L".
    const char* settingsKey() const { return settingsKey_; }
    // Zero-fills the key and copies at most 15 characters.
    void setSettingsKey(const char* key);

private:
    NonnullRefPtr<TextString> displayName_;
    const PriceSeries* referenceSeries_ = nullptr;
    int32_t usesVolume_ = 0;
    double value_ = 0.0;
    double weight_[2] = {1.0, 1.0};
    char settingsKey_[kSettingsKeySize] = {};
};

} // namespace vt
