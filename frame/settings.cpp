/*
 * Moves the plug-in's record to and from its settings file as raw bytes, leaving paths, opening
 * and writing to the settings_file functions.
 */
#include "frame/settings.h"

#include "frame/plugin.h"
#include "frame/record_fields.h"
#include "frame/settings_file.h"

int32_t LoadSettings(const char* settingsDir) {
    char path[kSettingsPathSize];
    HANDLE file = SettingsPath(path, settingsDir, Plugin.layout->settingsFileName)
                      ? OpenSettingsFile(path)
                      : INVALID_HANDLE_VALUE;
    // A path that does not fit ends here too, as the conditional above then yields the same handle
    // as a failed open.
    if (file == INVALID_HANDLE_VALUE) {
        ApplyFieldDefaults(*Plugin.layout, Plugin.record);
        return 1;
    }
    DWORD read = 0;
    ReadFile(file, Plugin.record, DWORD(Plugin.layout->size), &read, nullptr);
    CloseHandle(file);
    return 1;
}

int32_t SaveSettings(const char* settingsDir) {
    char path[kSettingsPathSize];
    return SettingsPath(path, settingsDir, Plugin.layout->settingsFileName) &&
           WriteSettingsFile(path, Plugin.record, DWORD(Plugin.layout->size)) == 0;
}
