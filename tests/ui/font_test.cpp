/*
 * Checks how a requested face name and point size become a system font. SubstituteFace looks a
 * name up in a replacement table, ResolveFace turns it into a face that can be used on this
 * machine, and Font combines that face with a height computed from points and scale. The results
 * depend partly on the installed fonts, so some checks are skipped where a face is present.
 */
#include <gtest/gtest.h>

#include "platform/gdi/font.h"
#include "ui/font.h"

namespace vt {
namespace {

TEST(FontTest, SubstitutionTable) {
    // Entries normally match the whole name, so "Helvetica Narrow" gets no replacement although
    // "Helvetica" does. "N Helvetic" also matches the longer "N Helvetica", but the shorter "N
    // Helveti" does not match.
    const struct {
        const char* requested;
        const char* used;
    } cases[] = {
        {"Avant Garde", "Arial"},       {"Bookman", "Times New Roman"}, {"Chicago", "FixedSys"},
        {"Courier", "Courier New"},     {"Geneva", "MS Sans Serif"},    {"Helvetica", "Arial"},
        {"Monaco", "Courier New"},      {"N Helvetica", "Arial"},       {"N Helvetic", "Arial"},
        {"New York", "MS Serif"},       {"Palatino", "Arial"},          {"Symbol", "WingDings"},
        {"Times", "Times New Roman"},   {"Zapf Chancery", "Script"},    {"Zapf Dingbats", "WingDings"},
        {"helvetica", "Arial"},         // names compare without regard to case
        {"Times New Roman", ""},        // only "*" entries match a longer name
        {"Helvetica Narrow", ""},       {"N Helveti", ""},              {"Arial", ""},
        {"Optima", ""},                 {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SubstituteFace(c.requested), c.used) << c.requested;
}

TEST(FontTest, FacesResolveToInstalledOnesOrTheDefault) {
    EXPECT_EQ(ResolveFace("Arial"), "Arial");
    EXPECT_EQ(ResolveFace("Courier New"), "Courier New");
    EXPECT_EQ(ResolveFace("Times New Roman"), "Times New Roman");
    EXPECT_EQ(ResolveFace(""), "Times New Roman");
    EXPECT_EQ(ResolveFace("_dialog"), "MS Sans Serif");
    EXPECT_EQ(ResolveFace("No Such Face Anywhere"), "Times New Roman");
    // Skipping leaves the test at once, so the checks that do not depend on this face stand above
    // it.
    if (platform::isFaceInstalled("FixedSys")) GTEST_SKIP() << "FixedSys is installed here";
    EXPECT_EQ(ResolveFace("Chicago"), "Times New Roman");  // its replacement is missing too
    // An installed face is used as it is, and the replacement would then not be tried.
    if (platform::isFaceInstalled("Helvetica")) GTEST_SKIP() << "Helvetica is installed here";
    EXPECT_EQ(ResolveFace("Helvetica"), "Arial");
    EXPECT_EQ(ResolveFace("Courier"), "Courier New");
}

TEST(FontTest, SizesAndStyles) {
    const struct {
        // The height is points * 4 / 3 * scale, cut toward zero and negated: 10 points give 13.33
        // and so -13, 8 points give 10.67 and so -10. Zero points stand for the default of 12,
        // hence -16. A negative height asks the system for a character height instead of a cell
        // height.
        double points;
        double scale;
        int32_t height;
    } cases[] = {{0, 1, -16}, {12, 1, -16}, {9, 1, -12}, {10, 1, -13}, {8, 1, -10}, {9, 2, -24}, {7.5, 1, -10}};
    for (const auto& c : cases) {
        Font font("Arial", 0, c.points, c.scale);
        EXPECT_EQ(font.systemHeight(), c.height) << c.points << " x " << c.scale;
    }
    Font plain("Arial");
    EXPECT_EQ(plain.points(), 12);
    EXPECT_EQ(plain.weight(), 400);
    Font bold("Arial", Font::kBold | Font::kItalic, 10);
    EXPECT_EQ(bold.weight(), 700);
    const platform::FontRef& system = bold.systemFont();
    ASSERT_TRUE(system);
    EXPECT_EQ(system->spec().weight, 700);
    EXPECT_TRUE(system->spec().italic);
    EXPECT_EQ(system->spec().face, "Arial");
    EXPECT_EQ(system->spec().height, -13);
    Font dialog("_dialog", 0, 8);
    EXPECT_EQ(dialog.usedFace(), "MS Sans Serif");
    // A null name is allowed and ends at the default face.
    Font none(nullptr);
    EXPECT_EQ(none.usedFace(), "Times New Roman");
    EXPECT_GT(none.height(), 0);
    // Long names are cut to 63 characters.
    const std::string longName(100, 'x');
    Font cut(longName.c_str());
    EXPECT_EQ(std::string(cut.faceName()).size(), 63u);
}

TEST(FontTest, AHeightThatCutsToZeroStaysTinyInsteadOfTheDefault) {
    Font standard("Arial", 0, Font::kDefaultPoints);
    // Each case comes out below one pixel before cutting: 0.5 * 4 / 3 = 0.67, 0.7 * 4 / 3 = 0.93
    // and 12 * 0.05 * 4 / 3 = 0.8.
    const struct {
        double points;
        double scale;
    } cases[] = {{0.5, 1}, {0.7, 1}, {12, 0.05}};
    for (const auto& c : cases) {
        Font tiny("Arial", 0, c.points, c.scale);
        // systemHeight still reports the computed 0; the replacement by -1 shows up in the
        // specification of the system font.
        EXPECT_EQ(tiny.systemHeight(), 0) << c.points << " x " << c.scale;
        const platform::FontRef& system = tiny.systemFont();
        ASSERT_TRUE(system) << c.points << " x " << c.scale;
        // Height 0 would ask the system for its default size.
        EXPECT_EQ(system->spec().height, -1) << c.points << " x " << c.scale;
        // Compares measured heights as well, so the font really obtained must be small, not just
        // the request for it.
        EXPECT_LT(tiny.height(), standard.height()) << c.points << " x " << c.scale;
    }
}

}  // namespace
}  // namespace vt
