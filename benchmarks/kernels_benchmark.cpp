// Per-row cost of the kernels, over one row of varied pixels.
#include <benchmark/benchmark.h>

#include <vector>

#include "filters/color_target/hue_color/hue_color.h"
#include "filters/tone/burn/burn.h"
#include "filters/tone/color_characterize/characterize.h"
#include "filters/tone/hi_light/hi_light.h"
#include "filters/tone/posterize/posterize.h"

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
    MeasureRow(state, [](uint8_t* row) { CharacterizeRow(kWidth, row); });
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
    PrepareHueColorRun(run, 0x000080FF, kHueTranslate, 255);
    MeasureRow(state, [](uint8_t* row) { HueColorRow(run, kWidth, row); });
}
BENCHMARK(HueColorTranslateTables);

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
