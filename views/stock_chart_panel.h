#pragma once
// The candlestick chart of the Stocks panel's chart area: the whole daily history of one
// series with a price scale, month labels and, for stocks, a volume histogram. It keeps no
// drawing state; every paint lays the chart out afresh from the area's size.
#include <cstdint>

#include "core/base_object.h"

namespace vt {

class Canvas;
class Font;
class PriceSeries;

class StockChart : public BaseObject {
public:
    // Takes a reference to the series when one is given.
    explicit StockChart(PriceSeries* series = nullptr);
    ~StockChart() override;

    // Takes the new reference first, then releases the old one (the same series may be set
    // again). Null empties the chart.
    void setSeries(PriceSeries* series);
    PriceSeries* series() const { return series_; }

    // Paints the area (x, y, width, height) of the canvas; without a series only the
    // background.
    void Paint(Canvas& canvas, double x, double y, double width, double height) const;

private:
    void paintMonths(Canvas& canvas, double height, double spacing, int32_t shown) const;
    void paintCandles(Canvas& canvas, double spacing, int32_t shown, double priceHeight) const;
    void paintPriceLabels(Canvas& canvas, double width, double priceHeight) const;
    void paintTitle(Canvas& canvas) const;
    void paintVolume(Canvas& canvas, double width, double spacing, int32_t shown, double volumeTop,
                     double volumeHeight) const;

    PriceSeries* series_ = nullptr;
    Font* font_ = nullptr;
};

} // namespace vt
