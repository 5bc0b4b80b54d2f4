/*
 * Rows must stay in the order of the IndicatorId values, because indicatorInfo indexes the array
 * by id without searching. Moving a row alone would give an indicator another one's name, weight
 * keys and volume flag.
 */
#include "scoring/indicator_table.h"

namespace vt {

const IndicatorInfo kIndicatorTable[kIndicatorCount] = {
    {IndicatorId::Matrix, "Matrix", "wMAT", "wMATL", 1},
    {IndicatorId::MacdX, "MACD-X", "wMACDX", "wMACDXL", 0},
    {IndicatorId::Curvature, "Curvature", "wCURV", "wCURVL", 0},
    {IndicatorId::RelativeStrength, "Relative strength", "wRS", "wRSL", 0},
    {IndicatorId::Fractal, "Fractal", "wFRACT", "wFRACTL", 0},
    {IndicatorId::Rsi, "RSI", "wRSI", "wRSIL", 0},
    {IndicatorId::OnBalanceVolume, "On-balance volume", "wOBV", "wOBVL", 1},
    {IndicatorId::Stochastic, "Stochastic", "wSTOCH", "wSTOCHL", 0},
    {IndicatorId::Slope, "Slope", "wSLOPE", "wSLOPEL", 0},
    {IndicatorId::Trend, "Trend", "wTREND", "wTRENDL", 0},
};

} // namespace vt
