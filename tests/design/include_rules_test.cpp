/*
 * Checks the include rules twice over: on the real source tree, which must give no violation, and
 * on small trees written to a temporary folder, where the expected violations are known by file
 * and line. Each scratch test writes its files first, runs checkIncludes on the root and compares
 * what comes back.
 */
#include "tests/design/include_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/design/scratch_tree.h"

using vt::design::checkIncludes;
using vt::design::layerOf;
using vt::design::testing::ScratchTree;

// Failures here are non-fatal, so one run lists every violation.
TEST(IncludeRules, TheTreeKeepsTheHouseRules) {
    const auto violations = checkIncludes(VELTRASCO_SOURCE_DIR);
    for (const auto& v : violations)
        ADD_FAILURE() << v.file << ":" << v.line << " includes \"" << v.included << "\": " << v.reason;
}

// Paths are judged as text, so none of these files has to exist. README.md stands for a file
// outside every layer.
TEST(IncludeRules, LayersFollowFoldersAndPanelNames) {
    struct Case {
        const char* path;
        const char* layer;
    } cases[] = {
        {"core/text_string.h", "core"},          {"platform/files.cpp", "platform"},
        {"platform/gdi/dc.h", "gdi"},            {"platform/window/edit.cpp", "window"},
        {"platform/backend/sdl/sdl_backend.cpp", "backend"},
        {"genetic/weight_search.cpp", "engine"}, {"genetic/analysis_panel.cpp", "panel"},
        {"backtest/details_dialog.h", "panel"},  {"views/screen.h", "engine"},
        {"ui/window.h", "ui"},                   {"app/main.cpp", "app"},
        {"README.md", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(layerOf(c.path), c.layer) << c.path;
}

TEST(IncludeRules, CatchesIncludesAgainstTheArrows) {
    ScratchTree tree;
    tree.write("core/a.h", "#pragma once\n");
    // The include of core/a.h is a permitted one and must stay out of the result. The file itself
    // is also what the relative include in database/x.cpp resolves to.
    tree.write("ui/window.h", "#pragma once\n#include \"core/a.h\"\n");
    tree.write("app/app.h", "#pragma once\n");
    tree.write("platform/backend/sdl/sdl.cpp", "#include <SDL2/SDL.h>\n");
    // Wrong ways: the engine reaching the toolkit, core reaching up, a panel reaching app,
    // SDL outside its backend, and an include relative to the file's own folder.
    tree.write("scoring/trend.cpp", "#include \"ui/window.h\"\n#include \"core/a.h\"\n");
    // Blanks before and after the # must not hide an include.
    tree.write("core/b.cpp", "  #  include \"app/app.h\"\n");
    tree.write("views/stocks_panel.cpp", "#include \"ui/window.h\"\n#include \"app/app.h\"\n");
    tree.write("ui/canvas.cpp", "#include <SDL2/SDL.h>\n");
    // Reported only because the path is resolved beside the file first; the raw text starts with
    // ../ and belongs to no layer.
    tree.write("database/x.cpp", "#include \"../ui/window.h\"\n");

    auto violations = checkIncludes(tree.root());
    std::vector<std::string> seen;
    for (const auto& v : violations) seen.push_back(v.file + ":" + std::to_string(v.line));
    // The directory walk has no fixed order, so both lists are compared sorted.
    std::sort(seen.begin(), seen.end());
    const std::vector<std::string> expected = {"core/b.cpp:1", "database/x.cpp:1", "scoring/trend.cpp:1",
                                               "ui/canvas.cpp:1", "views/stocks_panel.cpp:2"};
    EXPECT_EQ(seen, expected);
}

TEST(IncludeRules, BenchmarksUseEverythingButTheApplication) {
    ScratchTree tree;
    tree.write("app/status_bar.h", "#pragma once\n");
    tree.write("ui/canvas.h", "#pragma once\n");
    tree.write("tests/backtest/reference_backtest.h", "#pragma once\n");
    tree.write("tools/veltrasco-feed/market_generator.h", "#pragma once\n");
    tree.write("bench/ui_bench.cpp", "#include \"ui/canvas.h\"\n#include \"app/status_bar.h\"\n");
    tree.write("bench/backtest_bench.cpp",
               "#include \"tests/backtest/reference_backtest.h\"\n#include \"tools/veltrasco-feed/market_generator.h\"\n");

    const auto violations = checkIncludes(tree.root());
    // Fatal on purpose: the lines below index the first element.
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0].file, "bench/ui_bench.cpp");
    EXPECT_EQ(violations[0].line, 2);
}

TEST(IncludeRules, EveryLayerMayUseTheSharedLeafButTheLeafUsesNothing) {
    ScratchTree tree;
    tree.write("core/ascii_case.h", "#pragma once\n#include <string_view>\n#include \"core/byte_utils.h\"\n");
    tree.write("core/byte_utils.h", "#pragma once\n");
    tree.write("platform/registry_file.cpp", "#include \"core/ascii_case.h\"\n");
    tree.write("platform/window/dialog_template.cpp", "#include \"core/ascii_case.h\"\n");
    // Other core headers stay out of the platform's reach.
    tree.write("platform/gdi/font.cpp", "#include \"core/ascii_case.h\"\n#include \"core/byte_utils.h\"\n");

    std::vector<std::string> seen;
    for (const auto& v : checkIncludes(tree.root())) seen.push_back(v.file + ":" + std::to_string(v.line));
    std::sort(seen.begin(), seen.end());
    const std::vector<std::string> expected = {"core/ascii_case.h:3", "platform/gdi/font.cpp:2"};
    EXPECT_EQ(seen, expected);
}
