#pragma once
// Shapes of the source that the include rules cannot see: controls that answer their messages in
// one long switch instead of typed handlers, engine files that restate a constant an indicator
// family's header already gives, and references released by hand.
#include <string>
#include <vector>

namespace vt::design {

struct ShapeFinding {
    std::string file;  // relative to the root
    int line = 0;
    std::string what;
};

// Switches over messages (case msg::...) longer than maxLines, in the files of platform/window
// that implement a control.
std::vector<ShapeFinding> longMessageSwitches(const std::string& root, int maxLines);

// Constants defined in an engine file (scoring/, backtest/, genetic/, views/, panels aside) under
// a name a scoring/ header already defines.
std::vector<ShapeFinding> restatedConstants(const std::string& root);

// Calls of Release(...) in the files of the folders (subfolders included): whoever holds a
// counted object holds a RefPtr. The reference types and the object containers are the owners
// that release, and are passed over.
std::vector<ShapeFinding> handReleases(const std::string& root, const std::vector<std::string>& folders);

}  // namespace vt::design
