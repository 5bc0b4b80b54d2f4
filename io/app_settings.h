#pragma once
// The application's own settings on the store: the key and version, the value names, the
// first-run defaults, the indicator weight pairs and the data folder.
#include <cstdint>

#include "io/file_location.h"
#include "io/settings_store.h"

namespace vt {

inline constexpr const char* kSettingsKeyPath = "Software\\KVR\\Veltrasco";
inline constexpr const char* kSettingsVersion = "1.00";

inline constexpr const char* kDatabaseFolderSetting = "Databasefolder";
inline constexpr const char* kLastGoodDateSetting = "lastGoodDate";
inline constexpr const char* kFirstRunLastGoodDate = "20060218";
// What readers of "lastGoodDate" fall back to when it is absent.
inline constexpr const char* kLastGoodDateFallback = "20060201";
// The data folder below the application-data folder.
inline constexpr const char* kDataFolderBelowAppData = "KVR/Stock Data";

// Which of the chart's moving averages are shown: "1" or "0", absent as "0".
inline constexpr const char* kChartShortAverageSetting = "chartMA50";
inline constexpr const char* kChartLongAverageSetting = "chartMA200";

// Weights are stored as weight * 10000 (truncated toward zero); absent ones read as 1.0.
inline constexpr double kStoredWeightScale = 10000.0;
inline constexpr double kAbsentStoredWeight = 10000.0;
// The long-term weight's name is the short-term name followed by this.
inline constexpr const char* kLongTermSuffix = "L";

struct FirstRunWeight {
    const char* name;
    int32_t shortTerm; // as stored
    int32_t longTerm;
};

// In the order they are written on the first run.
inline constexpr FirstRunWeight kFirstRunWeights[10] = {
    {"wRSI", -5930, 4299},  {"wMAT", 2215, 9952},   {"wMACDX", 1913, 1570}, {"wCURV", 2466, 4609},
    {"wRS", 9897, 10000},   {"wFRACT", 8521, -146}, {"wSTOCH", 10000, 8738}, {"wOBV", 8713, 783},
    {"wSLOPE", 2657, 4068}, {"wTREND", 9786, 7805},
};

// First-run values: the data folder below the application-data folder, the date of the
// shipped data and the twenty weights; then flush.
void storeDefaults(SettingsStore& store);

// At every start: each first-run value that is absent is set to its default (one that is
// there never changes), the data folder is made when its setting was absent, and then all of
// them are written in one step, so a start cut short leaves every default or none. True when
// anything was missing.
bool fillFirstRunSettings(SettingsStore& store);

// Either output may be null.
void readWeightPair(const SettingsStore& store, const char* name, double* shortTerm, double* longTerm);
// Does not flush.
void writeWeightPair(SettingsStore& store, const char* name, double shortTerm, double longTerm);

// A new location of the folder the setting names, its path ending in "/". An absent
// setting is taken as the empty text.
FileLocation* dataFolderLocation(const SettingsStore& store, const char* settingName);
// A new location of fileName in the folder the setting names.
FileLocation* fileInDataFolder(const SettingsStore& store, const char* settingName, const char* fileName);
// Creates every missing folder of "Databasefolder"; the result of the last one.
bool createDataFolder(const SettingsStore& store);

} // namespace vt
