#include "backtest/details_dialog.h"

#include <cmath>

#include "backtest/backtest_trade.h"
#include "backtest/details_csv.h"
#include "backtest/trade_details.h"
#include "core/object_list.h"
#include "core/progress_sink.h"
#include "core/text_string.h"
#include "platform/files.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/layout.h"

namespace vt {

namespace {

// One hook serves every dialog; as a local static it is constructed on first use, whatever the
// order of static initialisation.
BacktestDetailsDialog::OpenHook& openHook() {
    static BacktestDetailsDialog::OpenHook hook;
    return hook;
}

// The listing's cell routine: the cell filled with its background, the text 3 pixels in from
// the left or centred (cut toward zero), on a baseline 4 pixels above the cell's bottom (96-dpi
// pixels, like the row height and the column widths).
void paintCell(Canvas& canvas, const char* text, double x, double y, double width, double height, Colour back,
               Colour colour, bool centred) {
    canvas.setBackColour(back);
    canvas.fillRect(x, y, width, height);
    canvas.setTextColour(colour);
    const double left = centred ? x + std::trunc((width - canvas.textWidth(text)) / 2) : x + Scaled(3.0);
    canvas.drawText(text, left, y + height - Scaled(4.0));
}

} // namespace

void BacktestDetailsDialog::SetOpenHook(OpenHook hook) { openHook() = std::move(hook); }

BacktestDetailsDialog::BacktestDetailsDialog(Window* host, ObjectList* trades, int32_t maxPortfolio)
    : trades_(trades ? NonnullRefPtr<ObjectList>(*trades) : MakeRef<ObjectList>()),
      maxPortfolio_(maxPortfolio < 1 ? 1 : maxPortfolio),
      titleFont_(MakeRef<Font>("Arial", 0, 9)),
      rowFont_(MakeRef<Font>("Arial", 0, 9)) {
    Setup(host, "DETAILS", nullptr);
    totals_ = detailsTotals(*trades_, maxPortfolio_);
}

BacktestDetailsDialog::~BacktestDetailsDialog() = default;

intptr_t BacktestDetailsDialog::OnCommand(int32_t command, intptr_t argument, void*) {
    if (command == kEventCommand && argument == kExport) {
        (void)exportTrades();
    } else if (command == kEventCreated) {
        layOutTitles();
        for (int32_t i = 0; i < trades_->count(); ++i) ListAdd(kTradeList, "");
        if (openHook()) openHook()(*this);
    }
    // Every answer is "handled": OK (Close) and Cancel (Escape) end the dialog, while a click
    // on a title or in the list must not.
    return 1;
}

bool BacktestDetailsDialog::exportTrades() {
    if (!chooseSavePath_) return false;
    const std::string path = chooseSavePath_(kExportFileName, ".CSV file", ".csv");
    if (path.empty()) return false;
    TextString text;
    appendDetailsCsv(text, *trades_, maxPortfolio_);
    // Whole or not at all: a full disk must not leave half a list where the old file was.
    const bool written =
        platform::writeFileAtomically(path, std::string_view(text.data(), static_cast<size_t>(text.length())));
    if (!written && status_) status_->SetMessage(("Export failed: cannot write " + path).c_str());
    return written;
}

void BacktestDetailsDialog::MeasureItem(int32_t controlId, int32_t& height) {
    if (controlId == kTradeList) height = Scaled(kRowHeight);
}

// The titles stand in one row in pixels from the first one's left edge; the list's cells take
// the same places.
void BacktestDetailsDialog::layOutTitles() {
    Bounds first;
    if (!ControlRect(kTitleFirst, first)) return;
    double listLeft = first.x;
    if (const platform::WindowHandle list = ControlHandle(kTradeList)) {
        const platform::Rect client = platform::MapWindowRect(list, dialog(), platform::GetClientRect(list));
        listLeft = client.left;
    }
    int32_t x = first.x;
    for (int32_t c = 0; c < kDetailsColumnCount; ++c) {
        const int32_t width = Scaled(kDetailsColumns[c].width);
        MoveControl(kTitleFirst + c, Bounds{x, first.y, width, first.height});
        columnLeft_[c] = x - listLeft;
        x += width;
    }
}

void BacktestDetailsDialog::DrawItem(Canvas& canvas, const DrawItemRecord& item) {
    if (item.controlId == kTradeList) drawRow(canvas, item);
    else if (item.controlId >= kTitleFirst && item.controlId < kTitleFirst + kDetailsColumnCount)
        drawTitle(canvas, item);
}

void BacktestDetailsDialog::drawTitle(Canvas& canvas, const DrawItemRecord& item) {
    const DetailsColumnInfo& column = kDetailsColumns[item.controlId - kTitleFirst];
    canvas.setBackgroundPicture(nullptr);
    canvas.setFont(titleFont_.get());
    paintCell(canvas, column.title, item.x, item.y, item.width, item.height, kDetailsTitleBackground, kDetailsText,
              column.centred);
}

void BacktestDetailsDialog::drawRow(Canvas& canvas, const DrawItemRecord& item) {
    const int32_t i = item.itemId;
    const Colour rowColour = (i % 2 == 0) ? kDetailsEvenRow : kDetailsOddRow;
    canvas.setBackgroundPicture(nullptr);
    canvas.setBackColour(rowColour);
    canvas.fillRect(item.x, item.y, item.width, item.height);
    if (i < 0 || i >= trades_->count()) return;
    const BacktestTrade& trade = *trades_->AtAs<BacktestTrade>(i);
    canvas.setFont(rowFont_.get());
    TextString text;
    for (int32_t c = 0; c < kDetailsColumnCount; ++c) {
        formatDetailsCell(text, trade, c, totals_[static_cast<size_t>(i)]);
        paintCell(canvas, text.data(), item.x + columnLeft_[c], item.y, Scaled(kDetailsColumns[c].width), item.height,
                  rowColour, detailsCellColour(trade, c, text), kDetailsColumns[c].centred);
    }
}

} // namespace vt
