#include "platform/registry_file.h"

#include <memory>
#include <unordered_map>

#include "core/ascii_case.h"

namespace vt::platform {
namespace {

const char kHeader[] = "# Veltrasco registry 1";
const char kTrailer[] = "# end";
const char* const kRootNames[2] = {"HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT"};

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool plainByte(unsigned char c) { return c >= 0x20 && c < 0x7f; }

// The characters in special carry meaning where the text will stand; percent, edge blanks and
// bytes outside printable ASCII are escaped in any case. With "=[]#" as special, the name " a=b"
// becomes "%20a%3Db".
void appendEscaped(std::string& out, std::string_view text, std::string_view special) {
    static const char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool edgeBlank = c == ' ' && (i == 0 || i + 1 == text.size());
        if (!plainByte(c) || c == '%' || edgeBlank || special.find(static_cast<char>(c)) != std::string_view::npos) {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

bool unescape(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (i + 2 >= text.size()) return false;
            int hi = hexValue(text[i + 1]);
            int lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c < 0x20 || c == 0x7f) {
            return false;
        } else {
            out += static_cast<char>(c);
        }
    }
    return true;
}

void formatNode(std::string& out, const RegistryNode& node, std::string& path) {
    out += '[';
    out += path;
    out += "]\n";
    for (const auto& [name, data] : node.values) {
        appendEscaped(out, name, "=[]#");
        out += '=';
        appendEscaped(out, data, "");
        out += '\n';
    }
    for (const RegistryNode& child : node.children) {
        // The shared path is extended for the child and cut back afterwards, so the next sibling
        // starts from this node's own path.
        const std::size_t mark = path.size();
        path += '\\';
        appendEscaped(path, child.name, "\\[]");
        formatNode(out, child, path);
        path.resize(mark);
    }
}

// What reading a file knows of each key it made: its children and values by name, so a key
// with many siblings is found without comparing it with each. It mirrors its key: the same
// children in the same order. Names are folded as registryNamesEqual compares them.
struct ParseIndex {
    std::unordered_map<std::string, std::size_t> children;
    std::unordered_map<std::string, std::size_t> values;
    std::vector<std::unique_ptr<ParseIndex>> childIndexes;
};

std::string folded(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

// obtainRegistryChild and setRegistryValue through the index.
RegistryNode& indexedChild(RegistryNode& node, ParseIndex*& index, std::string_view name) {
    const auto [at, added] = index->children.try_emplace(folded(name), node.children.size());
    if (added) {
        node.children.push_back(RegistryNode{std::string(name), {}, {}});
        index->childIndexes.push_back(std::make_unique<ParseIndex>());
    }
    index = index->childIndexes[at->second].get();
    return node.children[at->second];
}

void setIndexedValue(RegistryNode& node, ParseIndex& index, std::string_view name, std::string_view data) {
    const auto [at, added] = index.values.try_emplace(folded(name), node.values.size());
    if (added) node.values.emplace_back(std::string(name), std::string(data));
    else node.values[at->second].second = data;
}

// A key line's content: the root's name, then the escaped components, separated by "\".
RegistryNode* keyForLine(std::string_view content, RegistryTree& tree, ParseIndex* roots, ParseIndex*& index) {
    std::size_t pos = content.find('\\');
    std::string_view rootName = content.substr(0, pos);
    RegistryNode* node = nullptr;
    for (int r = 0; r < 2; ++r) {
        if (rootName == kRootNames[r]) {
            node = &tree.roots[r];
            index = &roots[r];
        }
    }
    if (!node) return nullptr;
    // Every component is read before any key is made: a bad line leaves no keys behind.
    std::vector<std::string> names;
    std::string name;
    while (pos != std::string_view::npos) {
        std::size_t start = pos + 1;
        pos = content.find('\\', start);
        std::string_view part = content.substr(start, pos == std::string_view::npos ? pos : pos - start);
        if (part.empty() || names.size() >= kMaxRegistryDepth || !unescape(part, name)) return nullptr;
        names.push_back(name);
    }
    for (const std::string& component : names) node = &indexedChild(*node, index, component);
    return node;
}

// Every line that can be read goes into the tree; false when anything was not read.
bool parseLines(std::string_view text, RegistryTree& tree) {
    bool whole = !text.empty() && text.back() == '\n';  // else cut short
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without its line break may be cut anywhere: it is not read.
        if (end == std::string_view::npos) break;
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    if (lines.empty() || lines.front() != kHeader) whole = false;
    std::size_t last = lines.size();
    if (last < 2 || lines.back() != kTrailer) whole = false;
    else --last;

    // Both roots start empty (emptyRegistryTree), as their indexes do.
    ParseIndex roots[2];
    ParseIndex* currentIndex = nullptr;
    RegistryNode* current = nullptr;
    std::string name, data;
    for (std::size_t i = 0; i < last; ++i) {
        std::string_view line = lines[i];
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Values under a key line that cannot be read would land in the wrong key.
            current = nullptr;
            if (line.size() >= 2 && line.back() == ']')
                current = keyForLine(line.substr(1, line.size() - 2), tree, roots, currentIndex);
            if (!current) whole = false;
            continue;
        }
        std::size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos || !unescape(line.substr(0, eq), name) ||
            !unescape(line.substr(eq + 1), data)) {
            whole = false;
            continue;
        }
        setIndexedValue(*current, *currentIndex, name, data);
    }
    return whole;
}

}  // namespace

bool registryNamesEqual(std::string_view a, std::string_view b) {
    return EqualsNoCase(a, b);
}

const RegistryNode* findRegistryChild(const RegistryNode& node, std::string_view name) {
    for (const RegistryNode& child : node.children)
        if (registryNamesEqual(child.name, name)) return &child;
    return nullptr;
}

RegistryNode* findRegistryChild(RegistryNode& node, std::string_view name) {
    return const_cast<RegistryNode*>(findRegistryChild(static_cast<const RegistryNode&>(node), name));
}

// The reference points into node.children, so adding another child to the same node may invalidate
// it.
RegistryNode& obtainRegistryChild(RegistryNode& node, std::string_view name, bool& added) {
    RegistryNode* child = findRegistryChild(node, name);
    added = child == nullptr;
    if (child) return *child;
    node.children.push_back(RegistryNode{std::string(name), {}, {}});
    return node.children.back();
}

bool setRegistryValue(RegistryNode& node, std::string_view name, std::string_view data) {
    for (auto& value : node.values) {
        if (registryNamesEqual(value.first, name)) {
            // Compared before the assignment, since afterwards both would be equal. The stored
            // name keeps its first spelling.
            const bool changed = value.second != data;
            value.second = data;
            return changed;
        }
    }
    node.values.emplace_back(std::string(name), std::string(data));
    return true;
}

RegistryTree emptyRegistryTree() {
    RegistryTree tree;
    tree.roots[0].name = kRootNames[0];
    tree.roots[1].name = kRootNames[1];
    return tree;
}

bool parseRegistryText(std::string_view text, RegistryTree& tree) {
    if (!salvageRegistryText(text, tree)) {
        tree = emptyRegistryTree();
        return false;
    }
    return true;
}

bool salvageRegistryText(std::string_view text, RegistryTree& tree) {
    tree = emptyRegistryTree();
    if (text.size() > kMaxRegistryFileSize) return false;
    return parseLines(text, tree);
}

std::string formatRegistryText(const RegistryTree& tree) {
    std::string out = kHeader;
    out += '\n';
    for (int r = 0; r < 2; ++r) {
        std::string path = kRootNames[r];
        const RegistryNode& root = tree.roots[r];
        // A root with nothing in it gets no line, as parsing creates both roots anyway; an empty
        // registry is just the header and the trailer.
        if (root.values.empty() && root.children.empty()) continue;
        formatNode(out, root, path);
    }
    out += kTrailer;
    out += '\n';
    return out;
}

}  // namespace vt::platform
