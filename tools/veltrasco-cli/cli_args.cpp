/*
 * Sorts a command's arguments into positionals and name/value pairs, then answers typed questions
 * about them. parse fills the lists once; has, value and values search them by exact name, and
 * intValue and realValue convert what value finds. Failures leave their reason in error_, which
 * commands hand to usageError.
 */
#include "tools/veltrasco-cli/cli_args.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/parse_number.h"

namespace vt::cli {

// Starts at argv[0], so the caller must already have stepped past the program and command names.
// Results are appended, so use a fresh object for each parse.
bool CliArgs::parse(int argc, char** argv, const std::vector<CliOption>& options) {
    bool optionsEnded = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" counts as positional. A positional such as "-5" has to come after "--", or it
        // is looked up as an option.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            positional_.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            help_ = true;
            continue;
        }
        const CliOption* option = nullptr;
        for (const CliOption& candidate : options) {
            if (arg == candidate.name) option = &candidate;
        }
        if (!option) {
            error_ = "unknown option " + arg;
            return false;
        }
        if (!option->takesValue) {
            given_.emplace_back(arg, std::string());
            continue;
        }
        if (i + 1 >= argc) {
            error_ = arg + " needs a value";
            return false;
        }
        // The next argument is taken whatever it looks like, so "--stock-min -5" works.
        given_.emplace_back(arg, argv[++i]);
    }
    return true;
}

bool CliArgs::has(const char* name) const {
    for (const auto& [option, value] : given_) {
        if (option == name) return true;
    }
    return false;
}

const char* CliArgs::value(const char* name) const {
    // The search runs to the end so that a later entry replaces an earlier one: "--days 27 --days
    // 75" gives "75". The pointer lies inside given_ and lasts as long as that entry.
    const char* found = nullptr;
    for (const auto& [option, value] : given_) {
        if (option == name) found = value.c_str();
    }
    return found;
}

std::vector<std::string> CliArgs::values(const char* name) const {
    std::vector<std::string> found;
    for (const auto& [option, value] : given_) {
        if (option == name) found.push_back(value);
    }
    return found;
}

bool CliArgs::intValue(const char* name, int64_t low, int64_t high, int64_t& out) {
    const char* text = value(name);
    if (!text) return true;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text, &end, 10);
    // Empty text needs its own test, since strtoll then stops at the terminator just as it does
    // after a full number. "12x" fails because end stops at the x.
    if (!*text || errno != 0 || *end != '\0' || number < low || number > high) {
        error_ = std::string(name) + " takes a whole number from " + std::to_string(low) + " to " +
                 std::to_string(high) + ", not \"" + text + "\"";
        return false;
    }
    out = number;
    return true;
}

bool CliArgs::realValue(const char* name, double& out) {
    const char* text = value(name);
    if (!text) return true;
    if (!parseEditNumber(text, out)) {
        error_ = std::string(name) + " takes a number, not \"" + text + "\"";
        return false;
    }
    return true;
}

bool parseEditNumber(const char* text, double& out) {
    const char* p = text;
    if (*p == '-') ++p;
    bool digits = false, point = false;
    for (; *p; ++p) {
        if (*p >= '0' && *p <= '9') digits = true;
        else if (*p == '.' && !point) point = true;
        else return false;
    }
    // Refuses "-", "." and empty text, while "5." passes. out is written only after the whole text
    // has been checked.
    if (!digits) return false;
    out = ParseNumber(text, 0, static_cast<int32_t>(std::strlen(text)));
    return true;
}

int usageError(const char* command, const std::string& message) {
    std::fprintf(stderr, "veltrasco-cli %s: %s\n(veltrasco-cli %s --help for usage)\n", command, message.c_str(),
                 command);
    return kExitUsage;
}

} // namespace vt::cli
