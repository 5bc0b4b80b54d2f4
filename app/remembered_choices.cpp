/*
 * Turns the remembered choices into short texts in the settings store and back again. Lists of
 * numbers are written by joined() and read by numbersOf(), after which each reader checks ranges
 * before it converts anything to a smaller type. A text is accepted whole or not at all, so one
 * bad field brings back the defaults instead of a mixture. All writers end in keep(), which
 * compares texts, so a default must be spelled exactly as joined() or std::to_string would spell
 * it.
 */
#include "app/remembered_choices.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <type_traits>
#include <vector>

#include "io/settings_store.h"

namespace vt {

namespace {

// The whole text as whitespace-separated numbers, exactly `count` of them; nothing else.
std::optional<std::vector<double>> numbersOf(const char* text, size_t count) {
    // A null text is a setting that is absent from the store.
    if (!text) return std::nullopt;
    std::vector<double> values;
    const char* p = text;
    while (*p) {
        while (*p == ' ') ++p;
        // Reached with trailing blanks, which are allowed.
        if (!*p) break;
        char* end = nullptr;
        // strtod sets errno on overflow but does not clear it on success, so an older error would
        // look like a failure here.
        errno = 0;
        const double v = std::strtod(p, &end);
        // Refuses text that is no number, overflow such as "1e999", "inf" and "nan", and a number
        // with something glued to it such as "7x".
        if (end == p || errno != 0 || !std::isfinite(v) || (*end && *end != ' ')) return std::nullopt;
        values.push_back(v);
        p = end;
    }
    if (values.size() != count) return std::nullopt;
    return values;
}

// Both ends are included. Passing this check is what makes the later casts to integer types exact
// and free of overflow.
bool isWhole(double v, double low, double high) { return v == std::floor(v) && v >= low && v <= high; }

std::string joined(const std::vector<double>& values) {
    std::ostringstream out;
    // Seventeen significant digits bring every double back unchanged. Whole numbers still print
    // without a decimal point, so 6 and 1 become "6 1", the form the default texts use.
    out.precision(17);
    for (size_t i = 0; i < values.size(); ++i) out << (i ? " " : "") << values[i];
    return out.str();
}

// Sets the value unless it is absent and the text is the default's.
void keep(SettingsStore& store, const char* name, const std::string& text, const std::string& byDefault) {
    // Once a value is stored, the default is written like any other choice. Otherwise returning
    // from "7 0" to "6 1" would leave the old sort in the store.
    if (!store.getText(name, nullptr) && text == byDefault) return;
    store.setText(name, text.c_str());
}

}  // namespace

int32_t readLastPage(const SettingsStore& store, int32_t pageCount) {
    const auto v = numbersOf(store.getText(kLastPageSetting, nullptr), 1);
    // With five pages "4" is accepted, while "5", "-1" and "1.5" all give page 0.
    if (!v || !isWhole((*v)[0], 0, pageCount - 1)) return 0;
    return static_cast<int32_t>((*v)[0]);
}

void writeLastPage(SettingsStore& store, int32_t page) { keep(store, kLastPageSetting, std::to_string(page), "0"); }

std::optional<ListingSort> readListingSort(const SettingsStore& store, int32_t columnCount) {
    const auto v = numbersOf(store.getText(kListingSortSetting, nullptr), 2);
    if (!v || !isWhole((*v)[0], 0, columnCount - 1) || !isWhole((*v)[1], 0, 1)) return std::nullopt;
    return ListingSort{static_cast<int32_t>((*v)[0]), (*v)[1] == 1};
}

void writeListingSort(SettingsStore& store, const ListingSort& sort) {
    // A negative column means no sort was chosen; whatever is stored stays as it is.
    if (sort.column < 0) return;
    // The data load's own sort: best short-term first.
    keep(store, kListingSortSetting, joined({double(sort.column), sort.descending ? 1.0 : 0.0}), "6 1");
}

ScreenCriteria readScreenCriteria(const SettingsStore& store) {
    const auto v = numbersOf(store.getText(kScreenSetting, nullptr), 8);
    ScreenCriteria c{};
    if (!v) return c;
    const std::vector<double>& n = *v;
    // Nothing is copied into the result until all six whole-number fields pass. The two prices may
    // be any finite numbers, which numbersOf has already ensured.
    if (!isWhole(n[0], 0, 1) || !isWhole(n[1], 0, 1) || !isWhole(n[2], 0, 1) || !isWhole(n[3], 0, 2) ||
        !isWhole(n[4], 0, 2) || !isWhole(n[5], INT32_MIN, INT32_MAX))
        return c;
    c.volumeOn = static_cast<int16_t>(n[0]);
    c.priceOn = static_cast<int16_t>(n[1]);
    c.aboveAverageOn = static_cast<int16_t>(n[2]);
    c.topBottom = static_cast<int32_t>(n[3]);
    c.tradingRange = static_cast<int32_t>(n[4]);
    c.minVolumeK = static_cast<int32_t>(n[5]);
    c.priceLow = n[6];
    c.priceHigh = n[7];
    c.active = anyCriterionOn(c) ? 1 : 0;
    return c;
}

void writeScreenCriteria(SettingsStore& store, const ScreenCriteria& c) {
    // The switches are reduced to 0 or 1, the only values the reader accepts for them.
    keep(store, kScreenSetting,
         joined({double(c.volumeOn != 0), double(c.priceOn != 0), double(c.aboveAverageOn != 0), double(c.topBottom),
                 double(c.tradingRange), double(c.minVolumeK), c.priceLow, c.priceHigh}),
         "0 0 0 0 0 0 0 0");
}

std::string readExportFolder(const SettingsStore& store) {
    const char* text = store.getText(kExportFolderSetting, nullptr);
    return text ? text : "";
}

void writeExportFolder(SettingsStore& store, const std::string& folder) {
    keep(store, kExportFolderSetting, folder, "");
}

namespace {

// The settings' fields in the stored order, with the range each must lie in.
template <typename Settings, typename Visit>
void eachBacktestField(Settings& s, Visit visit) {
    // Reading and writing both walk this list, so its order is the stored format: moving a line
    // would give texts already stored another meaning. The last argument of each visit says
    // whether the value must be whole.
    constexpr double kFlag = 1, kBig = 1e9;
    visit(s.days, 27.0, 150.0, true);
    visit(s.maxPortfolio, 1.0, 10000.0, true);
    visit(s.priceAboveOn, 0.0, kFlag, true);
    visit(s.priceBelowOn, 0.0, kFlag, true);
    visit(s.volumeAboveOn, 0.0, kFlag, true);
    visit(s.priceAbove, -kBig, kBig, false);
    visit(s.priceBelow, -kBig, kBig, false);
    visit(s.volumeAbove, -2147483648.0, 2147483647.0, true);
    visit(s.longTermModel, 0.0, kFlag, true);
    visit(s.marketScoreMin, -kBig, kBig, false);
    visit(s.stockScoreMin, -kBig, kBig, false);
    visit(s.sellAtGainOn, 0.0, kFlag, true);
    visit(s.trailingStopOn, 0.0, kFlag, true);
    visit(s.sellAtGainPercent, -kBig, kBig, false);
    visit(s.trailingStopPercent, -kBig, kBig, false);
    visit(s.stopLossOn, 0.0, kFlag, true);
    visit(s.sellMarketScoreOn, 0.0, kFlag, true);
    visit(s.sellStockScoreOn, 0.0, kFlag, true);
    visit(s.preSort, 0.0, kFlag, true);
    visit(s.stopLossPercent, -kBig, kBig, false);
    visit(s.sellMarketScoreMin, -kBig, kBig, false);
    visit(s.sellStockScoreMin, -kBig, kBig, false);
}

// Must equal the number of visits above. The reader takes one number per visit without a bounds
// check and relies on numbersOf having insisted on this count.
constexpr size_t kBacktestFieldCount = 22;

}  // namespace

BacktestSettings readBacktestChoices(const SettingsStore& store) {
    const auto v = numbersOf(store.getText(kBacktestSetting, nullptr), kBacktestFieldCount);
    if (!v) return {};
    BacktestSettings s{};
    size_t i = 0;
    // A bad field only clears this flag and the walk goes on; the partly filled settings are then
    // thrown away. A period of 30 days passes the range of 27 to 150 but fails the test after the
    // walk.
    bool ok = true;
    eachBacktestField(s, [&](auto& field, double low, double high, bool whole) {
        const double n = (*v)[i++];
        if (n < low || n > high || (whole && n != std::floor(n))) ok = false;
        else field = static_cast<std::remove_reference_t<decltype(field)>>(n);
    });
    // Only the three periods the page offers.
    if (!ok || (s.days != 27 && s.days != 75 && s.days != 150)) return {};
    return s;
}

void writeBacktestChoices(SettingsStore& store, const BacktestSettings& settings) {
    auto texts = [](const BacktestSettings& s) {
        std::vector<double> values;
        BacktestSettings copy = s;
        eachBacktestField(copy, [&](auto& field, double, double, bool) { values.push_back(static_cast<double>(field)); });
        return joined(values);
    };
    // The defaults go through the same conversion as the settings, so this comparison follows any
    // change to them by itself.
    keep(store, kBacktestSetting, texts(settings), texts(BacktestSettings{}));
}

SearchChoices readSearchChoices(const SettingsStore& store) {
    const auto v = numbersOf(store.getText(kSearchSetting, nullptr), 2);
    if (!v || !isWhole((*v)[0], 0, 1) || !isWhole((*v)[1], 1, 1e7)) return {};
    return SearchChoices{(*v)[0] == 1, static_cast<int32_t>((*v)[1])};
}

void writeSearchChoices(SettingsStore& store, const SearchChoices& c) {
    // The literal is a default SearchChoices spelled out, so it has to change together with the
    // defaults in the struct.
    keep(store, kSearchSetting, joined({c.longTerm ? 1.0 : 0.0, double(c.generations)}), "0 250");
}

std::optional<platform::Rect> readWindowPlace(const SettingsStore& store) {
    const auto v = numbersOf(store.getText(kWindowPlaceSetting, nullptr), 4);
    if (!v) return std::nullopt;
    const std::vector<double>& n = *v;
    // 1048576 pixels either way. The far edge, position plus size, then stays at or below 2097152,
    // well inside 32 bits.
    constexpr double kFar = 1 << 20;
    if (!isWhole(n[0], -kFar, kFar) || !isWhole(n[1], -kFar, kFar) || !isWhole(n[2], 1, kFar) || !isWhole(n[3], 1, kFar))
        return std::nullopt;
    return platform::Rect::fromSize(int(n[0]), int(n[1]), int(n[2]), int(n[3]));
}

void writeWindowPlace(SettingsStore& store, const platform::Rect& r, const platform::Rect& opened) {
    auto text = [](const platform::Rect& p) {
        return joined({double(p.left), double(p.top), double(p.width()), double(p.height())});
    };
    keep(store, kWindowPlaceSetting, text(r), text(opened));
}

platform::Rect placeOnWorkArea(const platform::Rect& place, const platform::Rect& work, int32_t minWidth,
                               int32_t minHeight) {
    // Cut to the work area first, then raised to the minimum, which itself gives way to a smaller
    // work area. With a minimum of 830, a width of 400 becomes 830 on a 1280 wide area and 800 on
    // an 800 wide one.
    const int32_t w = std::max(std::min(place.width(), work.width()), std::min(minWidth, work.width()));
    const int32_t h = std::max(std::min(place.height(), work.height()), std::min(minHeight, work.height()));
    // A left edge of 1500 with width 830 on an area from 0 to 1280 moves to 450. The inner max
    // keeps the upper limit from falling below the lower one, which std::clamp does not allow.
    const int32_t x = std::clamp(place.left, work.left, std::max(work.left, work.right - w));
    const int32_t y = std::clamp(place.top, work.top, std::max(work.top, work.bottom - h));
    return platform::Rect::fromSize(x, y, w, h);
}

}  // namespace vt
