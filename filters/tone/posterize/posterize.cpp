/*
 * Maps every channel byte to one of a few levels. Preparation derives step and unit from the level
 * index, fills a 256-entry table and, where possible, the constants for the SSE2 form. A row then
 * goes through the vector form in blocks of sixteen bytes, and the table finishes the rest.
 */
#include "filters/tone/posterize/posterize.h"

#include <emmintrin.h>

#include "frame/processor.h"

PosterizeLevels PosterizeLevelsFor(int32_t levelIndex) {
    // In 64 bits: levelIndex + 2 must not overflow for a damaged record.
    const int64_t levels = int64_t(levelIndex) + 2;
    // The zero step returned here must never reach a division, so callers test usable first.
    if (levels < 2 || levels > kPosterizeMostLevels) return {0, 0, 0, false};
    const int32_t n = int32_t(levels);
    // Four levels give step 63 and unit 85.
    return {n, 255 / n, 255 / (n - 1), true};
}

// With step 63 and unit 85, v = 100 gives q = 1 and 85; v = 200 gives q = 3 and 255 + 2, held at
// 255.
int32_t PosterizeChannel(int32_t v, int32_t step, int32_t unit) {
    const int32_t q = v / step;
    const int32_t correction = q == 0 ? 0 : q - 1;
    const int32_t t = q * unit + correction;
    return t > 255 ? 255 : t;
}

void PosterizeTable(const PosterizeLevels& levels, uint8_t* table) {
    for (int32_t v = 0; v < 256; ++v)
        table[v] = uint8_t(levels.usable ? PosterizeChannel(v, levels.step, levels.unit) : v);
}

void PreparePosterizeRun(PosterizeRun& run, int32_t levelIndex) {
    const PosterizeLevels levels = PosterizeLevelsFor(levelIndex);
    PosterizeTable(levels, run.table);
    // A step of 1, from 128 levels up, would need the reciprocal 65536, which does not fit 16
    // bits.
    run.vector = levels.usable && levels.step >= 2 && ProcessorFeaturesNow().sse2;
    // Rounded up so that exact multiples keep their quotient: for step 63, 63 x 1041 >> 16 is 1,
    // where 1040 would give 0.
    run.reciprocal = uint16_t(run.vector ? (65536 + levels.step - 1) / levels.step : 0);
    run.unit = uint16_t(run.vector ? levels.unit : 0);
}

static void PosterizeBytes(const uint8_t* table, int32_t count, uint8_t* bytes) {
    for (int32_t i = 0; i < count; ++i) bytes[i] = table[bytes[i]];
}

// Sixteen bytes at a time in 16-bit lanes: q = v / step, then q x unit plus
// the correction q - 1 (none for q = 0), which the pack holds at 255.
ORMEL_VECTOR_FORM("sse2")
static int32_t PosterizeVector(const PosterizeRun& run, int32_t count, uint8_t* bytes) {
    const __m128i reciprocal = _mm_set1_epi16(int16_t(run.reciprocal));
    const __m128i unit = _mm_set1_epi16(int16_t(run.unit));
    const __m128i one = _mm_set1_epi16(1), zero = _mm_setzero_si128();
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        __m128i halves[2] = {_mm_unpacklo_epi8(v, zero), _mm_unpackhi_epi8(v, zero)};
#pragma GCC unroll 16
        for (__m128i& half : halves) {
            const __m128i q = _mm_mulhi_epu16(half, reciprocal);
            // The saturating subtraction keeps q = 0 at 0. With q at most 127 and unit at most
            // 255, a lane stays below 32768, as the signed input of the pack requires.
            half = _mm_add_epi16(_mm_mullo_epi16(q, unit), _mm_subs_epu16(q, one));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i), _mm_packus_epi16(halves[0], halves[1]));
    }
    return i;
}

void PosterizeRow(const PosterizeRun& run, int32_t width, uint8_t* pixels) {
    const int32_t bytes = width * 3;
    const int32_t done = run.vector ? PosterizeVector(run, bytes, pixels) : 0;
    PosterizeBytes(run.table, bytes - done, pixels + done);
}
