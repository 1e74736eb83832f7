#include "filters/tone/burn/burn.h"

BurnDivisors BurnDivisorsFor(int32_t burnLevel) {
    const int32_t level = burnLevel < kBurnLevelLowest    ? kBurnLevelLowest
                          : burnLevel > kBurnLevelHighest ? kBurnLevelHighest
                                                          : burnLevel;
    const int32_t cold = level < 4 ? 4 - level : 0;
    const int32_t warm = level > 4 ? level - 4 : 0;
    return {cold, warm, {255 + 255 * cold - 32 * warm, 255, 384 + 255 * warm - 24 * cold}};
}

static int32_t Mean(const uint8_t* pixel) { return (pixel[0] + pixel[1] + pixel[2]) / 3; }

int32_t BurnChannel(int32_t v, int32_t m, int32_t q) {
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
    for (int32_t m = 0; m < 256; ++m)
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t v = 0; v < 256; ++v)
                run.burned[m][i][v] = uint8_t(BurnChannel(v, m, d.divisor[i]));
}

void BurnRow(const BurnRun& run, int32_t width, uint8_t* pixels) {
    for (int32_t x = 0; x < width; ++x, pixels += 3) {
        const uint8_t(&byMean)[3][256] = run.burned[Mean(pixels)];
        const uint8_t b = byMean[0][pixels[0]], g = byMean[1][pixels[1]], r = byMean[2][pixels[2]];
        pixels[0] = b;
        pixels[1] = g;
        pixels[2] = r;
    }
}
