#pragma once
// The few typed writes that object serialisation needs. The file streams implement it;
// keeping it here lets the core types write themselves without knowing about files.
#include <cstdint>

namespace vt {

class ByteSink {
public:
    virtual ~ByteSink() = default;

    // Each answers 0 on success, otherwise the stream's status code.
    virtual int16_t putInt16(int16_t value) = 0;
    virtual int16_t putInt32(int32_t value) = 0;
    virtual int16_t putBytes(const void* bytes, int32_t count) = 0;
};

} // namespace vt
