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
    // errs by less than one d-th for every sum up to 255 d.
    const uint64_t d = uint64_t(8 * run.range + 1);
    while ((uint64_t(1) << run.shift) < 255 * d * d) ++run.shift;
    run.reciprocal = ((uint64_t(1) << run.shift) + d - 1) / d;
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

// The line sums of one row parity, per column and channel (index 3x + c).
struct LineSums {
    int32_t* vertical;
    int32_t* downRight;  // through (x - d, y - d) and (x + d, y + d)
    int32_t* upRight;    // through (x + d, y - d) and (x - d, y + d)
};

LineSums SumsOfParity(void* work, ptrdiff_t count, int32_t row) {
    int32_t* sums = static_cast<int32_t*>(work) + (row & 1) * 3 * count;
    return {sums, sums + count, sums + 2 * count};
}

void DirectDownRight(const LineSums& sums, const uint8_t* row, ptrdiff_t stride, int32_t m,
                     ptrdiff_t x) {
    for (int32_t c = 0; c < 3; ++c) sums.downRight[3 * x + c] = LineSum(row + 3 * x + c, stride + 3, m);
}

void DirectUpRight(const LineSums& sums, const uint8_t* row, ptrdiff_t stride, int32_t m,
                   ptrdiff_t x) {
    for (int32_t c = 0; c < 3; ++c) sums.upRight[3 * x + c] = LineSum(row + 3 * x + c, stride - 3, m);
}

}  // namespace

void StarRow(const StarRun& run, const PaddedImage& image, int32_t y, uint8_t* output,
             void* work) {
    const ptrdiff_t width = image.width, count = 3 * width, stride = image.stride;
    const int32_t m = run.margin;
    if (width == 0) return;
    const LineSums sums = SumsOfParity(work, count, y);
    const uint8_t* row = PaddedPixel(image, 0, y);

    if (y < 2) {
        // The first row of each parity: every sum from its samples.
        for (ptrdiff_t i = 0; i < count; ++i) sums.vertical[i] = LineSum(row + i, stride, m);
        for (ptrdiff_t x = 0; x < width; ++x) {
            DirectDownRight(sums, row, stride, m, x);
            DirectUpRight(sums, row, stride, m, x);
        }
    } else {
        // From row y - 2: the sample m rows below enters, the one m + 2 rows
        // above leaves; the diagonals also move two columns.
        const uint8_t* enters = row + m * stride;
        const uint8_t* leaves = row - (m + 2) * stride;
        for (ptrdiff_t i = 0; i < count; ++i) sums.vertical[i] += enters[i] - leaves[i];
        for (ptrdiff_t i = count - 1; i >= 6; --i)
            sums.downRight[i] = sums.downRight[i - 6] + enters[i + 3 * m] - leaves[i - 3 * m - 6];
        for (ptrdiff_t x = 0; x < 2 && x < width; ++x) DirectDownRight(sums, row, stride, m, x);
        for (ptrdiff_t i = 0; i < count - 6; ++i)
            sums.upRight[i] = sums.upRight[i + 6] + enters[i - 3 * m] - leaves[i + 3 * m + 6];
        for (ptrdiff_t x = width < 2 ? 0 : width - 2; x < width; ++x) DirectUpRight(sums, row, stride, m, x);
    }

    // The horizontal sums run along the row, one per column parity and channel.
    int32_t horizontal[2][3];
    for (ptrdiff_t x = 0; x < width; ++x) {
        const ptrdiff_t at = 3 * x;
        int32_t* h = horizontal[x & 1];
        for (int32_t c = 0; c < 3; ++c) {
            if (x < 2) h[c] = LineSum(row + at + c, 3, m);
            else h[c] += row[at + 3 * m + c] - row[at - 3 * m - 6 + c];
            const uint32_t sum = uint32_t(row[at + c] + h[c] + sums.vertical[at + c] +
                                          sums.downRight[at + c] + sums.upRight[at + c]);
            const uint8_t mean = uint8_t((sum * run.reciprocal) >> run.shift);
            output[at + c] = Combine(run, c, mean, row[at + c]);
        }
    }
}
