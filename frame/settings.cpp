#include "frame/settings.h"

#include "frame/plugin.h"
#include "frame/record_fields.h"

// Appends text at path[*at]; false when it does not fit with its terminating zero.
static bool AppendText(char* path, int32_t pathSize, int32_t* at, const char* text) {
    for (; *text; ++text) {
        if (*at + 1 >= pathSize) return false;
        path[(*at)++] = *text;
    }
    path[*at] = 0;
    return true;
}

bool SettingsPath(char* path, const char* settingsDir, const char* fileName) {
    int32_t at = 0;
    path[0] = 0;
    return AppendText(path, kSettingsPathSize, &at, settingsDir) &&
           AppendText(path, kSettingsPathSize, &at, fileName);
}

int32_t LoadSettings(const char* settingsDir) {
    char path[kSettingsPathSize];
    HFILE file = SettingsPath(path, settingsDir, Plugin.layout->settingsFileName)
                     ? _lopen(path, OF_READ | OF_SHARE_DENY_WRITE)
                     : HFILE_ERROR;
    if (file == HFILE_ERROR) {
        ApplyFieldDefaults(*Plugin.layout, Plugin.record);
        return 1;
    }
    _lread(file, Plugin.record, UINT(Plugin.layout->size));
    _lclose(file);
    return 1;
}

// The record goes to a file beside the old one first and replaces it only once
// it is complete, so a failed write never leaves the old file short or empty.
int32_t SaveSettings(const char* settingsDir) {
    static const char kPendingSuffix[] = ".new";
    char path[kSettingsPathSize];
    char pending[kSettingsPathSize + sizeof kPendingSuffix];
    if (!SettingsPath(path, settingsDir, Plugin.layout->settingsFileName)) return 0;
    int32_t at = 0;
    AppendText(pending, int32_t(sizeof pending), &at, path);
    AppendText(pending, int32_t(sizeof pending), &at, kPendingSuffix);

    HFILE file = _lcreat(pending, 0);
    if (file == HFILE_ERROR) return 0;
    const UINT written =
        _lwrite(file, static_cast<const char*>(Plugin.record), UINT(Plugin.layout->size));
    const bool closed = _lclose(file) != HFILE_ERROR;
    if (written != UINT(Plugin.layout->size) || !closed ||
        !MoveFileExA(pending, path, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(pending);
        return 0;
    }
    return 1;
}
