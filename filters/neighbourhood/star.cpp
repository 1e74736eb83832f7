#include "filters/neighbourhood/star.h"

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
void SumLines(const RowSums& sums, const uint8_t* row, ptrdiff_t stride, int32_t m,
              ptrdiff_t count) {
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

}  // namespace

void StarRow(const StarRun& run, const PaddedImage& image, int32_t y, uint8_t* output,
             void* work) {
    const ptrdiff_t width = image.width, count = 3 * width;
    if (width == 0) return;
    const RowSums sums = SumsFor(work, count, y);
    const uint8_t* row = PaddedPixel(image, 0, y);
    if (y < 2) SumLines(sums, row, image.stride, run.margin, count);
    else CarryLines(sums, row, image.stride, run.margin, count);
    SumRow(sums.horizontal, row, run.margin, count);
    if (run.larger) CombineRow<true>(run, sums, row, width, output);
    else CombineRow<false>(run, sums, row, width, output);
}
