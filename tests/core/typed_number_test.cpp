// Typed numbers: what passes is read as ParseNumber reads it, what cannot be meant is refused
// with the field's name and what it takes.
#include "core/typed_number.h"

#include <gtest/gtest.h>

#include <string>

#include "core/parse_number.h"

namespace vt {
namespace {

// The stored value and the verdict are checked apart: every text in the table, refused ones
// included, must store what ParseNumber reads, and only then does the refusal column decide what
// the Status has to say.
TEST(TypedNumber, PassingTextReadsAsParseNumberAndTheRestIsRefusedNamingTheField) {
    // Both ends of the range belong to it: 2147483647 passes and 2147483648 does not. Blank text
    // passes as 0 although 0 lies below this minimum, while a typed 0 is refused.
    const NumberField portfolio{"Maximum portfolio size", 1, 2147483647.0};
    const NumberField score{"Minimum stock score", -2147483647.0, 2147483647.0};
    const struct {
        const char* text;
        const NumberField* field;
        const char* refusal;  // the end of the reason; null: passes
    } cases[] = {
        {"", &portfolio, nullptr},  // empty keeps its meaning: 0
        {"   ", &portfolio, nullptr},
        {"10", &portfolio, nullptr},
        {" +12 ", &portfolio, nullptr},
        {"2.999", &portfolio, nullptr},
        {"2147483647", &portfolio, nullptr},
        {"-35.5", &score, nullptr},
        {"-0", &score, nullptr},
        {"0", &portfolio, "0 is out of range."},
        {"-3", &portfolio, "-3 is out of range."},
        {"0.9999", &portfolio, "0.9999 is out of range."},  // read as 0.999: below 1 either way
        {"2147483648", &portfolio, "2147483648 is out of range."},
        {"99999999999", &score, "99999999999 is out of range."},
        {"abc", &portfolio, "\"abc\" is not a number."},
        {"12abc", &portfolio, "\"12abc\" is not a number."},
        {"1e5", &portfolio, "\"1e5\" is not a number."},
        {"1,000", &portfolio, "\"1,000\" is not a number."},
        {"-", &score, "\"-\" is not a number."},
        {".", &score, "\".\" is not a number."},
        {"1.2.3", &score, "\"1.2.3\" is not a number."},
        {"--5", &score, "\"--5\" is not a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at -1 so that a call leaving it untouched shows: the empty text, for one, has to
        // store 0.
        double value = -1;
        const Status checked = checkTypedNumber(c.text, *c.field, value);
        const std::string text = c.text;
        EXPECT_EQ(value, ParseNumber(text.c_str(), 0, static_cast<int32_t>(text.size())));
        if (!c.refusal) {
            EXPECT_TRUE(checked.ok()) << checked.reason();
            continue;
        }
        ASSERT_FALSE(checked.ok());
        const std::string& reason = checked.reason();
        // rfind from position 0 can match only at the start, so this is a starts-with test.
        EXPECT_EQ(reason.rfind(std::string(c.field->name) + " takes a number from ", 0), 0u) << reason;
        EXPECT_EQ(reason.substr(reason.size() - std::string(c.refusal).size()), c.refusal) << reason;
    }
    double value = 0;
    // Pins one message in full, since the table looks only at its two ends: the limits carry
    // thousands separators and a semicolon parts them from the reason.
    EXPECT_EQ(checkTypedNumber("x", portfolio, value).reason(),
              "Maximum portfolio size takes a number from 1 to 2,147,483,647; \"x\" is not a number.");
}

}  // namespace
}  // namespace vt
