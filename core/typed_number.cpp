/*
 * Checks typed text in two steps: looksLikeNumber judges its form, then checkTypedNumber compares
 * the value with the field's limits. The form has to follow what ParseNumber skips and reads,
 * since ParseNumber supplies the value handed back.
 */
#include "core/typed_number.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/parse_number.h"

namespace vt {
namespace {

std::string numberText(double v) {
    char buffer[64];
    if (std::fabs(v) >= 1e15 || v == std::floor(v)) {
        std::snprintf(buffer, sizeof buffer, "%.0f", v);
    } else {
        std::snprintf(buffer, sizeof buffer, "%g", v);
    }
    // Thousands marks make the large limits readable.
    std::string text = buffer;
    const size_t digitsStart = text[0] == '-' ? 1 : 0;
    const size_t point = text.find('.') == std::string::npos ? text.size() : text.find('.');
    // Works leftward from the point, so earlier positions stay valid after an insert: 1234567
    // becomes 1234,567 and then 1,234,567.
    for (size_t at = point; at > digitsStart + 3;) {
        at -= 3;
        text.insert(at, ",");
    }
    return text;
}

std::string accepted(const NumberField& f) {
    return "a number from " + numberText(f.minimum) + " to " + numberText(f.maximum);
}

}  // namespace

bool looksLikeNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '+')) ++i;
    if (i < text.size() && text[i] == '-') ++i;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    while (i < text.size() && text[i] == ' ') ++i;
    // At least one digit is required, so "." and "-" fail while "5." and ".5" pass. "1.2.3" stops
    // at the second point and fails.
    return digits && i == text.size();
}

Status checkTypedNumber(const std::string& text, const NumberField& field, double& value) {
    bool blank = true;
    for (char c : text) blank = blank && c == ' ';
    // Set before any test, so value is written even when the text is refused. Blank text passes
    // with 0 without being held to the limits.
    value = ParseNumber(text.c_str(), 0, static_cast<int32_t>(text.size()));
    if (blank) return Status::Ok();
    const std::string takes = std::string(field.name) + " takes " + accepted(field);
    if (!looksLikeNumber(text)) return Status::Error(takes + "; \"" + text + "\" is not a number.");
    // The digits themselves, for limits that ParseNumber's cut of the fraction would hide.
    const double exact = std::strtod(text.c_str() + text.find_first_not_of(" +"), nullptr);
    // With a maximum of 5, "5.0009" reads as 5.000 and would pass; the exact value refuses it.
    if (!(value >= field.minimum && value <= field.maximum) || !(exact >= field.minimum && exact <= field.maximum))
        return Status::Error(takes + "; " + text + " is out of range.");
    return Status::Ok();
}

}  // namespace vt
