// Numbers compared by their bits, where "did this value change?" is the
// question: a NaN over the same NaN is no change, and -0 over 0 is one.
#pragma once

#include <cstdint>
#include <cstring>

namespace q4v {

inline bool same_bits(double a, double b) {
    std::uint64_t x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

inline bool same_bits(float a, float b) {
    std::uint32_t x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

}  // namespace q4v
