// Settings files read and written so that nothing can block a load or leave
// a file short: the plug-ins' LoadSettings and SaveSettings and ormel-host's
// settings command share these.
#pragma once

#include "platform/win32.h"

constexpr int32_t kSettingsPathSize = 256;

// Copies settingsDir and the file name into path (kSettingsPathSize bytes).
// False when the whole path does not fit; nothing is then opened or created.
bool SettingsPath(char* path, const char* settingsDir, const char* fileName);

// The regular file at `path`, open for reading while refusing other
// writers, though a save may replace it meanwhile; INVALID_HANDLE_VALUE for
// anything else (no file, a folder, a pipe or a device, which are never
// waited on).
HANDLE OpenSettingsFile(const char* path);

// Replaces the file at `path` by `size` bytes. They go to a new file of the
// save's own beside it first, created so that no existing name or link is
// ever opened, are flushed, and only then moved over the file, so that the
// file holds its former bytes or these, whole, however saves race or fail.
// 0 when done, else the system's error of the step that failed; the former
// file is then as it was and no temporary remains.
DWORD WriteSettingsFile(const char* path, const void* bytes, DWORD size);

// Everything that WriteSettingsFile does but the move, the temporary removed
// again: the error that keeps such a save from happening, or 0.
DWORD TrySettingsFile(const char* path, const void* bytes, DWORD size);
