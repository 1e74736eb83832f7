#include "filters/color_target/two_color/two_color.h"

#include "filters/color_target/channels.h"

static int32_t Value(int32_t b, int32_t g, int32_t r) { return Largest(b, g, r); }

static int32_t Spread(int32_t b, int32_t g, int32_t r) {
    return Largest(b, g, r) - Smallest(b, g, r);
}

int32_t MeasureOf(TwoColorMeasure measure, int32_t b, int32_t g, int32_t r) {
    return measure == kMeasureSpread ? Spread(b, g, r) : Value(b, g, r);
}

int32_t TwoColorChannel(int32_t p, int32_t m, int32_t a, int32_t b, int32_t highLevel,
                        int32_t lowLevel) {
    // Each quotient truncates toward zero on its own, so a negative pull
    // rounds toward p.
    return p + (a - p) * m * highLevel / 65025 + (b - p) * (255 - m) * lowLevel / 65025;
}

// Channel i of a COLORREF in row order: blue, green, red.
static int32_t RowChannel(uint32_t color, int32_t i) { return int32_t((color >> (16 - 8 * i)) & 0xFF); }

void TwoColorPixel(uint8_t* pixel, TwoColorMeasure measure, const TwoColorPull& pull) {
    const int32_t m = MeasureOf(measure, pixel[0], pixel[1], pixel[2]);
    for (int32_t i = 0; i < 3; ++i)
        pixel[i] = uint8_t(TwoColorChannel(pixel[i], m, RowChannel(pull.highColor, i),
                                           RowChannel(pull.lowColor, i), pull.highLevel,
                                           pull.lowLevel));
}

static int32_t HeldLevel(int32_t level) { return level < 0 ? 0 : level > 255 ? 255 : level; }

void PrepareTwoColorRun(TwoColorRun& run, TwoColorMeasure measure, const TwoColorPull& pull) {
    run.measure = measure;
    const int32_t high = HeldLevel(pull.highLevel), low = HeldLevel(pull.lowLevel);
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t a = RowChannel(pull.highColor, i), b = RowChannel(pull.lowColor, i);
        for (int32_t m = 0; m < 256; ++m)
            for (int32_t p = 0; p < 256; ++p)
                run.result[m][i][p] = uint8_t(TwoColorChannel(p, m, a, b, high, low));
    }
}

// The measure is fixed for the run, so each measure gets a loop of its own.
template <int32_t (*Measure)(int32_t, int32_t, int32_t)>
static void RowBy(const TwoColorRun& run, int32_t width, uint8_t* pixels) {
    for (int32_t x = 0; x < width; ++x, pixels += 3) {
        const int32_t b = pixels[0], g = pixels[1], r = pixels[2];
        const uint8_t(&byChannel)[3][256] = run.result[Measure(b, g, r)];
        pixels[0] = byChannel[0][b];
        pixels[1] = byChannel[1][g];
        pixels[2] = byChannel[2][r];
    }
}

void TwoColorRow(const TwoColorRun& run, int32_t width, uint8_t* pixels) {
    if (run.measure == kMeasureSpread) RowBy<Spread>(run, width, pixels);
    else RowBy<Value>(run, width, pixels);
}
