// How a plug-in describes itself to the frame. Each plug-in defines exactly
// one `Plugin`; the frame's exports, drivers and option flow read nothing else.
#pragma once

#include "frame/row_driver.h"

struct DialogDescription;

struct PluginDescription {
    // Buffer size handed to LoadStringA for the title, terminating zero included.
    int32_t titleLimit;
    int32_t hasOptions;
    // The settings file (DLL name in lower case plus ".dat"), or null.
    const char* settingsFileName;
    // LoadSettings for a plug-in with settings, else null; a plug-in without
    // settings then links none of the file code.
    int32_t (*loadSettings)(const char* settingsDir);
    // The module-level SettingsRecord and its length in bytes.
    void* record;
    int32_t recordSize;
    // Writes the filter's defaults into the record.
    void (*applyDefaults)();
    // Derives the run's values from the freshly loaded record.
    void (*prepareRun)();
    // The row filter's in-place transform.
    RowStep rowStep;
    // The option dialog's controls, or null.
    const DialogDescription* dialog;
};

extern const PluginDescription Plugin;
