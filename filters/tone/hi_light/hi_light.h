// Hi-Light: lifts every channel along a highlight curve, with extra lift
// from how the channels stand against the pixel's mean.
#pragma once

#include <stdint.h>

#include "filters/exact_division.h"

// The strongest strength a run can use: above it a divisor turns zero or negative.
constexpr int32_t kHiLightStrengthHighest = 12;

// The divisors that one strength P selects: 255 - 20P, 1024 - 80P and
// 2048 - 160P. A strength above kHiLightStrengthHighest (only a damaged
// record holds one) is held there; a divisor above the largest numerator,
// 255 x 255, gives a quotient of 0 like any larger one and is stored as
// kHiLightDivisorCap, so no strength overflows.
struct HiLightDivisors {
    int32_t base;
    int32_t extra;
    int32_t halfExtra;
};

constexpr int32_t kHiLightDivisorCap = 255 * 255 + 1;

HiLightDivisors HiLightDivisorsFor(int32_t strength);

// Rewrites one row pixel (bytes blue, green, red) in place with the red,
// green and blue strengths.
void HiLightPixel(uint8_t* pixel, int32_t redPlus, int32_t greenPlus, int32_t bluePlus);

// A channel stands at most 170 above or below its pixel's mean.
constexpr int32_t kHiLightLargestDistance = 170;
constexpr int32_t kHiLightDistances = 2 * kHiLightLargestDistance + 1;

// The run's results as functions of two bytes, so that a row needs no
// division: same bytes as HiLightPixel. A channel's signed distance from the
// mean indexes its tables at channel - mean + 170. Every entry is held at
// 255, which the sum is held at too.
struct HiLightRun {
    uint8_t blue[256][256];                        // [mean][blue]
    uint8_t green[kHiLightDistances][256];         // [red's distance][green]
    uint8_t redWithBlue[256][kHiLightDistances];   // [red][blue's distance]: red's lift
                                                   // and blue's term
    uint8_t redFromGreen[256][kHiLightDistances];  // [red][green's distance]
    // The vector form (AVX2) works thirty-two pixels out at a time from the
    // divisors, each division exact; chosen where the processor has AVX2.
    bool vector;
    ExactDivisor blueBase, greenBase, redBase, blueExtra, redExtra, blueHalfExtra, greenExtra;
};

void PrepareHiLightRun(HiLightRun& run, int32_t redPlus, int32_t greenPlus, int32_t bluePlus);
void HiLightRow(const HiLightRun& run, int32_t width, uint8_t* pixels);
