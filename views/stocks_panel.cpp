/*
 * Runs a page with a sortable stock listing, a chart of the selected stock or index, three index
 * boxes, a look-up and a CSV export. When the window is created, open() measures the controls,
 * fills the list and charts a row; when data arrives, refreshAfterDataLoad finds the index series
 * and sorts. List items are empty placeholders: DrawItem paints a row by its number from rows_, so
 * sorting rows_ and repainting is enough to reorder the list. Titles, combo and painting share the
 * sort state, and resizing works from the rectangles open() recorded.
 */
#include "views/stocks_panel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/object_list.h"
#include "core/progress_sink.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "database/history_format.h"
#include "io/file_location.h"
#include "platform/files.h"
#include "scoring/scoring_model.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/layout.h"
#include "views/listing_columns.h"
#include "views/listing_csv.h"
#include "views/listing_sort.h"
#include "views/screen_criteria.h"
#include "views/score_tooltip_panel.h"
#include "views/stock_chart_panel.h"

namespace vt {

namespace {

// horizonChosen compares the combo's index with the kSort constants, so the order of these texts
// has to match their values.
constexpr const char* kHorizonChoices[] = {"- none -", "Best short-term", "Best long-term", "Worst short-term",
                                           "Worst long-term"};

constexpr Colour kIndexRisingColour = 0x008000;
constexpr Colour kIndexFallingColour = 0xDF0000;
constexpr Colour kScreenSummaryColour = 0x000080;

constexpr const char* kExportFileName = "Stockdata.csv";
constexpr const char* kExportFilterDescription = ".CSV file";
constexpr const char* kExportExtension = ".csv";

// Screens with more than this many pixels per inch get the dialog font for the table.
constexpr int kLargeFontResolution = 100;

bool isColumnTitle(intptr_t id) {
    return id >= StocksPanel::kFirstColumnTitle && id < StocksPanel::kFirstColumnTitle + kColumnCount;
}

// The file a FileLocation of this path writes is this very path: no separator rewritten, no
// scheme or host split off, nothing cut at an embedded zero.
bool locationNamesPath(const FileLocation& location, const std::string& path) {
    // The lengths are compared first, so memcmp reads no further than both texts reach.
    return !location.host() && !location.scheme() && location.path().length() == static_cast<int32_t>(path.size()) &&
           std::memcmp(location.path().data(), path.data(), path.size()) == 0;
}

void reportExportFailure(ProgressSink* status, const std::string& path) {
    if (!status) return;
    std::string text = "Export failed: cannot write " + path;
    status->SetMessage(text.c_str());
}

} // namespace

// Makes the fonts, the chart and the hooks, which need no controls; the controls are filled by
// open() when kEventCreated comes.
StocksPanel::StocksPanel(Window* host, PanelHost& services, Picture* background)
    : services_(services),
      alive_(std::make_shared<StocksPanel*>(this)),
      database_(*services.database),
      rows_(database_->entries()),
      chart_(MakeRef<StockChart>()),
      screenSummary_(AdoptRef(new TextString("(none)"))) {
    Setup(host, "MAINDLOG", nullptr);
    SetBackgroundPicture(background);
    SetGrowsWithPage(true);

    chart_->setSettings(services.settings);

    // At 96 pixels per inch the table uses Arial, at 120 MS Sans Serif.
    screenResolution_ = static_cast<int16_t>(platform::logicalPixelsPerInch());
    const bool small = screenResolution_ <= kLargeFontResolution;
    tableFont_ = AdoptRef(small ? new Font("Arial", 0, 9) : new Font("MS Sans Serif", 0, 8));
    rowFont_ = AdoptRef(small ? new Font("Arial", 0, 9) : new Font("MS Sans Serif", 0, 8));
    titleFont_ = AdoptRef(new Font("MS Sans Serif", 0, 8));
    for (int32_t c = 0; c < kColumnCount; ++c) columnWidths_[c] = Scaled(kListingColumns[c].width);

    // The hooks reach the panel through a token it clears when it goes, so a call that comes
    // after it (the shell's objects may go in any order) does nothing.
    std::shared_ptr<StocksPanel*> self = alive_;
    // Both hooks hold their own share of the token, so it outlives the panel, and they test the
    // pointer in it on each call.
    services_.repaintStockList = [self] {
        if (*self) (*self)->InvalidateControl(kStockList);
    };
    services_.refreshAfterDataLoad = [self](bool downloaded) {
        if (*self) (*self)->refreshAfterDataLoad(downloaded);
    };
}

// The services are not touched here: the shell may already be taking them apart.
StocksPanel::~StocksPanel() { *alive_ = nullptr; }

int32_t StocksPanel::rowHeight() { return Scaled(kRowHeight); }

int32_t StocksPanel::rowCount() const { return rows_ ? rows_->count() : 0; }

// --- events ---

intptr_t StocksPanel::OnCommand(int32_t command, intptr_t argument, void* source) {
    switch (command) {
        case kEventCreated: open(); return 1;
        case kEventCommand:
            // The column titles are recognised as a range of ids, and the offset from the first
            // title is the column number.
            if (isColumnTitle(argument)) titleClicked(static_cast<int32_t>(argument - kFirstColumnTitle));
            else if (argument == kHorizonCombo) horizonChosen();
            else if (argument == kLookupButton) lookUp();
            else if (argument == kDowChartButton) showIndex(dow_.get());
            else if (argument == kSpxChartButton) showIndex(spx_.get());
            else if (argument == kNasdaqChartButton) showIndex(nasdaq_.get());
            else if (argument == kExportButton) exportListing();
            return 1;
        case kEventSelectionChanged: showSelectionInChart(false); return 1;
        default:
            // The host hears nothing of the dialog's own events.
            if (IsPanelEvent(command)) return 1;
            return Panel::OnCommand(command, argument, source);
    }
}

void StocksPanel::open() {
    static const ScreenCriteria kNoScreen{};
    screenSummary_ = AdoptRef(vt::screenSummary(services_.screen ? *services_.screen : kNoScreen));
    screenCount_.clear();
    // Counted while a screen is active and the data is loaded; otherwise the text stays empty and
    // paintGroupTitle leaves it out.
    if (services_.screen && services_.screen->active && database_->loaded())
        // How much of the market the screen lets through.
        screenCount_ = std::to_string(rowCount()) + " of " + std::to_string(unscreenedCount()) + " stocks";
    // The order counts. The titles take their column widths before the places are recorded,
    // growControls works from those places, attachRows needs the final list height to count
    // visible rows, and a first row can be selected and charted once the list has its items.
    layOutColumnTitles();
    recordTemplatePlaces();
    growControls();
    fillHorizonCombo();
    attachRows();
    chart_->attachWindow(ControlHandle(kChartArea));
    // The buttons of a fresh window follow the series already found.
    enableChartButtons();
    showSelectionInChart(true);
    attachScoreTooltips(*this, services_);
}

// Places the titles edge to edge from the first one's x. With widths 50 and 80 and a start at 10,
// the first three stand at 10, 60 and 140. paintRow steps through the same widths, which keeps the
// cells in line with their titles.
void StocksPanel::layOutColumnTitles() {
    Bounds first;
    if (!ControlRect(kFirstColumnTitle, first)) return;
    int32_t x = first.x;
    for (int32_t c = 0; c < kColumnCount; ++c) {
        Bounds r;
        if (!ControlRect(kFirstColumnTitle + c, r)) continue;
        MoveControl(kFirstColumnTitle + c, Bounds{x, r.y, columnWidths_[c], r.height});
        x += columnWidths_[c];
    }
}

// These rectangles are the fixed base for growControls, which adds the whole growth to them on
// each call, so repeated resizing does not pile up errors. A control that is not in the window is
// left out.
void StocksPanel::recordTemplatePlaces() {
    templatePlaces_.clear();
    static constexpr int32_t kMoving[] = {kChartArea, kDowTitle, kDowBox, kDowChartButton, kSpxTitle, kSpxBox,
                                          kSpxChartButton, kNasdaqTitle, kNasdaqBox, kNasdaqChartButton,
                                          kLookupLabel, kSymbolBox, kLookupButton, kHorizonTitle, kHorizonCombo,
                                          kScreenTitle, kExportButton, kListingTitle, kStockList};
    for (int32_t id : kMoving) {
        Bounds r;
        if (ControlRect(id, r)) templatePlaces_.push_back({id, r});
    }
    for (int32_t c = 0; c < kColumnCount; ++c) {
        Bounds r;
        if (ControlRect(kFirstColumnTitle + c, r)) templatePlaces_.push_back({kFirstColumnTitle + c, r});
    }
}

// dx and dy are the whole difference from the template, not the step since the last call. They are
// kept even while there is no window, and open() applies them through growControls.
void StocksPanel::OnPageResized(int32_t dx, int32_t dy) {
    if (dx == grownX_ && dy == grownY_) return;
    grownX_ = dx;
    grownY_ = dy;
    growControls();
    topUpPlaceholders();
    Invalidate();
}

void StocksPanel::growControls() {
    // Smaller than the template: the chart gives up width (not below a third of it), the listing
    // height (not below its fewest rows).
    Bounds chart{}, list{};
    for (const Place& p : templatePlaces_) {
        if (p.id == kChartArea) chart = p.at;
        if (p.id == kStockList) list = p.at;
    }
    // A chart 300 wide gives up at most 200. Of 101 pixels of extra height the chart takes 50 and
    // the list 51; on a page 30 shorter the chart keeps its height and the list bears the loss,
    // down to kFewestRows rows.
    const int32_t dx = std::max(grownX_, -chart.width * 2 / 3);
    const int32_t chartDy = std::max(0, grownY_ / 2);
    int32_t listDy = std::max(grownY_ - chartDy, kFewestRows * rowHeight() + 4 - list.height);
    // ... but never past the page's end, where the status line begins.
    const int32_t pageBottom = templateHeight() + grownY_;
    // This cap comes after the floor and wins over it, so on a very low page the list may show
    // fewer than its fewest rows.
    if (templateHeight() > 0) listDy = std::min(listDy, pageBottom - 2 - (list.y + chartDy + list.height));
    // The last column takes the extra width; on a narrower page it keeps its own width and
    // paintRow clips it. The last title, moved below, must grow by the same amount.
    columnWidths_[kColumnCount - 1] = Scaled(kListingColumns[kColumnCount - 1].width) + std::max(0, dx);
    for (const Place& p : templatePlaces_) {
        Bounds r = p.at;
        switch (p.id) {
            case kChartArea:
                r.width += dx;
                r.height += chartDy;
                break;
            case kDowTitle: case kDowBox: case kDowChartButton: case kSpxTitle: case kSpxBox: case kSpxChartButton:
            case kNasdaqTitle: case kNasdaqBox: case kNasdaqChartButton: case kLookupLabel: case kSymbolBox:
            case kLookupButton:
                r.x += dx;
                break;
            case kExportButton:
                r.x += dx;
                r.y += chartDy;
                break;
            case kScreenTitle:  // room for the screen's summary up to the export button
                r.y += chartDy;
                r.width = std::max(40, r.width + dx);
                break;
            case kStockList:
                r.y += chartDy;
                r.width += dx;
                r.height += listDy;
                break;
            case kFirstColumnTitle + kColumnCount - 1:
                r.y += chartDy;
                r.width += std::max(0, dx);
                break;
            default:  // the sort row, the listing's title and the column titles
                r.y += chartDy;
                break;
        }
        if (!ControlHandle(p.id)) continue;
        MoveControl(p.id, r);
        // The chart lays itself out for its new rectangle.
        if (p.id == kChartArea) chart_->layOut(r.width, r.height);
    }
}

void StocksPanel::topUpPlaceholders() {
    Bounds list;
    if (!ControlRect(kStockList, list)) return;
    // A taller list shows more rows: each needs its placeholder item to be painted.
    const int32_t visible = list.height / rowHeight();
    // Items are added but not taken away when the list shrinks; surplus ones paint as empty
    // stripes.
    for (; placeholders_ < visible; ++placeholders_) ListAdd(kStockList, "");
}

void StocksPanel::fillHorizonCombo() {
    for (const char* choice : kHorizonChoices) ComboAdd(kHorizonCombo, choice);
    // sortChoice_ is set along with the combo, so choosing this entry again does not count as a
    // change in horizonChosen.
    ComboSelect(kHorizonCombo, kSortNone);
    sortChoice_ = kSortNone;
}

void StocksPanel::attachRows() {
    rows_ = database_->entries();
    ListClear(kStockList);
    Bounds list;
    const int32_t visible = ControlRect(kStockList, list) ? list.height / rowHeight() : 0;
    // With 12 stocks in a list 20 rows high there are 20 items, so the striping goes on below the
    // last stock.
    const int32_t items = std::max(rowCount(), visible);
    for (int32_t i = 0; i < items; ++i) ListAdd(kStockList, "");
    placeholders_ = items;
    InvalidateControl(kStockList);
}

// Goes through the index records rather than rows_, which holds what the screen let through.
// Symbols without a record and market indexes are not counted.
int32_t StocksPanel::unscreenedCount() const {
    int32_t count = 0;
    for (int32_t k = 0; k < database_->symbolCount(); ++k) {
        const history::IndexRecord record = database_->indexRecordAt(k);
        if (record && !record.isIndex()) ++count;
    }
    return count;
}

void StocksPanel::showSelectionInChart(bool force) {
    // A screen that leaves nothing has nothing to chart: no stock of the old list stays there.
    if (force && rowCount() == 0 && database_->loaded() && chart_->series()) {
        chart_->setSeries(nullptr);
        InvalidateControl(kChartArea);
    }
    int32_t row = ListSelection(kStockList);
    if (row < 0) {
        // Without force an empty selection leaves the chart as it is. With force row 0 is
        // selected, and showRowInChart ignores it when there are no stocks.
        if (!force) return;
        ListSelect(kStockList, 0, false);
        row = 0;
    }
    showRowInChart(row);
}

void StocksPanel::showRowInChart(int32_t row) {
    if (row < 0 || row >= rowCount()) return;
    const StockEntry* entry = rows_->AtAs<StockEntry>(row);
    // The reference handed over by seriesForSymbol is released on leaving; the chart takes its own
    // in setSeries. If there is no series the chart keeps what it shows.
    const RefPtr<PriceSeries> series = AdoptRef(database_->seriesForSymbol(entry->symbol, false));
    if (!series) return;
    chart_->setSeries(series.get());
    InvalidateControl(kChartArea);
}

void StocksPanel::sortByColumn(int32_t column, bool descending) {
    const int32_t selected = ListSelection(kStockList);
    // The stock is remembered by its entry, since its row number may change with the sort. A
    // selected placeholder has no entry and is not followed.
    const StockEntry* entry = selected >= 0 && selected < rowCount() ? rows_->AtAs<StockEntry>(selected) : nullptr;
    if (rows_) sortListing(*rows_, column, descending);
    sortColumn_ = column;
    sortDescending_ = descending;
    // The stock stays selected wherever it went; the list starts at the new first row.
    if (entry) {
        for (int32_t i = 0; i < rowCount(); ++i)
            if (rows_->AtAs<StockEntry>(i) == entry) {
                if (i != selected) ListSelect(kStockList, i, false);
                break;
            }
    }
    // Comes after the selection, so that selecting a row far down does not leave the list scrolled
    // there.
    ListSetTop(kStockList, 0);
    InvalidateControl(kStockList);
    for (int32_t c = 0; c < kColumnCount; ++c) InvalidateControl(kFirstColumnTitle + c);
}

// One toggle serves the whole row of titles, so a click on a different column turns the direction
// round too. The combo follows when a term column is clicked, descending being best first, and
// goes back to no choice for other columns.
void StocksPanel::titleClicked(int32_t column) {
    directionToggle_ = !directionToggle_;
    sortByColumn(column, directionToggle_);
    int32_t choice = kSortNone;
    if (column == kColumnShortTerm) choice = directionToggle_ ? kSortBestShortTerm : kSortWorstShortTerm;
    else if (column == kColumnLongTerm) choice = directionToggle_ ? kSortBestLongTerm : kSortWorstLongTerm;
    ComboSelect(kHorizonCombo, choice);
    sortChoice_ = choice;
}

void StocksPanel::horizonChosen() {
    const int32_t choice = ComboSelection(kHorizonCombo);
    if (choice == sortChoice_) return;
    sortChoice_ = choice;
    // Best means descending, worst ascending. The entry for no sorting leaves the rows in their
    // present order. directionToggle_ is not touched, so the next title click goes by the earlier
    // toggle and not by this choice.
    switch (choice) {
        case kSortBestShortTerm: sortByColumn(kColumnShortTerm, true); break;
        case kSortBestLongTerm: sortByColumn(kColumnLongTerm, true); break;
        case kSortWorstShortTerm: sortByColumn(kColumnShortTerm, false); break;
        case kSortWorstLongTerm: sortByColumn(kColumnLongTerm, false); break;
        default: break;
    }
}

namespace {

// Folds the letters A to Z and leaves other bytes alone, so the result does not depend on the
// locale.
char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithNoCase(std::string_view text, std::string_view start) {
    if (start.size() > text.size()) return false;
    for (size_t i = 0; i < start.size(); ++i)
        if (lowered(text[i]) != lowered(start[i])) return false;
    return true;
}

bool containsNoCase(std::string_view text, std::string_view part) {
    // Written as a sum because the sizes are unsigned: text.size() - part.size() would wrap round
    // for a part longer than the text.
    for (size_t at = 0; at + part.size() <= text.size(); ++at)
        if (startsWithNoCase(text.substr(at), part)) return true;
    return false;
}

} // namespace

// Three passes, from the strictest to the loosest, so an exact symbol wins wherever it stands:
// with AA listed above A, typing A finds A. The first pass minds case, so ibm is left to the
// second, which also accepts a symbol that merely begins that way. Names are searched last, at any
// position in them. The answer is a row in the present sort order, or -1.
int32_t findListedStock(const ObjectList& rows, std::string_view text) {
    if (text.empty()) return -1;
    const int32_t count = rows.count();
    auto symbolOf = [&](int32_t i) {
        const StockEntry* e = rows.AtAs<StockEntry>(i);
        return std::string_view(e->symbol, static_cast<size_t>(e->symbolLength));
    };
    for (int32_t i = 0; i < count; ++i)
        if (symbolOf(i) == text) return i;
    for (int32_t i = 0; i < count; ++i)
        if (startsWithNoCase(symbolOf(i), text)) return i;
    for (int32_t i = 0; i < count; ++i) {
        const StockEntry* e = rows.AtAs<StockEntry>(i);
        if (e->name && containsNoCase(std::string_view(e->name->data(), static_cast<size_t>(e->name->length())), text))
            return i;
    }
    return -1;
}

void StocksPanel::lookUp() {
    const std::string text = GetString(kSymbolBox);
    // When waitForData reports a reason to wait, the typed text stays in the box and can be tried
    // again. After a search the box is emptied, whether a stock was found or not.
    if (text.empty() || waitForData()) return;
    const int32_t row = rows_ ? findListedStock(*rows_, text) : -1;
    if (row >= 0) {
        ListSetTop(kStockList, row);
        ListSelect(kStockList, row, false);
        showSelectionInChart(false);
        // The message is reset just after an earlier failed look-up, so that a find does not
        // otherwise wipe what the status line says.
        if (lookUpFailureShown_ && services_.status) services_.status->SetMessage(nullptr);
        lookUpFailureShown_ = false;
    } else if (services_.status) {
        const std::string message = "No stock matches '" + text + "'.";
        services_.status->SetMessage(message.c_str());
        lookUpFailureShown_ = true;
    }
    SetText(kSymbolBox, "");
}

void StocksPanel::showIndex(PriceSeries* series) {
    chart_->setSeries(series);
    InvalidateControl(kChartArea);
}

void StocksPanel::enableChartButtons() {
    Enable(kSpxChartButton, static_cast<bool>(spx_));
    Enable(kDowChartButton, static_cast<bool>(dow_));
    Enable(kNasdaqChartButton, static_cast<bool>(nasdaq_));
}

void StocksPanel::findIndexSeries() {
    // A null answer leaves that index's button disabled and its box blank.
    spx_ = AdoptRef(database_->seriesForSymbol("_SPX", false));
    dow_ = AdoptRef(database_->seriesForSymbol("_DJI", false));
    nasdaq_ = AdoptRef(database_->seriesForSymbol("_IXIC", false));
}

void StocksPanel::restoreSort(int32_t column, bool descending) {
    // The order is merely noted here; refreshAfterDataLoad applies it once, when there are rows to
    // sort. A column out of range is ignored, which leaves the default sort by short term.
    if (column < 0 || column >= kColumnCount) return;
    restoredColumn_ = column;
    restoredDescending_ = descending;
}

// Brings the page up to date in steps that build on each other: items for the list, the index
// series, the buttons that depend on them, then the sort, and after it the selection and chart of
// whatever row has come out on top.
void StocksPanel::refreshAfterDataLoad(bool downloaded) {
    if (!database_->loaded()) return;
    // A list control made before the rows arrived holds too few items to reach them all.
    if (downloaded || placeholders_ < rowCount()) attachRows();
    findIndexSeries();
    enableChartButtons();
    if (restoredColumn_ >= 0) {
        // The next title click turns the restored order round, as it would have then.
        directionToggle_ = restoredDescending_;
        sortByColumn(restoredColumn_, restoredDescending_);
        restoredColumn_ = -1;
    } else {
        sortByColumn(kColumnShortTerm, true);
    }
    ListSelect(kStockList, 0, false);
    showRowInChart(0);
    InvalidateControl(kDowBox);
    InvalidateControl(kSpxBox);
    InvalidateControl(kNasdaqBox);
}

// --- CSV export ---

bool StocksPanel::waitForData() {
    // A null reason, or no hook to ask, means that work may go on. The reason doubles as the
    // message to the user.
    const char* busy = services_.busyReason ? services_.busyReason() : nullptr;
    if (busy && services_.status) services_.status->SetMessage(busy);
    return busy != nullptr;
}

bool StocksPanel::exportListing() {
    if (!services_.chooseSavePath || waitForData()) return false;
    const std::string path = services_.chooseSavePath(kExportFileName, kExportFilterDescription, kExportExtension);
    // Back to the listing, not the button: an Enter still held must not export again.
    if (platform::IsWindow(dialog())) platform::SetDialogFocus(dialog(), ControlHandle(kStockList));
    if (path.empty()) return false;
    // Only the chosen file is ever written: a name the location would read differently
    // (a backslash, a "|", "://", a zero byte) is refused rather than written elsewhere.
    if (!locationNamesPath(*MakeRef<FileLocation>(path.c_str()), path)) {
        reportExportFailure(services_.status, path);
        return false;
    }
    TextString text;
    if (rows_) appendListingCsv(text, *rows_);
    // Written whole beside the chosen file and then put in its place: a full disk or a quota
    // must not leave a half listing where the user's old file was.
    const bool written =
        platform::writeFileAtomically(path, std::string_view(text.data(), static_cast<size_t>(text.length())));
    if (!written) {
        reportExportFailure(services_.status, path);
        // Remembered so that the next successful export clears the message, while a success
        // without an earlier failure leaves the status line alone.
        exportFailureShown_ = true;
    } else if (exportFailureShown_ && services_.status) {
        services_.status->SetMessage(nullptr);  // back to the default: the earlier failure no longer holds
        exportFailureShown_ = false;
    }
    return written;
}

// --- painting ---

void StocksPanel::MeasureItem(int32_t controlId, int32_t& height) {
    if (controlId == kStockList) height = rowHeight();
}

void StocksPanel::DrawItem(Canvas& canvas, const DrawItemRecord& item) {
    const int32_t id = item.controlId;
    if (id == kStockList) {
        paintRow(canvas, item);
    } else if (isColumnTitle(id)) {
        paintColumnTitle(canvas, item, id - kFirstColumnTitle);
    } else if (id == kChartArea) {
        chart_->Paint(canvas, item.x, item.y, item.width, item.height);
    } else if (id == kDowBox) {
        paintIndexBox(canvas, item, dow_.get());
    } else if (id == kSpxBox) {
        paintIndexBox(canvas, item, spx_.get());
    } else if (id == kNasdaqBox) {
        paintIndexBox(canvas, item, nasdaq_.get());
    } else if (id == kListingTitle) {
        paintGroupTitle(canvas, item, "Stock listing (sort by clicking on a column title)");
    } else if (id == kHorizonTitle) {
        paintGroupTitle(canvas, item, "Sort by time horizon:");
    } else if (id == kDowTitle) {
        paintGroupTitle(canvas, item, "Dow Jones");
    } else if (id == kSpxTitle) {
        paintGroupTitle(canvas, item, "S&P-500");
    } else if (id == kNasdaqTitle) {
        paintGroupTitle(canvas, item, "NASDAQ");
    } else if (id == kScreenTitle) {
        paintGroupTitle(canvas, item, "Current screen: ");
    } else {
        canvas.fillRect(item.x, item.y, item.width, item.height);
    }
}

void StocksPanel::paintCell(Canvas& canvas, double x, double y, double width, double height, const char* text,
                            bool centred, Colour back, Colour textColour) {
    canvas.setBackColour(back);
    canvas.fillRect(x, y, width, height);
    canvas.setTextColour(textColour);
    // In a cell 60 wide a text of 25 starts 17 in, cut to a whole pixel. Other text starts 3
    // scaled pixels in. paintColumnTitle repeats this sum to find where the title ends, so the two
    // must change together.
    const double textX = centred ? x + std::trunc((width - canvas.textWidth(text)) / 2) : x + Scaled(3);
    canvas.drawText(text, textX, y + height - Scaled(4));
}

void StocksPanel::paintRow(Canvas& canvas, const DrawItemRecord& item) {
    const int32_t row = item.itemId;
    const bool selected = (item.flags & DrawItemRecord::kSelected) != 0 && row >= 0 && row < rowCount();
    const Colour rowColour = selected                ? platform::sysColor(platform::SysColor::Highlight)
                             : (row & 1) == 0       ? kListingEvenRowColour
                                                    : kListingOddRowColour;
    canvas.setBackgroundPicture(nullptr);
    canvas.setBackColour(rowColour);
    canvas.fillRect(item.x, item.y, item.width, item.height);
    // Item numbers may lie outside the stocks, as for the placeholders that fill up the list;
    // those get their stripe and no text.
    if (row < 0 || row >= rowCount()) return;
    StockEntry* entry = rows_->AtAs<StockEntry>(row);
    canvas.setFont(rowFont_.get());
    // The columns may reach past the row (into the scroll bar); they stop at its edge.
    canvas.setClip(item.x, item.y, item.width, item.height);
    double x = item.x;
    for (int32_t c = 0; c < kColumnCount; ++c) {
        const ListingColumn& column = kListingColumns[c];
        Colour text = kListingTextColour;
        if (column.colouredBySign) text = entry->cellIsNegative(c) ? kListingFallingColour : kListingRisingColour;
        Colour back = column.scoreColumn ? kListingScoreCellColour : rowColour;
        // Selection overrides both the sign colour and the score column's background, so the
        // highlight runs across the whole row.
        if (selected) {
            text = platform::sysColor(platform::SysColor::HighlightText);
            back = rowColour;
        }
        paintCell(canvas, x, item.y, columnWidths_[c], item.height, entry->formatCell(c).data(),
                  column.cellAlign == ColumnAlign::Centre, back, text);
        x += columnWidths_[c];
    }
    // The clip is taken off so that what is drawn next on this canvas is not cut to this row.
    canvas.clearClip();
}

void StocksPanel::paintColumnTitle(Canvas& canvas, const DrawItemRecord& item, int32_t column) {
    const ListingColumn& c = kListingColumns[column];
    canvas.setBackgroundPicture(nullptr);
    canvas.setFont(tableFont_.get());
    paintCell(canvas, item.x, item.y, item.width, item.height, c.title, c.titleAlign == ColumnAlign::Centre,
              c.scoreColumn ? kListingScoreTitleColour : kListingTitleColour, kListingTextColour);
    if (column != sortColumn_) return;
    const double textWidth = canvas.textWidth(c.title);
    const double textLeft =
        c.titleAlign == ColumnAlign::Centre ? item.x + std::trunc((item.width - textWidth) / 2) : item.x + Scaled(3);
    paintSortArrow(canvas, item, textLeft + textWidth);
}

void StocksPanel::paintSortArrow(Canvas& canvas, const DrawItemRecord& item, double textEnd) {
    // A small solid triangle after the title, inside its cell: down for descending, up for ascending.
    const int32_t rows = Scaled(4), width = 2 * rows - 1;
    // The arrow stands 5 scaled pixels after the title, but a long title in a narrow cell pushes
    // it back so that it ends inside the right edge.
    const int32_t left = std::min(static_cast<int32_t>(textEnd) + Scaled(5), static_cast<int32_t>(item.x + item.width) - width - 1);
    const int32_t top = static_cast<int32_t>(item.y + (item.height - rows) / 2);
    canvas.setBackColour(kListingTextColour);
    // With 4 rows the strips are 7, 5, 3 and 1 pixels wide. Descending lays them from the top
    // down, which points the triangle downwards; ascending starts with the widest at the bottom.
    for (int32_t step = 0; step < rows; ++step) {
        const int32_t y = sortDescending_ ? top + step : top + rows - 1 - step;
        canvas.fillRect(left + step, y, width - 2 * step, 1);
    }
}

void StocksPanel::paintIndexBox(Canvas& canvas, const DrawItemRecord& item, const PriceSeries* series) {
    canvas.fillRect(item.x, item.y, item.width, item.height);
    if (!series) return;
    const double close = series->bar(0).close;
    const double previous = series->bar(1).close;
    // Closes of 102 and, before it, 100 give a change of 2.00. A previous close of 0 gives a
    // change of 0 in place of a division by zero, and without a scoring model the score shows as
    // 0.
    const double values[3] = {
        close,
        previous != 0 ? close / previous * 100 - 100 : 0,
        services_.scoring ? services_.scoring->compositeScore(*series, 0, TimeHorizon::ShortTerm, true) : 0,
    };
    static const char* const kLabels[3] = {"Current:", "% Change:", "Score:"};
    canvas.setFont(titleFont_.get());
    for (int i = 0; i < 3; ++i) {
        const double baseline = item.y + Scaled(16 + 14 * i);
        canvas.setTextColour(kColourBlack);
        canvas.drawText(kLabels[i], item.x + Scaled(4), baseline);
        TextString value;
        value.AppendReal(values[i], 2);
        // The colour goes by the sign of the value on that line, with zero counting as rising.
        canvas.setTextColour(values[i] >= 0 ? kIndexRisingColour : kIndexFallingColour);
        canvas.drawText(value.data(), item.x + item.width - Scaled(4) - canvas.textWidth(value.data()), baseline);
    }
}

void StocksPanel::paintGroupTitle(Canvas& canvas, const DrawItemRecord& item, const char* text) {
    canvas.fillRect(item.x, item.y, item.width, item.height);
    canvas.setFont(titleFont_.get());
    canvas.setTextColour(kColourBlack);
    const double baseline = item.y + item.height - Scaled(3);
    // drawText answers where the text ended, which is how the title, the summary and the stock
    // count follow one another on one line without being measured.
    const double end = canvas.drawText(text, item.x, baseline);
    if (item.controlId == kScreenTitle && screenSummary_) {
        canvas.setTextColour(kScreenSummaryColour);
        const double after = canvas.drawText(screenSummary_->data(), end, baseline);
        if (!screenCount_.empty()) {
            canvas.setTextColour(kColourBlack);
            canvas.drawText(("   " + screenCount_).c_str(), after, baseline);
        }
    }
}

} // namespace vt
