#include "filters/tone/hi_light/hi_light.h"

#include "filters/pixel_vectors.h"

static int32_t Capped(int64_t divisor) {
    return divisor > kHiLightDivisorCap ? kHiLightDivisorCap : int32_t(divisor);
}

HiLightDivisors HiLightDivisorsFor(int32_t strength) {
    const int64_t p = strength > kHiLightStrengthHighest ? kHiLightStrengthHighest : strength;
    return {Capped(255 - 20 * p), Capped(1024 - 80 * p), Capped(2048 - 160 * p)};
}

static int32_t Mean(const uint8_t* pixel) { return (pixel[0] + pixel[1] + pixel[2]) / 3; }

static int32_t Excess(int32_t v, int32_t m) { return v > m ? v - m : 0; }

// v with its base lift.
static int32_t Lifted(int32_t v, const HiLightDivisors& d) { return v + v * (255 - v) / d.base; }

// The extra lift that a distance from the mean gives a channel value v.
static int32_t Extra(int32_t distance, int32_t v, int32_t divisor) {
    return distance * (255 - v) / divisor;
}

static constexpr int32_t AtMost255(int32_t v) { return v > 255 ? 255 : v; }

static int32_t BlueResult(int32_t c0, int32_t shortfall, const HiLightDivisors& b) {
    return Lifted(c0, b) + Extra(shortfall, c0, b.extra);
}

static int32_t GreenResult(int32_t c1, int32_t excessOfRed, const HiLightDivisors& g,
                           const HiLightDivisors& r) {
    return Lifted(c1, g) + Extra(excessOfRed, c1, r.extra);
}

static int32_t RedWithBlue(int32_t c2, int32_t excessOfBlue, const HiLightDivisors& r,
                           const HiLightDivisors& b) {
    return Lifted(c2, r) + Extra(excessOfBlue, c2, b.halfExtra);
}

void HiLightPixel(uint8_t* pixel, int32_t redPlus, int32_t greenPlus, int32_t bluePlus) {
    const HiLightDivisors r = HiLightDivisorsFor(redPlus), g = HiLightDivisorsFor(greenPlus),
                          b = HiLightDivisorsFor(bluePlus);
    const int32_t c0 = pixel[0], c1 = pixel[1], c2 = pixel[2], m = Mean(pixel);
    pixel[0] = uint8_t(AtMost255(BlueResult(c0, Excess(m, c0), b)));
    pixel[1] = uint8_t(AtMost255(GreenResult(c1, Excess(c2, m), g, r)));
    pixel[2] = uint8_t(AtMost255(RedWithBlue(c2, Excess(c0, m), r, b) +
                                 Extra(Excess(c1, m), c2, g.extra)));
}

void PrepareHiLightRun(HiLightRun& run, int32_t redPlus, int32_t greenPlus, int32_t bluePlus) {
    const HiLightDivisors r = HiLightDivisorsFor(redPlus), g = HiLightDivisorsFor(greenPlus),
                          b = HiLightDivisorsFor(bluePlus);
    // Every divisor lies in 15..kHiLightDivisorCap, every numerator below 65536.
    run.vector = ProcessorFeaturesNow().avx2;
    run.blueBase = ExactDivisorFor(b.base);
    run.greenBase = ExactDivisorFor(g.base);
    run.redBase = ExactDivisorFor(r.base);
    run.blueExtra = ExactDivisorFor(b.extra);
    run.redExtra = ExactDivisorFor(r.extra);
    run.blueHalfExtra = ExactDivisorFor(b.halfExtra);
    run.greenExtra = ExactDivisorFor(g.extra);
    for (int32_t v = 0; v < 256; ++v) {
        for (int32_t m = 0; m < 256; ++m)
            run.blue[m][v] = uint8_t(AtMost255(BlueResult(v, Excess(m, v), b)));
        for (int32_t row = 0; row < kHiLightDistances; ++row) {
            const int32_t excess = Excess(row - kHiLightLargestDistance, 0);
            run.green[row][v] = uint8_t(AtMost255(GreenResult(v, excess, g, r)));
            run.redWithBlue[v][row] = uint8_t(AtMost255(RedWithBlue(v, excess, r, b)));
            run.redFromGreen[v][row] = uint8_t(AtMost255(Extra(excess, v, g.extra)));
        }
    }
}

// Lookups in place of a division and a comparison on every pixel.
struct ByteSums {
    uint8_t mean[3 * 255 + 1];       // [sum of the three bytes]
    uint8_t atMost255[2 * 255 + 1];  // [sum of two held entries]
};

static constexpr ByteSums kByteSums = [] {
    ByteSums sums = {};
    for (int32_t s = 0; s <= 3 * 255; ++s) sums.mean[s] = uint8_t(s / 3);
    for (int32_t s = 0; s <= 2 * 255; ++s) sums.atMost255[s] = uint8_t(AtMost255(s));
    return sums;
}();

// A divisor in 16-bit lanes.
struct WideDivisor {
    __m256i multiplier;
    __m128i shift;
};

ORMEL_VECTOR_FORM("avx2")
static inline WideDivisor Wide(const ExactDivisor& d) {
    return {_mm256_set1_epi16(int16_t(d.multiplier)), _mm_cvtsi32_si128(d.shift)};
}

// n / q in sixteen 16-bit lanes.
ORMEL_VECTOR_FORM("avx2")
static inline __m256i Divided(__m256i n, const WideDivisor& q) {
    const __m256i t = _mm256_mulhi_epu16(n, q.multiplier);
    return _mm256_srl_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(_mm256_sub_epi16(n, t), 1)), q.shift);
}

// The lift that a distance from the mean, or v itself, gives v: distance x
// (255 - v) / q.
ORMEL_VECTOR_FORM("avx2")
static inline __m256i ExtraLanes(__m256i distance, __m256i v, const WideDivisor& q) {
    return Divided(_mm256_mullo_epi16(distance, _mm256_sub_epi16(_mm256_set1_epi16(255), v)), q);
}

// Thirty-two pixels at a time; returns how many it did. The pack holds every
// sum at 255.
ORMEL_VECTOR_FORM("avx2")
static int32_t HiLightVector(const HiLightRun& run, int32_t width, uint8_t* pixels) {
    const WidePixelShuffles shuffles = LoadWidePixelShuffles();
    const WideDivisor blueBase = Wide(run.blueBase), greenBase = Wide(run.greenBase),
                      redBase = Wide(run.redBase), blueExtra = Wide(run.blueExtra),
                      redExtra = Wide(run.redExtra), blueHalfExtra = Wide(run.blueHalfExtra),
                      greenExtra = Wide(run.greenExtra);
    int32_t x = 0;
    for (; x + 32 <= width; x += 32, pixels += 96) {
        __m256i channel[3];
        LoadWideChannels(shuffles, pixels, channel);
        __m256i halves[3][2];
#pragma GCC unroll 16
        for (int32_t half = 0; half < 2; ++half) {
            __m256i c[3];
#pragma GCC unroll 16
            for (int32_t k = 0; k < 3; ++k) c[k] = WidenedHalf(channel[k], half);
            const __m256i m = MeanOfThree(c[0], c[1], c[2]);
            halves[0][half] = _mm256_add_epi16(_mm256_add_epi16(c[0], ExtraLanes(c[0], c[0], blueBase)),
                                               ExtraLanes(_mm256_subs_epu16(m, c[0]), c[0], blueExtra));
            halves[1][half] = _mm256_add_epi16(_mm256_add_epi16(c[1], ExtraLanes(c[1], c[1], greenBase)),
                                               ExtraLanes(_mm256_subs_epu16(c[2], m), c[1], redExtra));
            halves[2][half] = _mm256_add_epi16(
                _mm256_add_epi16(c[2], ExtraLanes(c[2], c[2], redBase)),
                _mm256_add_epi16(ExtraLanes(_mm256_subs_epu16(c[0], m), c[2], blueHalfExtra),
                                 ExtraLanes(_mm256_subs_epu16(c[1], m), c[2], greenExtra)));
        }
#pragma GCC unroll 16
        for (int32_t k = 0; k < 3; ++k) channel[k] = _mm256_packus_epi16(halves[k][0], halves[k][1]);
        StoreWideChannels(shuffles, channel, pixels);
    }
    return x;
}

void HiLightRow(const HiLightRun& run, int32_t width, uint8_t* pixels) {
    const int32_t done = run.vector ? HiLightVector(run, width, pixels) : 0;
    pixels += 3 * done;
    for (int32_t x = done; x < width; ++x, pixels += 3) {
        // Unsigned, so that the indices need no sign extension; a channel plus
        // fromMean is its distance's index, in range even where fromMean wraps.
        const uint32_t c0 = pixels[0], c1 = pixels[1], c2 = pixels[2];
        const uint32_t m = kByteSums.mean[c0 + c1 + c2];
        const uint32_t fromMean = uint32_t(kHiLightLargestDistance) - m;
        // All three looked up before any is stored: a store to the row could
        // otherwise alias the tables for the compiler.
        const uint8_t b = run.blue[m][c0], g = run.green[c2 + fromMean][c1];
        const uint32_t r = run.redWithBlue[c2][c0 + fromMean] + run.redFromGreen[c2][c1 + fromMean];
        pixels[0] = b;
        pixels[1] = g;
        pixels[2] = kByteSums.atMost255[r];
    }
}
