/*
 * Derives a module's settings file name from its stem and looks up the layout under that name.
 * RecordKeptBy leaves an unknown layout null for the caller to handle, while KnownLayoutOf turns
 * it into a HostError.
 */
#include "host/records/kept_record.h"

#include <iterator>

#include "host/file_names.h"
#include "host/host_error.h"
#include "host/records/record_layouts.h"
#include "roster/roster.h"

namespace fs = std::filesystem;

// The settings file by the rule in roster/roster.h, applied to the module's
// file name without extension.
static std::string SettingsFileNameOf(const fs::path& module) {
    std::string file;
    WriteSettingsFileName(NameOf(module.stem()), std::back_inserter(file));
    return file;
}

KeptRecord RecordKeptBy(const fs::path& module) {
    const std::string fileName = SettingsFileNameOf(module);
    return {fileName, RecordLayoutFor(fileName)};
}

const RecordLayout& KnownLayoutOf(const fs::path& module) {
    const KeptRecord kept = RecordKeptBy(module);
    if (!kept.layout)
        throw HostError(NameOf(module.stem()) + ": no settings that ormel-host knows (no " + kept.settingsFileName +
                        ")");
    // The layout belongs to the roster's table, so the reference outlives `kept`.
    return *kept.layout;
}
