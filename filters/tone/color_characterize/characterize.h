// Color Characterize: pushes each channel away from its pixel's mean.
#pragma once

#include <stdint.h>

// One channel v of a non-grey pixel whose mean is m.
constexpr int32_t CharacterizeChannel(int32_t v, int32_t m) {
    if (v > m) {
        const int32_t p = 100 * (v - m) / (255 - m);
        int32_t o = v + (255 - v) * p / 100;
        if (o < 255) ++o;
        return o;
    }
    if (v < m) {
        const int32_t p = 100 * (m - v) / m;
        int32_t o = v - v * p / 100;
        if (o > 0) --o;
        return o;
    }
    return m == 127 ? 128 : v;
}

// Every channel of a grey pixel of value g.
constexpr int32_t CharacterizeGrey(int32_t g) {
    if (g >= 127) {
        const int32_t p = 100 * (g - 127) / 127;
        int32_t o = g + (255 - g) * p / 100;
        if (o < 255) ++o;
        return o;
    }
    const int32_t p = 100 * (127 - g) / 127;
    int32_t o = g - g * p / 100;
    if (o > 0) --o;
    return o;
}


// (c0, c1, c2) -> (o0, o1, o2); in and out may be the same three bytes.
void CharacterizePixel(const uint8_t* in, uint8_t* out);

// The run's form of the row step, same bytes as CharacterizePixel on every
// pixel. The plain form looks every channel up by its pixel's mean; the
// vector form (AVX2) works thirty-two pixels out at a time, dividing exactly
// in one multiply by a looked-up reciprocal of the divisor scaled into
// 128..255; chosen where the processor has AVX2.
struct CharacterizeRun {
    bool vector;
};

void PrepareCharacterizeRun(CharacterizeRun& run);

// Rewrites width pixels in place.
void CharacterizeRow(const CharacterizeRun& run, int32_t width, uint8_t* pixels);
