#pragma once
// A small seeded generator of our own (xoshiro256**, seeded through splitmix64) so that
// the same seed gives the same market on every machine and library version. Normal
// deviates are sums of twelve uniforms: arithmetic only, no library distribution.
#include <cstdint>

namespace vt::feed {

class FeedRandom {
public:
    explicit FeedRandom(uint64_t seed) {
        uint64_t x = seed;
        for (uint64_t& word : s_) {
            x += 0x9E3779B97F4A7C15ull;
            uint64_t z = x;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
    }

    uint64_t next() {
        const uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }

    // [0, 1)
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double low, double high) { return low + (high - low) * uniform(); }
    // [0, n) for n > 0.
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(((next() >> 32) * n) >> 32); }
    bool chance(double p) { return uniform() < p; }

    // Mean 0, variance 1: twelve 16-bit uniforms taken at their midpoints, summed, less 6.
    double normal() {
        uint32_t sum = 0;
        for (int i = 0; i < 3; ++i) {
            const uint64_t r = next();
            sum += static_cast<uint32_t>(r & 0xFFFF) + static_cast<uint32_t>((r >> 16) & 0xFFFF) +
                   static_cast<uint32_t>((r >> 32) & 0xFFFF) + static_cast<uint32_t>(r >> 48);
        }
        return (static_cast<double>(sum) + 6.0) * (1.0 / 65536.0) - 6.0;
    }

private:
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t s_[4] = {};
};

} // namespace vt::feed
