#pragma once
// The one operation through which windows and panels talk. Code that must speak a window's
// command protocol holds a CommandTarget instead of the window itself.
#include <cstdint>

namespace vt {

class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    virtual intptr_t OnCommand(int32_t command, intptr_t argument, void* source) = 0;
};

} // namespace vt
