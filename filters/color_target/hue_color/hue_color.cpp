#include "filters/color_target/hue_color/hue_color.h"

#include "filters/color_target/channels.h"
#include "filters/pixel_vectors.h"

// The saturation of a colour whose largest channel is v and whose channels
// span range.
static int32_t Saturation(int32_t v, int32_t range) { return v == 0 ? 0 : range * 255 / v; }

// a * 12000 / (a + b): the share of the two excess channels a and b.
static int32_t HueShare(int32_t a, int32_t b) { return a * 12000 / (a + b); }

// The hue from each channel's excess over the smallest (at least one is 0):
// the share of the two others, spread over the third of the circle between
// their primaries; 0 for a grey. share(a, b) gives a * 12000 / (a + b).
template <typename Share>
static int32_t HueOfExcess(int32_t rx, int32_t gx, int32_t bx, Share share) {
    if (rx + gx + bx == 0) return 0;
    if (bx == 0) return share(gx, rx);
    if (rx == 0) return share(bx, gx) + 12000;
    return share(rx, bx) + 24000;
}

HueAnalysis HueOfColor(int32_t r, int32_t g, int32_t b) {
    const int32_t v = Largest(r, g, b);
    const int32_t m = Smallest(r, g, b);
    return {HueOfExcess(r - m, g - m, b - m, HueShare), Saturation(v, v - m), v};
}

static int32_t HueStep(int32_t x) { return x * (kHueHalfTurn - x) / kHueHalfTurn; }

int32_t TranslateHue(int32_t hue, int32_t target) {
    if (target >= hue) {
        const int32_t d = target - hue;
        if (d <= kHueHalfTurn) return hue + HueStep(d);
        const int32_t e = kHueFullTurn - d;
        const int32_t moved = hue - HueStep(e);
        return moved < 0 ? moved + kHueFullTurn : moved;
    }
    const int32_t d = hue - target;
    if (d < kHueHalfTurn) return hue - HueStep(d);
    const int32_t e = kHueFullTurn - d;
    const int32_t moved = hue + HueStep(e);
    return moved > kHueFullTurn ? moved - kHueFullTurn : moved;
}

// The fully saturated, fully bright colour of a hue.
static constexpr Rgb PureColor(int32_t hue) {
    if (hue <= 6000) return {255, hue * 255 / 6000, 0};
    if (hue <= 12000) return {(12000 - hue) * 255 / 6000, 255, 0};
    if (hue <= 18000) return {0, 255, (hue - 12000) * 255 / 6000};
    if (hue <= 24000) return {0, (24000 - hue) * 255 / 6000, 255};
    if (hue <= 30000) return {(hue - 24000) * 255 / 6000, 0, 255};
    return {255, 0, (36000 - hue) * 255 / 6000};
}

// A pure colour's channel toward white by the saturation, then toward black
// by the maximum.
static int32_t TowardWhite(int32_t u, int32_t saturation) { return u + (255 - u) * (255 - saturation) / 255; }
static int32_t TowardBlack(int32_t u, int32_t maximum) { return u * maximum / 255; }

static int32_t Shade(int32_t u, int32_t saturation, int32_t maximum) {
    return TowardBlack(TowardWhite(u, saturation), maximum);
}

Rgb ColorFromHue(int32_t hue, int32_t saturation, int32_t maximum) {
    const Rgb c = PureColor(hue);
    return {Shade(c.r, saturation, maximum), Shade(c.g, saturation, maximum),
            Shade(c.b, saturation, maximum)};
}

int32_t TargetHue(uint32_t color) {
    return HueOfColor(int32_t(color & 0xFF), int32_t((color >> 8) & 0xFF),
                      int32_t((color >> 16) & 0xFF))
        .hue;
}

static int32_t MixedDifference(int32_t difference, int32_t level) { return difference * level / 255; }

static uint8_t Mix(int32_t old, int32_t rebuilt, int32_t level) {
    return uint8_t(old + MixedDifference(rebuilt - old, level));
}

static int32_t NewHue(int32_t hue, int32_t targetHue, int32_t hueMode) {
    if (hueMode == kHueTranslate) return TranslateHue(hue, targetHue);
    if (hueMode == kHueUnite) return targetHue;
    return hue;
}

void HueColorPixel(uint8_t* pixel, int32_t targetHue, int32_t hueMode, int32_t level) {
    const int32_t b = pixel[0], g = pixel[1], r = pixel[2];
    const HueAnalysis a = HueOfColor(r, g, b);
    const Rgb c = ColorFromHue(NewHue(a.hue, targetHue, hueMode), a.saturation, a.maximum);
    pixel[0] = Mix(b, c.b, level);
    pixel[1] = Mix(g, c.g, level);
    pixel[2] = Mix(r, c.r, level);
}

namespace {

// The hue of a pixel whose channels exceed their smallest by rx, gx and bx:
// HueOfExcess without branches, which a picture's noise would make hard to
// predict. A grey has no excess and takes the first case.
int32_t HueByShares(const HueColorRun& run, int32_t rx, int32_t gx, int32_t bx) {
    const bool blueLeast = bx == 0, redLeast = !blueLeast && rx == 0;
    const int32_t first = blueLeast ? gx : redLeast ? bx : rx;
    const int32_t second = blueLeast ? rx : redLeast ? gx : bx;
    const int32_t start = blueLeast ? 0 : redLeast ? 12000 : 24000;
    return run.hueShare[first][second] + start;
}

// At the full level the mix gives the rebuilt colour itself, so that run
// leaves the mix out.
template <bool FullLevel>
void PlainRowAtLevel(const HueColorRun& run, int32_t width, uint8_t* pixels) {
    for (int32_t x = 0; x < width; ++x, pixels += 3) {
        const int32_t b = pixels[0], g = pixels[1], r = pixels[2];
        const int32_t v = Largest(r, g, b), m = Smallest(r, g, b);
        const uint32_t pure = run.pureColor[HueByShares(run, r - m, g - m, b - m)];
        const uint8_t* white = run.towardWhite[run.saturation[v][v - m]];
        const uint8_t* black = run.towardBlack[v];
        const int32_t cr = black[white[pure & 0xFF]], cg = black[white[pure >> 8 & 0xFF]],
                      cb = black[white[pure >> 16]];
        pixels[0] = uint8_t(FullLevel ? cb : b + run.mix[cb - b + 255]);
        pixels[1] = uint8_t(FullLevel ? cg : g + run.mix[cg - g + 255]);
        pixels[2] = uint8_t(FullLevel ? cr : r + run.mix[cr - r + 255]);
    }
}

// The vector form rests on three facts of the rebuild. Every pure colour has
// one channel at 255 and one at 0; the first is shaded to the maximum v, the
// second to the smallest channel m (255 - s is ceil(255 m / v), and that
// times v / 255 is m); only the third, the pure value p, is worked out.
// And the sector of the new hue alone says which channel is which.

// 12000 / d for every sum d of two excesses (1..510), truncated in 16.16
// fixed point: the whole part in the low half, the fraction in the high
// half; 0 for d = 0.
struct ShareFractions {
    uint32_t of[511];
};

constexpr ShareFractions BuildShareFractions() {
    ShareFractions f{};
    for (int32_t d = 1; d < 511; ++d)
        f.of[d] = uint32_t(12000 / d) | uint32_t(int64_t(12000 % d) * 65536 / d) << 16;
    return f;
}

constexpr ShareFractions kShareFractions = BuildShareFractions();

// The channels' roles in each sector of 6000 of the new hue, counted from
// the one before the first (see SectorLanes): all ones where the pure
// colour's channel (row order) is 255, and where it is neither 255 nor 0.
struct SectorRoles {
    uint8_t full[3][16];
    uint8_t pure[3][16];
};

constexpr SectorRoles BuildSectorRoles() {
    SectorRoles roles{};
    for (int32_t sector = 0; sector < 8; ++sector) {
        const Rgb c = PureColor((6000 * sector + 33000) % kHueFullTurn);
        const int32_t rowOrder[3] = {c.b, c.g, c.r};
        for (int32_t k = 0; k < 3; ++k) {
            roles.full[k][sector] = uint8_t(rowOrder[k] == 255 ? 0xFF : 0);
            roles.pure[k][sector] = uint8_t(rowOrder[k] != 255 && rowOrder[k] != 0 ? 0xFF : 0);
        }
    }
    return roles;
}

constexpr SectorRoles kSectorRoles = BuildSectorRoles();

// How the new hue comes from the old: the mode's rule, or none for a mode
// that keeps it.
enum HueChoice { kChoiceTranslate, kChoiceUnite, kChoiceKeep };

ORMEL_VECTOR_FORM("avx2")
inline __m256i Lanes16(int32_t value) { return _mm256_set1_epi16(int16_t(value)); }

// All ones where a >= b, unsigned 16-bit.
ORMEL_VECTOR_FORM("avx2")
inline __m256i AtLeast(__m256i a, __m256i b) { return _mm256_cmpeq_epi16(_mm256_max_epu16(a, b), a); }

// n / 255 for every 16-bit n.
ORMEL_VECTOR_FORM("avx2")
inline __m256i By255(__m256i n) { return _mm256_srli_epi16(_mm256_mulhi_epu16(n, Lanes16(0x8081)), 7); }

// a x 12000 / (a + b) in 16-bit lanes from the sum's truncated 12000 / d,
// whole parts in f.low and fractions in f.high: a times it falls short of
// the share by less than a / 2^16, so by at most 1, which the remainder
// shows; the remainder is then below 2d and so exact modulo 2^16. A grey's
// share, 0 over 0, is taken as 0 over 1.
ORMEL_VECTOR_FORM("avx2")
inline __m256i ShareLanes(__m256i a, __m256i sum, const LaneHalves& f) {
    const __m256i estimate = _mm256_add_epi16(_mm256_mullo_epi16(a, f.low), _mm256_mulhi_epu16(a, f.high));
    const __m256i remainder =
        _mm256_sub_epi16(_mm256_mullo_epi16(a, Lanes16(12000)), _mm256_mullo_epi16(sum, estimate));
    return _mm256_sub_epi16(estimate, AtLeast(remainder, _mm256_max_epu16(sum, Lanes16(1))));
}

// 255 - s = ceil(255 m / v) in byte lanes, by long division: eight bits of
// 256 m / v = F + R / v, so 255 m / v = F + (R - m) / v and its ceiling is F,
// or F + 1 where R > m. Where m = v (a grey, or black) every step finds the
// remainder at the divisor again: F = 255 and R = m, so 255, as the rule
// gives.
ORMEL_VECTOR_FORM("avx2")
inline __m256i PalenessBytes(__m256i maximum, __m256i minimum) {
    // Each step's remainder is the smaller of twice the last, saturated, and
    // twice the last less v, which wraps above twice the last where below
    // 0; the bit is 1 where it is the second.
    __m256i remainder = minimum, quotient = _mm256_setzero_si256();
#pragma GCC unroll 16
    for (int32_t bit = 0; bit < 8; ++bit) {
        const __m256i less = _mm256_sub_epi8(remainder, _mm256_sub_epi8(maximum, remainder));
        remainder = _mm256_min_epu8(_mm256_adds_epu8(remainder, remainder), less);
        quotient = _mm256_sub_epi8(_mm256_add_epi8(quotient, quotient), _mm256_cmpeq_epi8(remainder, less));
    }
    // F + 1, less 1 where R <= m.
    return _mm256_add_epi8(_mm256_sub_epi8(quotient, _mm256_set1_epi8(-1)),
                           _mm256_cmpeq_epi8(_mm256_max_epu8(minimum, remainder), minimum));
}

// From here on a hue is held 18000 less, in signed 16-bit lanes, so that two
// compare in one step.

// x (18000 - x) / 18000 for x in 0..18000, given x and 18000 - x: the top of
// the product (2x times 2 (18000 - x) over 2^16) times 2^30 / 18000,
// truncated, falls short by less than 1, which the remainder modulo 2^16
// shows (it stays below 36000).
ORMEL_VECTOR_FORM("avx2")
inline __m256i HueStepLanes(__m256i x, __m256i rest) {
    const __m256i half = Lanes16(kHueHalfTurn);
    const __m256i top = _mm256_mulhi_epu16(_mm256_add_epi16(x, x), _mm256_add_epi16(rest, rest));
    const __m256i estimate = _mm256_mulhi_epu16(top, Lanes16(59652));
    const __m256i remainder = _mm256_sub_epi16(_mm256_mullo_epi16(x, rest), _mm256_mullo_epi16(estimate, half));
    return _mm256_sub_epi16(estimate, AtLeast(remainder, half));
}

// TranslateHue of a hue and target held 18000 less: the new hue plus 6000,
// from 1500 to 46499, not taken back into the turn (SectorLanes needs it not).
ORMEL_VECTOR_FORM("avx2")
inline __m256i TranslatedLanes(__m256i hue, __m256i target) {
    const __m256i turn = Lanes16(kHueFullTurn), half = Lanes16(kHueHalfTurn);
    // The way up from the hue to the target less half the turn, -18000..17999
    // (exact modulo 2^16): at most 0 where up is the shorter way, and its
    // size is 18000 less the shorter way x.
    const __m256i centred = _mm256_add_epi16(_mm256_sub_epi16(_mm256_sub_epi16(target, hue), half),
                                             _mm256_and_si256(_mm256_cmpgt_epi16(hue, target), turn));
    const __m256i rest = _mm256_abs_epi16(centred);
    const __m256i step = HueStepLanes(_mm256_sub_epi16(half, rest), rest);
    return _mm256_add_epi16(_mm256_sub_epi16(hue, _mm256_sign_epi16(step, centred)), Lanes16(kHueHalfTurn + 6000));
}

// The sector of 6000 of a hue given 6000 more (below 60000), counted from
// the one before the first, and its pure value p, the one channel of its
// pure colour that is neither 255 nor 0 (or either at a sector's edge). The
// sector is the hue / 6000 as hue x 44740 >> 28, and p = u x 255 / 6000 =
// (u + u / 16) / 25 for u the hue's way into a rising sector or out of a
// falling one, as (u + u / 16) x 41944 >> 20; both exact over their ranges.
struct HueSector {
    __m256i sector;
    __m256i pure;
};

ORMEL_VECTOR_FORM("avx2")
inline HueSector SectorLanes(__m256i hue) {
    const __m256i sectorWidth = Lanes16(6000);
    const __m256i sector = _mm256_srli_epi16(_mm256_mulhi_epu16(hue, Lanes16(44740)), 12);
    const __m256i into = _mm256_sub_epi16(hue, _mm256_mullo_epi16(sector, sectorWidth));
    // The odd sectors counted so are the rising ones.
    const __m256i rising = _mm256_srai_epi16(_mm256_slli_epi16(sector, 15), 15);
    const __m256i u = _mm256_blendv_epi8(_mm256_sub_epi16(sectorWidth, into), into, rising);
    const __m256i pure = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(u, _mm256_srli_epi16(u, 4)), Lanes16(41944)), 4);
    return {sector, pure};
}

// The pure value p shaded: toward white by 255 - s, toward black by v.
ORMEL_VECTOR_FORM("avx2")
inline __m256i ShadedLanes(__m256i pure, __m256i paleness, __m256i maximum) {
    const __m256i white = _mm256_add_epi16(pure, By255(_mm256_mullo_epi16(_mm256_sub_epi16(Lanes16(255), pure), paleness)));
    return By255(_mm256_mullo_epi16(white, maximum));
}

// old + (rebuilt - old) x level / 255, the quotient truncated toward zero.
ORMEL_VECTOR_FORM("avx2")
inline __m256i MixedLanes(__m256i old, __m256i rebuilt, __m256i level) {
    const __m256i difference = _mm256_sub_epi16(rebuilt, old);
    return _mm256_add_epi16(old, _mm256_sign_epi16(By255(_mm256_mullo_epi16(_mm256_abs_epi16(difference), level)), difference));
}

// The sector and pure value of a new hue as newHueOfExcesses holds them.
ORMEL_VECTOR_FORM("avx2")
inline __m256i NewHueEntries(const HueSector& sector) {
    return _mm256_or_si256(_mm256_slli_epi16(sector.sector, 8), sector.pure);
}

// newHueOfExcesses, sixteen second excesses at a time: each pair's share by
// its sum's fraction, the third's start added, the new hue by the mode, and
// its sector and pure value. The run's pixels then look their new hue up,
// which spares each block the share, the translation and the sector.
template <HueChoice Choice>
ORMEL_VECTOR_FORM("avx2")
void FillNewHues(HueColorRun& hueRun) {
    const __m256i target = Lanes16(hueRun.targetHue - kHueHalfTurn);
    const __m256i lanes = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    alignas(32) uint16_t sums[16];
    alignas(32) uint32_t fractions[16];
    for (int32_t third = 0; third < 3; ++third)
        for (int32_t first = 0; first < 256; ++first)
            for (int32_t from = 0; from < 256; from += 16) {
                const __m256i a = Lanes16(first);
                const __m256i sum = _mm256_add_epi16(a, _mm256_add_epi16(lanes, Lanes16(from)));
                _mm256_store_si256(reinterpret_cast<__m256i*>(sums), sum);
                LookUpLaneEntries(kShareFractions.of, sums, fractions);
                const __m256i hue = _mm256_add_epi16(ShareLanes(a, sum, LaneHalvesOf(fractions)),
                                                     Lanes16(12000 * third - kHueHalfTurn));
                const __m256i moved = Choice == kChoiceTranslate ? TranslatedLanes(hue, target)
                                                                 : _mm256_add_epi16(hue, Lanes16(kHueHalfTurn + 6000));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(&hueRun.newHueOfExcesses[third][first][from]),
                                    NewHueEntries(SectorLanes(moved)));
            }
}

// What a vector run holds in registers.
struct VectorRun {
    WidePixelShuffles shuffles;
    __m256i level;
    HueSector united;  // the target's sector and pure value, for unite
    const uint16_t* newHues;  // newHueOfExcesses
};

// The pixels of one stretch of a row, taken apart: per 32 pixels their
// channels, largest and smallest channels and 255 - s; where their new hue
// is looked up (the third of the turn, the first excess and the second)
// and what is found there; then its sector and the shaded pure value.
constexpr int32_t kStretchBlocks = 8;

struct Stretch {
    __m256i channel[kStretchBlocks][3];
    __m256i maximum[kStretchBlocks];
    __m256i minimum[kStretchBlocks];
    __m256i paleness[kStretchBlocks];
    alignas(32) uint32_t index[kStretchBlocks][2][16];
    alignas(32) uint16_t newHue[kStretchBlocks][2][16];
    __m256i sector[kStretchBlocks];
    __m256i pure[kStretchBlocks];
};

// The channels of block b of the stretch and what they give before any
// lookup.
template <HueChoice Choice>
ORMEL_VECTOR_FORM("avx2")
__attribute__((always_inline)) inline void AnalysedBlock(const VectorRun& run, const uint8_t* pixels, Stretch& stretch, int32_t b) {
    __m256i* channel = stretch.channel[b];
    LoadWideChannels(run.shuffles, pixels, channel);
    const __m256i minimum = _mm256_min_epu8(_mm256_min_epu8(channel[0], channel[1]), channel[2]);
    stretch.maximum[b] = _mm256_max_epu8(_mm256_max_epu8(channel[0], channel[1]), channel[2]);
    stretch.minimum[b] = minimum;
    if constexpr (Choice == kChoiceUnite) {
        stretch.paleness[b] = PalenessBytes(stretch.maximum[b], minimum);
        return;
    }
    // HueOfExcess's choice of the two excesses that share the hue, and the
    // third of the turn they span (0, 1 or 2).
    const __m256i zero = _mm256_setzero_si256();
    const __m256i bx = _mm256_sub_epi8(channel[0], minimum), gx = _mm256_sub_epi8(channel[1], minimum),
                  rx = _mm256_sub_epi8(channel[2], minimum);
    const __m256i blueLeast = _mm256_cmpeq_epi8(bx, zero);
    const __m256i redLeast = _mm256_andnot_si256(blueLeast, _mm256_cmpeq_epi8(rx, zero));
    const __m256i first = _mm256_blendv_epi8(_mm256_blendv_epi8(rx, bx, redLeast), gx, blueLeast);
    const __m256i second = _mm256_blendv_epi8(_mm256_blendv_epi8(bx, gx, redLeast), rx, blueLeast);
    const __m256i third = _mm256_add_epi8(_mm256_add_epi8(_mm256_set1_epi8(2), redLeast), _mm256_add_epi8(blueLeast, blueLeast));
    // third << 16 | first << 8 | second in 32-bit lanes: each half's lanes
    // 0-3 and 8-11, then 4-7 and 12-15, the order LookUpLaneEntries undoes.
#pragma GCC unroll 16
    for (int32_t half = 0; half < 2; ++half) {
        const __m256i pair = half ? _mm256_unpackhi_epi8(second, first) : _mm256_unpacklo_epi8(second, first);
        const __m256i thirds = WidenedHalf(third, half);
        uint32_t* index = stretch.index[b][half];
        _mm256_store_si256(reinterpret_cast<__m256i*>(index), _mm256_unpacklo_epi16(pair, thirds));
        _mm256_store_si256(reinterpret_cast<__m256i*>(index + 8), _mm256_unpackhi_epi16(pair, thirds));
    }
}

inline void LookUpNewHues(const VectorRun& run, Stretch& stretch, int32_t b) {
#pragma GCC unroll 16
    for (int32_t half = 0; half < 2; ++half)
        LookUpLaneEntries(run.newHues, stretch.index[b][half], stretch.newHue[b][half]);
}

// The sector of block b's new hues and their pure values shaded.
template <HueChoice Choice>
ORMEL_VECTOR_FORM("avx2")
__attribute__((always_inline)) inline void ShadedBlock(const VectorRun& run, Stretch& stretch, int32_t b) {
    const __m256i paleness = stretch.paleness[b];
    __m256i sectors[2], shaded[2];
#pragma GCC unroll 16
    for (int32_t half = 0; half < 2; ++half) {
        const __m256i v = WidenedHalf(stretch.maximum[b], half);
        HueSector sector = run.united;
        if constexpr (Choice != kChoiceUnite) {
            const __m256i found = _mm256_load_si256(reinterpret_cast<const __m256i*>(stretch.newHue[b][half]));
            sector = {_mm256_srli_epi16(found, 8), _mm256_and_si256(found, Lanes16(0xFF))};
        }
        sectors[half] = sector.sector;
        shaded[half] = ShadedLanes(sector.pure, WidenedHalf(paleness, half), v);
    }
    stretch.sector[b] = _mm256_packus_epi16(sectors[0], sectors[1]);
    stretch.pure[b] = _mm256_packus_epi16(shaded[0], shaded[1]);
}

// Block b rebuilt by its sectors, mixed with the old pixels and stored.
template <bool FullLevel>
ORMEL_VECTOR_FORM("avx2")
__attribute__((always_inline)) inline void StoredBlock(const VectorRun& run, const Stretch& stretch, int32_t b, uint8_t* pixels) {
    __m256i rebuilt[3];
#pragma GCC unroll 16
    for (int32_t k = 0; k < 3; ++k) {
        const __m256i full = _mm256_shuffle_epi8(
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kSectorRoles.full[k]))),
            stretch.sector[b]);
        const __m256i isPure = _mm256_shuffle_epi8(
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kSectorRoles.pure[k]))),
            stretch.sector[b]);
        rebuilt[k] = _mm256_blendv_epi8(_mm256_blendv_epi8(stretch.minimum[b], stretch.maximum[b], full),
                                        stretch.pure[b], isPure);
        if constexpr (!FullLevel) {
            const __m256i old = stretch.channel[b][k];
            rebuilt[k] = _mm256_packus_epi16(MixedLanes(WidenedHalf(old, 0), WidenedHalf(rebuilt[k], 0), run.level),
                                             MixedLanes(WidenedHalf(old, 1), WidenedHalf(rebuilt[k], 1), run.level));
        }
    }
    StoreWideChannels(run.shuffles, rebuilt, pixels);
}

// Up to kStretchBlocks blocks of 32 pixels in place, in three loops: each
// loop's steps are short and independent, so that the processor overlaps
// them where one loop over everything would wait on its long chain. With a
// hue to look up, the middle loop looks each block's new hues up while it
// works out the saturation and shading of the block before.
template <HueChoice Choice, bool FullLevel>
ORMEL_VECTOR_FORM("avx2")
inline void VectorStretch(const VectorRun& run, int32_t blocks, uint8_t* pixels, Stretch& stretch) {
    for (int32_t b = 0; b < blocks; ++b) AnalysedBlock<Choice>(run, pixels + 96 * b, stretch, b);
    if constexpr (Choice == kChoiceUnite) {
        for (int32_t b = 0; b < blocks; ++b) ShadedBlock<Choice>(run, stretch, b);
    } else {
        LookUpNewHues(run, stretch, 0);
        for (int32_t b = 0; b < blocks; ++b) {
            if (b + 1 < blocks) LookUpNewHues(run, stretch, b + 1);
            stretch.paleness[b] = PalenessBytes(stretch.maximum[b], stretch.minimum[b]);
            ShadedBlock<Choice>(run, stretch, b);
        }
    }
    for (int32_t b = 0; b < blocks; ++b) StoredBlock<FullLevel>(run, stretch, b, pixels + 96 * b);
}

// The whole row, stretch by stretch; the last few pixels through a block of
// their own, of which only they are copied back.
template <HueChoice Choice, bool FullLevel>
ORMEL_VECTOR_FORM("avx2")
void VectorRowOf(const HueColorRun& hueRun, int32_t width, uint8_t* pixels) {
    VectorRun run;
    run.shuffles = LoadWidePixelShuffles();
    run.level = Lanes16(hueRun.level);
    run.united = SectorLanes(Lanes16(hueRun.targetHue + 6000));
    run.newHues = &hueRun.newHueOfExcesses[0][0][0];
    Stretch stretch;
    int32_t x = 0;
    while (x + 32 <= width) {
        const int32_t blocks = (width - x) / 32 < kStretchBlocks ? (width - x) / 32 : kStretchBlocks;
        VectorStretch<Choice, FullLevel>(run, blocks, pixels, stretch);
        x += 32 * blocks;
        pixels += 96 * blocks;
    }
    if (x >= width) return;
    uint8_t block[96] = {};
    const size_t bytes = size_t(width - x) * 3;
    __builtin_memcpy(block, pixels, bytes);
    VectorStretch<Choice, FullLevel>(run, 1, block, stretch);
    __builtin_memcpy(pixels, block, bytes);
}

template <HueChoice Choice>
void VectorRowBy(const HueColorRun& run, int32_t width, uint8_t* pixels) {
    if (run.fullLevel) VectorRowOf<Choice, true>(run, width, pixels);
    else VectorRowOf<Choice, false>(run, width, pixels);
}

}  // namespace

void PrepareHueColorRun(HueColorRun& run, bool vector, uint32_t targetColor, int32_t hueMode, int32_t level) {
    const int32_t heldLevel = level < 0 ? 0 : level > 255 ? 255 : level;
    run.vector = vector;
    run.fullLevel = heldLevel == 255;
    run.hueMode = hueMode;
    run.targetHue = TargetHue(targetColor);
    run.level = heldLevel;
    if (vector) {
        if (hueMode == kHueTranslate) FillNewHues<kChoiceTranslate>(run);
        else if (hueMode != kHueUnite) FillNewHues<kChoiceKeep>(run);
        return;
    }
    for (int32_t v = 0; v < 256; ++v)
        for (int32_t range = 0; range < 256; ++range)
            run.saturation[v][range] = uint8_t(range > v ? 0 : Saturation(v, range));
    for (int32_t a = 0; a < 256; ++a)
        for (int32_t b = 0; b < 256; ++b)
            run.hueShare[a][b] = uint16_t(a + b == 0 ? 0 : HueShare(a, b));
    for (int32_t hue = 0; hue < kHueFullTurn; ++hue) {
        const Rgb c = PureColor(NewHue(hue, run.targetHue, hueMode));
        run.pureColor[hue] = uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16;
    }
    for (int32_t i = 0; i < 256; ++i)
        for (int32_t u = 0; u < 256; ++u) {
            run.towardWhite[i][u] = uint8_t(TowardWhite(u, i));
            run.towardBlack[i][u] = uint8_t(TowardBlack(u, i));
        }
    for (int32_t d = -255; d <= 255; ++d) run.mix[d + 255] = int16_t(MixedDifference(d, heldLevel));
}

void HueColorRow(const HueColorRun& run, int32_t width, uint8_t* pixels) {
    if (!run.vector) {
        if (run.fullLevel) PlainRowAtLevel<true>(run, width, pixels);
        else PlainRowAtLevel<false>(run, width, pixels);
    } else if (run.hueMode == kHueTranslate) {
        VectorRowBy<kChoiceTranslate>(run, width, pixels);
    } else if (run.hueMode == kHueUnite) {
        VectorRowBy<kChoiceUnite>(run, width, pixels);
    } else {
        VectorRowBy<kChoiceKeep>(run, width, pixels);
    }
}
