// Value->Color and Saturation->Color: every pixel pulled toward a high colour
// in proportion to its measure m and toward a low colour in proportion to
// 255 - m, each pull with a level of its own.
#pragma once

#include <stdint.h>

// The per-pixel measure m, 0..255: the only difference between the two kernels.
enum TwoColorMeasure : int32_t {
    kMeasureValue,   // the largest channel
    kMeasureSpread,  // the largest channel minus the smallest
};

int32_t MeasureOf(TwoColorMeasure measure, int32_t b, int32_t g, int32_t r);

// The two colours (COLORREF 0x00BBGGRR) and the levels of their pulls.
struct TwoColorPull {
    int32_t highLevel;
    int32_t lowLevel;
    uint32_t highColor;
    uint32_t lowColor;
};

// The new value of channel p of a pixel with measure m, where a is the high
// colour's channel and b the low colour's. Both levels must lie in 0..255:
// the result then lies in 0..255.
int32_t TwoColorChannel(int32_t p, int32_t m, int32_t a, int32_t b, int32_t highLevel,
                        int32_t lowLevel);

// Rewrites one row pixel (bytes blue, green, red) in place; both levels must
// lie in 0..255.
void TwoColorPixel(uint8_t* pixel, TwoColorMeasure measure, const TwoColorPull& pull);

// What a run derives once so that its rows need no multiplication or
// division: the new byte of every channel value under every measure. Same
// bytes as TwoColorPixel.
struct TwoColorRun {
    TwoColorMeasure measure;
    uint8_t result[256][3][256];  // [m][channel in row order][p]
    // The vector form (AVX2) works thirty-two pixels out at a time: a pull
    // (c - p) x w x level / 65025, w the measure or 255 less it, is the sign
    // of c - p times |c - p| x w x reciprocal >> 32, with reciprocal =
    // ceil(2^32 x level / 65025), exact for every channel and measure since
    // the excess stays below 1 / 65025. Chosen where the processor has AVX2.
    bool vector;
    uint32_t highReciprocal;
    uint32_t lowReciprocal;
    uint8_t highBytes[3];  // the colours in row order
    uint8_t lowBytes[3];
};

// Levels outside 0..255 (only a damaged record holds them) are held at the
// nearer end, so no product overflows and no result leaves the byte range.
void PrepareTwoColorRun(TwoColorRun& run, TwoColorMeasure measure, const TwoColorPull& pull);
void TwoColorRow(const TwoColorRun& run, int32_t width, uint8_t* pixels);
