// One GEGL operation class body for every filter: what a filter's operation
// needs to know, read from its descriptor, and the registration of the
// operation types with the GEGL module.
#pragma once

#include <glib-object.h>
#include <stdint.h>

#include <cstring>

#include "frame/filter_descriptor.h"

// A filter's operation: its names, its settings record, and its run and
// steps behind untyped pointers, so that one class body serves them all.
struct OperationFacts {
    const char* name;  // "ormel:posterize"
    const char* title;
    const char* japaneseTitle;
    const char* description;
    // The properties' field table; null for a filter without settings.
    const RecordLayout* layout;
    void* (*newRun)();
    void (*deleteRun)(void* run);
    void (*prepare)(void* run, const uint8_t* record);
    // A row filter's step over `width` pixels of row y from column x.
    void (*row)(const void* run, int32_t x, int32_t y, int32_t width, uint8_t* pixels);
    // A neighbourhood filter's margin and row step; null for a row filter.
    int32_t (*margin)(const void* run);
    void (*paddedRow)(const void* run, const PaddedImage& image, int32_t row, uint8_t* output, void* work);
    int32_t workBytesPerColumn;
};

// A row filter's step over `width` pixels of row y from column x: all but
// Line Pattern treat each pixel on its own, whatever its column.
template <const auto& Filter>
void RowFromColumn(const typename DescriptorOf<Filter>::Run& run, int32_t, int32_t y, int32_t width,
                   uint8_t* pixels) {
    DescriptorOf<Filter>::Row(run, y, width, pixels);
}

template <const auto& Filter>
struct OperationSteps {
    using Descriptor = DescriptorOf<Filter>;
    using Run = typename Descriptor::Run;
    using Settings = typename Descriptor::Settings;

    static void* NewRun() { return new Run(); }
    static void DeleteRun(void* run) { delete static_cast<Run*>(run); }
    static void Prepare(void* run, const uint8_t* record) {
        Settings settings{};
        if constexpr (HasSettings<Filter>) std::memcpy(&settings, record, sizeof settings);
        Descriptor::Prepare(*static_cast<Run*>(run), settings);
    }
    static void Row(const void* run, int32_t x, int32_t y, int32_t width, uint8_t* pixels) {
        RowFromColumn<Filter>(*static_cast<const Run*>(run), x, y, width, pixels);
    }
    static int32_t Margin(const void* run) { return Descriptor::Margin(*static_cast<const Run*>(run)); }
    static void PaddedRow(const void* run, const PaddedImage& image, int32_t row, uint8_t* output, void* work) {
        Descriptor::Row(*static_cast<const Run*>(run), image, row, output, work);
    }
};

// The operation of a filter, with the names the build derives from its
// plug-in's titles.
template <const auto& Filter>
constexpr OperationFacts OperationOf(const char* name, const char* title, const char* japaneseTitle) {
    using Steps = OperationSteps<Filter>;
    OperationFacts facts = {name, title, japaneseTitle, Filter.description, Filter.layout,
                            Steps::NewRun, Steps::DeleteRun, Steps::Prepare, nullptr, nullptr, nullptr, 0};
    if constexpr (IsPaddedFilter<Filter>) {
        facts.margin = Steps::Margin;
        facts.paddedRow = Steps::PaddedRow;
        facts.workBytesPerColumn = Filter.workBytesPerColumn;
    } else {
        facts.row = Steps::Row;
    }
    return facts;
}

// Registers the operation's type, and an enum type for each of its choices.
void RegisterOperation(GTypeModule* module, const OperationFacts& facts);
