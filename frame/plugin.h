// How a plug-in describes itself to the frame. Each plug-in defines exactly
// one `Plugin`; the frame's exports, drivers and option flow read nothing else.
#pragma once

#include "frame/filter_descriptor.h"
#include "frame/padded_driver.h"
#include "frame/row_driver.h"
#include "frame/settings.h"

struct DialogDescription;
struct RecordLayout;

struct PluginDescription {
    // Buffer size handed to LoadStringA for the title, terminating zero included.
    int32_t titleLimit;
    // LoadSettings for a plug-in with settings, else null; a plug-in without
    // settings then links none of the file code.
    int32_t (*loadSettings)(const char* settingsDir) = nullptr;
    // The module-level SettingsRecord and its layout (settings file, size,
    // fields and defaults), or null.
    void* record = nullptr;
    const RecordLayout* layout = nullptr;
    // Derives the run's values from the freshly loaded record.
    void (*prepareRun)() = nullptr;
    // The row filter's in-place transform.
    RowStep rowStep = nullptr;
    // The option dialog's controls; null for the one plug-in without options.
    const DialogDescription* dialog = nullptr;
    // A neighbourhood filter's margin and row step, which run on the padded
    // image driver in place of rowStep; null for a row filter.
    const PaddedImageFilter* padded = nullptr;
};

extern const PluginDescription Plugin;

// Internal linkage: the module's record and run stay zero-filled data that
// the DLL file does not carry, where a shared (COMDAT) copy would be stored
// in it byte by byte.
namespace {

// The module's one record and one run of the filter that a descriptor
// (frame/filter_descriptor.h) describes, and the steps that read them.
template <const auto& Filter>
struct FilterModule {
    using Descriptor = DescriptorOf<Filter>;
    static inline typename Descriptor::Settings Record;
    static inline typename Descriptor::Run Run;

    static void PrepareRun() { Descriptor::Prepare(Run, Record); }
    static void RowStep(int32_t row, int32_t width, uint8_t* pixels) { Descriptor::Row(Run, row, width, pixels); }
    static int32_t Margin() { return Descriptor::Margin(Run); }
    static void PaddedRowStep(const PaddedImage& image, int32_t row, uint8_t* output, void* work) {
        Descriptor::Row(Run, image, row, output, work);
    }
};

// The plug-in's description with the filter's record; a filter without
// settings links none of the settings file.
template <const auto& Filter>
constexpr PluginDescription WithSettings(PluginDescription description) {
    if constexpr (HasSettings<Filter>) {
        description.loadSettings = LoadSettings;
        description.record = &FilterModule<Filter>::Record;
        description.layout = Filter.layout;
    }
    return description;
}

// The description of a plug-in made of a RowFilter; its title's limit and
// its dialog (null: no options) are the plug-in's own.
template <const auto& Filter>
constexpr PluginDescription RowFilterPlugin(int32_t titleLimit, const DialogDescription* dialog = nullptr) {
    return WithSettings<Filter>({.titleLimit = titleLimit,
                                 .prepareRun = FilterModule<Filter>::PrepareRun,
                                 .rowStep = FilterModule<Filter>::RowStep,
                                 .dialog = dialog});
}

template <const auto& Filter>
inline constexpr PaddedImageFilter PaddedModule = {
    .margin = FilterModule<Filter>::Margin,
    .workBytesPerColumn = Filter.workBytesPerColumn,
    .rowStep = FilterModule<Filter>::PaddedRowStep,
};

// The description of a plug-in made of a PaddedFilter.
template <const auto& Filter>
constexpr PluginDescription PaddedFilterPlugin(int32_t titleLimit, const DialogDescription* dialog) {
    return WithSettings<Filter>({.titleLimit = titleLimit,
                                 .prepareRun = FilterModule<Filter>::PrepareRun,
                                 .dialog = dialog,
                                 .padded = &PaddedModule<Filter>});
}

}  // namespace
