#pragma once
// Pages that stand where a panel of this build is missing: a light window on the page's
// background that names the page. The Stocks stand-in still owns the stock database, so the
// start sequence, the scoring and the other pages work without the real listing.
#include <string>

#include "ui/window.h"

namespace vt {

class Font;
class Picture;
class StockDatabase;
struct PanelHost;

class PlaceholderPage : public Window {
public:
    PlaceholderPage(const char* title, Picture* background);
    ~PlaceholderPage() override;

    void Paint(Canvas& canvas) override;
    const std::string& title() const { return title_; }
    // The line under the title.
    virtual std::string detail() const;

private:
    std::string title_;
    Font* titleFont_ = nullptr;
    Font* textFont_ = nullptr;
};

class PlaceholderStocksPage : public PlaceholderPage {
public:
    PlaceholderStocksPage(PanelHost& services, Picture* background);
    ~PlaceholderStocksPage() override;

    std::string detail() const override;

private:
    StockDatabase* database_ = nullptr;
};

}  // namespace vt
