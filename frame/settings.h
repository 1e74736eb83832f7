// The settings file: the SettingsRecord's raw memory image inside settingsDir.
#pragma once

#include "platform/win32.h"

constexpr int32_t kSettingsPathSize = 256;

// Copies settingsDir and the file name into path (kSettingsPathSize bytes).
// False when the whole path does not fit; nothing is then opened or created.
bool SettingsPath(char* path, const char* settingsDir, const char* fileName);

// Fills the record from the file, or applies the defaults when it cannot be
// opened. Always 1.
int32_t LoadSettings(const char* settingsDir);

// Writes the whole record; 1 when the file now holds it, 0 when it could not
// be written (the former file, if any, is then left as it was).
int32_t SaveSettings(const char* settingsDir);
