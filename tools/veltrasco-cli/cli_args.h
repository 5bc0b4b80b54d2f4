#pragma once
// The argument parser every command shares: positional arguments, "--name" flags and
// "--name VALUE" options from a table the command gives, "--help" anywhere, "--" ending the
// options. Unknown options and missing values are errors, reported as exit status 2.
#include <cstdint>
#include <string>
#include <vector>

namespace vt::cli {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct CliOption {
    const char* name;   // with the leading "--"
    bool takesValue;
};

class CliArgs {
public:
    bool parse(int argc, char** argv, const std::vector<CliOption>& options);

    bool help() const { return help_; }
    const std::vector<std::string>& positional() const { return positional_; }
    const std::string& error() const { return error_; }

    bool has(const char* name) const;
    // The last value given for the option; null when it was not given.
    const char* value(const char* name) const;
    // Every value given, in order.
    std::vector<std::string> values(const char* name) const;

    // The option's value as a whole number within [low, high]; false with error() set when
    // it is not one. A missing option leaves out unchanged and answers true.
    bool intValue(const char* name, int64_t low, int64_t high, int64_t& out);
    // The option's value read as parseEditNumber reads it.
    bool realValue(const char* name, double& out);

private:
    std::vector<std::pair<std::string, std::string>> given_;
    std::vector<std::string> positional_;
    std::string error_;
    bool help_ = false;
};

// Prints "veltrasco-cli COMMAND: message" and the help hint to stderr; answers kExitUsage.
int usageError(const char* command, const std::string& message);

// A plain decimal number, the whole text ("-12", "10.5", ".25"), read with the conversion the
// program's edits use (three decimals, the rest cut), so that a value means the same here as
// typed into a page. False for anything else.
bool parseEditNumber(const char* text, double& out);

} // namespace vt::cli
