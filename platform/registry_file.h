#pragma once
// The registry's tree in memory and its text form on disk.
//
// The file is plain ASCII, one item a line:
//
//     # Veltrasco registry 1
//     [HKEY_CURRENT_USER\Software\KVR\Veltrasco]
//     Databasefolder=/home/ann/.local/share/KVR\Stock Data
//     =the key's default value (empty name)
//     # end
//
// A key line names the key's full path from its root; the value lines under it belong to it.
// Every key is written, with or without values, parents before children, in the order they
// were made. Names and data are escaped as %HH: "%", control bytes, bytes 127 and above, a
// leading or trailing blank, and the characters that would break the line's shape ("\", "[",
// "]" in key names; "=", "[", "]", "#" in value names). Anything else is literal, so any byte
// string survives. The closing "# end" line tells a whole file from a cut one.
//
// Reading forgives a hand-edited file: CR LF reads as LF, and raw bytes 0x80-0xFF are kept as
// they are. A line that still cannot be read (a control byte, a bad escape, a cut last line)
// is skipped by the salvaging reader, which keeps every other value.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vt::platform {

struct RegistryNode {
    std::string name;                                         // spelling as first stored
    std::vector<std::pair<std::string, std::string>> values;  // name, data; in insertion order
    std::vector<RegistryNode> children;                       // in insertion order
};

// The two roots: [0] HKEY_CURRENT_USER, [1] HKEY_CLASSES_ROOT.
struct RegistryTree {
    RegistryNode roots[2];
};

// Keys deeper than this are refused, in files and through the API alike.
inline constexpr std::size_t kMaxRegistryDepth = 512;
// A larger file is not one of ours.
inline constexpr std::size_t kMaxRegistryFileSize = 16u << 20;

// ASCII letters compared without regard to case; every other byte exactly.
bool registryNamesEqual(std::string_view a, std::string_view b);

RegistryNode* findRegistryChild(RegistryNode& node, std::string_view name);
const RegistryNode* findRegistryChild(const RegistryNode& node, std::string_view name);
// The child of that name, added at the end when there is none; added tells which.
RegistryNode& obtainRegistryChild(RegistryNode& node, std::string_view name, bool& added);
// Replaces the value of that name, or adds it at the end; false when it held that data already.
bool setRegistryValue(RegistryNode& node, std::string_view name, std::string_view data);

// The two roots, named, with nothing in them.
RegistryTree emptyRegistryTree();

// False when the text is not a whole, well-formed registry file; the tree is then empty.
bool parseRegistryText(std::string_view text, RegistryTree& tree);
// Reads every line that can be read into the tree, whatever the rest holds; false when
// anything was skipped (a bad line, a missing header or trailer, a cut last line).
bool salvageRegistryText(std::string_view text, RegistryTree& tree);
std::string formatRegistryText(const RegistryTree& tree);

}  // namespace vt::platform
