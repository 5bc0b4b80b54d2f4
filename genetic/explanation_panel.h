#pragma once
// What the Analysis page adds beside the Log-Haar tree and under it: the selected stock's
// score explained (a row per indicator with its contribution as a bar, right for positive,
// left for negative, and its value; then the total), and the button and sentence of the
// weights tried on unseen days.
#include <cstdint>
#include <string>

#include "scoring/score_explanation.h"
#include "scoring/time_horizon.h"

namespace vt {

class Canvas;
class Font;
struct DrawItemRecord;

// Controls of the ANALYSIS template.
inline constexpr int32_t kExplanationView = 109;
inline constexpr int32_t kTryUnseenDays = 110;
inline constexpr int32_t kExplanationTitle = 215;
inline constexpr int32_t kUnseenDaysText = 216;

inline constexpr uint32_t kRisingBarColour = 0x4CAF50;
inline constexpr uint32_t kFallingBarColour = 0xE05050;
inline constexpr int32_t kExplanationRowHeight = 16;

// "SYMBOL: short-term score explained" or the long-term one; without a symbol the bare title.
std::string explanationTitle(TimeHorizon horizon, const std::string& symbol);

// Paints the rows of explanation in the item's rectangle; scored false adds that the stock
// has too few bars for the listing to score it.
void drawExplanation(Canvas& canvas, const DrawItemRecord& item, const ScoreExplanation& explanation, bool scored,
                     Font* font);

} // namespace vt
