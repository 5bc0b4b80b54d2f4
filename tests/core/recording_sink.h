#pragma once
// A status line that keeps what work told it: every call in order as a line of text, and the
// messages, positions and modes by themselves.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/progress_sink.h"

namespace vt::testing {

class RecordingSink : public ProgressSink {
public:
    void SetMessage(const char* text) override {
        messages.push_back(text ? text : "");
        events.push_back("message " + messages.back());
    }
    void SetProgressRange(int32_t maximum) override {
        range = maximum;
        events.push_back("range " + std::to_string(maximum));
    }
    void SetProgress(int32_t value, bool relative) override {
        positions.push_back(value);
        events.push_back((relative ? "step " : "position ") + std::to_string(value));
    }
    void SetProgressMode(bool on) override {
        modes.push_back(on);
        events.push_back(on ? "progress on" : "progress off");
    }
    int AddPart(int32_t, const char*) override { return 0; }
    void SetPartText(int, const char*) override {}

    bool saw(const std::string& text) const { return std::find(messages.begin(), messages.end(), text) != messages.end(); }

    std::vector<std::string> events;  // "message TEXT", "range N", "position N", "step N", "progress on|off"
    std::vector<std::string> messages;
    std::vector<int32_t> positions;  // relative steps too
    std::vector<bool> modes;
    int32_t range = -1;
};

} // namespace vt::testing
