#include "io/app_settings.h"

#include <string>

#include "core/ref_ptr.h"
#include "core/truncate_int32.h"
#include "io/special_folder_location.h"

namespace vt {
namespace {

constexpr double kWeightPerStoredUnit = 0.0001;

// Digits beyond the fourth decimal are dropped, not rounded: 0.00019 becomes 1.9 and is stored as
// 1.
int32_t storedWeight(double weight) { return truncateToInt32(weight * kStoredWeightScale); }

std::string longTermName(const char* name) { return std::string(name) + kLongTermSuffix; }

// The folder's text in "/" form: the native separator here, and what a hand-written
// Windows-style value ("C:\Data") is turned into.
NonnullRefPtr<TextString> folderText(const SettingsStore& store, const char* settingName) {
    auto text = MakeRef<TextString>(store.getText(settingName, ""));
    FileLocation::Normalise(*text);
    if (!text->EndsWith("/")) text->Append("/");
    return text;
}

std::string defaultDataFolder() {
    const auto appData = AdoptRef(specialFolderLocation(2));
    return std::string(appData->path().data(), static_cast<size_t>(appData->path().length())) +
           kDataFolderBelowAppData;
}

// The first-run values in their order; onlyMissing leaves every value that is there alone.
// True when anything was set.
bool setFirstRunValues(SettingsStore& store, bool onlyMissing) {
    bool any = false;
    auto text = [&](const char* name, const std::string& value) {
        if (onlyMissing) {
            if (store.getText(name, nullptr)) return;
            store.setDefaultText(name, value.c_str());
        } else {
            store.setText(name, value.c_str());
        }
        any = true;
    };
    auto integer = [&](const char* name, int32_t value) {
        if (onlyMissing) return text(name, std::to_string(value));
        store.setInteger(name, value);
        any = true;
    };
    text(kDatabaseFolderSetting, defaultDataFolder());
    text(kLastGoodDateSetting, kFirstRunLastGoodDate);
    for (const FirstRunWeight& weight : kFirstRunWeights) {
        integer(weight.name, weight.shortTerm);
        integer(longTermName(weight.name).c_str(), weight.longTerm);
    }
    return any;
}

} // namespace

void storeDefaults(SettingsStore& store) {
    setFirstRunValues(store, false);
    store.flush();
}

bool fillFirstRunSettings(SettingsStore& store) {
    const bool folderMissing = !store.getText(kDatabaseFolderSetting, nullptr);
    const bool filled = setFirstRunValues(store, true);
    // The folder before the settings that name it: a kill in between leaves a folder, never
    // a setting naming a folder that was not made.
    if (folderMissing) createDataFolder(store);
    // Nothing missing, nothing written: a start leaves a whole profile as it was.
    if (filled) store.flush();
    return filled;
}

void readWeightPair(const SettingsStore& store, const char* name, double* shortTerm, double* longTerm) {
    if (!name) return;
    // The fallback is in stored units as well, so an absent weight goes through the same scaling
    // and comes out as 1.0.
    if (shortTerm) *shortTerm = store.getNumber(name, kAbsentStoredWeight) * kWeightPerStoredUnit;
    if (longTerm) *longTerm = store.getNumber(longTermName(name).c_str(), kAbsentStoredWeight) * kWeightPerStoredUnit;
}

void writeWeightPair(SettingsStore& store, const char* name, double shortTerm, double longTerm) {
    if (!name) return;
    store.setInteger(name, storedWeight(shortTerm));
    store.setInteger(longTermName(name).c_str(), storedWeight(longTerm));
}

FileLocation* dataFolderLocation(const SettingsStore& store, const char* settingName) {
    return new FileLocation(folderText(store, settingName)->data());
}

FileLocation* fileInDataFolder(const SettingsStore& store, const char* settingName, const char* fileName) {
    const auto text = folderText(store, settingName);
    text->Append(fileName ? fileName : "");
    return new FileLocation(text->data());
}

bool createDataFolder(const SettingsStore& store) {
    return AdoptRef(dataFolderLocation(store, kDatabaseFolderSetting))->createFolders();
}

} // namespace vt
