/*
 * Fills a map from weight names to stored numbers, either from a NAME=VALUE file or from the
 * first-run table, and then sets both weights of each indicator from it. Both sources use the same
 * scale, so one conversion serves them. The file is read and checked in full before an indicator
 * changes, so a rejected file leaves the list as it was.
 */
#include "tools/veltrasco-cli/cli_weights.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "core/object_list.h"
#include "core/parse_number.h"
#include "io/app_settings.h"
#include "scoring/indicator.h"
#include "scoring/indicator_table.h"

namespace vt::cli {

namespace {

// A weights file is twenty short lines; anything far larger is not one.
constexpr std::streamsize kMaxWeightsFileSize = 1 << 20;

bool knownWeightName(const std::string& name) {
    for (const IndicatorInfo& info : kIndicatorTable) {
        if (name == info.settingsKey || name == info.longTermKey) return true;
    }
    return false;
}

bool readWeightsFile(const char* command, const char* path, std::map<std::string, double>& stored) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "veltrasco-cli %s: cannot read %s\n", command, path);
        return false;
    }
    std::string text;
    // One byte above the limit is asked for, which tells a file of exactly 1048576 bytes from a
    // longer one without reading all of the latter.
    text.resize(static_cast<size_t>(kMaxWeightsFileSize) + 1);
    file.read(text.data(), kMaxWeightsFileSize + 1);
    // A folder opens but does not read: that is no weights file, not an empty one.
    if (file.bad() || (file.fail() && !file.eof())) {
        std::fprintf(stderr, "veltrasco-cli %s: cannot read %s\n", command, path);
        return false;
    }
    // A file shorter than the buffer ends the read with eof and fail both set, which the check
    // above lets pass; gcount gives the bytes that arrived.
    text.resize(static_cast<size_t>(file.gcount()));
    if (static_cast<std::streamsize>(text.size()) > kMaxWeightsFileSize) {
        std::fprintf(stderr, "veltrasco-cli %s: %s is too large for a weights file\n", command, path);
        return false;
    }
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Without a final newline, end is the text size and start goes one past it, which ends the
        // loop: for "A=1" start becomes 4 against a size of 3.
        start = end + 1;
        // Counted before blank lines are skipped, so the number in the message matches an
        // editor's.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();  // CR LF from other editors
        if (line.empty()) continue;
        const size_t equals = line.find('=');
        const std::string name = equals == std::string::npos ? line : line.substr(0, equals);
        if (equals == std::string::npos || !knownWeightName(name) || line.find('\0') != std::string::npos) {
            std::fprintf(stderr, "veltrasco-cli %s: %s line %d is not a weight NAME=VALUE\n", command, path,
                         lineNumber);
            return false;
        }
        const std::string value = line.substr(equals + 1);
        // A name given twice keeps its last value.
        stored[name] = ParseNumber(value.c_str(), 0, static_cast<int32_t>(value.size()));
    }
    return true;
}

} // namespace

bool applyCliWeights(const char* command, const CliArgs& args, ObjectList& list) {
    std::map<std::string, double> stored;
    if (const char* path = args.value(kWeightsOption.name)) {
        if (!readWeightsFile(command, path, stored)) return false;
    } else {
        for (const FirstRunWeight& w : kFirstRunWeights) {
            stored[w.name] = w.shortTerm;
            stored[std::string(w.name) + kLongTermSuffix] = w.longTerm;
        }
    }
    // As the settings read them: the stored number, or 10000 when absent, times 0.0001.
    auto weightOf = [&stored](const char* name) {
        const auto found = stored.find(name);
        // A stored 12500 becomes a weight of 1.25.
        return (found != stored.end() ? found->second : kAbsentStoredWeight) * 0.0001;
    };
    for (BaseObject* item : list) {
        Indicator* indicator = static_cast<Indicator*>(item);
        const std::string key = indicator->settingsKey();
        indicator->setWeight(ShortTerm, weightOf(key.c_str()));
        indicator->setWeight(LongTerm, weightOf((key + kLongTermSuffix).c_str()));
    }
    return true;
}

} // namespace vt::cli
