#pragma once
// Reads every #include of the source tree and reports those that run against the house's
// direction of dependencies (see the layer table in include_rules.cpp).
#include <string>
#include <vector>

namespace vt::design {

struct IncludeViolation {
    std::string file;      // relative to the root
    int line = 0;
    std::string included;  // the text between the quotes or brackets
    std::string reason;
};

// The layer a source file belongs to ("core", "gdi", "panel", ...), from its path relative to
// the root; empty when the file is outside every layer.
std::string layerOf(const std::string& relativePath);

// Checks every .h/.hpp/.c/.cc/.cpp file below root (build folders skipped).
std::vector<IncludeViolation> checkIncludes(const std::string& root);

}  // namespace vt::design
