/*
 * Pulls pixels toward two colours by a measure of their own channels, with one reference formula
 * and two faster paths that give the same bytes. PrepareTwoColorRun comes first and derives the
 * table and the reciprocals from the held levels. TwoColorRow then lets TwoColorVector take whole
 * blocks of thirty-two pixels where the run allows it, and RowBy finishes the row from the table.
 * A change to the formula must reach both TwoColorChannel and PullLanes, or the two parts of a row
 * would disagree.
 */
#include "filters/color_target/two_color/two_color.h"

#include "filters/color_target/channels.h"
#include "filters/pixel_vectors.h"

static int32_t Value(int32_t b, int32_t g, int32_t r) { return Largest(b, g, r); }

static int32_t Spread(int32_t b, int32_t g, int32_t r) {
    return Largest(b, g, r) - Smallest(b, g, r);
}

int32_t MeasureOf(TwoColorMeasure measure, int32_t b, int32_t g, int32_t r) {
    return measure == kMeasureSpread ? Spread(b, g, r) : Value(b, g, r);
}

// 65025 is 255 x 255, the full weight times the full level. With p = 100, m = 200, a = 255, b = 0
// and both levels 255, the pulls are 121 and -21, giving 200. The largest product, 255 x 255 x
// 255, fits easily in 32 bits.
int32_t TwoColorChannel(int32_t p, int32_t m, int32_t a, int32_t b, int32_t highLevel,
                        int32_t lowLevel) {
    // Each quotient truncates toward zero on its own, so a negative pull
    // rounds toward p.
    return p + (a - p) * m * highLevel / 65025 + (b - p) * (255 - m) * lowLevel / 65025;
}

// Channel i of a COLORREF in row order: blue, green, red.
static int32_t RowChannel(uint32_t color, int32_t i) { return int32_t((color >> (16 - 8 * i)) & 0xFF); }

void TwoColorPixel(uint8_t* pixel, TwoColorMeasure measure, const TwoColorPull& pull) {
    // Taken before the loop, because the loop overwrites the channels it is measured from.
    const int32_t m = MeasureOf(measure, pixel[0], pixel[1], pixel[2]);
    for (int32_t i = 0; i < 3; ++i)
        pixel[i] = uint8_t(TwoColorChannel(pixel[i], m, RowChannel(pull.highColor, i),
                                           RowChannel(pull.lowColor, i), pull.highLevel,
                                           pull.lowLevel));
}

// ceil(2^32 x level / 65025), for the vector form.
static uint32_t PullReciprocal(int32_t level) { return uint32_t(((int64_t(level) << 32) + 65024) / 65025); }

static int32_t HeldLevel(int32_t level) { return level < 0 ? 0 : level > 255 ? 255 : level; }

void PrepareTwoColorRun(TwoColorRun& run, TwoColorMeasure measure, const TwoColorPull& pull) {
    run.measure = measure;
    const int32_t high = HeldLevel(pull.highLevel), low = HeldLevel(pull.lowLevel);
    run.vector = ProcessorFeaturesNow().avx2;
    // Level 255 gives 16843010 (0x01010102), and level 0 gives 0, which switches that pull off.
    run.highReciprocal = PullReciprocal(high);
    run.lowReciprocal = PullReciprocal(low);
    for (int32_t i = 0; i < 3; ++i) {
        run.highBytes[i] = uint8_t(RowChannel(pull.highColor, i));
        run.lowBytes[i] = uint8_t(RowChannel(pull.lowColor, i));
    }
    // Filled even when vector is set, since RowBy still needs it for the pixels left after the
    // last full block.
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t a = RowChannel(pull.highColor, i), b = RowChannel(pull.lowColor, i);
        for (int32_t m = 0; m < 256; ++m)
            for (int32_t p = 0; p < 256; ++p)
                run.result[m][i][p] = uint8_t(TwoColorChannel(p, m, a, b, high, low));
    }
}

// floor(y x reciprocal / 2^32) in 16-bit lanes, y at most 65025: the high
// half of y times the reciprocal's high half, carried into by the low part.
ORMEL_VECTOR_FORM("avx2")
static inline __m256i ScaledLanes(__m256i y, __m256i reciprocalHigh, __m256i reciprocalLow) {
    // Both this product and the sum below may wrap at 16 bits. For y = 65025 at level 255 the
    // halves are 257 and 258: low is 65281, the added part 255, the sum wraps to 0, and the carry
    // lifts 254 to the exact 255.
    const __m256i low = _mm256_mullo_epi16(y, reciprocalHigh);
    const __m256i sum = _mm256_add_epi16(low, _mm256_mulhi_epu16(y, reciprocalLow));
    // The addition carried exactly where sum < low, unsigned.
    const __m256i noCarry = _mm256_cmpeq_epi16(_mm256_max_epu16(sum, low), sum);
    // A carried lane becomes -1, so subtracting it below adds one.
    const __m256i carry = _mm256_xor_si256(noCarry, _mm256_set1_epi16(-1));
    return _mm256_sub_epi16(_mm256_mulhi_epu16(y, reciprocalHigh), carry);
}

// One pull of sixteen channel values p toward colour channel c by weights w.
ORMEL_VECTOR_FORM("avx2")
static inline __m256i PullLanes(__m256i p, __m256i c, __m256i w, __m256i reciprocalHigh,
                                __m256i reciprocalLow) {
    const __m256i difference = _mm256_sub_epi16(c, p);
    // At most 255 x 255 = 65025, which fits a lane only as unsigned; that is why the sign is set
    // aside until the end.
    const __m256i y = _mm256_mullo_epi16(_mm256_abs_epi16(difference), w);
    // Scaling the magnitude and then restoring the sign truncates toward zero, as the integer
    // division in TwoColorChannel does.
    return _mm256_sign_epi16(ScaledLanes(y, reciprocalHigh, reciprocalLow), difference);
}

// Thirty-two pixels at a time; returns how many it did.
ORMEL_VECTOR_FORM("avx2")
static int32_t TwoColorVector(const TwoColorRun& run, int32_t width, uint8_t* pixels) {
    const WidePixelShuffles shuffles = LoadWidePixelShuffles();
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i highHigh = _mm256_set1_epi16(int16_t(run.highReciprocal >> 16)),
                  highLow = _mm256_set1_epi16(int16_t(run.highReciprocal & 0xFFFF)),
                  lowHigh = _mm256_set1_epi16(int16_t(run.lowReciprocal >> 16)),
                  lowLow = _mm256_set1_epi16(int16_t(run.lowReciprocal & 0xFFFF));
    __m256i high[3], low[3];
#pragma GCC unroll 16
    for (int32_t c = 0; c < 3; ++c) {
        high[c] = _mm256_set1_epi16(run.highBytes[c]);
        low[c] = _mm256_set1_epi16(run.lowBytes[c]);
    }
    const bool spread = run.measure == kMeasureSpread;
    int32_t x = 0;
    // Only this function's copy of the pointer advances, 3 x 32 = 96 bytes a block, so the caller
    // must skip the finished pixels itself.
    for (; x + 32 <= width; x += 32, pixels += 96) {
        __m256i channel[3];
        LoadWideChannels(shuffles, pixels, channel);
        const __m256i largest = _mm256_max_epu8(_mm256_max_epu8(channel[0], channel[1]), channel[2]);
        const __m256i measure =
            spread ? _mm256_sub_epi8(largest, _mm256_min_epu8(_mm256_min_epu8(channel[0], channel[1]), channel[2]))
                   : largest;
        __m256i halves[3][2];
#pragma GCC unroll 16
        for (int32_t half = 0; half < 2; ++half) {
            // The measure is split the same way as the channels below, so each weight meets its
            // own pixel.
            const __m256i m = WidenedHalf(measure, half);
            const __m256i rest = _mm256_sub_epi16(full, m);
#pragma GCC unroll 16
            for (int32_t c = 0; c < 3; ++c) {
                const __m256i p = WidenedHalf(channel[c], half);
                // Both pulls start from the original p; feeding the first result into the second
                // would break the match with TwoColorChannel.
                halves[c][half] = _mm256_add_epi16(_mm256_add_epi16(p, PullLanes(p, high[c], m, highHigh, highLow)),
                                                   PullLanes(p, low[c], rest, lowHigh, lowLow));
            }
        }
#pragma GCC unroll 16
        // The sums already lie in 0..255, so the saturating pack changes no value.
        for (int32_t c = 0; c < 3; ++c) channel[c] = _mm256_packus_epi16(halves[c][0], halves[c][1]);
        StoreWideChannels(shuffles, channel, pixels);
    }
    return x;
}

// The measure is fixed for the run, so each measure gets a loop of its own.
template <int32_t (*Measure)(int32_t, int32_t, int32_t)>
static void RowBy(const TwoColorRun& run, int32_t width, uint8_t* pixels) {
    for (int32_t x = 0; x < width; ++x, pixels += 3) {
        // All three are read before any is written, as the measure needs the old values.
        const int32_t b = pixels[0], g = pixels[1], r = pixels[2];
        const uint8_t(&byChannel)[3][256] = run.result[Measure(b, g, r)];
        pixels[0] = byChannel[0][b];
        pixels[1] = byChannel[1][g];
        pixels[2] = byChannel[2][r];
    }
}

void TwoColorRow(const TwoColorRun& run, int32_t width, uint8_t* pixels) {
    // For a width of 70 the vector form does 64 pixels and the table the last 6, starting at byte
    // 192; below 32 the table does the whole row.
    const int32_t done = run.vector ? TwoColorVector(run, width, pixels) : 0;
    if (run.measure == kMeasureSpread) RowBy<Spread>(run, width - done, pixels + 3 * done);
    else RowBy<Value>(run, width - done, pixels + 3 * done);
}
