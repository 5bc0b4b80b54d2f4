/*
 * Runs the dialog in which the user sets the screener's criteria. On creation the shared criteria
 * record is written into the controls; Apply and closing both check the typed texts, read the
 * controls into a new record and hand it to the database, which rebuilds its list if anything
 * changed. Until then clicks and Clear alter only the controls. The labels are drawn here, some
 * with a mnemonic letter, and a click on one of those works the check box or radio button it
 * stands for.
 */
#include "views/screening_panel.h"

#include <iterator>

#include "core/text_string.h"
#include "database/stock_database.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/typed_input.h"

namespace vt {

namespace {

// labelText indexes this table by id minus kFirstLabel, so the entries must stay in id order
// without gaps: 305 is the fifth entry.
constexpr const char* kLabelTexts[] = {
    "Basic screen",                                                   // 301
    "Top and bottom",                                                 // 302
    "Trading range",                                                  // 303
    "Exclude certain stocks from the list by any criteria below.",    // 304
    "Include only stocks that trade more than",                       // 305
    ",000 shares per day (average)",                                  // 306
    "Include only prices between $",                                  // 307
    "and",                                                            // 308
    "per share",                                                      // 309
    "Include only stocks trading above their 50-day moving average",  // 310
    "Look for stocks likely overbought",                              // 311
    "Look for stocks likely oversold",                                // 312
    "Any range",                                                      // 313
    "Breaking out of a recent range",                                 // 314
    "Breaking below a recent range",                                  // 315
    "Any range",                                                      // 316
};

// The labels that work a control, with their mnemonics; the others are headings and remarks.
constexpr struct {
    // The ampersand stands before the mnemonic letter, and the nine letters all differ. DrawItem
    // draws this text in place of the one in kLabelTexts, so a change of wording belongs in both
    // tables.
    int32_t id;
    const char* text;
} kMnemonicLabels[] = {
    {305, "&Include only stocks that trade more than"},
    {307, "Include only &prices between $"},
    {310, "Include only stocks trading above their 50-day &moving average"},
    {311, "Look for stocks likely over&bought"},
    {312, "Look for stocks likely over&sold"},
    {313, "Any &range"},
    {314, "Breaking &out of a recent range"},
    {315, "Breaking belo&w a recent range"},
    {316, "A&ny range"},
};

// Null for headings and remarks, which DrawItem then draws plain.
const char* mnemonicLabel(int32_t id) {
    for (const auto& label : kMnemonicLabels)
        if (label.id == id) return label.text;
    return nullptr;
}

} // namespace

// The services and the font are set in the initializer list, so they are ready for any event or
// drawing that Setup brings about.
ScreeningPanel::ScreeningPanel(Window* host, PanelHost& services, Picture* background)
    : services_(services), labelFont_(MakeRef<Font>("MS Sans Serif", 0, 8)) {
    Setup(host, "SCREENER", nullptr);
    SetBackgroundPicture(background);
}

ScreeningPanel::~ScreeningPanel() = default;

// Null for an id outside the label range, which also keeps the table index within bounds.
const char* ScreeningPanel::labelText(int32_t id) {
    if (id < kFirstLabel || id > kLastLabel) return nullptr;
    return kLabelTexts[id - kFirstLabel];
}

intptr_t ScreeningPanel::OnCommand(int32_t command, intptr_t argument, void* source) {
    switch (command) {
        case kEventCreated:
            // Held while the window exists, so that leaving can still rebuild whatever
            // order the shell takes its objects apart in.
            database_ = services_.database;
            // The dialog finds a mnemonic in a control's own text.
            for (const auto& label : kMnemonicLabels) SetText(label.id, label.text);
            showCriteria();
            return 1;
        case kEventClosing:
            // Leaving asks nothing: text that would be refused leaves the screen as it was.
            applyControls(false);
            // Let go only after applyControls, which may still rebuild the list through it.
            database_ = nullptr;
            return 1;
        case kEventCommand: {
            const int32_t id = static_cast<int32_t>(argument);
            if (id == kClearButton) {
                // The controls are read first so that the edits' texts pass through unchanged
                // while the switches are cleared. The criteria in force stay as they are until
                // Apply or closing.
                ScreenControlValues values = readControls();
                clearScreenControls(values);
                writeControls(values);
            } else if (id == kApplyButton) {
                applyControls(true);
            } else {
                // Any other control's id comes here too; labelClicked ignores those it has no case
                // for.
                labelClicked(id);
            }
            return 1;
        }
        default:
            // The host hears nothing of the dialog's own events.
            if (IsPanelEvent(command)) return 1;
            return Panel::OnCommand(command, argument, source);
    }
}

// Without a shared record the controls show the all-zero one, that is, no screening.
void ScreeningPanel::showCriteria() {
    static const ScreenCriteria kNoScreen{};
    writeControls(showScreenCriteria(services_.screen ? *services_.screen : kNoScreen));
}

// Only the value 1 counts as on; any other value reads as off.
ScreenControlValues ScreeningPanel::readControls() const {
    ScreenControlValues v;
    v.volume = GetValue(kScreenVolumeCheck) == 1;
    v.price = GetValue(kScreenPriceCheck) == 1;
    v.aboveAverage = GetValue(kScreenAboveAverageCheck) == 1;
    v.overbought = GetValue(kScreenOverboughtRadio) == 1;
    v.oversold = GetValue(kScreenOversoldRadio) == 1;
    v.anyTopBottom = GetValue(kScreenAnyTopBottomRadio) == 1;
    v.breakout = GetValue(kScreenBreakoutRadio) == 1;
    v.breakdown = GetValue(kScreenBreakdownRadio) == 1;
    v.anyRange = GetValue(kScreenAnyRangeRadio) == 1;
    v.minVolumeText = GetString(kScreenMinVolumeEdit);
    v.priceLowText = GetString(kScreenPriceLowEdit);
    v.priceHighText = GetString(kScreenPriceHighEdit);
    return v;
}

// Every switch is written, the off ones too, so no mark from an earlier state survives.
void ScreeningPanel::writeControls(const ScreenControlValues& v) {
    SetValue(kScreenVolumeCheck, v.volume);
    SetValue(kScreenPriceCheck, v.price);
    SetValue(kScreenAboveAverageCheck, v.aboveAverage);
    SetValue(kScreenOverboughtRadio, v.overbought);
    SetValue(kScreenOversoldRadio, v.oversold);
    SetValue(kScreenAnyTopBottomRadio, v.anyTopBottom);
    SetValue(kScreenBreakoutRadio, v.breakout);
    SetValue(kScreenBreakdownRadio, v.breakdown);
    SetValue(kScreenAnyRangeRadio, v.anyRange);
    // An empty text leaves the edit as it is (the template's own text on a fresh window).
    if (!v.minVolumeText.empty()) SetText(kScreenMinVolumeEdit, v.minVolumeText.c_str());
    if (!v.priceLowText.empty()) SetText(kScreenPriceLowEdit, v.priceLowText.c_str());
    if (!v.priceHighText.empty()) SetText(kScreenPriceHighEdit, v.priceHighText.c_str());
}

namespace {

// The largest int32_t, so that an accepted volume fits minVolumeK.
constexpr double kInt32Max = 2147483647.0;
constexpr double kPriceMax = 1e15;
// The volume is kept in thousands in 32 bits; prices are never negative.
const CheckedEdit kScreenEdits[] = {
    {kScreenMinVolumeEdit, kScreenVolumeCheck, {"Average volume (thousands of shares)", 0, kInt32Max}},
    {kScreenPriceLowEdit, kScreenPriceCheck, {"Lowest price", 0, kPriceMax}},
    {kScreenPriceHighEdit, kScreenPriceCheck, {"Highest price", 0, kPriceMax}},
};

}  // namespace

// Returns whether the criteria changed; false also stands for a refused text or no shared record.
// tellRefusals chooses between the check used for Apply and the quiet one used on closing. The
// check has to come before the reading, because readScreenCriteria takes text without a number as
// 0 and would turn a typing slip into a limit.
bool ScreeningPanel::applyControls(bool tellRefusals) {
    if (!services_.screen) return false;
    // A refused text changes nothing: the screen stays as it is.
    const bool valid = tellRefusals ? checkTypedEdits(*this, kScreenEdits, std::size(kScreenEdits))
                                    : typedEditsValid(*this, kScreenEdits, std::size(kScreenEdits));
    if (!valid) return false;
    const ScreenCriteria next = readScreenCriteria(readControls());
    // The held reference comes first; the host's pointer serves while none is held, before
    // creation or after closing.
    StockDatabase* db = database_ ? database_.get() : services_.database;
    if (db) return applyScreenCriteria(*services_.screen, next, *db);
    // With no database there is no list to rebuild. The records are compared before the copy,
    // after which they would be equal.
    const bool changed = screenCriteriaDiffer(*services_.screen, next);
    *services_.screen = next;
    return changed;
}

// Relies on a group's three radio ids being consecutive. With first 107 and chosen 108, it
// switches 107 and 109 off and 108 on.
void ScreeningPanel::checkOneOf(int32_t first, int32_t chosen) {
    for (int32_t id = first; id < first + 3; ++id) SetValue(id, id == chosen);
}

// Labels 305, 307 and 310 flip their check box: a value of 1 becomes 0, anything else 1. Labels
// 311 to 313 choose within the top and bottom group, 314 to 316 within the trading range group, so
// clicking one already chosen changes nothing.
void ScreeningPanel::labelClicked(int32_t id) {
    switch (id) {
        case 305: SetValue(kScreenVolumeCheck, GetValue(kScreenVolumeCheck) != 1); break;
        case 307: SetValue(kScreenPriceCheck, GetValue(kScreenPriceCheck) != 1); break;
        case 310: SetValue(kScreenAboveAverageCheck, GetValue(kScreenAboveAverageCheck) != 1); break;
        case 311: checkOneOf(kScreenOverboughtRadio, kScreenOverboughtRadio); break;
        case 312: checkOneOf(kScreenOverboughtRadio, kScreenOversoldRadio); break;
        case 313: checkOneOf(kScreenOverboughtRadio, kScreenAnyTopBottomRadio); break;
        case 314: checkOneOf(kScreenBreakoutRadio, kScreenBreakoutRadio); break;
        case 315: checkOneOf(kScreenBreakoutRadio, kScreenBreakdownRadio); break;
        case 316: checkOneOf(kScreenBreakoutRadio, kScreenAnyRangeRadio); break;
        default: break;
    }
}

// The background is filled before the id is looked up, so an item without a label text is still
// painted. Text is placed 3 above the item's bottom edge: y 40 and height 13 give 50. The font is
// set ahead of the branch because marked and plain labels both use it.
void ScreeningPanel::DrawItem(Canvas& canvas, const DrawItemRecord& item) {
    canvas.fillRect(item.x, item.y, item.width, item.height);
    const char* text = labelText(item.controlId);
    if (!text) return;
    canvas.setFont(labelFont_.get());
    if (const char* marked = mnemonicLabel(item.controlId)) {
        DrawMnemonicText(canvas, marked, item.x, item.y + item.height - 3, kColourBlack);
        return;
    }
    canvas.setTextColour(kColourBlack);
    canvas.drawText(text, item.x, item.y + item.height - 3);
}

} // namespace vt
