#pragma once
// The panels of the first four pages.
#include "app/remembered_choices.h"
#include "views/panel_host.h"

namespace vt {

class Picture;
class Window;

Window* makeStocksPanel(Window* host, PanelHost& services, Picture* background);
Window* makeScreeningPanel(Window* host, PanelHost& services, Picture* background);
Window* makeBacktestPanel(Window* host, PanelHost& services, Picture* background);
Window* makeAnalysisPanel(Window* host, PanelHost& services, Picture* background);

// The Stocks panel's export (Ctrl+E); false when nothing was written.
bool exportStockListing(Window* stocksPage);

// The Stocks panel's sort, for the next run; the one to bring back at the next data load.
ListingSort stocksSortOf(Window* stocksPage);
void restoreStocksSort(Window* stocksPage, const ListingSort& sort);

// The Back-testing page's settings and the search's horizon and generations, both ways.
BacktestSettings backtestSettingsOf(Window* backtestPage);
void restoreBacktestSettings(Window* backtestPage, const BacktestSettings& settings);
SearchChoices searchChoicesOf(Window* analysisPage);
void restoreSearchChoices(Window* analysisPage, const SearchChoices& choices);

}  // namespace vt
