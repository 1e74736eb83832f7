// The star neighbourhood that Dim and Softly share: a pixel and, at every odd
// distance d = 1, 3, ..., m = 2n - 1, the eight pixels d steps away along the
// horizontal, the vertical and both diagonals; 8n + 1 pixels in all.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "frame/padded_image.h"

// The largest n whose star sums (8n + 1 bytes) and their exact division by
// 8n + 1 stay within 32 bits; a larger range cannot be run.
constexpr int32_t kLargestStarRange = (1 << 20) - 1;

// Per channel (blue, green, red), the sum over the star of the pixel at
// `source`, divided by 8n + 1 and rounded down, for 1 <= n <= the largest
// range. Reads up to 2n - 1 pixels and rows away.
void StarMean(const uint8_t* source, ptrdiff_t stride, int32_t n, uint8_t* mean);

// The run's values of a star filter.
struct StarRun {
    int32_t range;   // n, at least 1
    int32_t margin;  // 2n - 1; -1 when n is too large to run
    // mean = sum x reciprocal >> shift (in 64 bits), exact for every star sum.
    uint32_t reciprocal;
    int32_t shift;
    // Channels (blue, green, red) written back as they were read.
    bool keep[3];
    // The larger of mean and value (Softly), else the smaller (Dim).
    bool larger;
    // The vector form (AVX2): every star sum in a 16-bit lane, which holds
    // it up to the largest vector range, and divided by 65535 / (8n + 1)
    // with one correction.
    bool vector;
    uint16_t laneReciprocal;
};

// The largest n whose star sums, at most 255 (8n + 1), fit 16 bits.
constexpr int32_t kLargestVectorStarRange = 32;

// A range below 1 (only a damaged record holds one) runs as 1. The vector
// form is chosen where the processor has AVX2 and the range allows it.
StarRun StarRunFor(int32_t range, bool larger, bool keepBlue, bool keepGreen, bool keepRed);

// The combining step for one pixel, from its star mean: the direct form.
void StarPixel(const StarRun& run, const uint8_t* source, ptrdiff_t stride, uint8_t* output);

// Work memory of StarRow, per column and channel: the vertical and both
// diagonal line sums of the two latest rows, and the row's horizontal sums.
constexpr int32_t kStarWorkBytesPerColumn = (2 * 3 + 1) * 3 * int32_t(sizeof(int32_t));

// Output row `row`, the same bytes as StarPixel over the row, at a cost per
// pixel that does not grow with n: every line sum is carried from the pixel
// two steps back along its line. Rows must come in order from 0, with the
// same zero-filled work memory of kStarWorkBytesPerColumn per column. The
// vector form keeps its sums in half of that memory and the row's running
// sums in the rest, so it runs on rows wide enough to leave room for them.
void StarRow(const StarRun& run, const PaddedImage& image, int32_t row, uint8_t* output,
             void* work);
