/*
 * Paints a score explanation as a white box with a row per contribution, its bar growing left or
 * right from a shared axis, and a total beneath. drawExplanation works out one bar scale and one
 * row height for all rows before drawing, then moves y down row by row; the axis and the total
 * line rely on where y ends. It reads the explanation without changing it.
 */
#include "genetic/explanation_panel.h"

#include <algorithm>
#include <cmath>

#include "core/text_string.h"
#include "ui/canvas.h"
#include "ui/font.h"
#include "ui/layout.h"
#include "ui/panel.h"

namespace vt {

namespace {

// Widths before scaling; they go through Scaled where used, so they grow with the font.
constexpr double kNameWidth = 92;
constexpr double kValueWidth = 46;

} // namespace

std::string explanationTitle(TimeHorizon horizon, const std::string& symbol) {
    if (symbol.empty()) return horizon == LongTerm ? "Long-term score explained" : "Short-term score explained";
    return symbol + (horizon == LongTerm ? ": long-term score explained" : ": short-term score explained");
}

void drawExplanation(Canvas& canvas, const DrawItemRecord& item, const ScoreExplanation& explanation, bool scored,
                     Font* font) {
    canvas.setBackgroundPicture(nullptr);
    canvas.setBackColour(0xFFFFFF);
    canvas.fillRect(item.x, item.y, item.width, item.height);
    canvas.setTextColour(0x808080);
    canvas.drawOutline(item.x, item.y, item.width, item.height);
    // Without rows only the outlined white box appears, with no axis or total.
    if (explanation.rows.empty()) return;
    canvas.setFont(font);

    // One scale for every bar: the largest contribution fills half the bar area.
    double largest = 0.0;
    // A NaN contribution loses the comparison in std::max and so does not disturb the scale.
    for (const ScoreContribution& row : explanation.rows) largest = std::max(largest, std::fabs(row.contribution));
    // Sizes follow the display's scale, as the font does.
    const double nameWidth = Scaled(kNameWidth);
    const double barLeft = item.x + nameWidth;
    const double barWidth = std::max(10.0, item.width - nameWidth - Scaled(kValueWidth) - 4);
    const double axis = barLeft + std::floor(barWidth / 2);
    // With an item width of 300 and no scaling, barWidth is 158, the axis lies 79 into it and half
    // is 78; a contribution half the largest gets a bar of 39.
    const double half = barWidth / 2 - 1;

    // Rows of at most the list's height, so that the total fits under them.
    const double rowHeight = std::min<double>(Scaled(kExplanationRowHeight),
                                              std::floor((item.height - 4) / (explanation.rows.size() + 1)));
    TextString text;
    // Ten rows in a height of 150 get floor(146 / 11) = 13 each, so they end at 132 and the
    // total's row at 145.
    double y = item.y + 2;
    for (const ScoreContribution& row : explanation.rows) {
        const double c = row.contribution;
        double length = largest > 0.0 && std::isfinite(c) ? std::round(std::fabs(c) / largest * half) : 0.0;
        // Keeps tiny values visible, and gives a NaN or infinite one a bar of 1 as well.
        if (length < 1.0 && c != 0.0) length = 1.0;
        canvas.setBackColour(c < 0 ? kFallingBarColour : kRisingBarColour);
        const double inset = Scaled(3.0);
        // Positive bars start one past the axis, leaving its column free for the line drawn later.
        if (length > 0) canvas.fillRect(c < 0 ? axis - length : axis + 1, y + inset, length, rowHeight - 2 * inset);
        canvas.setTextColour(0x000000);
        canvas.drawText(row.name, item.x + 3, y + rowHeight - Scaled(4.0));
        text.Clear();
        text.AppendReal(c, 2);
        canvas.drawText(text.data(), item.x + item.width - 4 - canvas.textWidth(text.data()), y + rowHeight - Scaled(4.0));
        y += rowHeight;
    }
    canvas.setTextColour(0xC0C0C0);
    // Drawn after the loop because y now marks the foot of the last row.
    canvas.drawLine(axis, item.y + 2, axis, y);
    canvas.setTextColour(0x000000);
    canvas.drawLine(item.x + 3, y + 1, item.x + item.width - 4, y + 1);
    canvas.drawText(scored ? "Total" : "Total (too few bars to list)", item.x + 3, y + rowHeight - Scaled(2.0));
    text.Clear();
    text.AppendReal(explanation.total, 2);
    canvas.drawText(text.data(), item.x + item.width - 4 - canvas.textWidth(text.data()), y + rowHeight - Scaled(2.0));
}

} // namespace vt
