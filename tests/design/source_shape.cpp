/*
 * Scans source text line by line with regular expressions for three shapes: overlong message
 * switches in control files, constants defined again after a scoring header gave them, and
 * references released by hand. Nothing is parsed, so a pattern sees one line at a time. Each check
 * takes the root as text, gathers files, reads them through readLines and returns findings with a
 * path from the root and a line counted from 1. A missing folder yields no findings.
 */
#include "tests/design/source_shape.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <map>
#include <regex>

#include "tests/design/include_rules.h"

namespace fs = std::filesystem;

namespace vt::design {
namespace {

// A file that can't be opened gives an empty list, so it passes the checks without a finding.
std::vector<std::string> readLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Direct children only; subfolders are not entered.
std::vector<fs::path> filesIn(const fs::path& folder, const std::vector<std::string>& extensions) {
    std::vector<fs::path> out;
    if (!fs::is_directory(folder)) return out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        for (const std::string& ext : extensions)
            if (entry.path().extension() == ext) out.push_back(entry.path());
    }
    return out;
}

// The line of the brace that closes the block opened at or after line `from`; -1 when unclosed.
int closingLine(const std::vector<std::string>& lines, std::size_t from) {
    int depth = 0;
    // Lets the opening brace stand on a later line than the switch: depth is still 0 there, but
    // nothing has been opened yet.
    bool opened = false;
    for (std::size_t i = from; i < lines.size(); ++i) {
        for (char c : lines[i]) {
            if (c == '{') {
                ++depth;
                opened = true;
            } else if (c == '}') {
                --depth;
            }
        }
        if (opened && depth <= 0) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

// A file takes part only if some line names a member of a class ending in Control, as in
// EditControl::paint(. The limit itself is allowed: with maxLines 40, a switch of 40 lines passes
// and one of 41 is reported.
std::vector<ShapeFinding> longMessageSwitches(const std::string& rootText, int maxLines) {
    std::vector<ShapeFinding> out;
    const fs::path root(rootText);
    static const std::regex controlMember(R"(\b\w*Control::\w+\s*\()");
    static const std::regex switchStart(R"(\bswitch\s*\()");
    for (const fs::path& file : filesIn(root / "platform" / "window", {".cpp"})) {
        const std::vector<std::string> lines = readLines(file);
        bool implementsControl = false;
        for (const std::string& l : lines) implementsControl = implementsControl || std::regex_search(l, controlMember);
        if (!implementsControl) continue;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!std::regex_search(lines[i], switchStart)) continue;
            const int end = closingLine(lines, i);
            if (end < 0) continue;
            bool onMessages = false;
            // An outer switch also counts the message cases of a switch nested in it; the nested
            // one is measured again by itself when the loop reaches it.
            for (int k = static_cast<int>(i); k <= end; ++k)
                onMessages = onMessages || lines[static_cast<std::size_t>(k)].find("case msg::") != std::string::npos;
            const int length = end - static_cast<int>(i) + 1;
            if (onMessages && length > maxLines)
                out.push_back({fs::relative(file, root).generic_string(), static_cast<int>(i) + 1,
                               "a message switch of " + std::to_string(length) + " lines"});
        }
    }
    return out;
}

// Works in two passes, since the names from all scoring headers must be known before any file is
// compared with them.
std::vector<ShapeFinding> restatedConstants(const std::string& rootText) {
    std::vector<ShapeFinding> out;
    const fs::path root(rootText);
    // Captures the name when constexpr, name and equals sign share a line: both "constexpr int
    // kBars = 5" and "constexpr int kDays[] = {" match.
    static const std::regex definition(R"(\bconstexpr\s+[\w:<>\s\*]*?\b(k[A-Z]\w*)\s*(?:\[[^\]]*\]\s*)?=)");
    auto definitions = [](const fs::path& file, auto&& each) {
        const std::vector<std::string> lines = readLines(file);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::smatch m;
            if (std::regex_search(lines[i], m, definition)) each(m[1].str(), static_cast<int>(i) + 1);
        }
    };

    std::map<std::string, std::string> given;  // name -> the scoring/ header that defines it
    for (const fs::path& header : filesIn(root / "scoring", {".h"}))
        definitions(header, [&](const std::string& name, int) {
            // emplace keeps the first header for a name. If a second scoring header defines it
            // too, the next pass reports that one.
            given.emplace(name, fs::relative(header, root).generic_string());
        });

    for (const char* folder : {"scoring", "backtest", "genetic", "views"}) {
        for (const fs::path& file : filesIn(root / folder, {".h", ".cpp"})) {
            const std::string rel = fs::relative(file, root).generic_string();
            if (layerOf(rel) == "panel") continue;
            definitions(file, [&](const std::string& name, int line) {
                const auto it = given.find(name);
                // The scoring headers are scanned again here, so a definition in the very header
                // that gives the name has to be let through.
                if (it != given.end() && it->second != rel)
                    out.push_back({rel, line, name + " is already given by " + it->second});
            });
        }
    }
    return out;
}

std::vector<ShapeFinding> handReleases(const std::string& rootText, const std::vector<std::string>& folders) {
    std::vector<ShapeFinding> out;
    const fs::path root(rootText);
    // The owners: the reference types, and the containers that hold their objects' references.
    static const char* const kOwners[] = {"core/base_object.h", "core/ref_ptr.h", "core/object_list.cpp",
                                          "core/object_map.cpp", "core/keyed_table.cpp"};
    // Finds the free function only: Release(p) and vt::Release(p) match, while p->Release(),
    // p.Release() and AutoRelease() are ruled out by the character before the name.
    static const std::regex call(R"((^|[^\w.>])Release\s*\()");
    for (const std::string& folder : folders) {
        if (!fs::is_directory(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const fs::path& file = entry.path();
            if (!entry.is_regular_file() || (file.extension() != ".cpp" && file.extension() != ".h")) continue;
            const std::string rel = fs::relative(file, root).generic_string();
            // Owners are exempt by exact path from the root, so moving one of these files means
            // changing the list.
            if (std::find(std::begin(kOwners), std::end(kOwners), rel) != std::end(kOwners)) continue;
            const std::vector<std::string> lines = readLines(file);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                // Drops a trailing comment, so a mention of Release( there doesn't count. Without
                // one, find gives npos and substr keeps the whole line.
                const std::string code = lines[i].substr(0, lines[i].find("//"));
                if (std::regex_search(code, call))
                    out.push_back({rel, static_cast<int>(i) + 1, "a reference released by hand"});
            }
        }
    }
    return out;
}

}  // namespace vt::design
