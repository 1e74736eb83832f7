// Per-row cost of the kernels, over one row of varied pixels.
#include <benchmark/benchmark.h>

#include <vector>

#include "filters/color_target/hue_color/hue_color.h"
#include "filters/color_target/two_color/two_color.h"
#include "filters/line_pattern/line_pattern.h"
#include "filters/tone/burn/burn.h"
#include "filters/tone/color_characterize/characterize.h"
#include "filters/tone/hi_light/hi_light.h"
#include "filters/tone/posterize/posterize.h"
#include "frame/processor.h"

namespace {

constexpr int kWidth = 4096;

std::vector<uint8_t> SampleRow() {
    std::vector<uint8_t> row(kWidth * 3);
    uint32_t x = 12345;
    for (uint8_t& byte : row) {
        x = x * 1103515245u + 12345u;
        byte = uint8_t(x >> 16);
    }
    return row;
}

// Times rowStep over a fresh copy of the sample row, in pixels per second.
template <typename RowStep>
void MeasureRow(benchmark::State& state, RowStep rowStep) {
    const std::vector<uint8_t> source = SampleRow();
    std::vector<uint8_t> row = source;
    for (auto _ : state) {
        row = source;
        rowStep(row.data());
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}

void CharacterizeDirect(benchmark::State& state) {
    MeasureRow(state, [](uint8_t* row) {
        for (int x = 0; x < kWidth; ++x) CharacterizePixel(row + x * 3, row + x * 3);
    });
}
BENCHMARK(CharacterizeDirect);

void CharacterizeTables(benchmark::State& state) {
    static CharacterizeRun run;
    PrepareCharacterizeRun(run);
    MeasureRow(state, [](uint8_t* row) { CharacterizeRow(run, kWidth, row); });
}
BENCHMARK(CharacterizeTables);

// Also the reference for the tone filters: a bare in-place 256-entry lookup
// over the same row.
void PosterizeByTable(benchmark::State& state) {
    static uint8_t table[256];
    PosterizeTable(PosterizeLevelsFor(2), table);
    MeasureRow(state, [](uint8_t* row) {
        for (int i = 0; i < kWidth * 3; ++i) row[i] = table[row[i]];
    });
}
BENCHMARK(PosterizeByTable);

void HueColorTranslateDirect(benchmark::State& state) {
    static const int32_t target = TargetHue(0x000080FF);
    MeasureRow(state, [](uint8_t* row) {
        for (int x = 0; x < kWidth; ++x) HueColorPixel(row + x * 3, target, kHueTranslate, 255);
    });
}
BENCHMARK(HueColorTranslateDirect);

void HueColorTranslateTables(benchmark::State& state) {
    static HueColorRun run;
    PrepareHueColorRun(run, ProcessorFeaturesNow().avx2, 0x000080FF, kHueTranslate, 255);
    MeasureRow(state, [](uint8_t* row) { HueColorRow(run, kWidth, row); });
}
BENCHMARK(HueColorTranslateTables);

// Value->Color and Saturation->Color on their defaults; PosterizeByTable is
// the bare 256-entry table pass over the same row they are measured against.
void TwoColorDirect(benchmark::State& state, TwoColorMeasure measure, TwoColorPull pull) {
    MeasureRow(state, [&](uint8_t* row) {
        for (int x = 0; x < kWidth; ++x) TwoColorPixel(row + x * 3, measure, pull);
    });
}
BENCHMARK_CAPTURE(TwoColorDirect, ValueColor, kMeasureValue, {200, 200, 0x0000FFFF, 0x000000FF});
BENCHMARK_CAPTURE(TwoColorDirect, SaturationColor, kMeasureSpread, {64, 64, 0x000080FF, 0x0080FFFF});

void TwoColorTables(benchmark::State& state, TwoColorMeasure measure, TwoColorPull pull) {
    static TwoColorRun run;
    PrepareTwoColorRun(run, measure, pull);
    MeasureRow(state, [](uint8_t* row) { TwoColorRow(run, kWidth, row); });
}
BENCHMARK_CAPTURE(TwoColorTables, ValueColor, kMeasureValue, {200, 200, 0x0000FFFF, 0x000000FF});
BENCHMARK_CAPTURE(TwoColorTables, SaturationColor, kMeasureSpread, {64, 64, 0x000080FF, 0x0080FFFF});
// Row 37 of the pattern: at the defaults, and with both sets on all four
// families. PosterizeByTable, a bare lookup-table pass over the same row, is
// their yardstick.
void LinePatternRowOf(benchmark::State& state, const LinePatternOptions& options) {
    static LinePatternRun run;
    PrepareLinePatternRun(run, options);
    MeasureRow(state, [](uint8_t* row) { LinePatternRow(run, 37, kWidth, row); });
}

void LinePatternDefaults(benchmark::State& state) {
    LinePatternRowOf(state, {8, 28, 1, {1, 1, 0, 0}, kLineDarken, 0x0096FFB4});
}
BENCHMARK(LinePatternDefaults);

void LinePatternAllFamilies(benchmark::State& state) {
    LinePatternRowOf(state, {8, 28, 1, {1, 1, 1, 1}, kLineDarken, 0x0096FFB4});
}
BENCHMARK(LinePatternAllFamilies);

// Periods of 400 and 264 pixels, longer than a block: walked line by line.
void LinePatternLongPeriods(benchmark::State& state) {
    LinePatternRowOf(state, {50, 33, 8, {1, 1, 1, 1}, kLineDarken, 0x0096FFB4});
}
BENCHMARK(LinePatternLongPeriods);

void LinePatternAllFamiliesDirect(benchmark::State& state) {
    MeasureRow(state, [](uint8_t* row) {
        LinePatternRowDirect({8, 28, 1, {1, 1, 1, 1}, kLineDarken, 0x0096FFB4}, 37, kWidth, row);
    });
}
BENCHMARK(LinePatternAllFamiliesDirect);
void BurnDirect(benchmark::State& state) {
    MeasureRow(state, [](uint8_t* row) {
        for (int x = 0; x < kWidth; ++x) BurnPixel(row + x * 3, 4);
    });
}
BENCHMARK(BurnDirect);

void BurnTables(benchmark::State& state) {
    static BurnRun run;
    PrepareBurnRun(run, 4);
    MeasureRow(state, [](uint8_t* row) { BurnRow(run, kWidth, row); });
}
BENCHMARK(BurnTables);

void HiLightDirect(benchmark::State& state) {
    MeasureRow(state, [](uint8_t* row) {
        for (int x = 0; x < kWidth; ++x) HiLightPixel(row + x * 3, 1, 2, 3);
    });
}
BENCHMARK(HiLightDirect);

void HiLightTables(benchmark::State& state) {
    static HiLightRun run;
    PrepareHiLightRun(run, 1, 2, 3);
    MeasureRow(state, [](uint8_t* row) { HiLightRow(run, kWidth, row); });
}
BENCHMARK(HiLightTables);

}  // namespace

BENCHMARK_MAIN();
