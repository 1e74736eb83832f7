#include "filters/neighbourhood/star.h"

#include <immintrin.h>

#include "frame/processor.h"

// Sum of the samples at the odd distances 1, 3, ..., m on both sides of p
// along a line whose next pixel lies `step` bytes on.
static int32_t LineSum(const uint8_t* p, ptrdiff_t step, int32_t m) {
    int32_t sum = 0;
    for (int32_t d = 1; d <= m; d += 2) sum += p[d * step] + p[-d * step];
    return sum;
}

void StarMean(const uint8_t* source, ptrdiff_t stride, int32_t n, uint8_t* mean) {
    const int32_t m = 2 * n - 1;
    for (int32_t c = 0; c < 3; ++c) {
        const uint8_t* s = source + c;
        const int32_t sum = s[0] + LineSum(s, 3, m) + LineSum(s, stride, m) +
                            LineSum(s, stride + 3, m) + LineSum(s, stride - 3, m);
        mean[c] = uint8_t(sum / (8 * n + 1));
    }
}

StarRun StarRunFor(int32_t range, bool larger, bool keepBlue, bool keepGreen, bool keepRed) {
    StarRun run = {};
    run.range = range < 1 ? 1 : range;
    run.keep[0] = keepBlue;
    run.keep[1] = keepGreen;
    run.keep[2] = keepRed;
    run.larger = larger;
    if (run.range > kLargestStarRange) {
        run.margin = -1;
        return run;
    }
    run.margin = 2 * run.range - 1;
    // With 2^shift >= 255 d^2 and reciprocal = ceil(2^shift / d), the product
    // errs by less than one d-th for every sum up to 255 d; the reciprocal,
    // below 510 d + 1, fits 32 bits up to the largest range.
    const uint64_t d = uint64_t(8 * run.range + 1);
    while ((uint64_t(1) << run.shift) < 255 * d * d) ++run.shift;
    run.reciprocal = uint32_t(((uint64_t(1) << run.shift) + d - 1) / d);
    run.vector = run.range <= kLargestVectorStarRange && ProcessorFeaturesNow().avx2;
    run.laneReciprocal = uint16_t(65535 / d);
    return run;
}

static uint8_t Combine(const StarRun& run, int32_t c, uint8_t mean, uint8_t value) {
    if (run.keep[c]) return value;
    if (run.larger) return mean > value ? mean : value;
    return mean < value ? mean : value;
}

void StarPixel(const StarRun& run, const uint8_t* source, ptrdiff_t stride, uint8_t* output) {
    uint8_t mean[3];
    StarMean(source, stride, run.range, mean);
    for (int32_t c = 0; c < 3; ++c) output[c] = Combine(run, c, mean[c], source[c]);
}

namespace {

// The work memory of a row: per column and channel (index 3x + c), the
// vertical, down-right (through (x - d, y - d) and (x + d, y + d)) and
// up-right (through (x + d, y - d) and (x - d, y + d)) sums of the latest
// row of either parity, then the horizontal sums of the row at hand.
struct RowSums {
    int32_t* vertical;
    int32_t* downRight;
    int32_t* upRight;
    int32_t* horizontal;
};

RowSums SumsFor(void* work, ptrdiff_t count, int32_t row) {
    int32_t* sums = static_cast<int32_t*>(work);
    int32_t* parity = sums + (row & 1) * 3 * count;
    return {parity, parity + count, parity + 2 * count, sums + 6 * count};
}

// The first row of a parity: every line summed from its samples.
template <typename Sums>
void SumLines(const Sums& sums, const uint8_t* row, ptrdiff_t stride, int32_t m, ptrdiff_t count) {
    for (ptrdiff_t i = 0; i < count; ++i) {
        sums.vertical[i] = LineSum(row + i, stride, m);
        sums.downRight[i] = LineSum(row + i, stride + 3, m);
        sums.upRight[i] = LineSum(row + i, stride - 3, m);
    }
}

// Any later row: each sum carried from row y - 2, where the sample m rows
// below enters and the one m + 2 rows above leaves; the diagonals also move
// two columns, so a down-right line that starts at the left edge or an
// up-right one that starts at the right edge is summed anew.
void CarryLines(const RowSums& sums, const uint8_t* row, ptrdiff_t stride, int32_t m,
                ptrdiff_t count) {
    const uint8_t* __restrict enters = row + m * stride;
    const uint8_t* __restrict leaves = row - (m + 2) * stride;
    const ptrdiff_t m3 = 3 * ptrdiff_t(m), edge = count < 6 ? count : 6;
    int32_t* __restrict vertical = sums.vertical;
    int32_t* __restrict downRight = sums.downRight;
    int32_t* __restrict upRight = sums.upRight;
    for (ptrdiff_t i = 0; i < count; ++i) vertical[i] += enters[i] - leaves[i];
    for (ptrdiff_t i = count - 1; i >= 6; --i)
        downRight[i] = downRight[i - 6] + enters[i + m3] - leaves[i - m3 - 6];
    for (ptrdiff_t i = 0; i < edge; ++i) downRight[i] = LineSum(row + i, stride + 3, m);
    for (ptrdiff_t i = 0; i < count - 6; ++i)
        upRight[i] = upRight[i + 6] + enters[i - m3] - leaves[i + m3 + 6];
    for (ptrdiff_t i = count - edge; i < count; ++i) upRight[i] = LineSum(row + i, stride - 3, m);
}

// The row's horizontal sums, each from the one two columns back.
void SumRow(int32_t* __restrict horizontal, const uint8_t* __restrict row, int32_t m,
            ptrdiff_t count) {
    const ptrdiff_t m3 = 3 * ptrdiff_t(m), edge = count < 6 ? count : 6;
    for (ptrdiff_t i = 0; i < edge; ++i) horizontal[i] = LineSum(row + i, 3, m);
    for (ptrdiff_t i = 6; i < count; ++i)
        horizontal[i] = horizontal[i - 6] + row[i + m3] - row[i - m3 - 6];
}

// Mean of every channel from its five parts, combined with the value read;
// the kept channels written back as read.
template <bool Larger>
void CombineRow(const StarRun& run, const RowSums& sums, const uint8_t* __restrict row,
                ptrdiff_t width, uint8_t* __restrict output) {
    const int32_t* __restrict vertical = sums.vertical;
    const int32_t* __restrict downRight = sums.downRight;
    const int32_t* __restrict upRight = sums.upRight;
    const int32_t* __restrict horizontal = sums.horizontal;
    const uint32_t reciprocal = run.reciprocal;
    const int32_t shift = run.shift;
    uint32_t keepMask[3];
    for (int32_t c = 0; c < 3; ++c) keepMask[c] = run.keep[c] ? 0xFF : 0;
    for (ptrdiff_t x = 0; x < width; ++x)
        for (int32_t c = 0; c < 3; ++c) {
            const ptrdiff_t i = 3 * x + c;
            const uint32_t value = row[i];
            const uint32_t sum =
                uint32_t(int32_t(value) + horizontal[i] + vertical[i] + downRight[i] + upRight[i]);
            const uint32_t mean = uint32_t((uint64_t(sum) * reciprocal) >> shift);
            const uint32_t changed =
                Larger ? (mean > value ? mean : value) : (mean < value ? mean : value);
            output[i] = uint8_t((value & keepMask[c]) | (changed & ~keepMask[c]));
        }
}

// The vector form's work memory, in 16-bit lanes: the same line sums as
// RowSums, then the row's running sums.
struct LaneSums {
    uint16_t* vertical;
    uint16_t* downRight;
    uint16_t* upRight;
};

LaneSums LaneSumsFor(void* work, ptrdiff_t count, int32_t row) {
    uint16_t* parity = static_cast<uint16_t*>(work) + (row & 1) * 3 * count;
    return {parity, parity + count, parity + 2 * count};
}

// The running sums of a row take count + 6m + 6 lanes beside the six line
// sums' count each.
bool LaneSumsFit(ptrdiff_t count, int32_t m) {
    return 2 * (7 * count + 6 * ptrdiff_t(m) + 6) <= count / 3 * kStarWorkBytesPerColumn;
}

uint16_t* RunningSumsOf(void* work, ptrdiff_t count) { return static_cast<uint16_t*>(work) + 6 * count; }

// Sixteen bytes at p, each in a 16-bit lane.
ORMEL_VECTOR_FORM("avx2")
inline __m256i WideBytes(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

ORMEL_VECTOR_FORM("avx2")
inline __m256i LoadLanes(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

ORMEL_VECTOR_FORM("avx2")
inline void StoreLanes(uint16_t* p, __m256i lanes) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), lanes); }

// CarryLines in 16-bit lanes, sixteen samples at a time: the down-right sums
// from the right end, so that each block reads the sums of row y - 2 before
// they are replaced, the up-right ones from the left end. The sums wrap
// modulo 2^16, and each stays below it.
ORMEL_VECTOR_FORM("avx2")
void CarryLaneLines(const LaneSums& sums, const uint8_t* row, ptrdiff_t stride, int32_t m, ptrdiff_t count) {
    const uint8_t* enters = row + m * stride;
    const uint8_t* leaves = row - (m + 2) * stride;
    const ptrdiff_t m3 = 3 * ptrdiff_t(m), edge = count < 6 ? count : 6;
    uint16_t* vertical = sums.vertical;
    uint16_t* downRight = sums.downRight;
    uint16_t* upRight = sums.upRight;
    ptrdiff_t i = 0;
    for (; i + 16 <= count; i += 16)
        StoreLanes(vertical + i, _mm256_sub_epi16(_mm256_add_epi16(LoadLanes(vertical + i), WideBytes(enters + i)),
                                                  WideBytes(leaves + i)));
    for (; i < count; ++i) vertical[i] = uint16_t(vertical[i] + enters[i] - leaves[i]);
    for (i = count - 16; i >= 6; i -= 16)
        StoreLanes(downRight + i, _mm256_sub_epi16(_mm256_add_epi16(LoadLanes(downRight + i - 6),
                                                                    WideBytes(enters + i + m3)),
                                                   WideBytes(leaves + i - m3 - 6)));
    for (i += 15; i >= 6; --i) downRight[i] = uint16_t(downRight[i - 6] + enters[i + m3] - leaves[i - m3 - 6]);
    for (i = 0; i < edge; ++i) downRight[i] = uint16_t(LineSum(row + i, stride + 3, m));
    for (i = 0; i + 16 <= count - 6; i += 16)
        StoreLanes(upRight + i, _mm256_sub_epi16(_mm256_add_epi16(LoadLanes(upRight + i + 6),
                                                                  WideBytes(enters + i - m3)),
                                                 WideBytes(leaves + i + m3 + 6)));
    for (; i < count - 6; ++i) upRight[i] = uint16_t(upRight[i + 6] + enters[i - m3] - leaves[i + m3 + 6]);
    for (i = count - edge; i < count; ++i) upRight[i] = uint16_t(LineSum(row + i, stride - 3, m));
}

// running[k] = the sum of every sixth sample of the row from index
// k - 3m - 6 back: each chain of one channel and one column parity starts at
// 0 in the first six, so that the horizontal sum at i is
// running[i + 6m + 6] - running[i]. Eight lanes at a time, each block's
// lanes adding those six back in the block and before it. The blocks form
// one chain of dependent steps, so CombineLanes advances the scan a little
// ahead of the block it combines, and the chain runs beside its work.
struct RunningScan {
    uint16_t* running;
    const uint8_t* from;
    ptrdiff_t length;
    ptrdiff_t next;
    __m128i previous;
};

ORMEL_VECTOR_FORM("avx2")
RunningScan StartRunningSums(uint16_t* running, const uint8_t* row, int32_t m, ptrdiff_t count) {
    const uint8_t* from = row - 3 * ptrdiff_t(m) - 6;
    for (ptrdiff_t k = 0; k < 6; ++k) running[k] = 0;
    running[6] = from[6];
    running[7] = from[7];
    return {running, from, count + 6 * ptrdiff_t(m) + 6, 8,
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(running))};
}

// The running sums up to index `until`, all of them once it reaches the end.
ORMEL_VECTOR_FORM("avx2")
inline void AdvanceRunningSums(RunningScan& scan, ptrdiff_t until) {
    // Lanes 2..7 of the block before for lanes 0..5, then its lanes 2 and 3
    // for lanes 6 and 7, which add lanes 0 and 1 of their own block too.
    const __m128i before = _mm_setr_epi8(4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 4, 5, 6, 7);
    const ptrdiff_t end = until < scan.length ? until : scan.length;
    for (; scan.next + 8 <= end; scan.next += 8) {
        const __m128i x = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(scan.from + scan.next)));
        scan.previous = _mm_add_epi16(_mm_add_epi16(x, _mm_slli_si128(x, 12)), _mm_shuffle_epi8(scan.previous, before));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(scan.running + scan.next), scan.previous);
    }
    if (until < scan.length) return;
    for (; scan.next < scan.length; ++scan.next)
        scan.running[scan.next] = uint16_t(scan.running[scan.next - 6] + scan.from[scan.next]);
}

// CombineRow in 16-bit lanes: the mean is sum x 65535 / d >> 16, at most 1
// short of sum / d, then corrected by the remainder. Sixteen samples at i,
// `keep` their kept channels.
template <bool Larger>
ORMEL_VECTOR_FORM("avx2")
inline void CombineBlock(const LaneSums& sums, const uint16_t* running, ptrdiff_t span, const uint8_t* row,
                         ptrdiff_t i, __m256i divisor, __m256i reciprocal, __m256i keep, uint8_t* output) {
    const __m256i value = WideBytes(row + i);
    const __m256i horizontal = _mm256_sub_epi16(LoadLanes(running + i + span), LoadLanes(running + i));
    const __m256i sum = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_add_epi16(value, horizontal), LoadLanes(sums.vertical + i)),
        _mm256_add_epi16(LoadLanes(sums.downRight + i), LoadLanes(sums.upRight + i)));
    const __m256i estimate = _mm256_mulhi_epu16(sum, reciprocal);
    const __m256i remainder = _mm256_sub_epi16(sum, _mm256_mullo_epi16(estimate, divisor));
    const __m256i mean =
        _mm256_sub_epi16(estimate, _mm256_cmpeq_epi16(_mm256_max_epu16(remainder, divisor), remainder));
    const __m256i changed = Larger ? _mm256_max_epu16(mean, value) : _mm256_min_epu16(mean, value);
    const __m256i lanes = _mm256_blendv_epi8(changed, value, keep);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(output + i),
                     _mm_packus_epi16(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1)));
}

// Every sample of the row, three blocks at a time so that each keeps the
// channel rule of its own phase. Meanwhile the row that the next row's carry
// takes in, `upcoming`, is fetched into the cache: read once, after the
// whole picture has been read in, it would otherwise come from memory while
// the carry waits for it.
template <bool Larger>
ORMEL_VECTOR_FORM("avx2")
void CombineLanes(const StarRun& run, const LaneSums& rowSums, RunningScan scan, const uint8_t* row,
                  const uint8_t* upcoming, ptrdiff_t count, uint8_t* output) {
    const LaneSums sums = rowSums;
    const uint16_t* running = scan.running;
    // Far enough ahead that the block's sums are stored before it loads them.
    constexpr ptrdiff_t kScanAhead = 64;
    const int32_t d = 8 * run.range + 1;
    const ptrdiff_t span = 6 * ptrdiff_t(run.margin) + 6;
    const __m256i divisor = _mm256_set1_epi16(int16_t(d)), reciprocal = _mm256_set1_epi16(int16_t(run.laneReciprocal));
    // The kept channels of a block whose first sample is channel `phase`.
    __m256i keep[3];
    for (int32_t phase = 0; phase < 3; ++phase) {
        alignas(32) int16_t lanes[16];
        for (int32_t k = 0; k < 16; ++k) lanes[k] = run.keep[(phase + k) % 3] ? -1 : 0;
        keep[phase] = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
    }
    const __m256i keep0 = keep[0], keep1 = keep[1], keep2 = keep[2];
    ptrdiff_t i = 0;
    for (; i + 48 <= count; i += 48) {
        AdvanceRunningSums(scan, i + span + 48 + kScanAhead);
        _mm_prefetch(reinterpret_cast<const char*>(upcoming + i), _MM_HINT_T0);
        CombineBlock<Larger>(sums, running, span, row, i, divisor, reciprocal, keep0, output);
        CombineBlock<Larger>(sums, running, span, row, i + 16, divisor, reciprocal, keep1, output);
        CombineBlock<Larger>(sums, running, span, row, i + 32, divisor, reciprocal, keep2, output);
    }
    for (int32_t phase = 0; i + 16 <= count; i += 16, ++phase) {
        AdvanceRunningSums(scan, i + span + 16 + kScanAhead);
        CombineBlock<Larger>(sums, running, span, row, i, divisor, reciprocal, keep[phase], output);
    }
    AdvanceRunningSums(scan, scan.length);
    for (; i < count; ++i) {
        const int32_t value = row[i];
        const int32_t sum = uint16_t(value + running[i + span] - running[i] + sums.vertical[i] +
                                     sums.downRight[i] + sums.upRight[i]);
        const int32_t mean = sum / d;
        const int32_t changed = Larger ? (mean > value ? mean : value) : (mean < value ? mean : value);
        output[i] = uint8_t(run.keep[i % 3] ? value : changed);
    }
}

void LaneRow(const StarRun& run, const PaddedImage& image, int32_t y, uint8_t* output, void* work,
             ptrdiff_t count) {
    const LaneSums sums = LaneSumsFor(work, count, y);
    const uint8_t* row = PaddedPixel(image, 0, y);
    if (y < 2) SumLines(sums, row, image.stride, run.margin, count);
    else CarryLaneLines(sums, row, image.stride, run.margin, count);
    const RunningScan scan = StartRunningSums(RunningSumsOf(work, count), row, run.margin, count);
    const uint8_t* upcoming = y + 1 < image.height ? row + (run.margin + 1) * image.stride : row;
    if (run.larger) CombineLanes<true>(run, sums, scan, row, upcoming, count, output);
    else CombineLanes<false>(run, sums, scan, row, upcoming, count, output);
}

}  // namespace

void StarRow(const StarRun& run, const PaddedImage& image, int32_t y, uint8_t* output,
             void* work) {
    const ptrdiff_t width = image.width, count = 3 * width;
    if (width == 0) return;
    if (run.vector && LaneSumsFit(count, run.margin)) {
        LaneRow(run, image, y, output, work, count);
        return;
    }
    const RowSums sums = SumsFor(work, count, y);
    const uint8_t* row = PaddedPixel(image, 0, y);
    if (y < 2) SumLines(sums, row, image.stride, run.margin, count);
    else CarryLines(sums, row, image.stride, run.margin, count);
    SumRow(sums.horizontal, row, run.margin, count);
    if (run.larger) CombineRow<true>(run, sums, row, width, output);
    else CombineRow<false>(run, sums, row, width, output);
}
