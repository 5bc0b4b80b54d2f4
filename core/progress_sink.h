#pragma once
// How long work reports: the status line's text and progress operations. The status bar
// implements it; engine code receives one and never sees a window.
#include <cstdint>

namespace vt {

class ProgressSink {
public:
    virtual ~ProgressSink() = default;

    // A copy of text becomes the message; null brings back the default text.
    virtual void SetMessage(const char* text) = 0;
    // A position above the new maximum is lowered to it.
    virtual void SetProgressRange(int32_t maximum) = 0;
    // relative: position + value, capped at the maximum. Absolute: 0 resets, a larger
    // value moves forward (capped), anything else is ignored.
    virtual void SetProgress(int32_t value, bool relative) = 0;
    // Switches the message part between text and the progress display.
    virtual void SetProgressMode(bool on) = 0;
    // Appends a part of the given pixel width on the right; returns its index.
    virtual int AddPart(int32_t width, const char* text) = 0;
    virtual void SetPartText(int index, const char* text) = 0;
};

} // namespace vt
