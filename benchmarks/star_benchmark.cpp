// The star filters over a whole padded image, per pixel, beside a bare
// in-place lookup-table pass over as many pixels: the reference their speed
// is quoted against. The direct form shows what the row form saves.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "filters/neighbourhood/star.h"

namespace {

constexpr int32_t kWidth = 1024, kHeight = 256;

// A varied image with margins for the widest range, each margin pixel a copy
// of the nearest image pixel.
struct SampleImage {
    explicit SampleImage(int32_t margin)
        : stride((kWidth + 2 * margin) * 3), block(size_t((kHeight + 2 * margin + 1) * stride)) {
        view = {block.data() + stride + margin * stride + 3 * margin, stride, kWidth, kHeight, margin};
        uint32_t x = 12345;
        for (int32_t row = 0; row < kHeight; ++row)
            for (int32_t i = 0; i < kWidth * 3; ++i) {
                x = x * 1103515245u + 12345u;
                PaddedPixel(view, 0, row)[i] = uint8_t(x >> 16);
            }
        for (int32_t y = -margin; y < kHeight + margin; ++y)
            for (int32_t column = -margin; column < kWidth + margin; ++column)
                std::memcpy(PaddedPixel(view, column, y),
                            PaddedPixel(view, std::clamp(column, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1)), 3);
    }
    ptrdiff_t stride;
    std::vector<uint8_t> block;
    PaddedImage view;
};

void LookupTablePass(benchmark::State& state) {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
    uint8_t table[256];
    for (int v = 0; v < 256; ++v) table[v] = uint8_t(255 - v);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
    for (auto _ : state) {
        for (uint8_t& byte : pixels) byte = table[byte];
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(LookupTablePass);

// Every output row of a run, as the padded image driver asks for them.
void StarRows(benchmark::State& state, bool larger) {
    const StarRun run = StarRunFor(int32_t(state.range(0)), larger, false, false, false);
    const SampleImage image(run.margin);
    std::vector<uint8_t> work(size_t(kWidth) * kStarWorkBytesPerColumn), output(size_t(kWidth) * 3);
    for (auto _ : state) {
        std::fill(work.begin(), work.end(), 0);
        for (int32_t row = 0; row < kHeight; ++row) {
            StarRow(run, image.view, row, output.data(), work.data());
            benchmark::DoNotOptimize(output.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void DimRows(benchmark::State& state) { StarRows(state, false); }
BENCHMARK(DimRows)->Arg(1)->Arg(3)->Arg(6)->Arg(8);

void SoftlyRows(benchmark::State& state) { StarRows(state, true); }
BENCHMARK(SoftlyRows)->Arg(1)->Arg(3)->Arg(6)->Arg(8);

void DimDirect(benchmark::State& state) {
    const StarRun run = StarRunFor(int32_t(state.range(0)), false, false, false, false);
    const SampleImage image(run.margin);
    std::vector<uint8_t> output(size_t(kWidth) * 3);
    for (auto _ : state) {
        for (int32_t row = 0; row < kHeight; ++row) {
            for (int32_t x = 0; x < kWidth; ++x)
                StarPixel(run, PaddedPixel(image.view, x, row), image.stride, output.data() + 3 * x);
            benchmark::DoNotOptimize(output.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(DimDirect)->Arg(1)->Arg(8);

}  // namespace
