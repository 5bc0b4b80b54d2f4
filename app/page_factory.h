#pragma once
// The panels of the first four pages.
#include "views/panel_host.h"

namespace vt {

class Picture;
class Window;

Window* makeStocksPanel(Window* host, PanelHost& services, Picture* background);
Window* makeScreeningPanel(Window* host, PanelHost& services, Picture* background);
Window* makeBacktestPanel(Window* host, PanelHost& services, Picture* background);
Window* makeAnalysisPanel(Window* host, PanelHost& services, Picture* background);

}  // namespace vt
