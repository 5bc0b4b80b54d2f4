#include "app/placeholder_pages.h"

#include "core/object_list.h"
#include "database/stock_database.h"
#include "io/settings_store.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/picture.h"
#include "views/panel_host.h"

namespace vt {

PlaceholderPage::PlaceholderPage(const char* title, Picture* background)
    : title_(title ? title : ""), titleFont_(new Font("Arial", Font::kBold, 14)), textFont_(new Font("Arial", 0, 10)) {
    SetBackgroundPicture(background);
}

PlaceholderPage::~PlaceholderPage() {
    Release(titleFont_);
    Release(textFont_);
}

std::string PlaceholderPage::detail() const { return "This page is not part of this build."; }

void PlaceholderPage::Paint(Canvas& canvas) {
    Window::Paint(canvas);
    canvas.setBackgroundPicture(nullptr);
    canvas.setTextColour(0x1E3A5F);
    canvas.setFont(titleFont_);
    canvas.drawText(title_, 24, 48);
    canvas.setFont(textFont_);
    canvas.setTextColour(kColourBlack);
    canvas.drawText(detail(), 24, 76);
    canvas.setFont(nullptr);
}

// Publishing the database in services keeps the Application from making its own. The two callbacks
// capture this page, so they must not be called after it is destroyed.
PlaceholderStocksPage::PlaceholderStocksPage(PanelHost& services, Picture* background)
    : PlaceholderPage("Stocks", background), database_(new StockDatabase()) {
    database_->setSettingsStore(services.settings);
    database_->setProgressSink(services.status);
    services.database = database_;
    services.repaintStockList = [this] { Invalidate(); };
    services.refreshAfterDataLoad = [this](bool) { Invalidate(); };
}

PlaceholderStocksPage::~PlaceholderStocksPage() { Release(database_); }

// Evaluated at each paint, so the repaint asked for after a load shows the new count; a database
// with no entry list counts as 0.
std::string PlaceholderStocksPage::detail() const {
    const int32_t listed = database_->entries() ? database_->entries()->count() : 0;
    return std::to_string(listed) + " stocks listed; the listing is not part of this build.";
}

}  // namespace vt
