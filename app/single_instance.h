#pragma once
// One running copy per user profile. The first copy claims the instance channel; a later copy
// stores its command line as "CommInstance" in the key kInstanceKeyPath of HKEY_CURRENT_USER,
// tells the running copy, and ends. The running copy passes each notice to the main
// window's command-line hook, which ignores it.
//
// The channel is named after the registry file in use, so a copy with other XDG folders (a
// test, a second profile) is a different program instance.
#include <memory>
#include <string>

namespace vt {

namespace platform {
class InstanceChannel;
}

inline constexpr const char* kInstanceKeyPath = "Software\\Lumeridian\\VELTRASCO";
inline constexpr const char* kInstanceValueName = "CommInstance";

class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    static std::string channelName();

    // True when this copy is to run. False when another copy runs: the command line was
    // stored and the running copy told. A channel that cannot be made, with no running copy to
    // tell, lets this copy run unguarded.
    bool claimOrHandOver(const std::string& commandLine);
    bool isRunningCopy() const;

    // For the running copy: how many later copies have knocked since the last call.
    int pollNotices();

private:
    std::unique_ptr<platform::InstanceChannel> channel_;
};

// The arguments after the program name as one command line, arguments with blanks or quotes
// in double quotes.
std::string joinCommandLine(int argc, char** argv);

}  // namespace vt
