/*
 * Runs the analysis page: it lists the stocks, explains the selected one's score, searches for new
 * indicator weights and puts them into use on request. Events arrive in OnCommand, which changes
 * the selection or time frame at once and posts the two search commands back to itself. Searches
 * and acceptance go through runAsLongJob, which lets one job run at a time and turns its button
 * into a stop button. Found weights stay in the panel's own search list until accept() hands them
 * to the scoring model. The draw methods read the fields afresh at each paint, so code that
 * changes a field must also invalidate the controls showing it.
 */
#include "genetic/analysis_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/object_list.h"
#include "core/parse_number.h"
#include "core/progress_sink.h"
#include "core/text_string.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "genetic/explanation_panel.h"
#include "genetic/genetic_optimizer.h"
#include "scoring/indicator.h"
#include "scoring/indicator_list.h"
#include "scoring/matrix.h"
#include "scoring/score_math.h"
#include "scoring/scoring_model.h"
#include "scoring/scoring_pass.h"
#include "ui/app_context.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/layout.h"
#include "ui/typed_input.h"
#include "views/listing_columns.h"
#include "views/panel_host.h"

namespace vt {

using platform::WindowHandle;

namespace {

// Stock rows alternate between the first two colours by row number; weight rows use kOddRow
// throughout.
constexpr Colour kEvenRow = 0xEDF3FE;
constexpr Colour kOddRow = 0xFFFFFF;
constexpr Colour kHeader = 0xA2E8D1;
constexpr Colour kWeightColour = 0x000080;
constexpr Colour kBlack = 0x000000;

struct LabelText {
    int32_t id;
    const char* text;
};

// Looked up by control id when a label or column title is painted, so an id here must equal that
// of the control it belongs to.
constexpr LabelText kTexts[] = {
    {201, "Stocks and associated scores"},
    {202, "Genetic algorithm"},
    {203, "The Log-Haar tree matrix for this stock"},
    {204, "Which time frame should the genetic algorithm base its predictions on?"},
    {205, "How many generations should the genetic algorithm run before halting?"},
    {206, "Click 'Generate new weights' to invoke the genertic algorithm."},
    {207, "&Short-term"},  // '&' marks the mnemonic
    {208, "&Long-term"},
    {209, "generations"},
    {210, "Weights"},
    {211, "Symbol"},
    {212, "Name"},
    {213, "Short-term"},
    {214, "Long-term"},
};

const char* textOf(int32_t id) {
    for (const LabelText& t : kTexts)
        if (t.id == id) return t.text;
    return nullptr;
}

// These three are whole sentences and are wrapped inside their rectangle; the other labels are
// drawn on one line.
bool isWrapped(int32_t id) { return id == 204 || id == 205 || id == 206; }

// The listing's cell routine: text 3 pixels in from the left or centred (cut toward zero), on
// a baseline 4 pixels above the cell's bottom.
void drawCellText(Canvas& canvas, const char* text, double x, double width, double bottom, Colour colour,
                  bool centred) {
    canvas.setTextColour(colour);
    // In a cell 60 wide, a text 45 wide is moved in by 7, from 7.5. A text wider than its cell
    // gives a negative shift and starts left of the cell.
    const double left = centred ? x + std::trunc((width - canvas.textWidth(text)) / 2) : x + 3;
    canvas.drawText(text, left, bottom - Scaled(4.0));
}

} // namespace

AnalysisPanel::AnalysisPanel(Window* host, PanelHost& services, Picture* background)
    : services_(services),
      optimizer_(MakeRef<GeneticOptimizer>()),
      // Rows and column titles: Arial on ordinary screens, the dialog face on large-font ones.
      rowFont_(platform::logicalPixelsPerInch() <= 100 ? MakeRef<Font>("Arial", 0, 9)
                                                       : MakeRef<Font>("MS Sans Serif", 0, 8)),
      labelFont_(MakeRef<Font>("MS Sans Serif", 0, 8)) {
    Setup(host, "ANALYSIS", nullptr);
    SetBackgroundPicture(background);
    // The handler holds a bare pointer to this panel, so the optimizer must not report weights
    // after the panel is gone.
    optimizer_->setWeightsComputedHandler([this](TimeHorizon h) { weightsComputed(h); });
}

AnalysisPanel::~AnalysisPanel() = default;

ObjectList& AnalysisPanel::searchList() {
    // Built on first use and then kept, so the weights a search leaves in it survive until
    // acceptance. Painting, searching and accepting all go through this one list.
    if (!searchList_) searchList_ = AdoptRef(buildIndicatorList(services_.settings));
    return *searchList_;
}

void AnalysisPanel::appendWeightText(TextString& out, double weight) {
    // Four decimals, cut and not rounded. For -0.0625, t is -625 and whole is 0, so the sign has
    // to be written by hand; one zero pads 625 to "0625", giving "-0.0625". For -1.0625 the whole
    // part -1 brings its own sign.
    const int32_t t = truncateToInt32(weight * 10000.0);
    const int32_t whole = t / 10000;
    if (whole == 0 && weight < 0) out.AppendChar('-');
    out.AppendInt(whole);
    out.AppendChar('.');
    const int32_t fraction = std::abs(t % 10000);
    // Writes the zeros the fraction lacks for four digits. It stops at d = 1, so a fraction of 0
    // gets three zeros here and its own 0 as the fourth.
    for (int32_t d = 1000; d > fraction && d > 1; d /= 10) out.AppendChar('0');
    out.AppendInt(fraction);
}

// --- events ---

intptr_t AnalysisPanel::OnCommand(int32_t command, intptr_t argument, void* source) {
    const int32_t id = static_cast<int32_t>(argument);
    switch (command) {
        case kEventCreated: open(); return 1;
        case kEventSelectionChanged:
            if (id == kStockList) showTree();
            return 1;
        case kEventCommand:
            switch (id) {
                case kShortTermRadio: changeHorizon(ShortTerm); break;
                case kLongTermRadio: changeHorizon(LongTerm); break;
                case kShortTermLabel:
                case kLongTermLabel: {
                    // The captions are controls apart from the radio buttons, so a click on one
                    // sets both buttons and switches the time frame here.
                    const bool shortTerm = id == kShortTermLabel;
                    SetValue(kShortTermRadio, shortTerm ? 1 : 0);
                    SetValue(kLongTermRadio, shortTerm ? 0 : 1);
                    changeHorizon(shortTerm ? ShortTerm : LongTerm);
                    break;
                }
                // Posted, so the click is finished before the long search begins; the command
                // returns to this method as kCommandRunSearch.
                case kGenerate: AppContext::Get().PostCommand(this, kCommandRunSearch); break;
                case kAccept: accept(); break;
                case kTryUnseenDays: AppContext::Get().PostCommand(this, kCommandTryUnseenDays); break;
                default: break;
            }
            return 1;
        case kCommandRunSearch: search(); return 1;
        case kCommandTryUnseenDays: tryUnseenDays(); return 1;
        default:
            // The host hears nothing of the dialog's own events.
            if (IsPanelEvent(command)) return 1;
            return Panel::OnCommand(command, argument, source);
    }
}

void AnalysisPanel::open() {
    const StockDatabase* db = services_.database;
    const ObjectList* entries = db ? db->entries() : nullptr;
    const int32_t rows = entries ? entries->count() : 0;
    // The rows carry no text because drawStockRow and drawWeightRow paint them from the data. Only
    // their number matters, and row i stands for entry i.
    for (int32_t i = 0; i < rows; ++i) ListAdd(kStockList, "");
    for (int32_t j = 0; j < searchList().count(); ++j) ListAdd(kWeightList, "");
    // Nothing can be accepted until weightsComputed or changeHorizon finds fresh weights for the
    // time frame shown.
    Enable(kAccept, false);
    SetValue(kShortTermRadio, horizon_ == ShortTerm ? 1 : 0);
    SetValue(kLongTermRadio, horizon_ == LongTerm ? 1 : 0);
    SetInt(kGenerations, generations_);
    ListSelect(kStockList, 0, false);
    showTree();
    // The page was made again while its long job runs: its button still stops it.
    if (running_) SetText(running_, kStopText);
}

void AnalysisPanel::restoreChoices(TimeHorizon horizon, int32_t generations) {
    // Changes the fields only. open() copies them into the controls, so call this before the page
    // is created. A count of 0 or less keeps the present one.
    horizon_ = horizon;
    if (generations > 0) generations_ = generations;
}

void AnalysisPanel::changeHorizon(TimeHorizon h) {
    // Set first, because showTree and the repaints below read it.
    horizon_ = h;
    showTree();
    InvalidateControl(kExplanationTitle);
    InvalidateControl(kWeightList);
    // Freshness is kept per time frame: weights found for the short term do not enable the button
    // while the long term is shown.
    Enable(kAccept, fresh_[h]);
}

void AnalysisPanel::showTree() {
    const int32_t row = ListSelection(kStockList);
    const StockDatabase* db = services_.database;
    // The selection can be empty, and the list may have been rebuilt shorter since its rows were
    // added.
    if (row < 0 || !db || !db->entries() || row >= db->entries()->count()) return;
    const StockEntry* entry = db->entries()->AtAs<StockEntry>(row);
    // The long term works on three-day bars, so the series is merged for it. The series is new and
    // belongs to this method.
    const RefPtr<PriceSeries> series = AdoptRef(db->seriesForSymbol(entry->symbol, horizon_ == LongTerm));
    if (!series) {
        SetText(kTreeText, "");  // no bars: no tree, rather than the previous stock's
        explain(nullptr);
        explainedSymbol_.clear();
        InvalidateControl(kExplanationTitle);
        return;
    }
    explain(series.get());
    explainedSymbol_ = entry->symbol;
    InvalidateControl(kExplanationTitle);
    if (horizon_ == LongTerm) {
        // The listing scores only stocks of 50 daily bars or more.
        const RefPtr<PriceSeries> daily = AdoptRef(db->seriesForSymbol(entry->symbol, false));
        // Must follow explain(), which judged by the merged bars. A stock with 60 daily bars has
        // about 20 merged ones and would wrongly count as unscored.
        explanationScored_ = daily && daily->count() >= 50;
    }
    const RefPtr<TextString> text = AdoptRef(matrixText(*series, 0));
    if (text) SetText(kTreeText, text->data());
}

namespace {

// Shared by search() and tryUnseenDays(), so both read the generations box by the same rule.
const NumberField kGenerationsField{"Generations", 0, 10000000};

}  // namespace

bool AnalysisPanel::refusedWhileBusy() {
    // A true result means the caller must give up, and the reason is already in the status line.
    // Without a busyReason hook nothing is refused.
    const char* busy = services_.busyReason ? services_.busyReason() : nullptr;
    if (!busy) return false;
    if (services_.status) services_.status->SetMessage(busy);
    return true;
}

// Runs work as the one long job, with the button that started it reading "Stop" meanwhile;
// false (nothing run) when another job holds the program.
bool AnalysisPanel::runAsLongJob(int32_t button, const std::function<void()>& work) {
    // Claims the program for this job. Without the hook the claim counts as granted; when it is
    // refused, refusedWhileBusy() shows the reason.
    if (services_.beginLongWork && !services_.beginLongWork()) {
        refusedWhileBusy();
        return false;
    }
    // Set before the work starts, because clicks handled during it look here to tell a stop from a
    // new start.
    running_ = button;
    // Read before the caption is replaced, so that the button can get it back afterwards.
    const std::string label = GetString(button);
    SetText(button, kStopText);
    Enable(button, true);
    work();
    SetText(button, label.c_str());
    running_ = 0;
    if (services_.endLongWork) services_.endLongWork();
    return true;
}

void AnalysisPanel::search() {
    // Tested before refusedWhileBusy(): the running job itself makes the program busy, and the
    // stop click would be refused. During another button's job the click does nothing.
    if (running_) {
        // The button reads "Stop" while the search runs.
        if (running_ == kGenerate && services_.requestStop) services_.requestStop();
        return;
    }
    const StockDatabase* db = services_.database;
    if (!db || refusedWhileBusy()) return;
    double typed = 0.0;
    if (!readTypedNumber(*this, kGenerations, kGenerationsField, typed)) return;
    const int32_t generations = truncateToInt32(typed);
    // Only a positive count is remembered for the page; a typed 0 is still passed to the search as
    // it is.
    if (generations > 0) generations_ = generations;
    optimizer_->setProgressSink(services_.status);
    optimizer_->setSettingsStore(services_.settings);
    optimizer_->setStopCheck(services_.keepGoing);
    const PriceSeries* reference = services_.scoring ? services_.scoring->referenceSeries(horizon_) : nullptr;
    // A copy, because the radio buttons can change horizon_ while the job handles events; the
    // search keeps the time frame it began with.
    const TimeHorizon horizon = horizon_;
    runAsLongJob(kGenerate, [&] {
        platform::SetCursorShape(platform::CursorShape::Wait);
        optimizer_->runSearch(*db, reference, searchList(), horizon, generations);
        platform::SetCursorShape(platform::CursorShape::Arrow);
    });
    // The check belongs to this run only, so it is taken out again whether the search ran, was
    // stopped or was refused.
    optimizer_->setStopCheck({});
    // A stopped search put the weights back without the finished search's repaint.
    InvalidateControl(kWeightList);
}

void AnalysisPanel::explain(const PriceSeries* series) {
    const ScoringModel* model = services_.scoring;
    // Emptied first, so a null series or a missing model leaves no explanation of the previous
    // stock.
    explanation_ = ScoreExplanation();
    if (series && model) {
        explanation_ = explainScore(model->indicators(), model->referenceSeries(horizon_), *series, 0, horizon_);
    }
    // Counts the bars of the series it was given; for the long term showTree replaces the result
    // with one based on daily bars. No series at all counts as scored.
    explanationScored_ = !series || series->count() >= 50;
    InvalidateControl(kExplanationView);
}

// The search on tables moved into the past, then its weights and the current ones measured
// on the days it never saw. The search list and its flags stay as they are.
void AnalysisPanel::tryUnseenDays() {
    // As in search(), the stop click has to be caught before the busy test.
    if (running_) {
        // The button reads "Stop" while the search runs.
        if (running_ == kTryUnseenDays && services_.requestStop) services_.requestStop();
        return;
    }
    const StockDatabase* db = services_.database;
    if (!db || refusedWhileBusy()) return;
    double typed = 0.0;
    if (!readTypedNumber(*this, kGenerations, kGenerationsField, typed)) return;
    // Unlike search(), this does not store the count in generations_.
    const int32_t generations = truncateToInt32(typed);
    optimizer_->setProgressSink(services_.status);
    optimizer_->setSettingsStore(services_.settings);
    optimizer_->setStopCheck(services_.keepGoing);
    const PriceSeries* reference = services_.scoring ? services_.scoring->referenceSeries(horizon_) : nullptr;
    // Taken before the run, as the weights the found ones are measured against. Without a scoring
    // model every weight is taken as 1.
    const WeightSet current = services_.scoring ? weightsOf(services_.scoring->indicators(), horizon_)
                                                : WeightSet::filled(1.0);
    const TimeHorizon horizon = horizon_;
    const bool ran = runAsLongJob(kTryUnseenDays, [&] {
        platform::SetCursorShape(platform::CursorShape::Wait);
        // Raised around the whole trial because the optimizer reports its weights through the same
        // handler as a real search; weightsComputed ignores them while this is set.
        unseenRunning_ = true;
        unseen_ = vt::tryOnUnseenDays(*optimizer_, *db, reference, current, horizon, generations,
                                      unseenDaysShift(horizon));
        unseenRunning_ = false;
        platform::SetCursorShape(platform::CursorShape::Arrow);
    });
    optimizer_->setStopCheck({});
    // When the job was refused, the result of an earlier trial stays on the page.
    if (!ran) return;
    hasUnseen_ = true;
    if (services_.status && unseen_.computed) services_.status->SetMessage("Unseen days tried.");
    InvalidateControl(kUnseenDaysText);
}

void AnalysisPanel::weightsComputed(TimeHorizon h) {
    if (unseenRunning_) return; // weights found on shifted tables are not offered for acceptance
    // Marked even when the other time frame is on screen; changeHorizon then enables the button
    // once the user switches to it.
    fresh_[h] = true;
    InvalidateControl(kWeightList);
    if (h == horizon_) Enable(kAccept, true);
}

void AnalysisPanel::accept() {
    if (running_) {
        if (running_ == kAccept && services_.requestStop) services_.requestStop();
        return;
    }
    StockDatabase* db = services_.database;
    ScoringModel* model = services_.scoring;
    if (!db || !model || refusedWhileBusy()) return;
    Status accepted;
    runAsLongJob(kAccept, [&] {
        accepted = vt::acceptWeights(*db, *model, services_.settings, services_.status, horizon_, searchList(),
                                     services_.keepGoing);
    });
    // A stopped pass has said so and changed nothing.
    const bool stopped = !accepted.ok() && accepted.reason() == kScoringStoppedReason;
    if (services_.status && !stopped) {
        // The scores of the new weights live in memory only when the file could not take them:
        // the next start would show the old ones, so the user is told.
        const std::string text = accepted.ok() ? std::string("New weights accepted.")
                                               : std::string("New weights accepted; the scores could not be saved: ") +
                                                     accepted.reason();
        services_.status->SetMessage(text.c_str());
    }
    // Acceptance changes the scores in the shared entries, so both this page's stock list and the
    // host's are repainted.
    InvalidateControl(kStockList);
    if (services_.repaintStockList) services_.repaintStockList();
    showTree(); // the explanation follows the new weights
}

// --- painting ---

void AnalysisPanel::MeasureItem(int32_t controlId, int32_t& height) {
    // Rows follow the display's scale, as their font does.
    if (controlId == kStockList) height = Scaled(kStockRowHeight);
    else if (controlId == kWeightList) height = Scaled(kWeightRowHeight);
}

void AnalysisPanel::DrawItem(Canvas& canvas, const DrawItemRecord& item) {
    const int32_t id = item.controlId;
    // The order of the tests does not matter as long as the id ranges stay apart. An id that
    // matches none gets its background only.
    if (id == kStockList) drawStockRow(canvas, item);
    else if (id == kWeightList) drawWeightRow(canvas, item);
    else if (id >= kLabelFirst && id <= kLabelLast) drawLabel(canvas, item);
    else if (id >= kSymbolTitle && id <= kLongTermTitle) drawTitle(canvas, item);
    else if (id == kExplanationView) drawExplanation(canvas, item, explanation_, explanationScored_, rowFont_.get());
    else if (id == kExplanationTitle || id == kUnseenDaysText) drawAddedLabel(canvas, item);
    else canvas.fillRect(item.x, item.y, item.width, item.height);
}

void AnalysisPanel::drawLabel(Canvas& canvas, const DrawItemRecord& item) {
    // Filled before the text is looked up, so an id without a text still gets its background.
    canvas.fillRect(item.x, item.y, item.width, item.height);
    const char* text = textOf(item.controlId);
    if (!text) return;
    canvas.setFont(labelFont_.get());
    canvas.setTextColour(kBlack);
    if (isWrapped(item.controlId)) {
        CanvasRect r{item.x, item.y, item.width, item.height};
        canvas.drawWrappedText(text, r, 0, 0, false);
    } else {
        DrawMnemonicText(canvas, text, item.x, item.y + item.height - 3, kBlack);
    }
}

void AnalysisPanel::drawAddedLabel(Canvas& canvas, const DrawItemRecord& item) {
    canvas.fillRect(item.x, item.y, item.width, item.height);
    canvas.setFont(labelFont_.get());
    canvas.setTextColour(kBlack);
    if (item.controlId == kExplanationTitle) {
        // Made from the fields at each paint, which is why changeHorizon and showTree invalidate
        // this control. The unseen-days text below stays blank until a trial has run.
        canvas.drawText(explanationTitle(horizon_, explainedSymbol_), item.x, item.y + item.height - 3);
    } else if (hasUnseen_) {
        const std::string text = unseenDaysSentence(unseen_);
        CanvasRect r{item.x, item.y, item.width, item.height};
        canvas.drawWrappedText(text, r, 0, 0, false);
    }
}

void AnalysisPanel::drawTitle(Canvas& canvas, const DrawItemRecord& item) {
    // The background picture is switched off so that the fill uses the plain header colour.
    canvas.setBackgroundPicture(nullptr);
    canvas.setBackColour(kHeader);
    canvas.fillRect(item.x, item.y, item.width, item.height);
    canvas.setFont(rowFont_.get());
    canvas.setTextColour(kBlack);
    canvas.drawText(textOf(item.controlId), item.x + 3, item.y + item.height - 3);
}

bool AnalysisPanel::columnExtent(int32_t titleId, double& left, double& width) const {
    Bounds title;
    const WindowHandle list = ControlHandle(kStockList);
    // The columns have no widths of their own: each takes its place from the title control above
    // the list. False, when the list or the title is missing, makes the caller skip the cell.
    if (!list || !ControlRect(titleId, title)) return false;
    const platform::Rect client = platform::MapWindowRect(list, dialog(), platform::GetClientRect(list));
    // Both positions are in the dialog's coordinates. A title at 120 over a list whose client area
    // starts at 22 puts the column 98 pixels into the row.
    left = title.x - client.left;
    width = title.width;
    return true;
}

void AnalysisPanel::drawStockRow(Canvas& canvas, const DrawItemRecord& item) {
    const int32_t i = item.itemId;
    canvas.setBackgroundPicture(nullptr);
    canvas.setBackColour(i % 2 == 0 ? kEvenRow : kOddRow);
    canvas.fillRect(item.x, item.y, item.width, item.height);
    const StockDatabase* db = services_.database;
    const ObjectList* entries = db ? db->entries() : nullptr;
    // Checked after the fill, so a row without an entry is painted blank and not left unpainted.
    if (!entries || i < 0 || i >= entries->count()) return;
    StockEntry* entry = entries->AtAs<StockEntry>(i);
    canvas.setFont(rowFont_.get());
    const double bottom = item.y + item.height;
    // The long-term title stands left of the short-term one; each score goes under its title.
    const struct {
        int32_t title;
        int32_t column;
        bool centred;
    } cells[] = {{kSymbolTitle, kColumnSymbol, false},
                 {kNameTitle, kColumnName, false},
                 {kShortTermTitle, kColumnShortTerm, true},
                 {kLongTermTitle, kColumnLongTerm, true}};
    for (const auto& cell : cells) {
        double left = 0, width = 0;
        if (!columnExtent(cell.title, left, width)) continue;
        // The last title runs over the scroll bar; centre its cells in what the row shows.
        width = std::min(width, item.width - left);
        // In a row 300 wide, a title at 250 that is 70 wide leaves 50 for the cell. A column that
        // starts at or beyond the row's right edge is skipped.
        if (width <= 0) continue;
        // Only the two score columns are centred, so this flag also picks the sign colours. A
        // score of exactly 0 takes the rising colour.
        const Colour colour = !cell.centred                        ? kListingTextColour
                              : entry->cellIsNegative(cell.column) ? kListingFallingColour
                                                                   : kListingRisingColour;
        // The text must be drawn before the next pass, since formatCell reuses the entry's one
        // buffer.
        drawCellText(canvas, entry->formatCell(cell.column).data(), item.x + left, width, bottom, colour, cell.centred);
    }
}

void AnalysisPanel::drawWeightRow(Canvas& canvas, const DrawItemRecord& item) {
    const int32_t j = item.itemId;
    canvas.setBackgroundPicture(nullptr);
    canvas.setBackColour(kOddRow);
    canvas.fillRect(item.x, item.y, item.width, item.height);
    ObjectList& list = searchList();
    // Row j is indicator j of the search list, the order in which open() added the rows.
    if (j < 0 || j >= list.count()) return;
    const Indicator* indicator = indicatorAt(list, j);
    canvas.setFont(rowFont_.get());
    const double baseline = item.y + item.height - Scaled(4.0);
    canvas.setTextColour(kBlack);
    canvas.drawText(indicator->displayName().data(), item.x + 2, baseline);
    TextString weight;
    // Shows the search list's weight for the current time frame, which may differ from the one in
    // use until it is accepted.
    appendWeightText(weight, indicator->weight(horizon_));
    canvas.setTextColour(kWeightColour);
    // Right-aligned with a margin of 4: in a row 200 wide, a text 36 wide starts at 160.
    canvas.drawText(weight.data(), item.x + item.width - 4 - canvas.textWidth(weight.data()), baseline);
}

} // namespace vt
