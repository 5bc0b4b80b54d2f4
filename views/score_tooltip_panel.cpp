/*
 * Opens a tooltip that explains a stock's score when the mouse rests on a score cell of the
 * listing. A window procedure put over the list box turns mouse and timer messages into calls on
 * one shared Watch, which finds the cell under the pointer, opens the tip and takes it down again.
 * The text is worked out anew at each opening from the stock's series and the scoring model. The
 * list box has to exist before the watching is attached.
 */
#include "views/score_tooltip_panel.h"

#include <memory>

#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "database/price_series.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "scoring/score_explanation.h"
#include "scoring/scoring_model.h"
#include "ui/app_context.h"
#include "ui/frame_window.h"
#include "ui/tooltip_window.h"
#include "views/panel_host.h"
#include "views/stocks_panel.h"

namespace vt {

using namespace platform;

namespace {

// The one score tooltip on screen, for shownScoreTooltip.
const TooltipWindow* shownTip = nullptr;
// Resting on a cell: the list's hover comes once per visit, so each cell gets a timer.
constexpr std::uintptr_t kRestTimer = 0x5C0E;
constexpr int kRestMs = 500;

// State of one watched list, kept alive by the window procedure that captures it. row and column
// name the cell of the open tip and are -1 while there is none; panel and services are borrowed
// and have to outlive that procedure.
struct Watch {
    StocksPanel* panel = nullptr;
    PanelHost* services = nullptr;
    WindowProc previous;
    RefPtr<TooltipWindow> tip;
    int32_t row = -1;
    int32_t column = -1;
    Point resting{};

    ~Watch() { hide(); }
    void hide() {
        // Cleared before the tip is let go, or shownScoreTooltip could read through a stale
        // pointer; a tip of another Watch stays noted.
        if (tip && shownTip == tip.get()) shownTip = nullptr;
        tip = nullptr;
        row = column = -1;
    }

    // The row and score column under a point of the list's client area; false elsewhere.
    bool cellAt(WindowHandle list, Point p, int32_t& r, int32_t& c) const {
        const ObjectList* rows = panel->rows();
        const LResult item = SendMessage(list, msg::ListItemFromPoint, 0, pointParam(p));
        if (!rows || item < 0 || item >= rows->count()) return false;
        // The titles' bounds are compared in the dialog's coordinates, so the point is mapped
        // there as a one-pixel rectangle. Only x matters, since the row is already known: a title
        // at x 400, 90 wide, claims 400 to 489.
        const Point inDialog = {MapWindowRect(list, panel->dialog(), Rect{p.x, p.y, p.x + 1, p.y + 1}).left, 0};
        for (const int32_t column : {kColumnShortTerm, kColumnLongTerm}) {
            Bounds title;
            if (!panel->ControlRect(StocksPanel::kFirstColumnTitle + column, title)) continue;
            if (inDialog.x >= title.x && inDialog.x < title.x + title.width) {
                r = static_cast<int32_t>(item);
                c = column;
                return true;
            }
        }
        return false;
    }

    void show(WindowHandle list, Point p) {
        int32_t r = -1, c = -1;
        if (!cellAt(list, p, r, c) || !services->database || !services->scoring) return;
        // The hover and the rest timer can both report one cell; the tip already open for it
        // stays.
        if (tip && r == row && c == column) return;
        hide();
        const StockEntry* entry = panel->rows()->AtAs<StockEntry>(r);
        const std::string text = scoreTooltipText(*services->database, *services->scoring, entry->symbol,
                                                  c == kColumnLongTerm ? LongTerm : ShortTerm);
        if (text.empty()) return;
        const FrameWindow* main = AppContext::Get().mainWindow();
        // Three quarters of the main window's width, 750 for 1000.
        const int32_t limit = main ? main->width() - main->width() / 4 : 600;
        tip = MakeRef<TooltipWindow>(text.c_str());
        if (!tip->Open(panel, ClientToScreen(list, p), limit)) {
            tip = nullptr;
            return;
        }
        row = r;
        column = c;
        shownTip = tip.get();
    }
};

} // namespace

std::string shownScoreTooltip() { return shownTip ? shownTip->text() : std::string(); }

std::string scoreTooltipText(const StockDatabase& db, const ScoringModel& model, const char* symbol,
                             TimeHorizon horizon) {
    const RefPtr<PriceSeries> series = AdoptRef(db.seriesForSymbol(symbol, horizon == LongTerm));
    if (!series) return std::string();
    return explanationText(explainScore(model.indicators(), model.referenceSeries(horizon), *series, 0, horizon));
}

void attachScoreTooltips(StocksPanel& panel, PanelHost& services) {
    const WindowHandle list = panel.ControlHandle(StocksPanel::kStockList);
    if (!IsWindow(list)) return;
    auto watch = std::make_shared<Watch>();
    watch->panel = &panel;
    watch->services = &services;
    watch->previous = GetWindowProc(list);
    SetWindowProc(list, [watch](WindowHandle h, Message m, WParam w, LParam l) -> LResult {
        switch (m) {
            case msg::MouseHover: watch->show(h, pointFromParam(l)); break;
            case msg::MouseMove: {
                const Point p = pointFromParam(l);
                int32_t r = -1, c = -1;
                const bool onScore = watch->cellAt(h, p, r, c);
                // Leaving the cell drops the tip first, so moving straight onto another score cell
                // finds none open and starts the timer below.
                if (watch->tip && (!onScore || r != watch->row || c != watch->column)) watch->hide();
                KillTimer(h, kRestTimer);
                if (onScore && !watch->tip) {
                    // Each move restarts the wait, so the tip comes kRestMs after the last move,
                    // for the point that move reached.
                    watch->resting = p;
                    SetTimer(h, kRestTimer, kRestMs);
                }
                break;
            }
            case msg::Timer:
                if (w == kRestTimer) {
                    // The timer would repeat until killed, and one tick is enough. Returning 0
                    // keeps this tick from the list's previous procedure; other timers go on to
                    // it.
                    KillTimer(h, kRestTimer);
                    watch->show(h, watch->resting);
                    return 0;
                }
                break;
            case msg::MouseLeave:
            case msg::LeftButtonDown:
            case msg::RightButtonDown:
            case msg::MouseWheel:
            case msg::Destroy:
                KillTimer(h, kRestTimer);
                watch->hide();
                break;
            default: break;
        }
        return watch->previous ? watch->previous(h, m, w, l) : DefWindowProc(h, m, w, l);
    });
}

} // namespace vt
