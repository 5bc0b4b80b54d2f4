#pragma once
// What the program brings back at the next start, kept in the settings store: the page shown
// last, the listing's sort, the screen criteria, the export folder and the window's place.
// Every reader takes only a value it can read whole and in range; anything else is the default.
#include <cstdint>
#include <optional>
#include <string>

#include "backtest/backtest_settings.h"
#include "platform/geometry.h"
#include "views/screen_criteria.h"

namespace vt {

class SettingsStore;

inline constexpr const char* kLastPageSetting = "LastPage";
inline constexpr const char* kListingSortSetting = "ListingSort";     // "COLUMN DESCENDING", e.g. "7 0"
inline constexpr const char* kScreenSetting = "ScreenCriteria";       // the criteria's fields in order
inline constexpr const char* kExportFolderSetting = "ExportFolder";
inline constexpr const char* kWindowPlaceSetting = "WindowPlace";     // "X Y WIDTH HEIGHT"
inline constexpr const char* kBacktestSetting = "BacktestSettings";   // the settings' fields in order
inline constexpr const char* kSearchSetting = "SearchChoices";        // "LONGTERM GENERATIONS", e.g. "1 400"

struct ListingSort {
    int32_t column = -1;  // -1: as the data load sorts
    bool descending = false;
};

// Each writer leaves an absent value absent while the choice is still the default, so a run
// that changed nothing writes nothing.

// 0 to 4; 0 when absent or unreadable.
int32_t readLastPage(const SettingsStore& store, int32_t pageCount);
void writeLastPage(SettingsStore& store, int32_t page);

std::optional<ListingSort> readListingSort(const SettingsStore& store, int32_t columnCount);
void writeListingSort(SettingsStore& store, const ListingSort& sort);

// All criteria off when absent or unreadable; active follows the switches read.
ScreenCriteria readScreenCriteria(const SettingsStore& store);
void writeScreenCriteria(SettingsStore& store, const ScreenCriteria& criteria);

// Empty when absent.
std::string readExportFolder(const SettingsStore& store);
void writeExportFolder(SettingsStore& store, const std::string& folder);

// Unreadable, or a field out of its range: the defaults.
BacktestSettings readBacktestChoices(const SettingsStore& store);
void writeBacktestChoices(SettingsStore& store, const BacktestSettings& settings);

struct SearchChoices {
    bool longTerm = false;
    int32_t generations = 250;
};
SearchChoices readSearchChoices(const SettingsStore& store);
void writeSearchChoices(SettingsStore& store, const SearchChoices& choices);

std::optional<platform::Rect> readWindowPlace(const SettingsStore& store);
// opened: where the window stood before any place was brought back (the default place).
void writeWindowPlace(SettingsStore& store, const platform::Rect& place, const platform::Rect& opened);
// The place moved and cut so that it lies on the work area (the screen may have changed since),
// never smaller than the minimum.
platform::Rect placeOnWorkArea(const platform::Rect& place, const platform::Rect& work, int32_t minWidth,
                               int32_t minHeight);

}  // namespace vt
