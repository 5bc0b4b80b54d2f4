/*
 * Declares the two pages, the ids of their controls and the command that links the run button to
 * the long task. The owner may set a progress hook and a pause on the controls page before a run;
 * the rest is driven by the events the panel base class delivers.
 */
#pragma once
// The demo's two pages: standard controls with the long task, and the canvas showcase.
#include <functional>
#include <string>

#include "core/ref_ptr.h"
#include "ui/page_panel.h"

namespace vt {

class Font;
class Picture;
class StatusBar;

namespace demo {

inline constexpr int32_t kCommandLongTask = 4300;
inline constexpr int32_t kLongTaskSteps = 200;

class ControlsPanel : public PagePanel {
public:
    // These ids have to agree with the controls in the dialog template, because fields, events and
    // drawing all find a control by its number.
    static constexpr int32_t kSymbol = 101;
    static constexpr int32_t kQuantity = 102;
    static constexpr int32_t kLimit = 103;
    static constexpr int32_t kBuy = 104;
    static constexpr int32_t kSell = 105;
    static constexpr int32_t kRunTask = 110;
    static constexpr int32_t kTaskResult = 111;
    static constexpr int32_t kStocks = 120;
    static constexpr int32_t kHorizon = 121;
    static constexpr int32_t kSelection = 122;
    static constexpr int32_t kChart = 130;
    static constexpr int32_t kEventLog = 140;

    ControlsPanel(Window* host, StatusBar* statusBar, Picture* background);
    ~ControlsPanel() override;

    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override;
    void DrawItem(Canvas& canvas, const DrawItemRecord& item) override;
    void MeasureItem(int32_t controlId, int32_t& height) override;

    // Called with the percentage after every step of the long task.
    std::function<void(int32_t percent)> progressHook;
    // Milliseconds of pause per step, so that a person can watch the progress.
    int stepPauseMs = 0;
    const std::string& eventLog() const { return log_; }

private:
    void log(const std::string& line);
    void load();
    void save();
    void runLongTask();
    void drawStock(Canvas& canvas, const DrawItemRecord& item);
    void drawChart(Canvas& canvas, const DrawItemRecord& item);

    // Not owned: the status bar must outlive this page, so DemoWindow drops the page first.
    StatusBar* statusBar_;
    NonnullRefPtr<Font> listFont_;
    // Set while load() writes the controls, to tell its changes from the user's.
    bool loading_ = false;
    std::string log_;
    // From here to horizon_ the page's values are kept while no dialog exists. The defaults agree
    // with each other: index 2 in the stock table is MSFT.
    std::string symbol_ = "MSFT";
    std::string quantity_ = "100";
    int32_t limit_ = 1;
    bool buy_ = true;
    int32_t stock_ = 2;
    int32_t horizon_ = 0;
    int32_t runs_ = 0;
};

class CanvasPanel : public PagePanel {
public:
    static constexpr int32_t kShowcase = 201;
    static constexpr int32_t kRedraw = 202;

    CanvasPanel(Window* host, Picture* background);

    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override;
    void DrawItem(Canvas& canvas, const DrawItemRecord& item) override;

private:
    int32_t redraws_ = 0;
};

}  // namespace demo
}  // namespace vt
