/*
 * Implements the fixture that opens the shell window, fills its database and drives it by injected
 * input. Most helpers that change something end in settle, so a test can look at the result
 * straight away. Coordinates for clicks and pixel checks are worked out in main-window space from
 * the live controls, and inkIn and shareOf then measure the painted bitmap. SetUp must succeed
 * before the panel helpers are used, because they go through the stocks and screening pointers it
 * fills.
 */
#include "tests/views_panels/panels_fixture.h"

#include <cstdio>

#include "database/history_format.h"
#include "database/stock_database.h"
#include "ui/tab_control.h"
#include "views/listing_columns.h"
#include "views/screening_panel.h"
#include "views/stocks_panel.h"

namespace vt::testing {

using namespace platform;

void PanelsTest::SetUp() {
    UiTest::SetUp();
    shell = AdoptRef(new ShellWindow(services));
    app().SetMainWindow(shell.get());
    ASSERT_TRUE(shell->open());
    settle();
    // Plain pointers borrowed from the shell, which gives up its own references to the panels in
    // CanClose.
    stocks = shell->stocks();
    screening = shell->screening();
    ASSERT_TRUE(IsWindow(stocks->dialog())) << "MAINDLOG did not load";
}

// Also runs after a failed assertion in SetUp, hence the null check. The shell closes and is
// released here while services, a member of this fixture, is still alive for it to use.
void PanelsTest::TearDown() {
    if (shell) {
        shell->CanClose();
        shell = nullptr;
    }
    UiTest::TearDown();
}

StockDatabase& PanelsTest::db() { return *services.host.database; }

// A failed assertion leaves only this helper, not the calling test, so a test that must stop has
// to check for the failure itself.
void PanelsTest::load(const std::vector<feed::FeedRecord>& records, const std::vector<ScoreRow>& scores) {
    std::string error;
    ASSERT_TRUE(adoptRecords(db(), records, &error)) << error;
    for (const ScoreRow& s : scores) {
        const history::IndexRecord r = db().findIndexEntry(s.symbol);
        ASSERT_TRUE(r) << s.symbol;
        // Scores are stored in ten-thousandths, with any remaining fraction cut off: 1.5 becomes
        // 15000. They are written before buildList so that the list is built from an image that
        // already has them.
        r.setShortTermScore(static_cast<int32_t>(s.shortTerm * 10000));
        r.setLongTermScore(static_cast<int32_t>(s.longTerm * 10000));
    }
    db().buildList(false);
    services.host.refreshAfterDataLoad(true);
    settle();
}

void PanelsTest::clickId(Panel* panel, int32_t id) {
    const WindowHandle control = panel->ControlHandle(id);
    ASSERT_TRUE(IsWindow(control)) << "no control " << id;
    clickControl(control);
    settle();
}

// The key goes to the main window's surface and not to a chosen control, so call focus first when
// a certain control should get it.
void PanelsTest::press(Key key) {
    backend_.injectKey(GetWindowSurface(shell->handle()), key);
    settle();
}

void PanelsTest::type(const std::string& text) {
    backend_.injectText(GetWindowSurface(shell->handle()), text);
    settle();
}

void PanelsTest::focus(Panel* panel, int32_t id) {
    SetFocus(panel->ControlHandle(id));
    settle();
}

void PanelsTest::showTab(int32_t index) {
    const Bounds r = shell->tabs()->HeaderRect(index);
    // HeaderRect is relative to the tab control, so its origin on the host window is added before
    // aiming at the middle of the header.
    const Point o = shell->tabs()->originOnHost();
    click(shell.get(), {o.x + r.x + r.width / 2, o.y + r.y + r.height / 2});
    settle();
}

const Bitmap& PanelsTest::pixels() {
    settle();
    FlushPresents();
    return *GetWindowBitmap(shell->handle());
}

Rect PanelsTest::controlRect(Panel* panel, int32_t id) {
    const WindowHandle control = panel->ControlHandle(id);
    return MapWindowRect(control, shell->handle(), GetClientRect(control));
}

Rect PanelsTest::cellRect(int32_t row, int32_t column) {
    // Inside the list's 2-pixel border, rows of 15 pixels from the top index.
    const Rect list = controlRect(stocks, StocksPanel::kStockList).inflatedBy(-2, -2);
    // Rows count from the start of the listing, not from the visible top: with a top index of 3,
    // row 5 starts 30 pixels below the list's inner edge. A row scrolled out of view gives a
    // rectangle outside the list.
    const int32_t top = list.top + (row - listTop()) * StocksPanel::kRowHeight;
    if (column < 0) return Rect{list.left, top, list.right, top + StocksPanel::kRowHeight};
    int32_t left = list.left;
    for (int32_t c = 0; c < column; ++c) left += kListingColumns[c].width;
    return Rect::fromSize(left, top, kListingColumns[column].width, StocksPanel::kRowHeight);
}

int32_t PanelsTest::listCount() {
    return static_cast<int32_t>(SendMessage(stocks->ControlHandle(StocksPanel::kStockList), msg::ListGetCount));
}

int32_t PanelsTest::listTop() {
    return static_cast<int32_t>(SendMessage(stocks->ControlHandle(StocksPanel::kStockList), msg::ListGetTopIndex));
}

// The four classes do not overlap, so a pixel adds to at most one count. (200, 0, 0) is red, (0,
// 0, 128) navy and (0, 0, 0) dark, while white and mid grey count as nothing. Parts of the
// rectangle outside the bitmap are ignored.
Ink inkIn(const Bitmap& b, const Rect& r) {
    Ink ink;
    const Rect area = r.intersection(b.bounds());
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const Color c = b.pixel(x, y);
            const int red = redOf(c), green = greenOf(c), blue = blueOf(c);
            if (red > 150 && green < 110 && blue < 110) ++ink.red;
            else if (green > 150 && red < 110 && blue < 110) ++ink.green;
            else if (blue > 90 && red < 70 && green < 70) ++ink.navy;
            else if (red < 80 && green < 80 && blue < 80) ++ink.dark;
        }
    return ink;
}

double shareOf(const Bitmap& b, const Rect& r, uint32_t colour) {
    const Rect area = r.intersection(b.bounds());
    // Avoids dividing by zero when the rectangle lies wholly outside the bitmap. Otherwise the
    // share is of the clipped area: 25 matching pixels in a 10 by 10 area give 0.25.
    if (area.isEmpty()) return 0;
    return static_cast<double>(b.countColor(colour, area)) / (area.width() * area.height());
}

std::vector<feed::FeedRecord> smallMarket(int32_t count, bool withIndices) {
    std::vector<feed::FeedRecord> records;
    for (int32_t i = 0; i < count; ++i) {
        char symbol[16];
        // Symbols repeat from the 101st stock on, so keep count at 100 or below for unique ones.
        std::snprintf(symbol, sizeof symbol, "S%02d", i % 100);
        std::vector<double> closes;
        // Stock i climbs from 10 + i by 0.1 a day, so S02 runs from 12.0 to 17.9. Sixty bars date
        // from 5 August to 24 October 2008.
        for (int32_t d = 0; d < 60; ++d) closes.push_back(10 + i + d * 0.1);
        records.push_back(stockRecord(symbol, std::string("Stock ") + symbol, closes));
    }
    if (withIndices) {
        std::vector<double> closes;
        for (int32_t d = 0; d < 60; ++d) closes.push_back(1000 + d);
        records.push_back(stockRecord("_DJI", "Dow Jones", closes));
        records.push_back(stockRecord("_SPX", "S&P 500", closes));
        records.push_back(stockRecord("_IXIC", "NASDAQ", closes));
    }
    return records;
}

} // namespace vt::testing
