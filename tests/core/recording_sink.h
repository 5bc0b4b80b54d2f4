#pragma once
// A status line that keeps what work told it: every call in order as a line of text, and the
// messages, ranges, positions, modes and parts by themselves.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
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
        ranges.push_back(maximum);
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
    int AddPart(int32_t width, const char* text) override {
        parts.emplace_back(width, text ? text : "");
        return static_cast<int>(parts.size());
    }
    void SetPartText(int, const char* text) override { partTexts.push_back(text ? text : ""); }

    bool saw(const std::string& text) const { return times(text) > 0; }
    // How often the message came.
    int times(const std::string& text) const {
        return static_cast<int>(std::count(messages.begin(), messages.end(), text));
    }
    std::string lastMessage() const { return messages.empty() ? std::string() : messages.back(); }
    // The progress display is on.
    bool showing() const { return !modes.empty() && modes.back(); }

    std::vector<std::string> events;  // "message TEXT", "range N", "position N", "step N", "progress on|off"
    std::vector<std::string> messages;
    std::vector<int32_t> ranges;
    std::vector<int32_t> positions;  // relative steps too
    std::vector<bool> modes;
    std::vector<std::pair<int32_t, std::string>> parts;  // width and text as added
    std::vector<std::string> partTexts;
    int32_t range = -1;  // the last range
};

} // namespace vt::testing
