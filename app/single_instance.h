#pragma once
// One running copy per user profile. The first copy claims the instance channel; a later copy
// stores its command line as "CommInstance" in the key kInstanceKeyPath of HKEY_CURRENT_USER,
// tells the running copy (the command line rides along with the notice), and ends. The running
// copy passes each notice to the main window's command-line hook, and hands the command line
// over to the main window, which comes to the front and shows the page a --tab names.
//
// The channel is named after the registry file in use, so a copy with other XDG folders (a
// test, a second profile) is a different program instance.
#include <memory>
#include <string>
#include <vector>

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
    // The same, with each later copy's command line, in the order they came.
    std::vector<std::string> pollCommandLines();

private:
    std::unique_ptr<platform::InstanceChannel> channel_;
};

// The arguments after the program name as one command line, arguments with blanks or quotes
// in double quotes.
std::string joinCommandLine(int argc, char** argv);
// The arguments of a line joinCommandLine made, as they were.
std::vector<std::string> splitCommandLine(const std::string& line);

}  // namespace vt
