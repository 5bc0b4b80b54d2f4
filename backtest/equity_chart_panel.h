#pragma once
// What the Back-testing page shows of a run day by day, once it has run: the equity curve
// with the market's line and the drawdown shaded, and the four figures under the results
// (largest drawdown, market change, share of winners, average holding time).
#include <cstdint>
#include <string>

#include "backtest/equity_curve.h"

namespace vt {

class Canvas;
class Font;
struct DrawItemRecord;

// Controls of the BACKTEST template, hidden until a run.
inline constexpr int32_t kEquityChart = 133;
inline constexpr int32_t kDayByDayValueFirst = 134; // drawdown, market, winners, holding
inline constexpr int32_t kDayByDayValueLast = 137;
inline constexpr int32_t kDayByDayLabelFirst = 433;
inline constexpr int32_t kDayByDayLabelLast = 436;

inline constexpr uint32_t kEquityLineColour = 0x000080;
inline constexpr uint32_t kMarketLineColour = 0x909090;
inline constexpr uint32_t kDrawdownColour = 0xF4C4C4;
inline constexpr uint32_t kChartBackground = 0xFFFFFF;

bool isDayByDayControl(int32_t id);
// The text of a value or label control, "" for others.
std::string dayByDayText(int32_t id, const EquityCurve& curve);

// Paints one of the controls above.
void drawDayByDay(Canvas& canvas, const DrawItemRecord& item, const EquityCurve& curve, Font* font);

} // namespace vt
