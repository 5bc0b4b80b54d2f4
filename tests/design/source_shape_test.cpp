/*
 * Runs the three source checks on the real tree, where a finding becomes a test failure, and then
 * tries each check on a small tree made for it. The sample tests write files into a ScratchTree,
 * pass its root to one check and compare the files and lines reported with a known answer. The
 * samples mix text that has to be found with near misses that have to be passed over, so a check
 * that grows too strict or too lax shows up here. The samples stand in string literals, and the
 * design tests are left out of the folders searched for releases.
 */
#include "tests/design/source_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/design/scratch_tree.h"

using vt::design::handReleases;
using vt::design::longMessageSwitches;
using vt::design::restatedConstants;
using vt::design::ShapeFinding;
using vt::design::testing::ScratchTree;

namespace {

constexpr int kMaxSwitchLines = 40;

// ADD_FAILURE does not stop the test, so one run lists the findings of all three checks.
void report(const std::vector<ShapeFinding>& findings) {
    for (const ShapeFinding& f : findings) ADD_FAILURE() << f.file << ":" << f.line << ": " << f.what;
}

// A function whose switch has `cases` one-line cases over msg:: (or plain numbers).
std::string switchOf(const std::string& function, int cases, bool onMessages) {
    // The switch opens on the second line of this text, which the line numbers expected below rely
    // on.
    std::string text = "int " + function + "(int m) {\n    switch (m) {\n";
    for (int i = 0; i < cases; ++i)
        text += onMessages ? "        case msg::M" + std::to_string(i) + ": return " + std::to_string(i) + ";\n"
                           : "        case " + std::to_string(i) + ": return 0;\n";
    // The default and the closing brace, with the opening line, are the 3 lines a switch has
    // beyond its cases.
    return text + "        default: return 0;\n    }\n}\n";
}

}  // namespace

// The folders whose counted objects are all held by references that release themselves.
const std::vector<std::string> kCountedFolders = {"app", "backtest", "bench", "core", "database", "genetic",
                                                   "io", "scoring", "tools", "ui", "views"};

// The tests too, but for those of the counting itself and this test's own samples.
std::vector<std::string> countedFoldersAndTests() {
    std::vector<std::string> folders = kCountedFolders;
    const std::filesystem::path tests = std::filesystem::path(VELTRASCO_SOURCE_DIR) / "tests";
    // This looks at direct children only; handReleases goes into subfolders itself.
    for (const auto& entry : std::filesystem::directory_iterator(tests)) {
        const std::string name = entry.path().filename().string();
        // Names are given relative to the root, as "tests/ui", like the entries of
        // kCountedFolders.
        if (entry.is_directory() && name != "core" && name != "design") folders.push_back("tests/" + name);
    }
    return folders;
}

TEST(SourceShape, TheTreeKeepsItsShape) {
    report(longMessageSwitches(VELTRASCO_SOURCE_DIR, kMaxSwitchLines));
    report(restatedConstants(VELTRASCO_SOURCE_DIR));
    report(handReleases(VELTRASCO_SOURCE_DIR, countedFoldersAndTests()));
}

TEST(SourceShape, FindsLongMessageSwitchesOnlyInControls) {
    ScratchTree tree;
    // A switch of n cases takes n + 3 lines.
    tree.write("platform/window/edit.cpp", "void EditControl::paint() {}\n" + switchOf("answer", 38, true));
    // 37 cases make 40 lines, exactly the limit, and pass; the 38 of edit.cpp make 41 and are
    // reported.
    tree.write("platform/window/list_box.cpp", "void ListBoxControl::paint() {}\n" + switchOf("answer", 37, true));
    // Long enough, but its cases are plain numbers and not messages.
    tree.write("platform/window/button.cpp", "void ButtonControl::paint() {}\n" + switchOf("keys", 60, false));
    // Over messages, but the file implements no control.
    tree.write("platform/window/window_tree.cpp", switchOf("defaultProcessing", 80, true));
    tree.write("ui/panel.cpp", "void PanelControl::paint() {}\n" + switchOf("answer", 80, true));

    const std::vector<ShapeFinding> found = longMessageSwitches(tree.root(), kMaxSwitchLines);
    // ASSERT and not EXPECT, since found[0] is read next.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].file, "platform/window/edit.cpp");
    EXPECT_EQ(found[0].line, 3);
}

TEST(SourceShape, FindsEngineConstantsThatRestateAFamilyHeader) {
    ScratchTree tree;
    tree.write("scoring/oscillators_volume.h",
               "inline constexpr int32_t kRsiPeriod = 14;\nconstexpr double kTubeLevels[4] = {1, 2, 3, 4};\n");
    // Using a constant is not defining it, so this file gives no finding.
    tree.write("scoring/oscillators_volume.cpp", "#include \"scoring/oscillators_volume.h\"\nint x = kRsiPeriod;\n");
    tree.write("scoring/shape.cpp", "namespace {\nconstexpr int32_t kRsiPeriod = 14;\n}\n");
    tree.write("backtest/position_scores.cpp", "// fast forms\n\nstatic constexpr int kRsiPeriod = 14;\n");
    tree.write("genetic/sample_table.cpp", "constexpr double kTubeLevels[4] = {1, 2, 3, 4};\n");
    // Names are compared, not values: this 14 has a name of its own.
    tree.write("views/listing.cpp", "constexpr int kListingColumns = 14;\n");
    tree.write("backtest/backtest_panel.cpp", "constexpr int kRsiPeriod = 14;\n");  // a panel is no engine file

    std::vector<std::string> seen;
    for (const ShapeFinding& f : restatedConstants(tree.root())) seen.push_back(f.file + ":" + std::to_string(f.line));
    // Sorted so that the test does not depend on the order in which files are visited.
    std::sort(seen.begin(), seen.end());
    const std::vector<std::string> expected = {"backtest/position_scores.cpp:3", "genetic/sample_table.cpp:1",
                                               "scoring/shape.cpp:2"};
    EXPECT_EQ(seen, expected);
}

TEST(SourceShape, FindsReferencesReleasedByHand) {
    ScratchTree tree;
    tree.write("app/shell.cpp", "void f() {\n    Window* w = new Window();\n    use(w);\n    Release(w);\n}\n");
    // Comments, member calls and longer names that begin with Release are no finding.
    tree.write("app/held.cpp",
               "// Release(x) would be wrong here\nvoid g() { session->Release(); ReleaseObject(p); obj.Release(); }\n");
    // A qualified call counts too, and so does a file in a subfolder.
    tree.write("views/deep/chart.h", "inline void h(Font* f) { vt::Release(f); }\n");
    // This file and the next are owners that release, so they are passed over although "core" is
    // asked for.
    tree.write("core/ref_ptr.h", "~RefPtr() { Release(object_); }\n");
    tree.write("core/object_list.cpp", "void ObjectList::clear() { Release(held); }\n");
    tree.write("ui/window.cpp", "void Window::drop() { Release(child_); }\n");  // not a folder asked about

    std::vector<std::string> seen;
    for (const ShapeFinding& f : handReleases(tree.root(), {"app", "views", "core"}))
        seen.push_back(f.file + ":" + std::to_string(f.line));
    std::sort(seen.begin(), seen.end());
    const std::vector<std::string> expected = {"app/shell.cpp:4", "views/deep/chart.h:1"};
    EXPECT_EQ(seen, expected);
}
