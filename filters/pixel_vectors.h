// Sixteen row pixels (48 bytes: blue, green, red each) taken apart into one
// vector per channel and put back together, for the kernels' vector forms
// (SSSE3, and thirty-two pixels for AVX2), and the channels widened to
// 16-bit lanes with their mean. Include only from a source whose vector
// forms are chosen at run time.
#pragma once

#include <stdint.h>
#include <immintrin.h>

#include "frame/processor.h"

// Where each byte goes between the three vectors of the pixels and the three
// of the channels; 0x80 takes none.
struct ChannelShuffles {
    uint8_t gather[3][3][16];   // [channel][pixel vector][pixel]
    uint8_t scatter[3][3][16];  // [pixel vector][channel][byte]
};

inline constexpr ChannelShuffles kChannelShuffles = [] {
    ChannelShuffles s = {};
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t k = 0; k < 3; ++k)
            for (int32_t j = 0; j < 16; ++j) {
                const int32_t from = 3 * j + c, to = 16 * k + j;
                s.gather[c][k][j] = uint8_t(from / 16 == k ? from % 16 : 0x80);
                s.scatter[k][c][j] = uint8_t(to % 3 == c ? to / 3 : 0x80);
            }
    return s;
}();

// The shuffles in registers, loaded once per row.
struct PixelShuffles {
    __m128i gather[3][3];
    __m128i scatter[3][3];
};

ORMEL_VECTOR_FORM("ssse3")
inline PixelShuffles LoadPixelShuffles() {
    PixelShuffles s;
#pragma GCC unroll 16
    for (int32_t a = 0; a < 3; ++a)
#pragma GCC unroll 16
        for (int32_t b = 0; b < 3; ++b) {
            s.gather[a][b] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kChannelShuffles.gather[a][b]));
            s.scatter[a][b] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kChannelShuffles.scatter[a][b]));
        }
    return s;
}

// channels[c] = channel c of the sixteen pixels at `pixels`.
ORMEL_VECTOR_FORM("ssse3")
inline void LoadChannels(const PixelShuffles& s, const uint8_t* pixels, __m128i channels[3]) {
    __m128i in[3];
#pragma GCC unroll 16
    for (int32_t k = 0; k < 3; ++k) in[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16 * k));
#pragma GCC unroll 16
    for (int32_t c = 0; c < 3; ++c)
        channels[c] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(in[0], s.gather[c][0]),
                                                _mm_shuffle_epi8(in[1], s.gather[c][1])),
                                   _mm_shuffle_epi8(in[2], s.gather[c][2]));
}

// Writes the sixteen pixels whose channels are channels[0..2].
ORMEL_VECTOR_FORM("ssse3")
inline void StoreChannels(const PixelShuffles& s, const __m128i channels[3], uint8_t* pixels) {
#pragma GCC unroll 16
    for (int32_t k = 0; k < 3; ++k)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 16 * k),
                         _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(channels[0], s.scatter[k][0]),
                                                   _mm_shuffle_epi8(channels[1], s.scatter[k][1])),
                                      _mm_shuffle_epi8(channels[2], s.scatter[k][2])));
}

// The same for thirty-two pixels (AVX2): the first sixteen in the low
// halves of the registers, the next sixteen in the high halves, so that the
// shuffles stay within each half.
struct WidePixelShuffles {
    __m256i gather[3][3];
    __m256i scatter[3][3];
};

ORMEL_VECTOR_FORM("avx2")
inline WidePixelShuffles LoadWidePixelShuffles() {
    WidePixelShuffles s;
#pragma GCC unroll 16
    for (int32_t a = 0; a < 3; ++a)
#pragma GCC unroll 16
        for (int32_t b = 0; b < 3; ++b) {
            s.gather[a][b] = _mm256_broadcastsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(kChannelShuffles.gather[a][b])));
            s.scatter[a][b] = _mm256_broadcastsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(kChannelShuffles.scatter[a][b])));
        }
    return s;
}

ORMEL_VECTOR_FORM("avx2")
inline void LoadWideChannels(const WidePixelShuffles& s, const uint8_t* pixels, __m256i channels[3]) {
    __m256i in[3];
#pragma GCC unroll 16
    for (int32_t k = 0; k < 3; ++k)
        in[k] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(pixels + 48 + 16 * k),
                                    reinterpret_cast<const __m128i*>(pixels + 16 * k));
#pragma GCC unroll 16
    for (int32_t c = 0; c < 3; ++c)
        channels[c] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(in[0], s.gather[c][0]),
                                                      _mm256_shuffle_epi8(in[1], s.gather[c][1])),
                                      _mm256_shuffle_epi8(in[2], s.gather[c][2]));
}

ORMEL_VECTOR_FORM("avx2")
inline void StoreWideChannels(const WidePixelShuffles& s, const __m256i channels[3], uint8_t* pixels) {
#pragma GCC unroll 16
    for (int32_t k = 0; k < 3; ++k)
        _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(pixels + 48 + 16 * k),
                             reinterpret_cast<__m128i*>(pixels + 16 * k),
                             _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(channels[0], s.scatter[k][0]),
                                                             _mm256_shuffle_epi8(channels[1], s.scatter[k][1])),
                                             _mm256_shuffle_epi8(channels[2], s.scatter[k][2])));
}

// Bytes 0-7 (half 0) or 8-15 (half 1) of every 128-bit lane in 16-bit lanes;
// a pack of the two halves restores the order.
ORMEL_VECTOR_FORM("ssse3")
inline __m128i WidenedHalf(__m128i bytes, int32_t half) {
    const __m128i zero = _mm_setzero_si128();
    return half ? _mm_unpackhi_epi8(bytes, zero) : _mm_unpacklo_epi8(bytes, zero);
}

ORMEL_VECTOR_FORM("avx2")
inline __m256i WidenedHalf(__m256i bytes, int32_t half) {
    const __m256i zero = _mm256_setzero_si256();
    return half ? _mm256_unpackhi_epi8(bytes, zero) : _mm256_unpacklo_epi8(bytes, zero);
}

// The mean of three bytes in 16-bit lanes: their sum x 21846 >> 16 is the
// sum / 3 for every such sum.
ORMEL_VECTOR_FORM("ssse3")
inline __m128i MeanOfThree(__m128i a, __m128i b, __m128i c) {
    return _mm_mulhi_epu16(_mm_add_epi16(_mm_add_epi16(a, b), c), _mm_set1_epi16(21846));
}

ORMEL_VECTOR_FORM("avx2")
inline __m256i MeanOfThree(__m256i a, __m256i b, __m256i c) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_add_epi16(a, b), c), _mm256_set1_epi16(21846));
}

// A 32-bit entry of a table for each of sixteen 16-bit lanes, whose indices
// are `index`, split back into the lanes: each entry's low half and high
// half. The entries are looked up one by one, since a gather is slower, and
// best a block ahead of their use, so that the loads and stores overlap the
// vector work of the block before.
struct LaneHalves {
    __m256i low;
    __m256i high;
};

// Stores the entries in the order of the words of each half of the lanes:
// lanes 0-3 and 8-11, then 4-7 and 12-15; indices in that order give their
// entries in the lanes' own.
template <typename Entry, typename Index>
inline void LookUpLaneEntries(const Entry* table, const Index index[16], Entry entries[16]) {
#pragma GCC unroll 16
    for (int32_t lane = 0; lane < 16; ++lane)
        entries[(lane & 3) | (lane & 4) << 1 | (lane & 8) >> 1] = table[index[lane]];
}

ORMEL_VECTOR_FORM("avx2")
inline LaneHalves LaneHalvesOf(const uint32_t entries[16]) {
    const __m256i first = _mm256_load_si256(reinterpret_cast<const __m256i*>(entries));
    const __m256i second = _mm256_load_si256(reinterpret_cast<const __m256i*>(entries + 8));
    // Each 128-bit half's low halves into its low eight bytes, high halves into its high.
    const __m256i split = _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15));
    const __m256i firstSplit = _mm256_shuffle_epi8(first, split), secondSplit = _mm256_shuffle_epi8(second, split);
    return {_mm256_unpacklo_epi64(firstSplit, secondSplit), _mm256_unpackhi_epi64(firstSplit, secondSplit)};
}
