#pragma once
// The "Analysis" page: on the left the stocks with their two scores and the Log-Haar tree of
// the selected one as text; on the right the genetic weight search for the horizon chosen
// with two radio buttons, run for a typed number of generations, its ten weights, and
// "Accept these weights", which stores them and rescores every stock.
//
// The panel object outlives its window (created when the tab is shown, destroyed when another
// tab is chosen); the search list, the chosen horizon and the fresh-weights flags belong to
// the object, the controls are filled again at every opening.
#include <cstdint>
#include <functional>
#include <string>

#include "core/ref_ptr.h"
#include "genetic/unseen_days.h"
#include "scoring/score_explanation.h"
#include "scoring/time_horizon.h"
#include "ui/page_panel.h"

namespace vt {

class Font;
class GeneticOptimizer;
class ObjectList;
class Picture;
class PriceSeries;
class TextString;
struct PanelHost;

class AnalysisPanel : public PagePanel {
public:
    // Posted to the panel by "Generate new weights"; the main loop runs the search on its
    // next pass.
    static constexpr int32_t kCommandRunSearch = 4201;
    // Posted by "Try on unseen days".
    static constexpr int32_t kCommandTryUnseenDays = 4203;

    // Controls of the ANALYSIS template.
    static constexpr int32_t kStockList = 101;
    static constexpr int32_t kTreeText = 102;
    static constexpr int32_t kShortTermRadio = 103;
    static constexpr int32_t kLongTermRadio = 104;
    static constexpr int32_t kGenerations = 105;
    static constexpr int32_t kGenerate = 106;
    static constexpr int32_t kAccept = 107;
    static constexpr int32_t kWeightList = 108;
    static constexpr int32_t kLabelFirst = 201;
    static constexpr int32_t kLabelLast = 210;
    static constexpr int32_t kShortTermLabel = 207;
    static constexpr int32_t kLongTermLabel = 208;
    static constexpr int32_t kSymbolTitle = 211;
    static constexpr int32_t kNameTitle = 212;
    static constexpr int32_t kShortTermTitle = 213;
    static constexpr int32_t kLongTermTitle = 214;

    static constexpr int32_t kDefaultGenerations = 250;
    static constexpr const char* kStopText = "Stop";
    static constexpr int32_t kStockRowHeight = 16;
    static constexpr int32_t kWeightRowHeight = 17;

    // host: the tab control that shows the page; services: the engine objects, read when
    // needed; background: the tile painted behind the page and its labels.
    AnalysisPanel(Window* host, PanelHost& services, Picture* background);
    ~AnalysisPanel() override;

    intptr_t OnCommand(int32_t command, intptr_t argument, void* source) override;
    void DrawItem(Canvas& canvas, const DrawItemRecord& item) override;
    void MeasureItem(int32_t controlId, int32_t& height) override;

    TimeHorizon horizon() const { return horizon_; }
    // The generations last typed for a search (what the next opening shows), and the choices of
    // the last run brought back.
    int32_t generations() const { return generations_; }
    void restoreChoices(TimeHorizon horizon, int32_t generations);
    // Set once a search for that horizon has finished; never cleared.
    bool hasFreshWeights(TimeHorizon h) const { return fresh_[h]; }
    // The panel's own indicator list, which the search writes into; built on first use with
    // the weights of the settings.
    ObjectList& searchList();
    GeneticOptimizer& optimizer() { return *optimizer_; }
    // The selected stock's score for the chosen horizon, indicator by indicator.
    const ScoreExplanation& explanation() const { return explanation_; }
    // The last "Try on unseen days"; computed false before the first.
    const UnseenDaysResult& unseenDays() const { return unseen_; }
    bool hasTriedUnseenDays() const { return hasUnseen_; }

    // The weights list's text of a weight: trunc(weight x 10000) as a whole part, ".", and
    // four digits; "-" before a zero whole part of a negative weight (-0.0146).
    static void appendWeightText(TextString& out, double weight);

private:
    void open();
    void changeHorizon(TimeHorizon h);
    void showTree();
    void search();
    void accept();
    bool refusedWhileBusy();
    bool runAsLongJob(int32_t button, const std::function<void()>& work);
    void weightsComputed(TimeHorizon h);
    void explain(const PriceSeries* series);
    void tryUnseenDays();
    void drawLabel(Canvas& canvas, const DrawItemRecord& item);
    void drawTitle(Canvas& canvas, const DrawItemRecord& item);
    void drawAddedLabel(Canvas& canvas, const DrawItemRecord& item);
    void drawStockRow(Canvas& canvas, const DrawItemRecord& item);
    void drawWeightRow(Canvas& canvas, const DrawItemRecord& item);
    // The horizontal extent of a column title in the stock list's own coordinates.
    bool columnExtent(int32_t titleId, double& left, double& width) const;

    PanelHost& services_;
    RefPtr<ObjectList> searchList_;
    NonnullRefPtr<GeneticOptimizer> optimizer_;
    TimeHorizon horizon_ = ShortTerm;
    int32_t generations_ = kDefaultGenerations;
    bool fresh_[2] = {false, false};
    int32_t running_ = 0;  // the button of the long job under way, 0 when none
    NonnullRefPtr<Font> rowFont_;  // rows and column titles
    NonnullRefPtr<Font> labelFont_;
    ScoreExplanation explanation_;
    bool explanationScored_ = true;
    std::string explainedSymbol_;
    UnseenDaysResult unseen_;
    bool hasUnseen_ = false;
    bool unseenRunning_ = false;
};

} // namespace vt
