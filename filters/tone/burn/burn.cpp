/*
 * Darkens each channel by an amount that grows with the darkness of the pixel's mean and of the
 * channel itself, over a divisor taken from the level. BurnPixel works this out directly for one
 * pixel. For whole rows PrepareBurnRun must fill a run first; BurnRow then sends blocks of sixteen
 * pixels through BurnVector where the run allows it and looks the rest up in the run's table.
 */
#include "filters/tone/burn/burn.h"

#include "filters/pixel_vectors.h"

BurnDivisors BurnDivisorsFor(int32_t burnLevel) {
    // One step past either end spoils a divisor: level 12 would make blue 255 - 32 x 8 = -1, and
    // level -12 would make red 384 - 24 x 16 = 0.
    const int32_t level = burnLevel < kBurnLevelLowest    ? kBurnLevelLowest
                          : burnLevel > kBurnLevelHighest ? kBurnLevelHighest
                                                          : burnLevel;
    const int32_t cold = level < 4 ? 4 - level : 0;
    const int32_t warm = level > 4 ? level - 4 : 0;
    return {cold, warm, {255 + 255 * cold - 32 * warm, 255, 384 + 255 * warm - 24 * cold}};
}

static int32_t Mean(const uint8_t* pixel) { return (pixel[0] + pixel[1] + pixel[2]) / 3; }

int32_t BurnChannel(int32_t v, int32_t m, int32_t q) {
    // A channel brighter than the mean burns by the mean's darkness squared. With v = 100, m = 120
    // and q = 255 the burn is 135 x 155 / 255 = 82, which leaves 18.
    const int32_t floor = v < m ? v : m;
    const int32_t burned = v - (255 - m) * (255 - floor) / q;
    return burned < 0 ? 0 : burned;
}

void BurnPixel(uint8_t* pixel, int32_t burnLevel) {
    const BurnDivisors d = BurnDivisorsFor(burnLevel);
    const int32_t m = Mean(pixel);
    const int32_t results[3] = {BurnChannel(pixel[0], m, d.divisor[0]),
                                BurnChannel(pixel[1], m, d.divisor[1]),
                                BurnChannel(pixel[2], m, d.divisor[2])};
    for (int32_t i = 0; i < 3; ++i) pixel[i] = uint8_t(results[i]);
}

void PrepareBurnRun(BurnRun& run, int32_t burnLevel) {
    const BurnDivisors d = BurnDivisorsFor(burnLevel);
    // Filled even when the vector form is chosen, because BurnRow takes the last width % 16 pixels
    // from it.
    for (int32_t m = 0; m < 256; ++m)
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t v = 0; v < 256; ++v)
                run.burned[m][i][v] = uint8_t(BurnChannel(v, m, d.divisor[i]));
    // Every divisor of a held level lies in 24..4080.
    for (int32_t i = 0; i < 3; ++i) run.divisors[i] = ExactDivisorFor(d.divisor[i]);
    run.vector = ProcessorFeaturesNow().ssse3;
}

// A channel's divisor as the vector form uses it.
struct LaneDivisor {
    __m128i multiplier;
    __m128i shift;
};

// Eight channels v of pixels with means m, in 16-bit lanes, burned with the
// channel's divisor.
ORMEL_VECTOR_FORM("ssse3")
static inline __m128i BurnLanes(const LaneDivisor& divisor, __m128i v, __m128i m) {
    const __m128i full = _mm_set1_epi16(255);
    // The product is at most 255 x 255 = 65025, so its low 16 bits hold it whole as an unsigned
    // number.
    const __m128i n = _mm_mullo_epi16(_mm_sub_epi16(full, m), _mm_sub_epi16(full, _mm_min_epi16(v, m)));
    const __m128i t = _mm_mulhi_epu16(n, divisor.multiplier);
    // t + (n - t) / 2 gives half of n + t without forming that sum, which could pass 16 bits.
    const __m128i q = _mm_srl_epi16(_mm_add_epi16(t, _mm_srli_epi16(_mm_sub_epi16(n, t), 1)), divisor.shift);
    // The saturating subtraction stops at 0, as the clamp in BurnChannel does.
    return _mm_subs_epu16(v, q);
}

// Sixteen pixels at a time; returns how many it did.
ORMEL_VECTOR_FORM("ssse3")
static int32_t BurnVector(const BurnRun& run, int32_t width, uint8_t* pixels) {
    // Held in locals: the row's stores could otherwise alias the run for the compiler.
    const PixelShuffles shuffles = LoadPixelShuffles();
    LaneDivisor divisors[3];
#pragma GCC unroll 16
    for (int32_t c = 0; c < 3; ++c)
        divisors[c] = {_mm_set1_epi16(int16_t(run.divisors[c].multiplier)), _mm_cvtsi32_si128(run.divisors[c].shift)};
    int32_t x = 0;
    for (; x + 16 <= width; x += 16, pixels += 48) {
        __m128i channel[3];
        LoadChannels(shuffles, pixels, channel);
        __m128i burned[3][2];
#pragma GCC unroll 16
        for (int32_t half = 0; half < 2; ++half) {
            __m128i lanes[3];
#pragma GCC unroll 16
            for (int32_t c = 0; c < 3; ++c) lanes[c] = WidenedHalf(channel[c], half);
            const __m128i m = MeanOfThree(lanes[0], lanes[1], lanes[2]);
#pragma GCC unroll 16
            for (int32_t c = 0; c < 3; ++c) burned[c][half] = BurnLanes(divisors[c], lanes[c], m);
        }
#pragma GCC unroll 16
        for (int32_t c = 0; c < 3; ++c) channel[c] = _mm_packus_epi16(burned[c][0], burned[c][1]);
        StoreChannels(shuffles, channel, pixels);
    }
    return x;
}

void BurnRow(const BurnRun& run, int32_t width, uint8_t* pixels) {
    const int32_t done = run.vector ? BurnVector(run, width, pixels) : 0;
    // At width 40 the vector form does 32 pixels and the loop below the other 8.
    pixels += 3 * done;
    for (int32_t x = done; x < width; ++x, pixels += 3) {
        const uint8_t(&byMean)[3][256] = run.burned[Mean(pixels)];
        const uint8_t b = byMean[0][pixels[0]], g = byMean[1][pixels[1]], r = byMean[2][pixels[2]];
        pixels[0] = b;
        pixels[1] = g;
        pixels[2] = r;
    }
}
