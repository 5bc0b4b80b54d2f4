#pragma once
// The Back-testing page on the test frame with a panel of the given kind: made on SetUp (two
// worker threads), released on TearDown, and driven as a user would.
#include <cstdint>

#include "backtest/backtest_panel.h"
#include "core/ref_ptr.h"
#include "platform/window/window.h"
#include "tests/backtest_panels/page_fixture.h"

namespace vt::testing {

template <typename PanelType>
class BacktestPageTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        panel = makePanel();
    }
    void TearDown() override {
        panel = nullptr;
        PageTest::TearDown();
    }

    void open() { showTab(kBacktestingTab); }
    void leave() { showTab(kSupportTab); }
    // A new panel with the default settings in place of the old one, whose tab is left.
    void renew() {
        leave();
        tabs_->PageAt(kBacktestingTab)->RemoveChild(panel.get(), false);
        panel = nullptr;
        panel = makePanel();
    }
    bool checked(int32_t id) const { return panel->GetValue(id) == 1; }
    bool enabled(int32_t id) const { return platform::IsWindowEnabled(panel->ControlHandle(id)); }
    void clickId(int32_t id) {
        clickControl(panel->ControlHandle(id));
        pump();
    }
    // Everything qualifies, so that a run trades.
    void tradeFreely() {
        panel->SetText(kBacktestStockScoreEdit, "-1000");
        panel->SetText(kBacktestMarketScoreEdit, "-1000");
        panel->SetText(kBacktestMaxPortfolioEdit, "4");
    }

    RefPtr<PanelType> panel;

private:
    RefPtr<PanelType> makePanel() {
        RefPtr<PanelType> made = AdoptRef(new PanelType(tabs_.get(), services_, background_.get()));
        made->setThreadCount(2);
        place(made.get(), kBacktestingTab);
        return made;
    }
};

}  // namespace vt::testing
