#pragma once
// A status line that only records what it is told, one text per call.
#include <cstdint>
#include <string>
#include <vector>

#include "core/progress_sink.h"

namespace vt::dbtest {

class RecordingSink : public ProgressSink {
public:
    void SetMessage(const char* text) override { calls.push_back(std::string("message ") + (text ? text : "null")); }
    void SetProgressRange(int32_t maximum) override { calls.push_back("range " + std::to_string(maximum)); }
    void SetProgress(int32_t value, bool relative) override {
        calls.push_back((relative ? "step " : "at ") + std::to_string(value));
    }
    void SetProgressMode(bool on) override { calls.push_back(on ? "show" : "hide"); }
    int AddPart(int32_t, const char*) override { return 0; }
    void SetPartText(int, const char*) override {}
    std::vector<std::string> calls;
};

} // namespace vt::dbtest
