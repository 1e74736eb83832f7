// The settings file: the SettingsRecord's raw memory image inside settingsDir.
#pragma once

#include "platform/win32.h"

// Fills the record from the file, or applies the defaults when it cannot be
// opened. Always 1.
int32_t LoadSettings(const char* settingsDir);

// Writes the whole record; 1 when the file now holds it, 0 when it could not
// be written (the former file, if any, is then left as it was).
int32_t SaveSettings(const char* settingsDir);
