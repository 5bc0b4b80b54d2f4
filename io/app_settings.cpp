/*
 * Maps the application's settings to and from the values kept in a SettingsStore. Weights travel
 * as scaled integers, a short-term and a long-term one under related names, and the data folder
 * travels as text that is normalised on each read. The folder functions build on folderText and
 * hand out new FileLocation objects that the caller releases. Only storeDefaults flushes the
 * store.
 */
#include "io/app_settings.h"

#include <string>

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
TextString* folderText(const SettingsStore& store, const char* settingName) {
    // The caller owns this text and releases it once a location has been made from it.
    TextString* text = new TextString(store.getText(settingName, ""));
    // This comes before the test for the final slash; otherwise "C:\Data\" would gain a second
    // separator.
    FileLocation::Normalise(*text);
    if (!text->EndsWith("/")) text->Append("/");
    return text;
}

} // namespace

void storeDefaults(SettingsStore& store) {
    FileLocation* appData = specialFolderLocation(2);
    // The path belongs to appData, so it is copied before the release. The constant appended below
    // has no leading slash, so the path has to end in one.
    TextString folder(appData->path().data(), appData->path().length());
    Release(appData);
    folder.Append(kDataFolderBelowAppData);
    store.setText(kDatabaseFolderSetting, folder.data());
    store.setText(kLastGoodDateSetting, kFirstRunLastGoodDate);
    // The table already holds stored units, so no scaling happens here: "wRSI" gets -5930 and
    // "wRSIL" 4299, which readWeightPair returns as about -0.593 and 0.4299.
    for (const FirstRunWeight& weight : kFirstRunWeights) {
        store.setInteger(weight.name, weight.shortTerm);
        store.setInteger(longTermName(weight.name).c_str(), weight.longTerm);
    }
    store.flush();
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
    TextString* text = folderText(store, settingName);
    FileLocation* location = new FileLocation(text->data());
    Release(text);
    return location;
}

FileLocation* fileInDataFolder(const SettingsStore& store, const char* settingName, const char* fileName) {
    TextString* text = folderText(store, settingName);
    // The folder text ends in "/", so the name can follow directly; a null name gives the folder
    // itself.
    text->Append(fileName ? fileName : "");
    FileLocation* location = new FileLocation(text->data());
    Release(text);
    return location;
}

bool createDataFolder(const SettingsStore& store) {
    // The path ends in "/", which makes createFolders treat its last part as a folder rather than
    // a file name.
    FileLocation* folder = dataFolderLocation(store, kDatabaseFolderSetting);
    const bool created = folder->createFolders();
    Release(folder);
    return created;
}

} // namespace vt
