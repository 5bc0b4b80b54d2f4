#pragma once
// Typed text in a number field, checked before it is used: text that is not a number, or a
// number the field cannot mean, is refused with a reason naming the field and what it takes.
// A number that passes is read exactly as ParseNumber reads it, and an empty field keeps its
// meaning (ParseNumber's 0), so nothing valid reads differently for being checked.
#include <string>

#include "core/status.h"

namespace vt {

struct NumberField {
    const char* name;      // as the user knows the field: "Maximum portfolio size"
    double minimum;        // the smallest value it takes
    double maximum;        // the largest
};

// Blanks, "+" signs, one "-", digits with at most one ".": the numbers ParseNumber reads whole.
bool looksLikeNumber(const std::string& text);

// Ok with value set as ParseNumber reads the text; else the reason, "NAME takes ...".
Status checkTypedNumber(const std::string& text, const NumberField& field, double& value);

}  // namespace vt
