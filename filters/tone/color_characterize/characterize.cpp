#include "filters/tone/color_characterize/characterize.h"

#include "filters/pixel_vectors.h"

void CharacterizePixel(const uint8_t* in, uint8_t* out) {
    const int32_t c0 = in[0], c1 = in[1], c2 = in[2];
    if (c0 == c1 && c1 == c2) {
        out[0] = out[1] = out[2] = uint8_t(CharacterizeGrey(c0));
        return;
    }
    const int32_t m = (c0 + c1 + c2) / 3;
    out[0] = uint8_t(CharacterizeChannel(c0, m));
    out[1] = uint8_t(CharacterizeChannel(c1, m));
    out[2] = uint8_t(CharacterizeChannel(c2, m));
}

namespace {

// The result of every (mean, channel) pair and of every grey, built by the
// compiler from the direct rules above.
struct CharacterizeTables {
    uint8_t channel[256][256];
    uint8_t grey[256];
};

constexpr CharacterizeTables BuildTables() {
    CharacterizeTables tables{};
    for (int32_t m = 0; m < 256; ++m)
        for (int32_t v = 0; v < 256; ++v) tables.channel[m][v] = uint8_t(CharacterizeChannel(v, m));
    for (int32_t g = 0; g < 256; ++g) tables.grey[g] = uint8_t(CharacterizeGrey(g));
    return tables;
}

constexpr CharacterizeTables kTables = BuildTables();

void PlainRow(int32_t width, uint8_t* pixels) {
    for (int32_t x = 0; x < width; ++x, pixels += 3) {
        const int32_t c0 = pixels[0], c1 = pixels[1], c2 = pixels[2];
        if (c0 == c1 && c1 == c2) {
            pixels[0] = pixels[1] = pixels[2] = kTables.grey[c0];
            continue;
        }
        const uint8_t* byMean = kTables.channel[(c0 + c1 + c2) / 3];
        pixels[0] = byMean[c0];
        pixels[1] = byMean[c1];
        pixels[2] = byMean[c2];
    }
}

// The power of two that takes a divisor d of a share to 128..255, and 100 /
// d so scaled, rounded up in 16-bit fixed point: a distance t times the
// power, times the reciprocal, over 2^16 is the share 100 t / d exactly. It
// exceeds 100 t / d by less than t / 2^16, and a quotient by d that is not
// whole stands at least 1 / d below the next whole number, which is more for
// every t up to 128 and d up to 255 (t d < 2^16).
constexpr int32_t ScaleOf(int32_t d) {
    int32_t scale = 1;
    while (d * scale < 128) scale *= 2;
    return scale;
}

constexpr uint32_t ShareReciprocal(int32_t d) {
    return d == 0 ? 0 : uint32_t(((100 << 16) + d * ScaleOf(d) - 1) / (d * ScaleOf(d)));
}

// The reciprocals of a pixel's two divisors in one word, looked up by its
// mean, or at 256 for a grey: the low half for the channels below the mean
// (the mean), the high half for those above it (255 - mean, 127 for a grey).
struct DivisorReciprocals {
    uint32_t byMean[257];
};

constexpr DivisorReciprocals BuildDivisorReciprocals() {
    DivisorReciprocals r{};
    for (int32_t m = 0; m < 256; ++m) r.byMean[m] = ShareReciprocal(m) | ShareReciprocal(255 - m) << 16;
    r.byMean[256] = ShareReciprocal(127) * 0x10001u;
    return r;
}

constexpr DivisorReciprocals kDivisorReciprocals = BuildDivisorReciprocals();

// ScaleOf a divisor found from its high and from its low four bits, one
// vpshufb each: the smaller of the two is the divisor's scale. 255 stands for
// a nibble of 0, which tells nothing, and so for a divisor of 0, which no
// share divides by.
struct ScaleShuffles {
    uint8_t byHigh[16];
    uint8_t byLow[16];
};

constexpr ScaleShuffles BuildScaleShuffles() {
    ScaleShuffles s{};
    s.byHigh[0] = s.byLow[0] = 255;
    for (int32_t n = 1; n < 16; ++n) {
        s.byHigh[n] = uint8_t(ScaleOf(16 * n));
        s.byLow[n] = uint8_t(ScaleOf(n));
    }
    return s;
}

constexpr ScaleShuffles kScaleShuffles = BuildScaleShuffles();

// What one pixel's mean fixes for its three channels, in byte lanes. A grey
// pixel takes the colour rule with mean 127, except that its channels above
// 127 share by 127 as well.
struct LaneMean {
    __m256i mean;
    __m256i belowScale;  // ScaleOf the mean
    __m256i aboveScale;  // ScaleOf 255 - mean, of 127 for a grey
    __m256i unmoved;     // the result of a channel equal to the mean
};

// ScaleOf every byte (255 for 0).
ORMEL_VECTOR_FORM("avx2")
inline __m256i ScaleBytes(__m256i d) {
    const __m256i nibble = _mm256_set1_epi8(15);
    const __m256i byHigh = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kScaleShuffles.byHigh)));
    const __m256i byLow = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kScaleShuffles.byLow)));
    return _mm256_min_epu8(_mm256_shuffle_epi8(byHigh, _mm256_and_si256(_mm256_srli_epi16(d, 4), nibble)),
                           _mm256_shuffle_epi8(byLow, _mm256_and_si256(d, nibble)));
}

// Each pixel's index into kDivisorReciprocals in the 16-bit lanes of the
// even bytes ([0]) and of the odd ones ([1]), and the entries found there.
struct LaneReciprocalIndices {
    alignas(32) uint16_t index[2][16];
    alignas(32) uint32_t entries[2][16];
};

ORMEL_VECTOR_FORM("avx2")
inline LaneMean LaneMeanOf(const __m256i channel[3], LaneReciprocalIndices& indices) {
    __m256i means[2];
#pragma GCC unroll 16
    for (int32_t half = 0; half < 2; ++half)
        means[half] = MeanOfThree(WidenedHalf(channel[0], half), WidenedHalf(channel[1], half),
                                  WidenedHalf(channel[2], half));
    const __m256i grey = _mm256_and_si256(_mm256_cmpeq_epi8(channel[0], channel[1]),
                                          _mm256_cmpeq_epi8(channel[1], channel[2]));
    const __m256i mid = _mm256_set1_epi8(127);
    const __m256i mean = _mm256_blendv_epi8(_mm256_packus_epi16(means[0], means[1]), mid, grey);
    // 255 - mean is mean with every bit flipped; grey is -1 in its lanes.
    const __m256i aboveDivisor = _mm256_add_epi8(_mm256_xor_si256(mean, _mm256_set1_epi8(-1)), grey);
    // A grey's mean is 127, and 129 more is the grey entry.
    const __m256i lowBytes = _mm256_set1_epi16(0xFF), greyStep = _mm256_set1_epi16(129);
    _mm256_store_si256(reinterpret_cast<__m256i*>(indices.index[0]),
                       _mm256_add_epi16(_mm256_and_si256(mean, lowBytes), _mm256_and_si256(grey, greyStep)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(indices.index[1]),
                       _mm256_add_epi16(_mm256_srli_epi16(mean, 8),
                                        _mm256_and_si256(_mm256_srli_epi16(grey, 8), greyStep)));
    return {mean, ScaleBytes(mean), ScaleBytes(aboveDivisor), _mm256_sub_epi8(mean, _mm256_cmpeq_epi8(mean, mid))};
}

inline void LookUpReciprocals(LaneReciprocalIndices& indices) {
#pragma GCC unroll 16
    for (int32_t parity = 0; parity < 2; ++parity)
        LookUpLaneEntries(kDivisorReciprocals.byMean, indices.index[parity], indices.entries[parity]);
}

// All ones where channel v is at or above its pixel's mean. Above the mean
// the rule is the one below it mirrored: v and the mean taken from 255
// (v ^ mirror), the result given back to 255.
ORMEL_VECTOR_FORM("avx2")
inline __m256i MirrorOf(const LaneMean& m, __m256i v) { return _mm256_cmpeq_epi8(_mm256_max_epu8(v, m.mean), v); }

// The reciprocal of each lane's divisor: below the mean (the entries' low
// halves) or above it (their high halves), as its 16-bit lane's mask says.
ORMEL_VECTOR_FORM("avx2")
inline __m256i ReciprocalLanes(const LaneHalves& r, __m256i mirror) {
    return _mm256_blendv_epi8(r.low, r.high, mirror);
}

// The shares in percent of one channel v of thirty-two pixels, worked out in
// 16-bit lanes of the even and of the odd bytes.
ORMEL_VECTOR_FORM("avx2")
inline __m256i ShareLanes(const LaneMean& m, const LaneHalves reciprocals[2], __m256i v) {
    const __m256i lowBytes = _mm256_set1_epi16(0xFF);
    const __m256i mirror = MirrorOf(m, v);
    // The mean taken the same way as v, less v.
    const __m256i distance = _mm256_sub_epi8(_mm256_xor_si256(m.mean, mirror), _mm256_xor_si256(v, mirror));
    const __m256i scale = _mm256_blendv_epi8(m.belowScale, m.aboveScale, mirror);
    // Each byte's mask over its whole 16-bit lane.
    const __m256i evenMirror = _mm256_srai_epi16(_mm256_slli_epi16(mirror, 8), 8);
    const __m256i oddMirror = _mm256_srai_epi16(mirror, 8);
    const __m256i evenShare = _mm256_mulhi_epu16(
        _mm256_mullo_epi16(_mm256_and_si256(distance, lowBytes), _mm256_and_si256(scale, lowBytes)),
        ReciprocalLanes(reciprocals[0], evenMirror));
    const __m256i oddShare =
        _mm256_mulhi_epu16(_mm256_mullo_epi16(_mm256_srli_epi16(distance, 8), _mm256_srli_epi16(scale, 8)),
                           ReciprocalLanes(reciprocals[1], oddMirror));
    return _mm256_or_si256(evenShare, _mm256_slli_epi16(oddShare, 8));
}

// The results of one channel v of thirty-two pixels with their shares.
ORMEL_VECTOR_FORM("avx2")
inline __m256i ResultLanes(const LaneMean& m, __m256i v, __m256i share) {
    const __m256i lowBytes = _mm256_set1_epi16(0xFF);
    const __m256i mirror = MirrorOf(m, v);
    const __m256i base = _mm256_xor_si256(v, mirror);
    // base x share / 100 in the even and the odd bytes' lanes, as n x 5243 >> 19:
    // exact for every product up to 255 x 100.
    const __m256i hundredth = _mm256_set1_epi16(5243);
    const __m256i evenPart = _mm256_srli_epi16(
        _mm256_mulhi_epu16(_mm256_maddubs_epi16(base, _mm256_and_si256(share, lowBytes)), hundredth), 3);
    const __m256i oddPart = _mm256_slli_epi16(
        _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_maddubs_epi16(base, _mm256_andnot_si256(lowBytes, share)), hundredth), 3),
        8);
    const __m256i moved = _mm256_sub_epi8(base, _mm256_or_si256(evenPart, oddPart));
    const __m256i nudged = _mm256_subs_epu8(moved, _mm256_set1_epi8(1));
    return _mm256_blendv_epi8(_mm256_xor_si256(nudged, mirror), m.unmoved, _mm256_cmpeq_epi8(v, m.mean));
}

// The pixels of one stretch of a row, taken apart: every 32 pixels' channels,
// shares and mean values one vector each.
constexpr int32_t kStretchBlocks = 8;

struct Stretch {
    __m256i channel[kStretchBlocks][3];
    __m256i share[kStretchBlocks][3];
    LaneMean mean[kStretchBlocks];
    LaneReciprocalIndices reciprocals[kStretchBlocks];
};

// Thirty-two pixels at a time; returns how many it did. Each stretch is
// taken apart, its shares and its results worked out channel vector by
// channel vector and put back together in four loops: each loop's steps are
// short and independent, so that the processor overlaps them where one loop
// over everything would wait on its long chain of steps. The shares' loop
// looks each block's reciprocals up while it works out the block before.
ORMEL_VECTOR_FORM("avx2")
int32_t VectorRow(int32_t width, uint8_t* pixels) {
    const WidePixelShuffles shuffles = LoadWidePixelShuffles();
    Stretch stretch;
    int32_t x = 0;
    while (x + 32 <= width) {
        const int32_t blocks = (width - x) / 32 < kStretchBlocks ? (width - x) / 32 : kStretchBlocks;
        for (int32_t b = 0; b < blocks; ++b) {
            LoadWideChannels(shuffles, pixels + 96 * b, stretch.channel[b]);
            stretch.mean[b] = LaneMeanOf(stretch.channel[b], stretch.reciprocals[b]);
        }
        LookUpReciprocals(stretch.reciprocals[0]);
        for (int32_t b = 0; b < blocks; ++b) {
            if (b + 1 < blocks) LookUpReciprocals(stretch.reciprocals[b + 1]);
            const LaneHalves reciprocals[2] = {LaneHalvesOf(stretch.reciprocals[b].entries[0]),
                                               LaneHalvesOf(stretch.reciprocals[b].entries[1])};
#pragma GCC unroll 16
            for (int32_t k = 0; k < 3; ++k)
                stretch.share[b][k] = ShareLanes(stretch.mean[b], reciprocals, stretch.channel[b][k]);
        }
        for (int32_t b = 0; b < blocks; ++b)
#pragma GCC unroll 16
            for (int32_t k = 0; k < 3; ++k)
                stretch.channel[b][k] = ResultLanes(stretch.mean[b], stretch.channel[b][k], stretch.share[b][k]);
        for (int32_t b = 0; b < blocks; ++b) StoreWideChannels(shuffles, stretch.channel[b], pixels + 96 * b);
        x += 32 * blocks;
        pixels += 96 * blocks;
    }
    return x;
}

}  // namespace

void PrepareCharacterizeRun(CharacterizeRun& run) { run.vector = ProcessorFeaturesNow().avx2; }

void CharacterizeRow(const CharacterizeRun& run, int32_t width, uint8_t* pixels) {
    const int32_t done = run.vector ? VectorRow(width, pixels) : 0;
    PlainRow(width - done, pixels + 3 * done);
}
