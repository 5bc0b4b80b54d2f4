#pragma once
// The search's own random numbers: a 32-bit linear congruential state whose draws are the
// low 31 bits. Every search starts again from state 1, which makes it repeatable.
#include <cstdint>

namespace vt {

// The modulus: draws lie in [0, kRandomModulus]; a draw times its inverse is a uniform number
// in [0, 1].
constexpr double kRandomModulus = 2147483647.0;

class GeneticRandom {
public:
    static constexpr uint32_t kInitialState = 1;

    void reset() { state_ = kInitialState; }
    uint32_t state() const { return state_; }

    uint32_t nextRandom() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ & 0x7FFFFFFFu;
    }
    // nextRandom() times the inverse of the modulus (a product, not a division).
    double nextUniform() { return static_cast<double>(nextRandom()) * (1.0 / kRandomModulus); }

private:
    uint32_t state_ = kInitialState;
};

} // namespace vt
