#pragma once
// The Stocks listing's score cells explain themselves: resting the mouse on a Short-term or
// Long-term cell shows the ten indicators' shares of that score and the total as a tooltip.
#include <string>

#include "scoring/time_horizon.h"

namespace vt {

class ScoringModel;
class StockDatabase;
class StocksPanel;
struct PanelHost;

// The tooltip's text for symbol on horizon: "" when the database has no bars for it.
std::string scoreTooltipText(const StockDatabase& db, const ScoringModel& model, const char* symbol,
                             TimeHorizon horizon);

// The text of the score tooltip on screen; "" when none is shown.
std::string shownScoreTooltip();

// Watches the panel's list box (sub-classing it) until it is destroyed; call when the panel's
// window has been made.
void attachScoreTooltips(StocksPanel& panel, PanelHost& services);

} // namespace vt
