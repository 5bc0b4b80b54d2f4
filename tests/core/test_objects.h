#pragma once
// Small helpers shared by the core tests: an object that reports its destruction and
// orders by a value, and a sink that records what is written into memory.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/base_object.h"
#include "core/byte_sink.h"

namespace vt::test {

class Probe : public BaseObject {
public:
    explicit Probe(int value = 0, int* destroyed = nullptr) : value(value), destroyed_(destroyed) {}
    ~Probe() override {
        if (destroyed_) ++*destroyed_;
    }
    int32_t Compare(const BaseObject* other, intptr_t) const override {
        const int otherValue = static_cast<const Probe*>(other)->value;
        return value < otherValue ? -1 : (value > otherValue ? 1 : 0);
    }
    int value;

private:
    int* destroyed_;
};

// Little-endian record of everything written; fails with status 7 once `failAfter` calls
// have succeeded (negative: never fails).
class MemorySink : public ByteSink {
public:
    int16_t putInt16(int16_t v) override {
        if (failing()) return 7;
        appendLE(static_cast<uint16_t>(v), 2);
        return 0;
    }
    int16_t putInt32(int32_t v) override {
        if (failing()) return 7;
        appendLE(static_cast<uint32_t>(v), 4);
        return 0;
    }
    int16_t putBytes(const void* data, int32_t n) override {
        if (failing()) return 7;
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
        return 0;
    }

    std::vector<uint8_t> bytes;
    int failAfter = -1;
    int calls = 0;

private:
    bool failing() { return failAfter >= 0 && calls++ >= failAfter; }
    void appendLE(uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

// Expected byte images, built the same little-endian way.
inline void le16(std::vector<uint8_t>& out, int16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
}
inline void le32(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
inline void text(std::vector<uint8_t>& out, const char* s) { out.insert(out.end(), s, s + std::strlen(s)); }

} // namespace vt::test
