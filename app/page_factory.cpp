/*
 * Builds the four panel pages and hands them out as plain Window pointers, then finds the concrete
 * panel behind such a pointer again by dynamic_cast when a caller wants to export, read or restore
 * something. Callers therefore need only the header and none of the panels' own types. A null
 * page, or one of another class such as a placeholder, is no error here: the readers answer with
 * default values, the export with false, and the restoring functions do nothing.
 */
#include "app/page_factory.h"

#include "backtest/backtest_panel.h"
#include "genetic/analysis_panel.h"
#include "views/screening_panel.h"
#include "views/stocks_panel.h"

namespace vt {

Window* makeStocksPanel(Window* host, PanelHost& services, Picture* background) {
    return new StocksPanel(host, services, background);
}

Window* makeScreeningPanel(Window* host, PanelHost& services, Picture* background) {
    return new ScreeningPanel(host, services, background);
}

Window* makeBacktestPanel(Window* host, PanelHost& services, Picture* background) {
    return new BacktestPanel(host, services, background);
}

Window* makeAnalysisPanel(Window* host, PanelHost& services, Picture* background) {
    return new AnalysisPanel(host, services, background);
}

bool exportStockListing(Window* stocksPage) {
    StocksPanel* stocks = dynamic_cast<StocksPanel*>(stocksPage);
    return stocks && stocks->exportListing();
}

ListingSort stocksSortOf(Window* stocksPage) {
    if (StocksPanel* stocks = dynamic_cast<StocksPanel*>(stocksPage))
        return ListingSort{stocks->sortColumn(), stocks->sortDescending()};
    // Column -1 by default, which writeListingSort skips, so a page without a listing leaves a
    // stored sort untouched.
    return {};
}

BacktestSettings backtestSettingsOf(Window* backtestPage) {
    BacktestPanel* panel = dynamic_cast<BacktestPanel*>(backtestPage);
    return panel ? panel->currentSettings() : BacktestSettings{};
}

void restoreBacktestSettings(Window* backtestPage, const BacktestSettings& settings) {
    if (BacktestPanel* panel = dynamic_cast<BacktestPanel*>(backtestPage)) panel->restoreSettings(settings);
}

SearchChoices searchChoicesOf(Window* analysisPage) {
    AnalysisPanel* panel = dynamic_cast<AnalysisPanel*>(analysisPage);
    // Any horizon but LongTerm is stored as false, which restoreSearchChoices turns back into
    // ShortTerm.
    return panel ? SearchChoices{panel->horizon() == LongTerm, panel->generations()} : SearchChoices{};
}

void restoreSearchChoices(Window* analysisPage, const SearchChoices& choices) {
    if (AnalysisPanel* panel = dynamic_cast<AnalysisPanel*>(analysisPage))
        panel->restoreChoices(choices.longTerm ? LongTerm : ShortTerm, choices.generations);
}

void restoreStocksSort(Window* stocksPage, const ListingSort& sort) {
    if (StocksPanel* stocks = dynamic_cast<StocksPanel*>(stocksPage)) stocks->restoreSort(sort.column, sort.descending);
}

}  // namespace vt
