/*
 * Recomputes a list's indicators at one position, records what each adds to the score, and formats
 * the record as text. The computation leaves its reference and value in the indicators themselves.
 */
#include "scoring/score_explanation.h"

#include <cstdio>

#include "core/object_list.h"
#include "scoring/indicator.h"

namespace vt {

ScoreExplanation explainScore(const ObjectList& list, const PriceSeries* reference, const PriceSeries& series,
                              int32_t position, TimeHorizon horizon) {
    ScoreExplanation explanation;
    for (BaseObject* item : list) {
        Indicator* indicator = static_cast<Indicator*>(item);
        indicator->setReferenceSeries(reference);
        // The window must match the one compositeScore passes, or the total here would differ from
        // the score.
        indicator->compute(series, position, 10);
        ScoreContribution row;
        row.name = indicator->displayName().c_str();
        row.value = indicator->value();
        row.weight = indicator->weight(horizon);
        row.contribution = indicator->weightedValue(horizon);
        explanation.total += row.contribution;
        explanation.rows.push_back(std::move(row));
    }
    return explanation;
}

std::string explanationText(const ScoreExplanation& explanation) {
    std::string text;
    char line[160];
    for (const ScoreContribution& row : explanation.rows) {
        // Rounding applies only to the printed text: three contributions of 0.004 each show as
        // 0.00, yet the total shows 0.01. A line longer than the buffer is cut off.
        std::snprintf(line, sizeof line, "%s  %.4f x %.4f = %.2f\n", row.name.c_str(), row.value, row.weight,
                      row.contribution);
        text += line;
    }
    std::snprintf(line, sizeof line, "Total  %.2f", explanation.total);
    text += line;
    return text;
}

} // namespace vt
