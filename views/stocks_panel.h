#pragma once
// The Stocks page (template MAINDLOG): every listed stock in one owner-drawn table of eight
// columns, the chart of the selected stock or of a market index, the state of the three
// indices, a symbol look-up, sorting by best or worst score, the current screen's summary
// and the CSV export.
//
// The panel outlives its window (the window comes and goes with the page), so everything that
// must survive a tab switch lives here or in the database: the row list is the database's own
// list object, sorted in place; the list control holds only placeholder items, and every cell
// is formatted while it is painted.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ref_ptr.h"
#include "ui/page_panel.h"
#include "views/panel_host.h"

namespace vt {

class Font;
class ObjectList;
class Picture;
class PriceSeries;
class StockChart;
class StockDatabase;
class StockEntry;
class TextString;

// The row a look-up text finds, in the list's order: the symbol itself, else the first symbol
// that starts with the text, else the first stock whose name holds it (case ignored); -1 for none.
int32_t findListedStock(const ObjectList& rows, std::string_view text);

class StocksPanel : public PagePanel {
public:
    // Control ids of MAINDLOG.
    static constexpr int32_t kChartArea = 101;
    static constexpr int32_t kStockList = 110;
    static constexpr int32_t kDowBox = 120;
    static constexpr int32_t kSpxBox = 121;
    static constexpr int32_t kNasdaqBox = 122;
    static constexpr int32_t kDowChartButton = 123;
    static constexpr int32_t kSpxChartButton = 124;
    static constexpr int32_t kNasdaqChartButton = 125;
    static constexpr int32_t kSymbolBox = 130;
    static constexpr int32_t kLookupButton = 131;
    static constexpr int32_t kHorizonCombo = 132;
    static constexpr int32_t kListingTitle = 301;
    static constexpr int32_t kHorizonTitle = 302;
    static constexpr int32_t kScreenTitle = 304;
    static constexpr int32_t kLookupLabel = 305;
    static constexpr int32_t kDowTitle = 306;
    static constexpr int32_t kSpxTitle = 307;
    static constexpr int32_t kNasdaqTitle = 308;
    static constexpr int32_t kFirstColumnTitle = 401;  // 401 to 408: column = id - 401
    static constexpr int32_t kExportButton = 409;

    // The list control's rows are this high; placeholders for the visible rows are counted
    // by it too.
    static constexpr int32_t kRowHeight = 15;
    // kRowHeight at the display's scale.
    static int32_t rowHeight();
    // However small the page, the listing keeps room for this many rows.
    static constexpr int32_t kFewestRows = 3;

    // Sort choices: the entries of the "Sort by time horizon:" combobox.
    enum SortChoice : int32_t {
        kSortNone = 0,
        kSortBestShortTerm = 1,
        kSortBestLongTerm = 2,
        kSortWorstShortTerm = 3,
        kSortWorstLongTerm = 4,
    };

    // Lists services.database, which must be set (the shell makes and wires it), and holds a
    // reference to it; installs services.repaintStockList and services.refreshAfterDataLoad
    // (which do nothing once the panel is gone).
    StocksPanel(Window* host, PanelHost& services, Picture* background);
    ~StocksPanel() override;

    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override;
    void DrawItem(Canvas& canvas, const DrawItemRecord& item) override;
    void MeasureItem(int32_t controlId, int32_t& height) override;

    // After a data load; downloaded: the database's image was replaced. Nothing happens while
    // the database is not loaded.
    void refreshAfterDataLoad(bool downloaded);
    // Reorders the rows by a column (ties by symbol in the same direction), keeps the selected
    // stock selected, shows the first row and repaints.
    void sortByColumn(int32_t column, bool descending);
    // The sort the next data load applies instead of the best short-term scores first (the
    // sort of the last run); a column outside the listing is ignored.
    void restoreSort(int32_t column, bool descending);
    int32_t restoredSortColumn() const { return restoredColumn_; }
    // Asks for a file and writes the listing as CSV; false when nothing was written (the
    // user cancelled, or the file could not be written, which the status line then says).
    // While the data is updated (or a long job runs): says so and answers true.
    bool waitForData();
    bool exportListing();

    StockDatabase* database() const { return database_.get(); }
    StockChart* chart() const { return chart_.get(); }
    ObjectList* rows() const { return rows_.get(); }
    int32_t rowCount() const;
    int32_t sortChoice() const { return sortChoice_; }
    // The column the rows were last sorted by (-1: none yet) and its direction; the title of
    // that column carries an arrow.
    int32_t sortColumn() const { return sortColumn_; }
    bool sortDescending() const { return sortDescending_; }
    // The stocks the database lists without a screen (indices left out).
    int32_t unscreenedCount() const;
    bool directionToggle() const { return directionToggle_; }
    const TextString& screenSummary() const { return *screenSummary_; }
    // "N of M stocks" while a screen is on, else empty; shown after the summary.
    const std::string& screenCount() const { return screenCount_; }
    // The daily series of _DJI, _SPX and _IXIC; null until found.
    PriceSeries* dowSeries() const { return dow_.get(); }
    PriceSeries* spxSeries() const { return spx_.get(); }
    PriceSeries* nasdaqSeries() const { return nasdaq_.get(); }

private:
    void open();
    void layOutColumnTitles();
    void fillHorizonCombo();
    void attachRows();
    void showSelectionInChart(bool force);
    void showRowInChart(int32_t row);
    void titleClicked(int32_t column);
    void horizonChosen();
    void lookUp();
    void showIndex(PriceSeries* series);
    void enableChartButtons();
    void findIndexSeries();

    void paintRow(Canvas& canvas, const DrawItemRecord& item);
    void paintColumnTitle(Canvas& canvas, const DrawItemRecord& item, int32_t column);
    void paintCell(Canvas& canvas, double x, double y, double width, double height, const char* text,
                   bool centred, Colour back, Colour textColour);
    void paintIndexBox(Canvas& canvas, const DrawItemRecord& item, const PriceSeries* series);
    void paintGroupTitle(Canvas& canvas, const DrawItemRecord& item, const char* text);
    void paintSortArrow(Canvas& canvas, const DrawItemRecord& item, double textEnd);

    // A larger page gives the chart the extra width and half the extra height, the listing the
    // other half (more rows) and its last column the extra width; the index boxes, the look-up
    // and the export keep to the right.
    void OnPageResized(int32_t dx, int32_t dy) override;
    void recordTemplatePlaces();
    void growControls();
    void topUpPlaceholders();

    PanelHost& services_;
    std::shared_ptr<StocksPanel*> alive_;
    NonnullRefPtr<StockDatabase> database_;
    RefPtr<ObjectList> rows_;
    bool exportFailureShown_ = false;  // the status line still tells of a failed export
    bool lookUpFailureShown_ = false;  // ... or of a look-up that found nothing
    NonnullRefPtr<StockChart> chart_;
    RefPtr<PriceSeries> spx_;
    RefPtr<PriceSeries> dow_;
    RefPtr<PriceSeries> nasdaq_;
    RefPtr<TextString> screenSummary_;
    std::string screenCount_;
    RefPtr<Font> tableFont_;
    RefPtr<Font> rowFont_;
    RefPtr<Font> titleFont_;
    int32_t columnWidths_[8] = {};
    // Where the template put the controls that move as the page grows, and by how much it grew.
    struct Place {
        int32_t id;
        Bounds at;
    };
    std::vector<Place> templatePlaces_;
    int32_t grownX_ = 0;
    int32_t grownY_ = 0;
    // Items the list control was last given.
    int32_t placeholders_ = 0;
    bool directionToggle_ = false;
    int32_t sortChoice_ = kSortNone;
    int32_t sortColumn_ = -1;
    int32_t restoredColumn_ = -1;
    bool restoredDescending_ = false;
    bool sortDescending_ = false;
    int16_t screenResolution_ = 96;
};

} // namespace vt
