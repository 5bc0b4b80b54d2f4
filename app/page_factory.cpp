#include "app/page_factory.h"

#include "app/placeholder_pages.h"

#if VELTRASCO_HAVE_VIEWS_PANELS
#include "views/screening_panel.h"
#include "views/stocks_panel.h"
#endif
#if VELTRASCO_HAVE_BACKTEST_PANELS
#include "backtest/backtest_panel.h"
#endif
#if VELTRASCO_HAVE_GENETIC_PANELS
#include "genetic/analysis_panel.h"
#endif

namespace vt {

Window* makeStocksPanel(Window* host, PanelHost& services, Picture* background) {
#if VELTRASCO_HAVE_VIEWS_PANELS
    return new StocksPanel(host, services, background);
#else
    (void)host;
    return new PlaceholderStocksPage(services, background);
#endif
}

Window* makeScreeningPanel(Window* host, PanelHost& services, Picture* background) {
#if VELTRASCO_HAVE_VIEWS_PANELS
    return new ScreeningPanel(host, services, background);
#else
    (void)host;
    (void)services;
    return new PlaceholderPage("Screening", background);
#endif
}

Window* makeBacktestPanel(Window* host, PanelHost& services, Picture* background) {
#if VELTRASCO_HAVE_BACKTEST_PANELS
    return new BacktestPanel(host, services, background);
#else
    (void)host;
    (void)services;
    return new PlaceholderPage("Back-testing", background);
#endif
}

Window* makeAnalysisPanel(Window* host, PanelHost& services, Picture* background) {
#if VELTRASCO_HAVE_GENETIC_PANELS
    return new AnalysisPanel(host, services, background);
#else
    (void)host;
    (void)services;
    return new PlaceholderPage("Veltrasco Analysis", background);
#endif
}

bool exportStockListing(Window* stocksPage) {
#if VELTRASCO_HAVE_VIEWS_PANELS
    if (StocksPanel* stocks = dynamic_cast<StocksPanel*>(stocksPage)) return stocks->exportListing();
#else
    (void)stocksPage;
#endif
    return false;
}

ListingSort stocksSortOf(Window* stocksPage) {
#if VELTRASCO_HAVE_VIEWS_PANELS
    if (StocksPanel* stocks = dynamic_cast<StocksPanel*>(stocksPage))
        return ListingSort{stocks->sortColumn(), stocks->sortDescending()};
#else
    (void)stocksPage;
#endif
    return {};
}

void restoreStocksSort(Window* stocksPage, const ListingSort& sort) {
#if VELTRASCO_HAVE_VIEWS_PANELS
    if (StocksPanel* stocks = dynamic_cast<StocksPanel*>(stocksPage)) stocks->restoreSort(sort.column, sort.descending);
#else
    (void)stocksPage;
    (void)sort;
#endif
}

unsigned builtPanels() {
    unsigned bits = 1u << 4;  // the Support page is the shell's own
#if VELTRASCO_HAVE_VIEWS_PANELS
    bits |= 1u << 0 | 1u << 1;
#endif
#if VELTRASCO_HAVE_BACKTEST_PANELS
    bits |= 1u << 2;
#endif
#if VELTRASCO_HAVE_GENETIC_PANELS
    bits |= 1u << 3;
#endif
    return bits;
}

}  // namespace vt
