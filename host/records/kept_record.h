// Which record the plug-in of a module keeps, as every command asks it.
#pragma once

#include <filesystem>
#include <string>

#include "frame/record_fields.h"

// The name of the module's settings file, and the layout of that file when
// ormel-host knows one.
struct KeptRecord {
    std::string settingsFileName;
    // Null when ormel-host knows no layout for the file.
    const RecordLayout* layout;
};
KeptRecord RecordKeptBy(const std::filesystem::path& module);

// The layout of the record that the plug-in at `module` keeps; throws
// HostError when ormel-host knows none.
const RecordLayout& KnownLayoutOf(const std::filesystem::path& module);
