// The template format: a good template parses into the expected fields; every malformed one is
// refused with its line number and never crashes the parser.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/files.h"
#include "platform/window/dialog_template.h"
#include "platform/window/dialog_units.h"

namespace vt::platform {
namespace {

// One template exercises both comment signs, both line endings, escaped quotes, a blank line and a
// trailing comment, so the field checks below also show that none of these leaks into the parsed
// values.
TEST(DialogTemplateTest, AGoodTemplateGivesEveryField) {
    const char* text =
        "# a comment\n"
        "dialog 503, 330\r\n"
        "caption \"Veltrasco \\\"Analysis\\\"\"\n"
        "style child control controlparent\n"
        "font \"MS Sans Serif\" 8\n"
        "\n"
        "; another comment\n"
        "control BUTTON 103 372 52 10 8 \"\" autoradio tabstop group   # short-term\n"
        "control edit 105 359 105 35 14 \"250\" border uppercase\n"
        "control LISTBOX 101 16 36 299 128 \"\" ownerdrawfixed vscroll notify hidden disabled\n"
        "control STATIC -1 7 10 184 10 \"Stocks & scores\" center sunken\n"
        "control VELTRASCO 300 1 2 3 4 \"\" tabstop 0x20\n";
    DialogTemplate t;
    TemplateError e;
    ASSERT_TRUE(ParseDialogTemplate(text, t, e)) << e.describe();
    EXPECT_EQ(t.width, 503);
    EXPECT_EQ(t.height, 330);
    EXPECT_EQ(t.caption, "Veltrasco \"Analysis\"");
    // One style line feeds two fields: child and control land in style, while controlparent lands
    // in exStyle. The given flags replace the defaults, so Popup and Caption must not appear here.
    EXPECT_EQ(t.style, style::Child | dialog_style::Control);
    EXPECT_EQ(t.exStyle, ex_style::ControlParent);
    EXPECT_EQ(t.fontFace, "MS Sans Serif");
    EXPECT_EQ(t.fontPoints, 8);
    // The fatal form of the check matters, because the code below indexes items 0 to 4 directly.
    ASSERT_EQ(t.items.size(), 5u);

    const DialogItemTemplate& radio = t.items[0];
    EXPECT_EQ(radio.className, "BUTTON");
    EXPECT_EQ(radio.id, 103);
    EXPECT_EQ(radio.x, 372);
    EXPECT_EQ(radio.y, 52);
    EXPECT_EQ(radio.width, 10);
    EXPECT_EQ(radio.height, 8);
    // Child and Visible were not written in the template; the parser adds them to controls by
    // itself.
    EXPECT_EQ(radio.style, style::Child | style::Visible | style::TabStop | style::Group | button_style::AutoRadioButton);
    EXPECT_EQ(radio.line, 8);

    // The class was written in lower case, yet its edit-specific flag uppercase is still
    // recognised.
    EXPECT_EQ(t.items[1].style, style::Child | style::Visible | style::Border | edit_style::Uppercase);
    EXPECT_EQ(t.items[1].text, "250");
    // The word hidden sets no bit of its own; it takes away the Visible bit that controls
    // otherwise get.
    EXPECT_EQ(t.items[2].style, style::Child | style::Disabled | style::VScroll | list_style::OwnerDrawFixed |
                                    list_style::Notify);
    // The id -1 is the lowest that is accepted; the malformed cases below show that -2 is refused.
    EXPECT_EQ(t.items[3].id, -1);
    EXPECT_EQ(t.items[3].text, "Stocks & scores");
    EXPECT_EQ(t.items[3].style, style::Child | style::Visible | static_style::Center | static_style::Sunken);
    // A flag may also be a hexadecimal number, which is ORed into the style unchanged beside the
    // named flags.
    EXPECT_EQ(t.items[4].style, style::Child | style::Visible | style::TabStop | 0x20u);
}

TEST(DialogTemplateTest, DefaultsWhenOnlyTheSizeIsGiven) {
    DialogTemplate t;
    TemplateError e;
    // The text has no newline at its end, so the last line must be taken even when nothing
    // terminates it.
    ASSERT_TRUE(ParseDialogTemplate("dialog 10 20", t, e));
    EXPECT_EQ(t.style, style::Popup | style::Caption | style::SysMenu | dialog_style::ModalFrame);
    EXPECT_EQ(t.fontFace, "MS Sans Serif");
    EXPECT_EQ(t.fontPoints, 8);
    EXPECT_TRUE(t.items.empty());
    EXPECT_FALSE(t.hasPosition);
}

TEST(DialogTemplateTest, ButtonTypesKeepTheBitsCallersDecode) {
    struct Case {
        const char* flag;
        Style type;
    };
    // The numbers are written out instead of using the button_style constants, so a change to
    // those constants fails here too. The values are not contiguous: 8 and 10 have no flag word in
    // this table.
    const Case cases[] = {{"push", 0}, {"defpush", 1}, {"checkbox", 2}, {"autocheckbox", 3}, {"radio", 4},
                          {"3state", 5}, {"auto3state", 6}, {"groupbox", 7}, {"autoradio", 9}, {"ownerdraw", 11}};
    for (const Case& c : cases) {
        DialogTemplate t;
        TemplateError e;
        const std::string text = std::string("dialog 10 10\ncontrol BUTTON 1 0 0 5 5 \"\" ") + c.flag;
        ASSERT_TRUE(ParseDialogTemplate(text, t, e)) << c.flag << ": " << e.describe();
        // The mask strips Child and Visible, leaving the type number. For push that leaves 0,
        // which means a plain push button is recognised by the absence of type bits.
        EXPECT_EQ(t.items[0].style & button_style::TypeMask, c.type) << c.flag;
    }
}

struct BrokenCase {
    const char* text;
    // Expected error line, counted from 1; 0 stands for a text that has no line at all.
    int line;
    const char* fragment;  // part of the message
};

TEST(DialogTemplateTest, MalformedTemplatesAreRefusedWithTheirLine) {
    // Each text breaks one rule, and the expected line is that of the offending statement. A
    // template with nothing but a comment and a blank line reports the last line it read, 2,
    // because the fault shows up only at the end.
    const BrokenCase cases[] = {
        {"", 0, "empty template"},
        {"# only a comment\n\n", 2, "empty template"},
        {"caption \"x\"\ndialog 1 1", 1, "must start with 'dialog"},
        {"dialog 10\n", 1, "'dialog' takes a width and a height"},
        {"dialog 10 20 30\n", 1, "'dialog' takes a width and a height"},
        {"dialog ten 20\n", 1, "dialog width is not a number"},
        {"dialog 0 20\n", 1, "out of range"},
        {"dialog 10 99999999999\n", 1, "not a number"},
        {"dialog 10 20\ndialog 10 20\n", 2, "second 'dialog'"},
        {"dialog 10 20\ncaption noquotes\n", 2, "double quotes"},
        {"dialog 10 20\ncaption \"open\n", 2, "unterminated text"},
        {"dialog 10 20\ncaption \"bad \\q escape\"\n", 2, "unknown escape"},
        {"dialog 10 20\ncaption \"a\"\ncaption \"b\"\n", 3, "second 'caption'"},
        {"dialog 10 20\nstyle popup wobbly\n", 2, "unknown dialog style 'wobbly'"},
        {"dialog 10 20\nstyle child popup\n", 2, "both child and popup"},
        {"dialog 10 20\nstyle\n", 2, "at least one flag"},
        {"dialog 10 20\nfont \"Arial\"\n", 2, "'font' takes"},
        {"dialog 10 20\nfont \"Arial\" 0\n", 2, "font size 0 is out of range"},
        {"dialog 10 20\nfont \"\" 8\n", 2, "1 to 63 characters"},
        {"dialog 10 20\nwindow 1 2\n", 2, "unknown statement 'window'"},
        {"dialog 10 20\n\"text\" 1\n", 2, "must start with a statement"},
        {"dialog 10 20\ncontrol BUTTON 1 0 0 5\n", 2, "'control' takes"},
        {"dialog 10 20\ncontrol BUTTON x 0 0 5 5 \"\"\n", 2, "control id is not a number"},
        {"dialog 10 20\ncontrol BUTTON 70000 0 0 5 5 \"\"\n", 2, "out of range"},
        {"dialog 10 20\ncontrol BUTTON -2 0 0 5 5 \"\"\n", 2, "out of range"},
        {"dialog 10 20\ncontrol BUTTON 1 0 0 -5 5 \"\"\n", 2, "width -5 is out of range"},
        {"dialog 10 20\ncontrol BUTTON 1 0 0 5 5 caption\n", 2, "must be in double quotes"},
        {"dialog 10 20\ncontrol BUTTON 1 0 0 5 5 \"\" sparkly\n", 2, "unknown flag 'sparkly' for class BUTTON"},
        {"dialog 10 20\ncontrol EDIT 1 0 0 5 5 \"\" autoradio\n", 2, "unknown flag 'autoradio'"},
        {"dialog 10 20\ncontrol BUTTON 1 0 0 5 5 \"\" push checkbox\n", 2, "two control types"},
        {"dialog 10 20\ncontrol BUTTON 1 0 0 5 5 \"\" \"extra\"\n", 2, "flags are words"},
        {"dialog 10 20\ncontrol BU/TTON 1 0 0 5 5 \"\"\n", 2, "bad control class"},
        {"dialog 10 20\ncontrol BUTTON 1 0 0 5 5 \"a\"b\n", 2, "followed by a blank"},
        {"dialog 10 20\nposition 1\n", 2, "'position' takes x and y"},
        {"dialog 10 20\n\ncontrol BUTTON 1 0 0 5 5 \"\" 0xZZ\n", 3, "unknown flag '0xZZ'"},
    };
    for (const BrokenCase& c : cases) {
        DialogTemplate t;
        TemplateError e;
        EXPECT_FALSE(ParseDialogTemplate(c.text, t, e)) << c.text;
        EXPECT_EQ(e.line, c.line) << c.text << " -> " << e.describe();
        // Matching a fragment leaves the rest of the wording free to change, but the fragments
        // themselves are fixed by this table.
        EXPECT_NE(e.message.find(c.fragment), std::string::npos) << c.text << " -> " << e.describe();
        EXPECT_TRUE(t.items.empty());
        if (c.line > 0) {
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the description begins with "line N: ". The empty text is left out because
            // it has no line to name.
            EXPECT_EQ(e.describe().rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << e.describe();
        }
    }
}

TEST(DialogTemplateTest, ZeroBytesLongLinesAndTooManyControlsAreRefused) {
    DialogTemplate t;
    TemplateError e;
    // The zero byte is appended to a std::string, since inside a plain literal it would end the
    // text early and the parser would never see it.
    const std::string withZero = std::string("dialog 10 20\ncaption \"a") + '\0' + "b\"\n";
    EXPECT_FALSE(ParseDialogTemplate(withZero, t, e));
    EXPECT_EQ(e.line, 2);

    const std::string longLine = "dialog 10 20\ncaption \"" + std::string(kMaxTemplateLineLength, 'x') + "\"\n";
    EXPECT_FALSE(ParseDialogTemplate(longLine, t, e));
    EXPECT_EQ(e.line, 2);

    std::string many = "dialog 10 20\n";
    // The loop includes its upper bound and so writes one control too many. Control k stands on
    // line k + 1 after the dialog line, which puts the first excess one, number kMaxTemplateItems
    // + 1, on line kMaxTemplateItems + 2.
    for (int i = 0; i <= kMaxTemplateItems; ++i) many += "control STATIC -1 0 0 1 1 \"\"\n";
    EXPECT_FALSE(ParseDialogTemplate(many, t, e));
    EXPECT_EQ(e.line, kMaxTemplateItems + 2);
}

TEST(DialogTemplateTest, EveryPrefixAndFlippedByteOfARealTemplateParsesOrFailsCleanly) {
    std::string text;
    ASSERT_TRUE(readWholeFile(std::string(VELTRASCO_SOURCE_DIR) + "/resources/dialog/GALLERY.dlg", text));
    DialogTemplate t;
    TemplateError e;
    ASSERT_TRUE(ParseDialogTemplate(text, t, e)) << e.describe();
    // Steps of 7 cut the text at varied places inside words, numbers and quotes without parsing
    // every length. The first prefix is empty, which is why the line number is not checked in this
    // loop.
    for (std::size_t n = 0; n <= text.size(); n += 7) {
        // The view ends in the middle of a larger buffer with no terminator there, so the parser
        // has to respect the given length.
        const bool ok = ParseDialogTemplate(std::string_view(text).substr(0, n), t, e);
        if (!ok) {
            EXPECT_FALSE(e.message.empty());
            // The same template object is reused and may hold items from an earlier success, so a
            // failed parse has to clear them.
            EXPECT_TRUE(t.items.empty());
        }
    }
    // A fixed seed makes the 300 changes repeat on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
        std::string bent = text;
        const std::size_t at = rng() % bent.size();
        bent[at] = static_cast<char>(rng() & 0xFF);
        // Success is fine as well: the new byte may equal the old one or fall inside a comment or
        // a quoted text.
        if (!ParseDialogTemplate(bent, t, e)) {
            EXPECT_GT(e.line, 0);
            EXPECT_FALSE(e.message.empty());
        }
    }
}

TEST(DialogUnitsTest, ScaledRoundingAndRectangles) {
    struct Case {
        int value, num, den, expected;
    };
    // Results round to the nearest integer with halves going away from zero: 3*6/4 is 4.5 and
    // gives 5, -3*6/4 gives -5, and 7*13/8 is 11.375 and gives 11. A zero denominator yields 0
    // instead of dividing.
    const Case cases[] = {{8, 96, 72, 11}, {10, 6, 4, 15}, {3, 6, 4, 5}, {1, 13, 8, 2}, {-3, 6, 4, -5},
                          {0, 7, 4, 0},    {5, 1, 0, 0},   {7, 13, 8, 11}, {14, 13, 8, 23}};
    for (const Case& c : cases)
        EXPECT_EQ(ScaleRounded(c.value, c.num, c.den), c.expected) << c.value << "*" << c.num << "/" << c.den;

    // Four horizontal units make one base width and eight vertical units one base height, hence 6
    // and 13 pixels below.
    const DialogBaseUnits base{6, 13};
    EXPECT_EQ(DialogXToPixels(4, base), 6);
    EXPECT_EQ(DialogYToPixels(8, base), 13);
    // x = units * width / 4, y = units * height / 8, each value on its own.
    EXPECT_EQ(DialogRectToPixels(372, 52, 10, 8, base), Rect::fromSize(558, 85, 15, 13));
    // Here 36*13/8 is 58.5 and becomes 59, and 299*6/4 is 448.5 and becomes 449. Rounding the
    // right edge instead of the width could give another result.
    EXPECT_EQ(DialogRectToPixels(16, 36, 299, 128, base), Rect::fromSize(24, 59, 449, 208));
}

TEST(DialogUnitsTest, BaseUnitsComeFromTheFontsLetters) {
    FontSpec spec;
    spec.face = "MS Sans Serif";
    spec.height = -11;
    const FontRef f = Font::create(spec);
    ASSERT_TRUE(f);
    const DialogBaseUnits base = BaseUnitsForFont(*f);
    const int letters = f->textWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // This is the average width of the 52 letters, rounded by integer steps: a total of 300 gives
    // 300/26 = 11, then (11 + 1)/2 = 6.
    EXPECT_EQ(base.x, (letters / 26 + 1) / 2);
    EXPECT_EQ(base.y, f->height());
    // The check above compares with a measured width, so it would hold for a font of any size;
    // these bounds also catch one that is far too narrow or wide.
    EXPECT_GE(base.x, 4);
    EXPECT_LE(base.x, 8);
}

}  // namespace
}  // namespace vt::platform
