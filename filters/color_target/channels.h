// The largest and the smallest of a pixel's three channels, from which the
// colour-target filters take brightness, saturation and their measures.
#pragma once

#include <stdint.h>

inline int32_t Largest(int32_t a, int32_t b, int32_t c) {
    const int32_t ab = a > b ? a : b;
    return ab > c ? ab : c;
}

inline int32_t Smallest(int32_t a, int32_t b, int32_t c) {
    const int32_t ab = a < b ? a : b;
    return ab < c ? ab : c;
}
