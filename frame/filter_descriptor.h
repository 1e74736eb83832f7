// A filter as any program that links its kernel sees it, apart from any
// module: the settings record, the run that a record prepares, and the step
// that applies the run. The plug-in's module, the benchmarks and the tests
// all read a filter from its descriptor, so the way from record to run to
// row is written once, in the descriptor's header.
#pragma once

#include <stdint.h>

#include <type_traits>

#include "frame/padded_image.h"
#include "frame/record_fields.h"

// The record of a filter without settings.
struct NoSettings {};

// A filter that transforms each row in place on its own. Prepare derives the
// run from a record (any record: a damaged one too); Row rewrites the width
// x 3 bytes of row `row` under that run.
template <typename SettingsRecord, typename RunValues,
          void (*PrepareRun)(RunValues& run, const SettingsRecord& settings),
          void (*RowOfRun)(const RunValues& run, int32_t row, int32_t width, uint8_t* pixels)>
struct RowFilter {
    using Settings = SettingsRecord;
    using Run = RunValues;

    static void Prepare(Run& run, const Settings& settings) { PrepareRun(run, settings); }
    static void Row(const Run& run, int32_t row, int32_t width, uint8_t* pixels) {
        RowOfRun(run, row, width, pixels);
    }

    // The settings file, size, fields and defaults; null without settings.
    const RecordLayout* layout;
    // What the filter does, in one line.
    const char* description;
};

// A kernel's row step that is the same for every row, as a RowFilter's Row.
template <typename Run, void (*KernelRow)(const Run& run, int32_t width, uint8_t* pixels)>
void SameForEveryRow(const Run& run, int32_t, int32_t width, uint8_t* pixels) {
    KernelRow(run, width, pixels);
}

// A filter whose output pixels depend on their neighbours: it reads the
// whole image with margins that repeat its edge pixels (PaddedImage). The
// run's `margin` is the margin its record asks for, negative when no block
// can be sized for it; Row writes the width x 3 bytes of output row `row`
// from the unchanged image. Rows come in order from 0, with the same
// zero-filled work memory of workBytesPerColumn per column (null when the
// filter asks for none or the image has no column).
template <typename SettingsRecord, typename RunValues,
          void (*PrepareRun)(RunValues& run, const SettingsRecord& settings),
          void (*RowOfRun)(const RunValues& run, const PaddedImage& image, int32_t row, uint8_t* output,
                           void* work)>
struct PaddedFilter {
    using Settings = SettingsRecord;
    using Run = RunValues;

    static void Prepare(Run& run, const Settings& settings) { PrepareRun(run, settings); }
    static int32_t Margin(const Run& run) { return run.margin; }
    static void Row(const Run& run, const PaddedImage& image, int32_t row, uint8_t* output, void* work) {
        RowOfRun(run, image, row, output, work);
    }

    const RecordLayout* layout;
    int32_t workBytesPerColumn;
    const char* description;
};

// The type of a descriptor object, whether it is a PaddedFilter (else a
// RowFilter), and whether its filter has a settings record (then also a
// layout).
template <const auto& Filter>
using DescriptorOf = std::remove_cvref_t<decltype(Filter)>;

template <const auto& Filter>
inline constexpr bool IsPaddedFilter = requires { Filter.workBytesPerColumn; };

template <const auto& Filter>
inline constexpr bool HasSettings = !std::is_same_v<typename DescriptorOf<Filter>::Settings, NoSettings>;
