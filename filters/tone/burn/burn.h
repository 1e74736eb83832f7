// Burn: darkens every channel by the pixel's darkness and its own, with a
// cold-to-warm balance of the blue and red burn.
#pragma once

#include <stdint.h>

#include "filters/exact_division.h"

// The levels a run can use: inside this range every divisor stays positive.
constexpr int32_t kBurnLevelLowest = -11;
constexpr int32_t kBurnLevelHighest = 11;

// What a level fixes for the run. divisor is by byte position: blue, green, red.
struct BurnDivisors {
    int32_t coldSteps;
    int32_t warmSteps;
    int32_t divisor[3];
};

// A level outside kBurnLevelLowest..kBurnLevelHighest (only a damaged record
// holds one) is held at the nearer end.
BurnDivisors BurnDivisorsFor(int32_t burnLevel);

// One channel byte v of a pixel whose mean is m, with its divisor q.
int32_t BurnChannel(int32_t v, int32_t m, int32_t q);

// Rewrites one row pixel (bytes blue, green, red) in place.
void BurnPixel(uint8_t* pixel, int32_t burnLevel);

// The run's results of every channel byte by the pixel's mean, so that a row
// needs no division: same bytes as BurnPixel.
struct BurnRun {
    uint8_t burned[256][3][256];  // [mean][byte position][value]
    // The vector form (SSSE3) works every channel out on sixteen pixels at a
    // time, dividing by each divisor exactly; chosen where the processor has SSSE3.
    bool vector;
    ExactDivisor divisors[3];
};

void PrepareBurnRun(BurnRun& run, int32_t burnLevel);
void BurnRow(const BurnRun& run, int32_t width, uint8_t* pixels);
