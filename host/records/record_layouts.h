// The settings records of the plug-ins that ormel-host knows by name: the
// same field tables that the plug-ins are built from.
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "frame/record_fields.h"

// The layout whose settings file is `settingsFileName` (ormel_NN.dat), or null.
const RecordLayout* RecordLayoutFor(const std::string& settingsFileName);

// Every layout that ormel-host knows.
std::span<const RecordLayout* const> KnownRecordLayouts();

// The record that the plug-in of a module keeps: the name of its settings
// file, and the layout of that file when ormel-host knows one.
struct KeptRecord {
    std::string settingsFileName;
    // Null when ormel-host knows no layout for the file.
    const RecordLayout* layout;
};
KeptRecord RecordKeptBy(const std::filesystem::path& module);

// The layout of the record that the plug-in at `module` keeps; throws
// HostError when ormel-host knows none.
const RecordLayout& KnownLayoutOf(const std::filesystem::path& module);
