#pragma once
// The two market-view pages in the shell stand-in on the headless backend, with helpers that
// load a database and act as a user would: clicks, keys, typing, tab switches, and the pixels
// of the main window.
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "tests/ui/ui_fixture.h"
#include "tests/views_panels/panel_shell.h"

namespace vt {

class Panel;
class ScreeningPanel;
class StockDatabase;
class StocksPanel;

namespace testing {

struct ScoreRow {
    const char* symbol;
    double shortTerm;
    double longTerm;
};

class PanelsTest : public UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    StockDatabase& db();
    // Adopts the records, writes the scores into the image, builds the list and runs the
    // refresh after a data load (as a download would).
    void load(const std::vector<feed::FeedRecord>& records, const std::vector<ScoreRow>& scores = {});

    void clickId(Panel* panel, int32_t id);
    void press(platform::Key key);
    void type(const std::string& text);
    void focus(Panel* panel, int32_t id);
    // Clicks the tab's header.
    void showTab(int32_t index);
    // The main window's pixels after everything painted.
    const platform::Bitmap& pixels();
    // A control's client rectangle in the main window.
    platform::Rect controlRect(Panel* panel, int32_t id);
    // Row i of the listing as the list shows it (from the top index), column c; the whole
    // row for c = -1.
    platform::Rect cellRect(int32_t row, int32_t column);
    int32_t listCount();
    int32_t listTop();

    ShellServices services;
    RefPtr<ShellWindow> shell;
    StocksPanel* stocks = nullptr;
    ScreeningPanel* screening = nullptr;
};

// Pixels of a rectangle that are clearly red, green, navy or of one exact colour.
struct Ink {
    int red = 0;
    int green = 0;
    int navy = 0;
    int dark = 0;  // black text
};
Ink inkIn(const platform::Bitmap& b, const platform::Rect& r);
// The share of a rectangle's pixels that are exactly the colour (0 to 1).
double shareOf(const platform::Bitmap& b, const platform::Rect& r, uint32_t colour);

// n stocks S00, S01, ... with rising closes, and the three indices.
std::vector<feed::FeedRecord> smallMarket(int32_t stocks, bool withIndices = true);

} // namespace testing
} // namespace vt
