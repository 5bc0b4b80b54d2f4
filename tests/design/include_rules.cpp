/*
 * Walks a source tree, reads the include lines of its C and C++ files and collects those that
 * break one of two tables: which layer may include which, and which folders may see certain system
 * headers. Files are judged by path: layerOf turns a path from the root into a layer name, and
 * checkIncludes does this for the including file and again for the included one. Quoted includes
 * go through the layer table, bracketed ones through the system header rules. Each name layerOf
 * can return needs a row in the table, because the lookup throws on an unknown key.
 */
#include "tests/design/include_rules.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace vt::design {
namespace {

// Which layers each layer may include. Engine = the engine files of genetic/, backtest/ and
// views/; panel = the *_panel.* and *_dialog.* files of those folders.
const std::map<std::string, std::set<std::string>>& allowedLayers() {
    // A layer's own name in its row changes nothing, since checkIncludes passes an include within
    // one layer before it consults the row. The empty row for tests has to stay, as the lookup
    // comes before the exemption.
    static const std::map<std::string, std::set<std::string>> table = {
        {"core", {"core"}},
        {"platform", {"platform"}},
        {"gdi", {"platform", "gdi"}},
        {"backend", {"platform", "gdi", "backend"}},
        {"window", {"platform", "gdi", "backend", "window"}},
        {"io", {"core", "platform", "io"}},
        {"database", {"core", "platform", "io", "database"}},
        {"scoring", {"core", "platform", "io", "database", "scoring"}},
        {"engine", {"core", "platform", "io", "database", "scoring", "engine"}},
        {"ui", {"core", "platform", "gdi", "window", "io", "ui"}},
        {"panel", {"core", "platform", "io", "database", "scoring", "engine", "panel", "ui"}},
        {"app",
         {"core", "platform", "gdi", "backend", "window", "io", "database", "scoring", "engine",
          "panel", "ui", "app", "resources"}},
        {"tools",
         {"core", "platform", "gdi", "backend", "window", "io", "database", "scoring", "engine",
          "panel", "ui", "app", "resources", "tools"}},
        {"tests", {}},  // anything
        // Benchmarks measure the engine and the toolkit, with the tests' reference twins and the
        // feed generator's universes; the application is nobody's dependency.
        {"bench",
         {"core", "platform", "gdi", "backend", "window", "io", "database", "scoring", "engine",
          "panel", "ui", "resources", "tools", "tests", "bench"}},
        {"resources", {"resources"}},
    };
    return table;
}

// Header-only leaves of core that every layer may include: they include nothing of the project.
const std::set<std::string>& sharedLeaves() {
    static const std::set<std::string> leaves = {"core/ascii_case.h"};
    return leaves;
}

// System headers that only one corner of the house may see.
struct SystemRule {
    // Searched for in the text between the brackets, so the ^ ties a pattern to the start:
    // SDL2/SDL.h hits, foo/SDL.h does not.
    std::regex header;
    // Compared with the including file's path, not its layer, so a rule can be narrower than a
    // layer: a second folder under platform/backend/ would be refused SDL.
    std::vector<std::string> allowedPrefixes;
    const char* why;
};

const std::vector<SystemRule>& systemRules() {
    static const std::vector<SystemRule> rules = {
        {std::regex(R"(^SDL2?/|^SDL[_.])"), {"platform/backend/sdl/", "tests/", "tools/"},
         "SDL stays inside the SDL backend"},
        {std::regex(R"(^(ft2build\.h|freetype/|fontconfig/))"), {"platform/gdi/", "tests/", "bench/"},
         "FreeType and fontconfig stay inside platform/gdi"},
        {std::regex(R"(^curl/)"), {"platform/", "tests/"}, "libcurl stays inside the platform layer"},
    };
    return rules;
}

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Looks at the file name alone, and both underscore and dot count: analysis_panel.cpp is a panel,
// panel.cpp and stocks_panel_model.cpp are not.
bool isPanelFile(const std::string& rel) {
    std::string leaf = fs::path(rel).filename().string();
    return leaf.find("_panel.") != std::string::npos || leaf.find("_dialog.") != std::string::npos;
}

bool isSourceFile(const fs::path& p) {
    static const std::set<std::string> exts = {".h", ".hpp", ".c", ".cc", ".cpp"};
    return exts.count(p.extension().string()) > 0;
}

}  // namespace

// The narrower platform folders are tested before platform/ itself, which would otherwise claim
// them. The trailing slash keeps a folder such as core_extra/ from passing as core.
std::string layerOf(const std::string& rel) {
    if (startsWith(rel, "core/")) return "core";
    if (startsWith(rel, "platform/window/")) return "window";
    if (startsWith(rel, "platform/gdi/")) return "gdi";
    if (startsWith(rel, "platform/backend/")) return "backend";
    if (startsWith(rel, "platform/")) return "platform";
    if (startsWith(rel, "io/")) return "io";
    if (startsWith(rel, "database/")) return "database";
    if (startsWith(rel, "scoring/")) return "scoring";
    if (startsWith(rel, "genetic/") || startsWith(rel, "backtest/") || startsWith(rel, "views/"))
        return isPanelFile(rel) ? "panel" : "engine";
    if (startsWith(rel, "ui/")) return "ui";
    if (startsWith(rel, "app/")) return "app";
    if (startsWith(rel, "resources/")) return "resources";
    if (startsWith(rel, "tools/")) return "tools";
    if (startsWith(rel, "tests/")) return "tests";
    if (startsWith(rel, "bench/")) return "bench";
    return "";
}

// Findings follow the directory walk, whose order is unspecified, and line order within a file, so
// a caller comparing lists has to sort them.
std::vector<IncludeViolation> checkIncludes(const std::string& rootText) {
    std::vector<IncludeViolation> out;
    const fs::path root = fs::path(rootText);
    static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");

    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (startsWith(name, "build") || startsWith(name, "."))) {
            // Stops only the descent; the loop's increment then goes on to the next sibling.
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && isSourceFile(it->path())) files.push_back(it->path());
    }

    for (const fs::path& file : files) {
        // Forward slashes on every platform, because the prefixes are written with them.
        const std::string rel = fs::relative(file, root).generic_string();
        const std::string layer = layerOf(rel);
        // A file outside every layer escapes the system header rules too.
        if (layer.empty()) continue;
        const auto& allowed = allowedLayers().at(layer);
        std::ifstream in(file);
        std::string text;
        int lineNo = 0;
        while (std::getline(in, text)) {
            ++lineNo;
            std::smatch m;
            if (!std::regex_search(text, m, includeLine)) continue;
            const std::string target = m[2].str();
            if (m[1].str() == "<") {
                for (const SystemRule& rule : systemRules()) {
                    if (!std::regex_search(target, rule.header)) continue;
                    bool ok = false;
                    for (const std::string& prefix : rule.allowedPrefixes) ok = ok || startsWith(rel, prefix);
                    if (!ok) out.push_back({rel, lineNo, target, rule.why});
                }
                continue;
            }
            // Project headers are named from the root; a name beside the including file is
            // resolved there first.
            std::string targetRel = target;
            // Turns the target into a path from the root so that layerOf can read it:
            // "../ui/window.h" in database/x.cpp becomes ui/window.h. If neither place holds the
            // file, the text is judged as written.
            const fs::path beside = file.parent_path() / target;
            if (!fs::exists(root / target) && fs::exists(beside))
                targetRel = fs::relative(fs::weakly_canonical(beside), fs::weakly_canonical(root)).generic_string();
            if (sharedLeaves().count(rel)) {
                out.push_back({rel, lineNo, target, "a shared leaf includes nothing of the project"});
                continue;
            }
            // Skips the table, so platform may include a leaf although its row lacks core.
            if (sharedLeaves().count(targetRel)) continue;
            const std::string targetLayer = layerOf(targetRel);
            if (targetLayer.empty() || layer == "tests") continue;
            if (targetLayer == layer) continue;
            if (!allowed.count(targetLayer))
                out.push_back({rel, lineNo, target, layer + " may not include " + targetLayer});
        }
    }
    return out;
}

}  // namespace vt::design
