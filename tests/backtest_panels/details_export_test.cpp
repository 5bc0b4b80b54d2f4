// "Export..." in the trade details: the rows and the Total column written as CSV to the file
// the save dialog gives, nothing written when it is cancelled, a failure on the status line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backtest/backtest_panel.h"
#include "backtest/backtest_trade.h"
#include "backtest/details_dialog.h"
#include "core/object_list.h"
#include "core/ref_ptr.h"
#include "database/history_format.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "tests/backtest_panels/backtest_page_fixture.h"

namespace vt {
namespace {

using namespace platform;

// Both dates fall in October 2008. A sellDay of 0 makes an open trade, with price as its current
// price.
RefPtr<BacktestTrade> trade(const char* symbol, double buy, double price, int32_t buyDay, int32_t sellDay) {
    RefPtr<BacktestTrade> t =
        AdoptRef(new BacktestTrade(symbol, static_cast<int32_t>(std::char_traits<char>::length(symbol)), nullptr, 0));
    t->buyPrice = buy;
    t->price = price;
    t->buyDate = history::packDate(2008, 10, buyDay);
    t->sellDate = sellDay ? history::packDate(2008, 10, sellDay) : 0;
    return t;
}

// Binary mode keeps each "\r\n" as written, so line ends are compared too. A file that cannot be
// opened gives an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Queues the button click for the dialog's own loop instead of handling it inside the hook.
void post(WindowHandle dialog, int32_t id) {
    PostMessage(dialog, msg::Command, commandParam(id, notify::ButtonClicked), toParam(GetDlgItem(dialog, id)));
}

class DetailsExportTest : public testing::BacktestPageTest<BacktestPanel> {
protected:
    void TearDown() override {
        // The hook is static and may capture a test's locals, so it must not outlast the test.
        BacktestDetailsDialog::SetOpenHook(nullptr);
        BacktestPageTest::TearDown();
    }
    // Runs the dialog on trades, pressing Export... then Close; answers what the save
    // dialog was asked.
    std::vector<std::string> exportThrough(const std::string& chosen) {
        RefPtr<ObjectList> trades = AdoptRef(new ObjectList());
        // The quote inside the second symbol makes the export escape it, and the third trade is
        // open.
        for (const RefPtr<BacktestTrade>& t :
             {trade("AAA", 10, 11, 1, 5), trade("B\"B", 10, 9.5, 2, 6), trade("CCC", 10, 10.4, 3, 0)}) {
            trades->Append(t.get());
        }
        RefPtr<BacktestDetailsDialog> dialog = AdoptRef(new BacktestDetailsDialog(nullptr, trades.get(), 10));
        trades = nullptr;
        std::vector<std::string> asked;
        // The callback stands in for the save dialog: it records the suggested name, description
        // and extension and answers the chosen path, where an empty one means cancelled. Failures
        // are reported to status_.
        dialog->setExport(
            [&](const char* name, const char* description, const char* extension) {
                asked = {name, description, extension};
                return chosen;
            },
            &status_);
        // Export is queued ahead of Close, so the file is written before the dialog ends.
        BacktestDetailsDialog::SetOpenHook([](BacktestDetailsDialog& d) {
            post(d.dialog(), BacktestDetailsDialog::kExport);
            post(d.dialog(), BacktestDetailsDialog::kClose);
        });
        // The result 1 comes from Close, which shows that exporting left the dialog open, whether
        // it succeeded, failed or was cancelled.
        EXPECT_EQ(dialog->RunModal(), 1);
        return asked;
    }
};

TEST_F(DetailsExportTest, WritesTheRowsAndTheTotalAsTheDialogShowsThem) {
    const std::string path = scratch_ + "/trades.csv";
    const std::vector<std::string> asked = exportThrough(path);
    EXPECT_EQ(asked, (std::vector<std::string>{"Trades.csv", ".CSV file", ".csv"}));
    // Text is quoted and a quote within it doubled, while numbers stand bare with two decimals.
    // The open trade has "(open)" for its closing date and its current price under Sell. Its 4 %
    // on a portfolio of 10 adds 0.40 to 0.50, giving 0.90.
    EXPECT_EQ(fileBytes(path),
              "\"Open\",\"Close\",\"Sym.\",\"Buy\",\"Sell\",\"% Gain\",\"Total\"\r\n"
              "\"10-01-2008\",\"10-05-2008\",\"AAA\",10.00,11.00,10.00,1.00\r\n"
              "\"10-02-2008\",\"10-06-2008\",\"B\"\"B\",10.00,9.50,-5.00,0.50\r\n"
              "\"10-03-2008\",\"(open)\",\"CCC\",10.00,10.40,4.00,0.90\r\n");
}

TEST_F(DetailsExportTest, CancelWritesNothingAndAFailureIsReported) {
    exportThrough("");
    EXPECT_FALSE(std::filesystem::exists(scratch_ + "/Trades.csv"));
    // The folders in this path do not exist, so the file cannot be created.
    const std::string unwritable = scratch_ + "/no/such/folder/trades.csv";
    exportThrough(unwritable);
    EXPECT_FALSE(std::filesystem::exists(unwritable));
    EXPECT_TRUE(status_.saw("Export failed: cannot write " + unwritable));
}

TEST_F(DetailsExportTest, ThePagesDetailsExportTheLastRun) {
    const std::string path = scratch_ + "/run.csv";
    // Set on the page's services, not on the dialog, so this also covers the page passing its
    // chooser on to the dialog.
    services_.chooseSavePath = [&](const char*, const char*, const char*) { return path; };
    loadMarket(40, 160);
    open();
    tradeFreely();
    clickId(BacktestPanel::kStart);
    settle();
    const int32_t trades = panel->simulation().results().tradesOpened;
    // Details opens nothing after a run without trades, so the rest of the test needs at least
    // one.
    ASSERT_GT(trades, 0);
    std::vector<double> totals;
    BacktestDetailsDialog::SetOpenHook([&](BacktestDetailsDialog& d) {
        totals = d.totals();
        post(d.dialog(), BacktestDetailsDialog::kExport);
        post(d.dialog(), BacktestDetailsDialog::kClose);
    });
    clickId(BacktestPanel::kDetails);
    settle();
    const std::string csv = fileBytes(path);
    size_t lines = 0;
    // Counts line ends, stepping over both characters each time. The header adds one line to those
    // of the trades.
    for (size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(trades) + 1);
    ASSERT_FALSE(totals.empty());
    char last[32];
    // The leading comma makes the whole last field match: ",1.00" is not found at the end of
    // ",11.00".
    std::snprintf(last, sizeof last, ",%.2f\r\n", totals.back());
    EXPECT_EQ(csv.substr(csv.size() - std::string(last).size()), last) << "the last Total ends the file";
}

} // namespace
} // namespace vt
