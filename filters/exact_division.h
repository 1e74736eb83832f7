// Division of 16-bit numerators by a divisor fixed for a run, as the vector
// forms do it: n / q = (t + (n - t) / 2) >> shift with t = n x multiplier
// >> 16, exact for every n below 65536 and every q from 2 to 65535.
#pragma once

#include <stdint.h>

struct ExactDivisor {
    uint16_t multiplier;
    int32_t shift;
};

inline ExactDivisor ExactDivisorFor(int32_t q) {
    int32_t bits = 0;
    while ((int32_t(1) << bits) < q) ++bits;
    return {uint16_t(int64_t(65536) * ((int32_t(1) << bits) - q) / q + 1), bits - 1};
}

// The same steps on one numerator, as the tests check them.
inline uint32_t ExactQuotient(const ExactDivisor& d, uint32_t n) {
    const uint32_t t = n * d.multiplier >> 16;
    return (t + ((n - t) >> 1)) >> d.shift;
}
