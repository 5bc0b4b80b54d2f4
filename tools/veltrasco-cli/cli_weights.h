#pragma once
// The weights the scoring commands score with: a --weights file of NAME=VALUE lines, or the
// first-run weights.
#include "tools/veltrasco-cli/cli_args.h"

namespace vt {
class ObjectList;
} // namespace vt

namespace vt::cli {

// Option table entry for the commands that take weights.
inline constexpr CliOption kWeightsOption = {"--weights", true};

// Sets both weights of every indicator of list. With a --weights file: each line
// "NAME=VALUE", NAME a weight name of the settings (wMAT, wMATL, ...), VALUE the stored
// integer (weight x 10000) read as the settings read numbers; absent names read as 10000.
// Without: the first-run weights. False, with the reason printed, when the file cannot be
// read or holds a line that is not a known NAME=VALUE.
bool applyCliWeights(const char* command, const CliArgs& args, ObjectList& list);

} // namespace vt::cli
