// How a plug-in describes itself to the frame. Each plug-in defines exactly
// one `Plugin`; the frame's exports, drivers and option flow read nothing else.
#pragma once

#include "frame/padded_driver.h"
#include "frame/row_driver.h"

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
