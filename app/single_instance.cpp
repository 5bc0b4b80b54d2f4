/*
 * Decides whether this copy runs or passes its command line to one already running. The
 * constructor only names the channel; claimOrHandOver() then claims it or sends the notice, and
 * the running copy collects notices with pollCommandLines(). joinCommandLine() and
 * splitCommandLine() are the two ends of the text format that travels between copies, so their
 * quoting rules must change together.
 */
#include "app/single_instance.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/instance.h"
#include "platform/registry.h"
#include "ui/app_context.h"

namespace vt {

using platform::InstanceChannel;

SingleInstance::SingleInstance() : channel_(std::make_unique<InstanceChannel>(channelName())) {}

// Defined here because the header only declares InstanceChannel, and the unique_ptr needs the full
// type to delete it.
SingleInstance::~SingleInstance() = default;

std::string SingleInstance::channelName() {
    // FNV-1a of the registry file's path: short, and the same for every copy of one profile.
    uint64_t hash = 1469598103934665603ull;
    // Bytes are taken as unsigned: a signed char above 0x7F would be sign-extended and change the
    // upper bits of the hash too.
    for (unsigned char c : platform::registryFilePath()) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(AppContext::kClassName) + "-" + text;
}

bool SingleInstance::claimOrHandOver(const std::string& commandLine) {
    if (channel_->claim()) return true;
    platform::RegistryKey key;
    // Stored before the notice goes out, so the value is there when the running copy reacts. This
    // is the full line; only the channel's message is cut below. A failure here does not stop the
    // hand-over.
    if (platform::RegistryKey::create(platform::RegistryRoot::CurrentUser, kInstanceKeyPath, key) ==
        platform::RegistryStatus::Ok) {
        key.setValue(kInstanceValueName, commandLine);
        key.close();
    }
    platform::InstanceMessage message;
    message.message = AppContext::kInstanceMessageName;
    message.commandLine = commandLine;
    // A command line too long for the channel is cut rather than refused: refused, this copy
    // would run beside the first.
    const std::size_t room = InstanceChannel::kMaxMessageBytes - message.message.size() - 1;
    if (message.commandLine.size() > room) message.commandLine.resize(room);
    if (InstanceChannel::notifyRunningCopy(channelName(), message)) return false;
    // Nobody listens after all (the channel could not be made for another reason): run.
    channel_->claim();
    return true;
}

bool SingleInstance::isRunningCopy() const { return channel_->isRunningCopy(); }

// The counted lines are dropped, so a caller that needs them polls with pollCommandLines()
// instead.
int SingleInstance::pollNotices() { return static_cast<int>(pollCommandLines().size()); }

std::vector<std::string> SingleInstance::pollCommandLines() {
    std::vector<std::string> lines;
    for (const platform::InstanceMessage& m : channel_->poll())
        if (m.message == AppContext::kInstanceMessageName) lines.push_back(m.commandLine);
    return lines;
}

std::vector<std::string> splitCommandLine(const std::string& line) {
    std::vector<std::string> args;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        std::string arg;
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                // A backslash escapes only inside quotes. Outside them it is an ordinary
                // character, matching joinCommandLine(), which leaves an argument such as C:\data
                // unquoted and unescaped.
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                arg += line[i];
            }
            ++i;  // the closing quote
        } else {
            while (i < line.size() && line[i] != ' ') arg += line[i++];
        }
        // Reached for "" as well, so an empty argument survives the round trip.
        args.push_back(std::move(arg));
    }
    return args;
}

std::string joinCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        if (!line.empty()) line += ' ';
        // An empty argument takes the quoted route and becomes "", otherwise it would vanish from
        // the line. The argument say "hi" becomes "say \"hi\"".
        if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
            line += arg;
            continue;
        }
        line += '"';
        for (char c : arg) {
            if (c == '"' || c == '\\') line += '\\';
            line += c;
        }
        line += '"';
    }
    return line;
}

}  // namespace vt
